#include "FileStamp.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <xxhash.h>

#include "RawFile.h"

namespace vardex {

ContentHasher::ContentHasher() : m_state(XXH3_createState()) {
    XXH3_64bits_reset(static_cast<XXH3_state_t*>(m_state));
}

ContentHasher::~ContentHasher() {
    XXH3_freeState(static_cast<XXH3_state_t*>(m_state));
}

void ContentHasher::add(const void* data, std::size_t size) {
    if (size)
        XXH3_64bits_update(static_cast<XXH3_state_t*>(m_state), data, size);
}

std::uint64_t ContentHasher::finish() const {
    return XXH3_64bits_digest(static_cast<XXH3_state_t*>(m_state));
}

std::uint64_t contentHash(const std::uint8_t* data, std::size_t size) {
    return XXH3_64bits(data, size);
}

std::uint64_t hashedExtent(std::uint64_t size, int pointCount) {
    const std::uint64_t announced =
        kHeaderBytes + kRecordBytes * static_cast<std::uint64_t>(pointCount > 0 ? pointCount : 0);
    return size < announced ? size : announced;
}

std::optional<FileStamp> stampFile(const std::string& path) {
    // A device, FIFO or socket is not even opened (a FIFO's writer would see a reader come
    // and go); the open does not wait either, should one take the name meanwhile.
    struct stat named;
    if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
        return std::nullopt;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;

    FileStamp stamp;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modifiedSeconds = st.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = st.st_mtim.tv_nsec;
    // The size the file had when it was looked at bounds the read: a file that grows
    // meanwhile is not followed.
    constexpr std::size_t kPiece = 1 << 20;
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kPiece]);
    ContentHasher hash;
    std::uint64_t left = stamp.size;
    bool first = true;
    while (left > 0) {
        const std::size_t want = left < kPiece ? static_cast<std::size_t>(left) : kPiece;
        ssize_t got = ::read(fd, buffer.get(), want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break; // cut short meanwhile: the hash tells the difference
        if (first) {
            // The header's point count says how far the hash goes.
            first = false;
            if (std::size_t(got) >= kPointCountOffset + 2) {
                std::int16_t count;
                std::memcpy(&count, buffer.get() + kPointCountOffset, sizeof count);
                left = hashedExtent(stamp.size, count);
            }
        }
        const std::uint64_t take = std::uint64_t(got) < left ? std::uint64_t(got) : left;
        hash.add(buffer.get(), static_cast<std::size_t>(take));
        left -= take;
    }
    stamp.hash = hash.finish();
    return stamp;
}

} // namespace vardex
