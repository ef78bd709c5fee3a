#pragma once
// What a raw data file was when the document read or wrote it: its size, its modification
// time and a hash of its bytes. At Save the document compares the file on disk with its
// stamp, so that a file another program changed meanwhile is not overwritten unasked; the
// analysis file beside a raw file records its size and hash (RawFingerprint) to tell that
// it still belongs to it.
//
// The hash covers what a load reads: the header and the records it announces, as far as
// the file goes (bytes after the last record change the size and the time). The reader
// makes the stamp from the bytes it reads, so a load reads the file once.
//
// Only regular files are stamped (a device or a FIFO is never read a second time); a file
// that is not one, or cannot be read, gives no stamp.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vardex {

struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::uint64_t hash = 0; // of the bytes a load reads

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file at path now, or none.
std::optional<FileStamp> stampFile(const std::string& path);

// The hash of the stamps, over bytes in memory (XXH3, 64 bits, not cryptographic: it tells
// a changed file from the same one, it does not stand against a forger).
std::uint64_t contentHash(const std::uint8_t* data, std::size_t size);

// The number of leading bytes the hash covers in a file of size bytes whose header says
// pointCount: the header and the announced records, or less when the file is shorter.
std::uint64_t hashedExtent(std::uint64_t size, int pointCount);

// The hash fed in pieces, for a reader that has the bytes anyway.
class ContentHasher {
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;
    void add(const void* data, std::size_t size);
    std::uint64_t finish() const;

private:
    void* m_state;
};

} // namespace vardex
