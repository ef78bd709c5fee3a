#pragma once
// What a raw data file was when the document read or wrote it: its size, its modification
// time and a hash of its bytes. At Save the document compares the file on disk with its
// stamp, so that a file another program changed meanwhile is not overwritten unasked.
//
// Only regular files are stamped (a device or a FIFO is never read a second time); a file
// that is not one, or cannot be read, gives no stamp.

#include <cstdint>
#include <optional>
#include <string>

namespace vardex {

struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::uint64_t hash = 0; // of every byte of the file

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file at path now, or none.
std::optional<FileStamp> stampFile(const std::string& path);

// The hash stampFile uses, over bytes in memory (64 bits, not cryptographic: it tells a
// changed file from the same one, it does not stand against a forger).
std::uint64_t contentHash(const std::uint8_t* data, std::size_t size);

} // namespace vardex
