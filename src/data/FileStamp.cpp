#include "FileStamp.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vardex {

namespace {

constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kMultiplier = 0xD6E8FEB86659FD93ull;

// One 64-bit word into the running hash: multiply, then fold the high bits down.
inline std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
    h ^= word;
    h *= kMultiplier;
    return h ^ (h >> 32);
}

// Hashes a stream of bytes fed in pieces of any size, with the same result however the
// stream is cut: four lanes of 64 bits take the 32-byte blocks in turn (so that the
// multiplies overlap), a block cut by a piece's end waits for the next piece.
class StreamHash {
public:
    void add(const std::uint8_t* data, std::size_t size) {
        m_length += size;
        if (m_pending > 0) {
            const std::size_t take = std::min(size, kBlock - m_pending);
            std::memcpy(m_block + m_pending, data, take);
            m_pending += take;
            data += take;
            size -= take;
            if (m_pending < kBlock)
                return;
            block(m_block);
            m_pending = 0;
        }
        while (size >= kBlock) {
            block(data);
            data += kBlock;
            size -= kBlock;
        }
        std::memcpy(m_block, data, size);
        m_pending = size;
    }
    std::uint64_t finish() const {
        std::uint64_t h = mix(mix(mix(m_lanes[0], m_lanes[1]), m_lanes[2]), m_lanes[3]);
        for (std::size_t at = 0; at < m_pending; at += 8) {
            std::uint8_t word[8] = {};
            std::memcpy(word, m_block + at, std::min<std::size_t>(8, m_pending - at));
            h = mix(h, load(word));
        }
        return mix(h, m_length);
    }

private:
    static constexpr std::size_t kBlock = 32;
    static std::uint64_t load(const std::uint8_t* p) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    void block(const std::uint8_t* p) {
        for (int k = 0; k < 4; ++k)
            m_lanes[k] = mix(m_lanes[k], load(p + 8 * k));
    }
    std::uint64_t m_lanes[4] = {kSeed, kSeed ^ 1, kSeed ^ 2, kSeed ^ 3};
    std::uint8_t m_block[kBlock] = {};
    std::size_t m_pending = 0;
    std::uint64_t m_length = 0;
};

} // namespace

std::uint64_t contentHash(const std::uint8_t* data, std::size_t size) {
    StreamHash h;
    h.add(data, size);
    return h.finish();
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
    StreamHash hash;
    std::uint64_t left = stamp.size;
    while (left > 0) {
        const std::size_t want = left < kPiece ? static_cast<std::size_t>(left) : kPiece;
        ssize_t got = ::read(fd, buffer.get(), want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break; // cut short meanwhile: the hash tells the difference
        hash.add(buffer.get(), static_cast<std::size_t>(got));
        left -= static_cast<std::uint64_t>(got);
    }
    stamp.hash = hash.finish();
    return stamp;
}

} // namespace vardex
