#pragma once
// Reader and writer of the print settings file: GBK text (read as UTF-8 when the file is
// valid UTF-8, as a Linux editor saves it), lines ending in CR LF, a section
// line "[Data]" and then key=value lines. Keys are found by substring: the first line
// after the section line whose key part contains the requested key is the match, so the
// order in which the dialog writes the keys matters ("检测单位" before "检测单位地址").
//
// Texts going in and out are UTF-8. Reading loads the file once at openForReading;
// writing collects the lines and replaces the file as a whole at close, through OutputFile
// (see AtomicFile.h), so a failed write never leaves a half-written or emptied settings file
// behind.

#include <string>
#include <vector>

#include "WriteResult.h"

namespace vardex {

class CIniFile {
public:
    // The folder of the file (a path separator is added when missing).
    void setFolder(const std::string& folder);
    // The file's name without extension; ".ini" is appended.
    void setFileName(const std::string& name);
    // One exact file, whatever its name (the command line's --settings).
    void setPath(const std::string& path);

    // The file read and written: in the folder, an existing file whose name matches the
    // given one without regard to letter case; else the name as given.
    std::string path() const;

    // Loads the file; false (and nothing found by the lookups) when it cannot be read.
    bool openForReading();
    // Starts an empty file; the folder is created when it does not exist yet.
    bool openForWriting();
    // Ends reading or writing. After writing, the file is replaced by the written lines;
    // false when that failed (lastError says why, for the user).
    bool close();
    bool isOpen() const { return m_mode != Mode::Closed; }
    const std::string& lastError() const { return m_result.message; }
    // The outcome of the last write, with its kind (see WriteResult.h).
    const WriteResult& lastResult() const { return m_result; }

    // While open for writing: "[name]", "key=%d", "key=text", each with CR LF.
    void writeSection(const std::string& name);
    void writeInt(const std::string& key, int value);
    void writeText(const std::string& key, const std::string& text);

    // While open for reading: the value of the first matching key after the section line
    // (outer blanks removed). Not found: false, and the out value keeps what it held.
    bool readText(const std::string& section, const std::string& key, std::string& text) const;
    // The value by the lenient integer rule ("2abc" is 2, "" is 0).
    bool readInt(const std::string& section, const std::string& key, int& value) const;

private:
    enum class Mode { Closed, Reading, Writing };

    std::string m_folder;
    std::string m_fileName;
    std::string m_exactPath;
    Mode m_mode = Mode::Closed;
    std::vector<std::string> m_lines; // read: the file's lines, decoded to UTF-8
    std::string m_written;            // write: the GBK bytes of the new file
    WriteResult m_result;
};

} // namespace vardex
