#pragma once
// The parts of an Office Open XML package (.docx, .xlsx: a zip archive) held in memory,
// in the archive's order: read from a file, changed part by part, written back as bytes.

#include <cstddef>
#include <string>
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

    // The archive's bytes, every part deflated. False with error when libzip failed.
    bool write(std::string& out, std::string* error) const;

private:
    std::vector<Part> m_parts;
};

} // namespace vardex::office
