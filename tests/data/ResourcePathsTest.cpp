// Where the programs look for the files they ship with: beside themselves in the build tree,
// under the prefix's share/vardex when installed (vardex-cli-all from libexec/vardex too),
// then in the desktop's data folders.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <stdlib.h>

#include "ResourcePaths.h"

using namespace vardex;

TEST(ResourcePaths, EveryInstalledProgramFindsThePrefixsSharedFiles) {
    ::setenv("XDG_DATA_HOME", "/home/u/.data", 1);
    ::setenv("XDG_DATA_DIRS", "/opt/share", 1);
    struct Case {
        const char* program;
        std::vector<std::string> folders;
    };
    const Case cases[] = {
        {"/usr/bin",
         {"/usr/bin", "/usr/share/vardex", "/home/u/.data/vardex", "/opt/share/vardex"}},
        {"/usr/libexec/vardex",
         {"/usr/libexec/vardex", "/usr/libexec/share/vardex", "/usr/share/vardex",
          "/home/u/.data/vardex", "/opt/share/vardex"}},
        {"/opt/v/libexec/vardex/",
         {"/opt/v/libexec/vardex/", "/opt/v/libexec/share/vardex", "/opt/v/share/vardex",
          "/home/u/.data/vardex", "/opt/share/vardex"}},
        {"/src/build/bin",
         {"/src/build/bin", "/src/build/share/vardex", "/home/u/.data/vardex",
          "/opt/share/vardex"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resourceFolders(c.program), c.folders) << c.program;
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_DATA_DIRS");
}
