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
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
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
    if (!m_folder.empty() && m_folder.back() != '/')
        m_folder += '/';
    m_exactPath.clear();
}

void CIniFile::setFileName(const std::string& name) {
    m_fileName = name + ".ini";
    m_exactPath.clear();
}

void CIniFile::setPath(const std::string& path) {
    m_exactPath = path;
}

std::string CIniFile::path() const {
    if (!m_exactPath.empty())
        return m_exactPath;
    const std::string given = m_folder + m_fileName;
    std::error_code ec;
    if (std::filesystem::exists(given, ec))
        return given;
    const std::filesystem::path folder = m_folder.empty() ? std::string(".") : m_folder;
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
    if (!std::filesystem::is_regular_file(file, ec))
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::string bytes(kMaxFileBytes, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::size_t stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        // Each line is decoded as a whole, so "[" and "=" are matched as characters, never
        // as the second byte of a two-byte GBK character.
        m_lines.push_back(gbkToUtf8(std::string_view(bytes).substr(start, stop - start)));
        start = end + 1;
    }
    m_mode = Mode::Reading;
    return true;
}

bool CIniFile::openForWriting() {
    close();
    m_written.clear();
    m_result = WriteResult::done(path());
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path()).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    m_mode = Mode::Writing;
    return true;
}

bool CIniFile::close() {
    const Mode mode = m_mode;
    m_mode = Mode::Closed;
    m_lines.clear();
    if (mode != Mode::Writing)
        return true;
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
        if (std::string_view(line).substr(0, eq).find(key) == std::string_view::npos)
            continue;
        text = trimmed(line.substr(eq + 1));
        return true;
    }
    return false;
}

bool CIniFile::readInt(const std::string& section, const std::string& key, int& value) const {
    std::string text;
    if (!readText(section, key, text))
        return false;
    value = lenientToInt(text);
    return true;
}

} // namespace vardex
