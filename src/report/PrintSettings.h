#pragma once
// Where the print settings file lives and how the report reads it. The file is
// "printini.ini" (its name matched without regard to letter case) in the program's folder;
// when that folder cannot be written, the per-user configuration folder (~/.config/vardex)
// holds the file
// for reading and writing alike. Nothing is cached here: a print job reads the file once
// (ReportSettings), so a change saved by the dialog shows at the next print.

#include <string>

namespace vardex {

class CIniFile;

class PrintSettings {
public:
    // The program's own settings file.
    static PrintSettings program();
    // The settings file in folder.
    static PrintSettings inFolder(const std::string& folder);
    // One exact file (the command line's --settings).
    static PrintSettings fromFile(const std::string& path);

    // Sets up ini for this file; name is the file's name without ".ini" ("printini" for
    // the report and the dialog's save, "PrintIni" for the dialog's load; both are the
    // same file).
    void setUp(CIniFile& ini, const std::string& name = "printini") const;
    // The file that is read and written.
    std::string filePath() const;

    // The value of key in section "Data"; empty / 0 when the key or the file is missing.
    // Each call reads the file.
    std::string readSettingText(const std::string& key) const;
    int readSettingInt(const std::string& key) const;

private:
    // The file the report reads, found once: the folder's listing is searched for the
    // name's letter case only at the first read, not for every value of every page.
    const std::string& readPath() const;

    std::string m_folder;    // set for a file in a folder
    std::string m_exactPath; // set for one exact file
    mutable std::string m_resolved;
};

// The folder of the program's settings: programFolder when a file can be created there,
// else userFolder (created when missing).
std::string chooseSettingsFolder(const std::string& programFolder, const std::string& userFolder);

// A margin setting in centimetres as twips of the page: the leading number of text, taken
// as a single-precision value, times 560, truncated toward zero.
int marginTwips(const std::string& text);

} // namespace vardex
