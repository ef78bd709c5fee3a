#pragma once
// A print settings file written as the dialog writes it: "[Data]", then the given lines,
// through CIniFile.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CIniFile.h"

namespace vardex::fixtures {

inline void writeSettings(const std::string& folder,
                          const std::vector<std::pair<std::string, std::string>>& entries) {
    CIniFile ini;
    ini.setFolder(folder);
    ini.setFileName("printini");
    ASSERT_TRUE(ini.openForWriting());
    ini.writeSection("Data");
    for (const auto& [key, value] : entries)
        ini.writeText(key, value);
    ASSERT_TRUE(ini.close());
}

} // namespace vardex::fixtures
