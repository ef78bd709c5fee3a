/*
 * Finds the print settings file and reads single values from it. A PrintSettings object names the
 * file either by folder or by exact path; setUp passes that choice to a CIniFile, and filePath
 * gives the path that results. The read methods share this path through readPath, but open and
 * close the file anew for each value. For the program's own file, the folder is picked by trying
 * to create a file in it.
 */
#include "PrintSettings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include "CIniFile.h"
#include "LenientNumber.h"
#include "ResourcePaths.h"

namespace vardex {

namespace {

const char* const kSection = "Data";
const char* const kPrintSettingsFileName = "printini.ini";

bool canCreateFileIn(const std::string& folder) {
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec))
        return false;
    // mkstemp writes the chosen name over the X's in place, so the string must be modifiable;
    // unlink then needs that same name to leave nothing behind.
    std::string probe = folder + "/.vardex-probe-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// The user's folder of the programs' settings (~/.config/vardex). Settings an earlier
// version kept in the window's own configuration folder are still used until the new
// folder has its own.
std::string userSettingsFolder() {
    const std::string folder = userConfigFolder();
    std::error_code ec;
    // Qt derives the earlier folder from the application object, so without one only the new
    // folder is considered.
    if (!std::filesystem::exists(folder + "/" + kPrintSettingsFileName, ec) &&
        QCoreApplication::instance()) {
        const QString earlier = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        if (!earlier.isEmpty() &&
            std::filesystem::exists(earlier.toStdString() + "/" + kPrintSettingsFileName, ec))
            return earlier.toStdString();
    }
    return folder;
}

} // namespace

std::string chooseSettingsFolder(const std::string& programFolder, const std::string& userFolder) {
    if (canCreateFileIn(programFolder))
        return programFolder;
    std::error_code ec;
    // A failure here is not reported: the folder is returned all the same, and reading from it
    // then yields empty texts and zeros.
    std::filesystem::create_directories(userFolder, ec);
    return userFolder;
}

PrintSettings PrintSettings::program() {
    return inFolder(chooseSettingsFolder(programFolder(), userSettingsFolder()));
}

PrintSettings PrintSettings::inFolder(const std::string& folder) {
    PrintSettings s;
    s.m_folder = folder;
    return s;
}

PrintSettings PrintSettings::fromFile(const std::string& path) {
    PrintSettings s;
    s.m_exactPath = path;
    return s;
}

void PrintSettings::setUp(CIniFile& ini, const std::string& name) const {
    // An exact path wins over the folder, and name is then ignored.
    if (!m_exactPath.empty()) {
        ini.setPath(m_exactPath);
        return;
    }
    ini.setFolder(m_folder);
    ini.setFileName(name);
}

std::string PrintSettings::filePath() const {
    CIniFile ini;
    setUp(ini);
    return ini.path();
}

const std::string& PrintSettings::readPath() const {
    // Empty means not looked up yet. The path is kept for the life of the object, the values are
    // not.
    if (m_resolved.empty())
        m_resolved = filePath();
    return m_resolved;
}

std::string PrintSettings::readSettingText(const std::string& key) const {
    CIniFile ini;
    ini.setPath(readPath());
    std::string text;
    if (ini.openForReading()) {
        ini.readText(kSection, key, text);
        ini.close();
    }
    return text;
}

int PrintSettings::readSettingInt(const std::string& key) const {
    CIniFile ini;
    ini.setPath(readPath());
    int value = 0;
    if (ini.openForReading()) {
        ini.readInt(kSection, key, value);
        ini.close();
    }
    return value;
}

int marginTwips(const std::string& text) {
    // For example "2.5" gives 1400, and "1.27" gives 711.2, cut to 711.
    const float cm = lenientToFloat(text);
    const float twips = cm * 560.0f;
    // Held inside the page's reach, so a wild value cannot overflow the integer.
    return static_cast<int>(std::clamp(twips, -1.0e6f, 1.0e6f));
}

} // namespace vardex
