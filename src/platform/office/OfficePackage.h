#pragma once
// The parts of an Office Open XML package (.docx, .xlsx: a zip archive) held in memory,
// in the archive's order: read from a file, changed part by part, written back as bytes.

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vardex::office {

class OfficePackage {
public:
    struct Part {
        std::string name; // "word/document.xml"
        std::string bytes;
    };

    // Archives bigger than this once unpacked are refused (a damaged or hostile file).
    static constexpr std::size_t kMaxUnpackedBytes = std::size_t(256) << 20;

    // Reads every part of the archive at path (or in bytes). False, with the reason for
    // the user in error, when the file is missing, unreadable, not a zip archive or too big.
    bool readFile(const std::string& path, std::string* error);
    bool readBytes(const std::string& bytes, const std::string& displayName, std::string* error);

    const std::vector<Part>& parts() const { return m_parts; }
    // The part of that name, or null.
    const std::string* find(const std::string& name) const;
    // Replaces the part of that name, or adds it at the end.
    void set(const std::string& name, std::string bytes);

    // The time the written entries carry. Unset, they carry a fixed one, so that the same
    // parts give the same bytes.
    void setTimeStamp(std::time_t t) { m_stamp = t; }

    // The archive's bytes, every part deflated. False with error when libzip failed.
    bool write(std::string& out, std::string* error) const;

    // Changes the archive at path in place: each part named in edits gets the bytes its
    // function makes of its present bytes (of none when the archive lacks it), and every entry
    // the time t; the other parts keep their compressed bytes as they are. False with error
    // when it failed.
    using PartEdit = std::pair<std::string, std::function<std::string(const std::string&)>>;
    static bool patchFile(const std::string& path, const std::vector<PartEdit>& edits,
                          std::time_t t, std::string* error);

private:
    std::vector<Part> m_parts;
    std::time_t m_stamp = 0;
};

} // namespace vardex::office
