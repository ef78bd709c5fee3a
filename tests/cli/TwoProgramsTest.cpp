// vardex-cli is two programs: the one users run links no Qt and serves the commands that need
// none itself; every other run goes on, with the same arguments, to vardex-cli-all beside it
// (or in ../libexec/vardex, as installed). A copy of it in a folder of its own shows which runs it
// hands on: with a stand-in full program that prints what it was given, and with none.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "RawFile.h"
#include "Simulator.h"
#include "TempDir.h"

using namespace vardex;
namespace fs = std::filesystem;

namespace {

// vardex-cli copied alone into dir/bin; the full program, when given, as `full` (relative
// to dir) is a script that prints its arguments one a line and ends with 7.
std::string lightAlone(const TempDir& dir, const char* full = nullptr) {
    fs::create_directories(dir.file("bin"));
    const std::string light = dir.file("bin/vardex-cli");
    fs::copy_file(VARDEX_CLI, light);
    if (full) {
        const std::string path = dir.file(full);
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path)
            << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done\nexit 7\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    return light;
}

std::string lines(const std::vector<std::string>& args) {
    std::string out;
    for (const std::string& a : args)
        out += a + "\n";
    return out;
}

} // namespace

TEST(TwoPrograms, TheProgramUsersRunLinksNoQt) {
    const CliResult r = runProgram({"/usr/bin/ldd", VARDEX_CLI});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* library : {"libQt", "libicu", "libX11", "libxcb", "libglib", "libfontconfig"})
        EXPECT_EQ(r.out.find(library), std::string::npos) << library << " in\n" << r.out;
}

TEST(TwoPrograms, EveryOtherRunIsHandedOnWithItsArguments) {
    for (const char* full : {"bin/vardex-cli-all", "libexec/vardex/vardex-cli-all"}) {
        SCOPED_TRACE(full);
        TempDir dir;
        const std::string light = lightAlone(dir, full);
        const std::string file = dir.file("a.CS"), out = dir.file("out.CS");
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"report", file, "-o", dir.file("r.pdf")}, // draws
                 {"wave", "--help"},
                 {"info", file, "--json"}, // the report's page count
                 {"edit", file, "-o", out, "--sound-time", "1=90", "--json"},
                 {"--help"},
                 {"help"},
                 {"nosuchcommand", "x"},
                 {}}) {
            std::vector<std::string> all{light};
            all.insert(all.end(), args.begin(), args.end());
            const CliResult r = runProgram(all);
            EXPECT_EQ(r.code, 7) << lines(args) << r.err;
            EXPECT_EQ(r.out, lines(args));
        }
    }
}

// The program with every command, as the build puts it beside vardex-cli.
std::string fullProgram() {
    return (fs::path(VARDEX_CLI).parent_path() / "vardex-cli-all").string();
}

TEST(TwoPrograms, TheCommandsWithoutQtRunAloneAsTheFullProgramRunsThem) {
    TempDir dir;
    const std::string light = lightAlone(dir);
    const std::string file = dir.file("a.CS");
    ASSERT_TRUE(writeProfile(simulateProfile({}), file).ok());
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"points", file, "--csv"},
             {"points", file, "--json"},
             {"pile", file, "--json"},
             {"edit", file, "-o", dir.file("edited.CS"), "--sound-time", "1=90"},
             {"pick", file, "-o", dir.file("picked.CS"), "--json"},
             {"simulate", "-o", dir.file("new.CS"), "--points", "30"},
             {"points", "--help"},
             {"help", "pile"},
             {"points", dir.file("missing.CS")},
             {"--version"}}) {
        std::vector<std::string> all{light};
        all.insert(all.end(), args.begin(), args.end());
        const CliResult alone = runProgram(all);
        all[0] = fullProgram();
        const CliResult whole = runProgram(all);
        EXPECT_EQ(alone.code, whole.code) << lines(args) << alone.err;
        EXPECT_EQ(alone.out, whole.out) << lines(args);
        EXPECT_EQ(alone.err, whole.err) << lines(args);
    }
}

TEST(TwoPrograms, WithoutTheFullProgramARunItNeedsEndsInOneLine) {
    TempDir dir;
    const std::string light = lightAlone(dir);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"report", dir.file("a.CS"), "-o", "r.pdf"}, {"--help"}, {}}) {
        std::vector<std::string> all{light};
        all.insert(all.end(), args.begin(), args.end());
        const CliResult r = runProgram(all);
        EXPECT_EQ(r.code, 1) << lines(args);
        EXPECT_TRUE(r.oneErrorLine()) << r.err;
        EXPECT_EQ(r.err.rfind("vardex-cli: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("vardex-cli-all"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}
