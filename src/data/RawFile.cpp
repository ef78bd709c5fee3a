#include "RawFile.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "CProfile.h"
#include "TextFormat.h"

namespace vardex {

static_assert(std::endian::native == std::endian::little,
              "the raw file is little-endian and is moved field by field with memcpy");

namespace {

// Reads fields one after another from a byte image. A field that lies partly or wholly
// beyond the end keeps zeros where bytes are missing, as a short read leaves them.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size, std::size_t at = 0)
        : m_data(data), m_size(size), m_at(at) {}
    void bytes(void* field, std::size_t n) {
        std::size_t have = m_at < m_size ? std::min(n, m_size - m_at) : 0;
        if (have)
            std::memcpy(field, m_data + m_at, have);
        m_at += n;
    }
    template <typename T> void value(T& field) { bytes(&field, sizeof field); }
    void skip(std::size_t n) { m_at += n; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at;
};

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : m_out(out) {}
    void bytes(const void* field, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(field);
        m_out.insert(m_out.end(), p, p + n);
    }
    template <typename T> void value(const T& field) { bytes(&field, sizeof field); }
    void zeros(std::size_t n) { m_out.insert(m_out.end(), n, 0); }

private:
    std::vector<std::uint8_t>& m_out;
};

// The header in file order; the same walk reads and writes it.
template <typename IO, typename H> void headerFields(IO& io, H& h) {
    io.bytes(h.fileTag, sizeof h.fileTag);
    io.bytes(h.headerText1, sizeof h.headerText1);
    io.bytes(h.testDate, sizeof h.testDate);
    io.bytes(h.projectName, sizeof h.projectName);
    io.bytes(h.memberName, sizeof h.memberName);
    io.value(h.columnCount);
    io.value(h.distance);
    io.value(h.startPosition);
    io.value(h.pointSpacing);
    io.bytes(h.reserved1, sizeof h.reserved1);
    io.value(h.samplingChannel);
    io.value(h.samplingPeriodCode);
    io.value(h.transmitVoltage);
    io.value(h.timeCorrection);
    io.value(h.reserved3);
    io.value(h.pointCount);
    io.bytes(h.reserved4, sizeof h.reserved4);
    io.value(h.reserved5);
    io.value(h.judgeMode);
    io.value(h.velocityExclusionLimit);
    io.value(h.amplitudeExclusionLimit);
    io.value(h.velocityObviousAbnormal);
    io.value(h.amplitudeObviousAbnormal);
    io.bytes(h.reserved6, sizeof h.reserved6);
    io.value(h.reserved7);
    io.value(h.reserved8);
    io.bytes(h.reserved9, sizeof h.reserved9);
    io.bytes(h.reserved10, sizeof h.reserved10);
}

// The fields of a point record before its 20 reserved bytes, in file order.
template <typename IO, typename P> void recordFields(IO& io, P& p) {
    io.bytes(p.label, sizeof p.label);
    io.value(p.soundTime);
    io.value(p.amplitude);
    io.value(p.frequency);
    io.value(p.position);
    io.bytes(p.waveExtra, sizeof p.waveExtra);
    io.value(p.waveDelay);
    io.bytes(p.pointExtra, sizeof p.pointExtra);
    io.value(p.distance);
}

constexpr std::size_t kRecordReserved = 20;

std::string openErrorText(int err) {
    switch (err) {
    case ENOENT:
        return "文件不存在";
    case EACCES:
    case EPERM:
        return "没有读取该文件的权限";
    case EISDIR:
        return "这是一个文件夹，不是文件";
    default:
        return std::strerror(err);
    }
}

ReadResult refusal(FileProblem kind, std::string message) {
    ReadResult r;
    r.problems.push_back({kind, std::move(message)});
    return r;
}

// Reads until n bytes are in or the file ends; returns the count, or -1 on a read error.
ssize_t readFully(int fd, std::uint8_t* into, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, into + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

ReadResult parseImpl(CProfile& profile, const std::uint8_t* data, std::size_t size,
                     std::size_t trailing, const std::string& name) {
    if (size < kHeaderBytes)
        return refusal(FileProblem::TooShort,
                       strprintf("%s 不是有效的原始数据文件：只有 %zu 字节，文件头需要 %zu 字节",
                                 name.c_str(), size, kHeaderBytes));
    ProfileHeader header;
    Reader in(data, size);
    headerFields(in, header);
    if (header.pointCount < 0)
        return refusal(FileProblem::NegativePointCount,
                       strprintf("%s 不是有效的原始数据文件：测点数为 %d", name.c_str(),
                                 int(header.pointCount)));

    ReadResult result;
    result.loaded = true;
    const std::size_t count = static_cast<std::size_t>(header.pointCount);
    const std::size_t expected = kHeaderBytes + kRecordBytes * count;
    if (size < expected)
        result.problems.push_back(
            {FileProblem::Truncated,
             strprintf("%s 不完整：%zu 个测点需要 %zu 字节，文件只有 %zu 字节，缺少的数据按 0 读入",
                       name.c_str(), count, expected, size)});
    std::size_t extra = (size > expected ? size - expected : 0) + trailing;
    if (extra > 0)
        result.problems.push_back(
            {FileProblem::ExtraBytes,
             strprintf("%s 在最后一个测点之后还有 %zu 字节，已忽略", name.c_str(), extra)});

    // Each record is parsed into its point as soon as the point is made, while both are
    // still in the cache.
    std::vector<MeasPoint> points;
    points.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        MeasPoint& p = points.emplace_back();
        Reader rec(data, size, kHeaderBytes + kRecordBytes * k);
        recordFields(rec, p);
        rec.skip(kRecordReserved);
        rec.bytes(p.wave, sizeof p.wave);
        p.distance = header.distance;
    }

    profile.mutableHeader() = header;
    profile.setPoints(std::move(points));
    return result;
}

} // namespace

