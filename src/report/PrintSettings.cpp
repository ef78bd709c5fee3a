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

namespace vardex {

namespace {

const char* const kSection = "Data";

bool canCreateFileIn(const std::string& folder) {
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec))
        return false;
    std::string probe = folder + "/.vardex-probe-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string programFolder() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath().toStdString();
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

std::string userConfigFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                 QStringLiteral("/vardex");
    return folder.toStdString();
}

} // namespace

std::string chooseSettingsFolder(const std::string& programFolder, const std::string& userFolder) {
    if (canCreateFileIn(programFolder))
        return programFolder;
    std::error_code ec;
    std::filesystem::create_directories(userFolder, ec);
    return userFolder;
}

PrintSettings PrintSettings::program() {
    return inFolder(chooseSettingsFolder(programFolder(), userConfigFolder()));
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
    const float cm = lenientToFloat(text);
    const float twips = cm * 560.0f;
    // Held inside the page's reach, so a wild value cannot overflow the integer.
    return static_cast<int>(std::clamp(twips, -1.0e6f, 1.0e6f));
}

} // namespace vardex
