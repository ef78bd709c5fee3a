/*
 * Reads and writes settings as sections and key=value lines, stored as GBK and handled as UTF-8 in
 * memory. openForReading() loads the whole file into decoded lines, which the read methods search.
 * openForWriting() starts an empty buffer, the write methods append to it in call order, and
 * close() puts it on disk in one step. m_mode guards this: writes outside writing mode are
 * dropped, and reads outside reading mode return false. Both open methods call close() first,
 * which completes a pending write.
 */
#include "CIniFile.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "AtomicFile.h"
#include "GbkText.h"
#include "LenientNumber.h"
#include "TextFormat.h"

namespace vardex {

namespace {

// A settings file is a few kilobytes; anything larger than this is not one.
constexpr std::size_t kMaxFileBytes = 1 << 20;

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    // tolower() is undefined for negative values, hence the casts; bytes of non-ASCII names may be
    // negative as plain char.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        unsigned min = 0;
        unsigned code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, min = 0x80, code = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, min = 0x800, code = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, min = 0x10000, code = c & 0x07u;
        } else {
            return false;
        }
        // The lead byte and all its followers must fit in what remains: with extra = 2, at least 3
        // bytes.
        if (s.size() - i <= static_cast<std::size_t>(extra))
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0u) != 0x80u)
                return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // min is the smallest code that needs this length, which catches overlong forms: E0 80 AF
        // decodes to 0x2F, below 0x800.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

std::string trimmed(const std::string& s) {
    const char* blanks = " \t\r\n\v\f";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

} // namespace

void CIniFile::setFolder(const std::string& folder) {
    m_folder = folder;
    // An empty folder stays empty, so the name is then relative to the current directory; a slash
    // would make it the root.
    if (!m_folder.empty() && m_folder.back() != '/')
        m_folder += '/';
    // Setting a folder or name cancels an exact path, so the last setter called decides.
    m_exactPath.clear();
}

void CIniFile::setFileName(const std::string& name) {
    m_fileName = name + ".ini";
    m_exactPath.clear();
}

void CIniFile::setPath(const std::string& path) {
    // An empty path brings back folder plus name.
    m_exactPath = path;
}

// Finds the file under the exact path, then under the given name, then under a name differing only
// in letter case, so "Print.ini" finds "PRINT.INI" on a case-sensitive file system. With no match
// the given name is returned, and a new file is created under it.
std::string CIniFile::path() const {
    if (!m_exactPath.empty())
        return m_exactPath;
    const std::string given = m_folder + m_fileName;
    std::error_code ec;
    if (std::filesystem::exists(given, ec))
        return given;
    const std::filesystem::path folder = m_folder.empty() ? std::string(".") : m_folder;
    // The error_code overloads do not throw; a folder that cannot be read ends the loop.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (sameIgnoringCase(name, m_fileName))
            return m_folder + name;
    }
    return given;
}

bool CIniFile::openForReading() {
    close();
    m_lines.clear();
    const std::string file = path();
    std::error_code ec;
    // A missing file or a directory stops here, leaving the mode closed and no lines.
    if (!std::filesystem::is_regular_file(file, ec))
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::string bytes(kMaxFileBytes, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    // gcount() is the number of bytes really read; without the cut, the padding zeros would be
    // taken as text.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // The dialog writes GBK; a file saved by a Linux editor is UTF-8 (with or without a
    // byte-order mark). Which one a file is, its bytes tell: GBK text with Chinese in it is
    // practically never valid UTF-8.
    std::size_t start = 0;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start = 3;
    // Pure ASCII passes as UTF-8 too, which is harmless because its bytes mean the same in GBK.
    const bool utf8 = isValidUtf8(std::string_view(bytes).substr(start));
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // The last line may lack a line break. A final break adds no empty line: after "a\r\n"
        // start is 3, the size, and the loop ends.
        if (end == std::string::npos)
            end = bytes.size();
        std::size_t stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        // Each line is decoded as a whole, so "[" and "=" are matched as characters, never
        // as the second byte of a two-byte GBK character.
        const std::string_view line = std::string_view(bytes).substr(start, stop - start);
        m_lines.push_back(utf8 ? std::string(line) : gbkToUtf8(line));
        start = end + 1;
    }
    m_mode = Mode::Reading;
    return true;
}

bool CIniFile::openForWriting() {
    close();
    m_written.clear();
    // A provisional result, as nothing has been written yet; close() replaces it with the real
    // outcome.
    m_result = WriteResult::done(path());
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path()).parent_path();
    // An error here is not reported; the result comes from the write in close().
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    m_mode = Mode::Writing;
    return true;
}

bool CIniFile::close() {
    const Mode mode = m_mode;
    // The mode is reset before the write, so the object is closed even if writing fails, and a
    // second close() does nothing and returns true.
    m_mode = Mode::Closed;
    m_lines.clear();
    if (mode != Mode::Writing)
        return true;
    // The path is worked out again here, so folder and name must stay unchanged between
    // openForWriting() and close().
    m_result = writeFileAtomically(path(), m_written.data(), m_written.size());
    m_written.clear();
    return m_result.ok();
}

void CIniFile::writeSection(const std::string& name) {
    if (m_mode == Mode::Writing)
        m_written += utf8ToGbk("[" + name + "]") + "\r\n";
}

void CIniFile::writeInt(const std::string& key, int value) {
    if (m_mode == Mode::Writing)
        m_written += utf8ToGbk(key) + strprintf("=%d", value) + "\r\n";
}

void CIniFile::writeText(const std::string& key, const std::string& text) {
    if (m_mode == Mode::Writing)
        m_written += utf8ToGbk(key + "=" + text) + "\r\n";
}

bool CIniFile::readText(const std::string& section, const std::string& key,
                        std::string& text) const {
    if (m_mode != Mode::Reading)
        return false;
    std::size_t i = 0;
    // The section is the first line that contains the given text anywhere, and case matters.
    while (i < m_lines.size() && m_lines[i].find(section) == std::string::npos)
        ++i;
    if (i == m_lines.size())
        return false;
    // Every following line to the end of the file; another section does not stop the
    // search, but lines holding "[" are never keys.
    for (++i; i < m_lines.size(); ++i) {
        const std::string& line = m_lines[i];
        if (line.find('[') != std::string::npos)
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        // The key also matches as a part of the text before "=": "Top" finds "TopMargin=5" if that
        // line comes first.
        if (std::string_view(line).substr(0, eq).find(key) == std::string_view::npos)
            continue;
        // The value starts after the first "=", so "a=b=c" yields "b=c". On failure text is left
        // as it was.
        text = trimmed(line.substr(eq + 1));
        return true;
    }
    return false;
}

bool CIniFile::readInt(const std::string& section, const std::string& key, int& value) const {
    std::string text;
    // value is untouched when the key is not found, so a caller can preset its default.
    if (!readText(section, key, text))
        return false;
    value = lenientToInt(text);
    return true;
}

} // namespace vardex
