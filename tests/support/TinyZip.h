#pragma once
// A zip archive of stored (uncompressed) entries, built in code, for tests that need an
// archive of their own making: a Word template without its document part, for instance.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vardex::fixtures {

inline std::uint32_t zipCrc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The archive's bytes: each (name, content) a stored entry, then the central directory.
inline std::string storedZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    auto le = [](std::string& out, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    std::string zip, directory;
    for (const auto& [name, content] : entries) {
        const std::uint32_t offset = std::uint32_t(zip.size());
        const std::uint32_t crc = zipCrc32(content);
        const std::uint32_t size = std::uint32_t(content.size());
        le(zip, 0x04034b50, 4);
        le(zip, 20, 2); // version needed
        le(zip, 0, 2);  // flags
        le(zip, 0, 2);  // stored
        le(zip, 0, 4);  // time and date
        le(zip, crc, 4);
        le(zip, size, 4);
        le(zip, size, 4);
        le(zip, std::uint32_t(name.size()), 2);
        le(zip, 0, 2);
        zip += name + content;

        le(directory, 0x02014b50, 4);
        le(directory, 20, 2); // made by
        le(directory, 20, 2); // needed
        le(directory, 0, 2);
        le(directory, 0, 2);
        le(directory, 0, 4);
        le(directory, crc, 4);
        le(directory, size, 4);
        le(directory, size, 4);
        le(directory, std::uint32_t(name.size()), 2);
        le(directory, 0, 2); // extra
        le(directory, 0, 2); // comment
        le(directory, 0, 2); // disk
        le(directory, 0, 2); // internal attributes
        le(directory, 0, 4); // external attributes
        le(directory, offset, 4);
        directory += name;
    }
    const std::uint32_t directoryAt = std::uint32_t(zip.size());
    zip += directory;
    le(zip, 0x06054b50, 4);
    le(zip, 0, 2);
    le(zip, 0, 2);
    le(zip, std::uint32_t(entries.size()), 2);
    le(zip, std::uint32_t(entries.size()), 2);
    le(zip, std::uint32_t(directory.size()), 4);
    le(zip, directoryAt, 4);
    le(zip, 0, 2);
    return zip;
}

} // namespace vardex::fixtures