bool ReadResult::has(FileProblem kind) const {
    for (const FileIssue& p : problems)
        if (p.kind == kind)
            return true;
    return false;
}

std::string ReadResult::message() const {
    std::string all;
    for (const FileIssue& p : problems) {
        if (!all.empty())
            all += '\n';
        all += p.message;
    }
    return all;
}

ReadResult parseProfile(CProfile& profile, const std::uint8_t* data, std::size_t size) {
    return parseImpl(profile, data, size, 0, "数据");
}

ReadResult readProfile(CProfile& profile, const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return refusal(FileProblem::CannotOpen,
                       strprintf("无法打开 %s：%s", path.c_str(), openErrorText(errno).c_str()));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        return refusal(FileProblem::CannotOpen,
                       strprintf("无法打开 %s：%s", path.c_str(), openErrorText(EISDIR).c_str()));

    // The header first: its point count says how much more to read, so a huge file that
    // is not a raw data file is never read whole.
    // The buffer is left uninitialised: read() fills it, and only what it filled is parsed.
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[kHeaderBytes]);
    ssize_t got = readFully(fd, bytes.get(), kHeaderBytes);
    if (got < 0)
        return refusal(FileProblem::CannotOpen,
                       strprintf("无法读取 %s：%s", path.c_str(), openErrorText(errno).c_str()));
    std::size_t size = static_cast<std::size_t>(got);
    std::size_t trailing = 0;
    if (size == kHeaderBytes) {
        std::int16_t count;
        std::memcpy(&count, bytes.get() + 188, sizeof count);
        if (count > 0) {
            std::size_t expected = kHeaderBytes + kRecordBytes * std::size_t(count);
            std::unique_ptr<std::uint8_t[]> all(new std::uint8_t[expected]);
            std::memcpy(all.get(), bytes.get(), kHeaderBytes);
            bytes = std::move(all);
            got = readFully(fd, bytes.get() + kHeaderBytes, expected - kHeaderBytes);
            if (got < 0)
                return refusal(FileProblem::CannotOpen,
                               strprintf("无法读取 %s：%s", path.c_str(),
                                         openErrorText(errno).c_str()));
            size += static_cast<std::size_t>(got);
        }
        // Anything after the records is only counted.
        if (count >= 0) {
            struct stat now;
            if (::fstat(fd, &now) == 0 && S_ISREG(now.st_mode) &&
                static_cast<std::size_t>(now.st_size) > size) {
                trailing = static_cast<std::size_t>(now.st_size) - size;
            } else {
                std::uint8_t probe[4096];
                ssize_t r;
                while ((r = readFully(fd, probe, sizeof probe)) > 0)
                    trailing += static_cast<std::size_t>(r);
            }
        }
    }
    return parseImpl(profile, bytes.get(), size, trailing, path);
}

std::vector<std::uint8_t> serializeProfile(const CProfile& profile) {
    std::vector<std::uint8_t> out;
    const auto& points = profile.points();
    out.reserve(kHeaderBytes + kRecordBytes * points.size());
    Writer w(out);
    ProfileHeader header = profile.header();
    header.pointCount = static_cast<std::int16_t>(points.size());
    headerFields(w, header);
    for (const MeasPoint& p : points) {
        recordFields(w, p);
        w.zeros(kRecordReserved);
        w.bytes(p.wave, sizeof p.wave);
    }
    return out;
}

int writeProfile(const CProfile& profile, const std::string& path, std::string* error) {
    std::vector<std::uint8_t> bytes = serializeProfile(profile);
    return writeFileAtomically(path, bytes.data(), bytes.size(), error) ? 0 : -1;
}

} // namespace vardex
