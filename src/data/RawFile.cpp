#include "RawFile.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

#include "AtomicFile.h"
#include "CProfile.h"
#include "TextFormat.h"

namespace vardex {

static_assert(std::endian::native == std::endian::little,
              "the raw file is little-endian and is moved field by field with memcpy");

namespace {

// Reads fields one after another from bytes known to be all there (a whole record).
class WholeReader {
public:
    explicit WholeReader(const std::uint8_t* at) : m_at(at) {}
    template <std::size_t N> void bytes(void* field, std::integral_constant<std::size_t, N>) {
        std::memcpy(field, m_at, N);
        m_at += N;
    }
    void bytes(void* field, std::size_t n) { std::memcpy(field, m_at, n), m_at += n; }
    template <typename T> void value(T& field) {
        bytes(&field, std::integral_constant<std::size_t, sizeof(T)>());
    }
    void skip(std::size_t n) { m_at += n; }

private:
    const std::uint8_t* m_at;
};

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

// Where the record bytes come from: an image already in memory, or the file, read in
// pieces small enough to stay in the cache while they are parsed.
class RecordBytes {
public:
    virtual ~RecordBytes() = default;
    // Up to want bytes of the records, from where the last call stopped; fewer only at the
    // end. Empty at the end or after a read error.
    virtual std::pair<const std::uint8_t*, std::size_t> next(std::size_t want) = 0;
    // A read error stopped the records (errno-like code, 0 when none).
    virtual int error() const { return 0; }
    // Bytes after the last record.
    virtual std::size_t trailing() = 0;
};

class MemoryRecords : public RecordBytes {
public:
    MemoryRecords(const std::uint8_t* data, std::size_t size, std::size_t expected)
        : m_data(data), m_size(size), m_expected(expected) {}
    std::pair<const std::uint8_t*, std::size_t> next(std::size_t want) override {
        std::size_t limit = std::min(m_size, m_expected);
        std::size_t n = std::min(want, m_at < limit ? limit - m_at : 0);
        const std::uint8_t* p = m_data + m_at;
        m_at += n;
        return {p, n};
    }
    std::size_t trailing() override { return m_size > m_expected ? m_size - m_expected : 0; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size, m_expected;
    std::size_t m_at = kHeaderBytes;
};

class FileRecords : public RecordBytes {
public:
    explicit FileRecords(int fd) : m_fd(fd) {}
    std::pair<const std::uint8_t*, std::size_t> next(std::size_t want) override {
        if (m_error || want == 0)
            return {nullptr, 0};
        if (m_capacity < want) {
            m_buffer.reset(new std::uint8_t[want]); // left uninitialised: read() fills it
            m_capacity = want;
        }
        ssize_t got = readFully(m_fd, m_buffer.get(), want);
        if (got < 0) {
            m_error = errno ? errno : EIO;
            return {nullptr, 0};
        }
        m_read += static_cast<std::size_t>(got);
        return {m_buffer.get(), static_cast<std::size_t>(got)};
    }
    int error() const override { return m_error; }
    // Anything after the records is only counted: from the file's size when it is a plain
    // file, else by reading on.
    std::size_t trailing() override {
        struct stat now;
        std::size_t size = kHeaderBytes + m_read;
        if (::fstat(m_fd, &now) == 0 && S_ISREG(now.st_mode))
            return static_cast<std::size_t>(now.st_size) > size
                       ? static_cast<std::size_t>(now.st_size) - size
                       : 0;
        std::size_t extra = 0;
        std::uint8_t probe[4096];
        ssize_t r;
        while ((r = readFully(m_fd, probe, sizeof probe)) > 0)
            extra += static_cast<std::size_t>(r);
        return extra;
    }

private:
    int m_fd;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_read = 0;
    int m_error = 0;
};

// Records asked for at a time: about 256 KB.
constexpr std::size_t kRecordsPerPiece = 460;

ReadResult parseImpl(CProfile& profile, const std::uint8_t* head, std::size_t headSize,
                     RecordBytes& records, const std::string& name) {
    if (headSize < kHeaderBytes)
        return refusal(FileProblem::TooShort,
                       strprintf("%s 不是有效的原始数据文件：只有 %zu 字节，文件头需要 %zu 字节",
                                 name.c_str(), headSize, kHeaderBytes));
    ProfileHeader header;
    WholeReader in(head);
    headerFields(in, header);
    if (header.pointCount < 0)
        return refusal(FileProblem::NegativePointCount,
                       strprintf("%s 不是有效的原始数据文件：测点数为 %d", name.c_str(),
                                 int(header.pointCount)));

    // Each piece of records is parsed into its points as soon as it is read, while the
    // bytes and the new points are still in the cache.
    const std::size_t count = static_cast<std::size_t>(header.pointCount);
    std::vector<MeasPoint> points;
    points.reserve(count);
    auto parseRecord = [&](auto& rec, MeasPoint& p) {
        recordFields(rec, p);
        rec.skip(kRecordReserved);
        rec.bytes(p.wave, sizeof p.wave);
        p.distance = header.distance;
    };
    std::size_t got = 0; // record bytes obtained
    bool ended = false;
    while (points.size() < count) {
        std::size_t pieceRecords = std::min(kRecordsPerPiece, count - points.size());
        auto [data, n] = ended ? std::pair<const std::uint8_t*, std::size_t>{nullptr, 0}
                               : records.next(pieceRecords * kRecordBytes);
        got += n;
        ended = ended || n < pieceRecords * kRecordBytes;
        for (std::size_t k = 0; k < pieceRecords; ++k) {
            std::size_t at = kRecordBytes * k;
            if (at + kRecordBytes <= n) {
                WholeReader rec(data + at);
                parseRecord(rec, points.emplace_back(MeasPoint::WaveToFill{}));
            } else if (at < n) {
                Reader rec(data, n, at);
                parseRecord(rec, points.emplace_back());
            } else {
                // nothing of this record is in the file
                points.emplace_back().distance = header.distance;
            }
        }
    }
    if (int err = records.error())
        return refusal(FileProblem::CannotOpen,
                       strprintf("无法读取 %s：%s", name.c_str(), openErrorText(err).c_str()));

    ReadResult result;
    result.loaded = true;
    const std::size_t size = kHeaderBytes + got;
    const std::size_t expected = kHeaderBytes + kRecordBytes * count;
    if (size < expected)
        result.problems.push_back(
            {FileProblem::Truncated,
             strprintf("%s 不完整：%zu 个测点需要 %zu 字节，文件只有 %zu 字节，缺少的数据按 0 读入",
                       name.c_str(), count, expected, size)});
    // Bytes after the last record only where the records were all there: a file that ended
    // early and has grown again since (rewritten while read) has no bytes after its end.
    else if (std::size_t extra = records.trailing())
        result.problems.push_back(
            {FileProblem::ExtraBytes,
             strprintf("%s 在最后一个测点之后还有 %zu 字节，已忽略", name.c_str(), extra)});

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
    std::size_t expected = kHeaderBytes;
    if (size >= kHeaderBytes) {
        std::int16_t count;
        std::memcpy(&count, data + kPointCountOffset, sizeof count);
        if (count > 0)
            expected += kRecordBytes * std::size_t(count);
    }
    MemoryRecords records(data, size, expected);
    return parseImpl(profile, data, size, records, "数据");
}

ReadResult readProfile(CProfile& profile, const std::string& path) {
    // Opened without waiting: a FIFO in the file's place that nobody writes to would hold
    // the open for ever. The reads then wait as usual (a FIFO without a writer ends at once).
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return refusal(FileProblem::CannotOpen,
                       strprintf("无法打开 %s：%s", path.c_str(), openErrorText(errno).c_str()));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        return refusal(FileProblem::CannotOpen,
                       strprintf("无法打开 %s：%s", path.c_str(), openErrorText(EISDIR).c_str()));

    // The header first: its point count says how much more to read, so a huge file that
    // is not a raw data file is never read whole.
    std::uint8_t head[kHeaderBytes];
    ssize_t got = readFully(fd, head, kHeaderBytes);
    if (got < 0)
        return refusal(FileProblem::CannotOpen,
                       strprintf("无法读取 %s：%s", path.c_str(), openErrorText(errno).c_str()));
    FileRecords records(fd);
    return parseImpl(profile, head, static_cast<std::size_t>(got), records, path);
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

WriteResult writeProfile(const CProfile& profile, const std::string& path) {
    const std::vector<std::uint8_t> bytes = serializeProfile(profile);
    return writeFileAtomically(path, bytes.data(), bytes.size());
}

} // namespace vardex
