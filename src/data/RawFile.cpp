#include "RawFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

#include "AtomicFile.h"
#include "CProfile.h"
#include "FileStamp.h"
#include "TextFormat.h"

namespace vardex {

static_assert(std::endian::native == std::endian::little,
              "the raw file is little-endian and is moved field by field with memcpy");

namespace {

// The points of the largest file take 19 MB. A fresh process (the command-line tool) would
// take a page fault for each of their 4 KB pages on first touch; asking the system to map
// them all at once costs a fraction of that, and asking for huge pages (transparent huge
// pages in "madvise" mode) first makes it about ten mappings instead of five thousand: the
// same bytes to zero, without the bookkeeping of every small page (the largest file's
// `points --csv`, whole process, median of 60 at a load average of 13: 28–31 ms with small
// pages mapped at once, 19–20 ms with huge pages). Hints only: nothing changes where the
// system does not know them, and without free huge pages it gives small ones.
void prefaultPages(const void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t kWorthIt = std::size_t(1) << 20;
    constexpr std::size_t kHugeWorthIt = std::size_t(4) << 20;
    constexpr std::uintptr_t kPage = 4096;
    if (!data || bytes < kWorthIt)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (begin + bytes) & ~(kPage - 1);
    if (end <= first)
        return;
#ifdef MADV_HUGEPAGE
    if (bytes >= kHugeWorthIt)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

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
        return errnoText(err);
    }
}

ReadResult refusal(FileProblem kind, std::string message) {
    ReadResult r;
    r.problems.push_back({kind, std::move(message)});
    return r;
}

std::string notRawText(const std::string& name, const std::string& why) {
    return strprintf("不是原始数据文件: %s（%s）", name.c_str(), why.c_str());
}

// Anything but a regular file or a FIFO is refused before a byte of it is read: a device
// may never end (/dev/zero) or change something when read, a socket is no file.
std::optional<ReadResult> refusedByKind(const struct stat& st, const std::string& name) {
    if (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))
        return std::nullopt;
    if (S_ISDIR(st.st_mode))
        return refusal(FileProblem::CannotOpen, notRawText(name, openErrorText(EISDIR)));
    const char* what = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "这是一个设备"
                       : S_ISSOCK(st.st_mode)                     ? "这是一个套接字"
                                                                  : "这不是一个普通文件";
    return refusal(FileProblem::NotRawFile, notRawText(name, what));
}

// How long a FIFO may stay silent before the reader takes it to have ended: a writer that
// keeps the pipe open after its last byte, or never sends one, does not hold the reader.
constexpr int kStreamSilenceMs = 2000;
// Bytes after the last record that are counted on a FIFO at most.
constexpr std::size_t kStreamTrailingLimit = 1 << 20;

// Reads until n bytes are in or the file ends; returns the count, or -1 on a read error.
// stream: fd is a FIFO opened without blocking, which ends where its writer closes it or
// falls silent; one without a writer yet is given the same time to get one.
ssize_t readFully(int fd, std::uint8_t* into, std::size_t n, bool stream = false) {
    std::size_t got = 0;
    bool waitedForWriter = false;
    while (got < n) {
        ssize_t r = ::read(fd, into + got, n - got);
        if (r > 0) {
            got += static_cast<std::size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        const bool noWriterYet = r == 0 && stream && got == 0 && !waitedForWriter;
        if (r == 0 && !noWriterYet)
            break;
        if (r < 0 && !(stream && errno == EAGAIN))
            return -1;
        waitedForWriter = waitedForWriter || noWriterYet;
        pollfd p{fd, POLLIN, 0};
        int k;
        do
            k = ::poll(&p, 1, kStreamSilenceMs);
        while (k < 0 && errno == EINTR);
        if (k == 0)
            break; // silence: the end
        if (k < 0)
            return -1;
    }
    return static_cast<ssize_t>(got);
}

// Bytes after the last record: a count, and whether there are more than were counted.
struct Trailing {
    std::size_t bytes = 0;
    bool atLeast = false;
};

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
    virtual Trailing trailing() = 0;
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
    Trailing trailing() override { return {m_size > m_expected ? m_size - m_expected : 0}; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size, m_expected;
    std::size_t m_at = kHeaderBytes;
};

class FileRecords : public RecordBytes {
public:
    // hash, when given, takes every record byte read.
    FileRecords(int fd, bool stream, ContentHasher* hash = nullptr)
        : m_fd(fd), m_stream(stream), m_hash(hash) {}
    std::pair<const std::uint8_t*, std::size_t> next(std::size_t want) override {
        if (m_error || want == 0)
            return {nullptr, 0};
        if (m_capacity < want) {
            m_buffer.reset(new std::uint8_t[want]); // left uninitialised: read() fills it
            m_capacity = want;
        }
        ssize_t got = readFully(m_fd, m_buffer.get(), want, m_stream);
        if (got < 0) {
            m_error = errno ? errno : EIO;
            return {nullptr, 0};
        }
        m_read += static_cast<std::size_t>(got);
        if (m_hash)
            m_hash->add(m_buffer.get(), static_cast<std::size_t>(got));
        return {m_buffer.get(), static_cast<std::size_t>(got)};
    }
    int error() const override { return m_error; }
    // A regular file's bytes after the records are only counted, from its size; a FIFO's
    // are read on, up to a limit and while they keep coming.
    Trailing trailing() override {
        if (!m_stream) {
            struct stat now;
            std::size_t size = kHeaderBytes + m_read;
            if (::fstat(m_fd, &now) == 0 && static_cast<std::size_t>(now.st_size) > size)
                return {static_cast<std::size_t>(now.st_size) - size};
            return {};
        }
        Trailing extra;
        std::uint8_t probe[4096];
        ssize_t r;
        while (extra.bytes < kStreamTrailingLimit &&
               (r = readFully(m_fd, probe, sizeof probe, true)) > 0)
            extra.bytes += static_cast<std::size_t>(r);
        extra.atLeast = extra.bytes >= kStreamTrailingLimit;
        return extra;
    }

private:
    int m_fd;
    bool m_stream;
    ContentHasher* m_hash;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_read = 0;
    int m_error = 0;
};

// --- files that are not raw data files ------------------------------------------------------

// The beginnings other formats are known by.
struct Magic {
    std::size_t at;
    std::string_view bytes;
    const char* what;
};
using namespace std::string_view_literals;
constexpr Magic kMagics[] = {
    {0, "\x89PNG\r\n\x1A\n"sv, "PNG 图片"},
    {0, "\xFF\xD8\xFF"sv, "JPEG 图片"},
    {0, "GIF87a"sv, "GIF 图片"},
    {0, "GIF89a"sv, "GIF 图片"},
    {0, "II*\0"sv, "TIFF 图片"},
    {0, "MM\0*"sv, "TIFF 图片"},
    {0, "8BPS"sv, "Photoshop 图片"},
    {0, "%PDF-"sv, "PDF 文档"},
    {0, "%!PS"sv, "PostScript 文档"},
    {0, "{\\rtf"sv, "RTF 文档"},
    {0, "PK\x03\x04"sv, "zip 压缩包或 Word、Excel 文档"},
    {0, "PK\x05\x06"sv, "zip 压缩包"},
    {0, "PK\x07\x08"sv, "zip 压缩包"},
    {0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, "Word、Excel 等 Office 文档"},
    {0, "\x1F\x8B\x08"sv, "gzip 压缩文件"},
    {0, "BZh"sv, "bzip2 压缩文件"},
    {0, "\3757zXZ\0"sv, "xz 压缩文件"},
    {0, "7z\xBC\xAF\x27\x1C"sv, "7z 压缩文件"},
    {0, "Rar!\x1A\x07"sv, "RAR 压缩文件"},
    {0, "\x28\xB5\x2F\xFD"sv, "zstd 压缩文件"},
    {257, "ustar"sv, "tar 归档"},
    {0, "!<arch>\n"sv, "ar 归档"},
    {0, "\177ELF"sv, "程序文件"},
    {0, "\xCA\xFE\xBA\xBE"sv, "程序文件 (Java)"},
    {0, "\0asm"sv, "程序文件 (WebAssembly)"},
    {0, "BC\xC0\xDE"sv, "程序文件 (LLVM)"},
    {0, "\xDE\xC0\x17\x0B"sv, "程序文件 (LLVM)"},
    {0, "\xDE\x12\x04\x95"sv, "翻译文件 (gettext)"},
    {0, "\x95\x04\x12\xDE"sv, "翻译文件 (gettext)"},
    {0, "OTTO"sv, "字体文件"},
    {0, "ttcf"sv, "字体文件"},
    {0, "wOFF"sv, "字体文件"},
    {0, "wOF2"sv, "字体文件"},
    {4, "Bud1"sv, "文件夹信息文件"},
    {0, "SQLite format 3\0"sv, "SQLite 数据库"},
    {0, "RIFF"sv, "音频、视频或图片文件 (RIFF)"},
    {4, "ftyp"sv, "音频、视频或图片文件 (MP4/HEIF)"},
    {0, "OggS"sv, "音频或视频文件 (Ogg)"},
    {0, "ID3"sv, "MP3 音频"},
    {0, "fLaC"sv, "FLAC 音频"},
    {0, "\x1A\x45\xDF\xA3"sv, "视频文件 (Matroska/WebM)"},
    {0, "<?xml"sv, "XML 文件"},
    {0, "\xEF\xBB\xBF"sv, "文本文件 (UTF-8)"},
    {0, "\xFF\xFE"sv, "文本文件 (UTF-16)"},
    {0, "\xFE\xFF"sv, "文本文件 (UTF-16)"},
};

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// The kind of file the header's first bytes name, or null.
const char* otherFormat(const std::uint8_t* head, std::optional<std::size_t> size) {
    for (const Magic& m : kMagics)
        if (std::memcmp(head + m.at, m.bytes.data(), m.bytes.size()) == 0)
            return m.what;
    // A compiled Python module: a version number, then CR LF.
    if (head[2] == '\r' && head[3] == '\n' && head[4] < 4 && head[5] == 0)
        return "程序文件 (Python)";
    // "MZ" of a Windows program, with the "PE" header it points to.
    if (head[0] == 'M' && head[1] == 'Z') {
        const std::uint32_t pe = le32(head + 0x3C);
        if (pe <= kHeaderBytes - 4 && std::memcmp(head + pe, "PE\0\0", 4) == 0)
            return "程序文件 (Windows)";
    }
    // "BM" alone is too short a mark: a bitmap also has its size, zero reserved words and
    // one of the known sizes of its second header.
    if (head[0] == 'B' && head[1] == 'M') {
        const std::uint32_t info = le32(head + 14);
        const bool knownInfo = info == 12 || info == 40 || info == 52 || info == 56 || info == 64 ||
                               info == 108 || info == 124;
        if ((size && le32(head + 2) == *size) || (le32(head + 6) == 0 && knownInfo))
            return "BMP 图片";
    }
    return nullptr;
}

// A byte of text: printable, a tab or a line end, or part of a UTF-8 or GBK character.
bool textByte(std::uint8_t c) {
    return c >= 0x20 ? c != 0x7F : c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// A stored position, spacing, correction or limit no instrument writes.
bool absurdValue(float v) {
    const float a = std::fabs(v);
    return !std::isfinite(v) || a > 1e7f || (a != 0 && a < 1e-7f);
}

// Why the header is plainly not a raw data file's, or empty. The strong signs are a known
// beginning of another format and a header that reads as text throughout; the weak ones
// are each seen in damaged raw files too. Two signs with a strong one among them refuse,
// or three weak ones.
std::string notRawFileReason(const std::uint8_t* head, std::optional<std::size_t> size,
                             const ProfileHeader& h) {
    const char* format = otherFormat(head, size);
    const bool text = std::all_of(head, head + kHeaderBytes, textByte);
    const int strong = (format != nullptr) + text;
    constexpr std::size_t kTextFieldsEnd = 154; // fileTag .. memberName
    int weak = 0;
    weak += std::find(head, head + kTextFieldsEnd, 0) == head + kTextFieldsEnd;
    weak += h.samplingPeriodCode < -64 || h.samplingPeriodCode > 64;
    weak += h.columnCount < 0 || h.columnCount > std::max<int>(1, h.pointCount);
    weak +=
        size && h.pointCount > 0 && *size < kHeaderBytes + kRecordBytes * std::size_t(h.pointCount);
    weak += absurdValue(h.startPosition) || absurdValue(h.pointSpacing) ||
            absurdValue(h.timeCorrection) || absurdValue(h.velocityExclusionLimit) ||
            absurdValue(h.amplitudeExclusionLimit) || absurdValue(h.velocityObviousAbnormal) ||
            absurdValue(h.amplitudeObviousAbnormal);
    if (!(strong >= 1 && strong + weak >= 2) && strong + weak < 3)
        return {};
    if (format) // a space before a Latin name: "看起来是 PNG 图片"
        return std::string(static_cast<unsigned char>(format[0]) < 0x80 ? "看起来是 "
                                                                        : "看起来是") +
               format;
    return text ? "看起来是文本文件" : "文件头中的数值不是仪器写出的";
}

// Records asked for at a time: about 256 KB.
constexpr std::size_t kRecordsPerPiece = 460;

// size: the file's size where it is known beforehand (not for a FIFO).
ReadResult parseImpl(CProfile& profile, const std::uint8_t* head, std::size_t headSize,
                     std::optional<std::size_t> fileSize, RecordBytes& records,
                     const std::string& name) {
    if (headSize < kHeaderBytes)
        return refusal(FileProblem::TooShort,
                       notRawText(name, strprintf("只有 %zu 字节，文件头需要 %zu 字节", headSize,
                                                  kHeaderBytes)));
    ProfileHeader header;
    WholeReader in(head);
    headerFields(in, header);
    if (std::string why = notRawFileReason(head, fileSize, header); !why.empty())
        return refusal(FileProblem::NotRawFile, notRawText(name, why));
    if (header.pointCount < 0)
        return refusal(FileProblem::NegativePointCount,
                       notRawText(name, strprintf("测点数为 %d", int(header.pointCount))));

    // Each piece of records is parsed into its points as soon as it is read, while the
    // bytes and the new points are still in the cache.
    const std::size_t count = static_cast<std::size_t>(header.pointCount);
    std::vector<MeasPoint> points;
    points.reserve(count);
    prefaultPages(points.data(), count * sizeof(MeasPoint));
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
    else if (Trailing extra = records.trailing(); extra.bytes > 0)
        result.problems.push_back(
            {FileProblem::ExtraBytes,
             strprintf("%s 在最后一个测点之后还有%s %zu 字节，已忽略", name.c_str(),
                       extra.atLeast ? "至少" : "", extra.bytes)});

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
    return parseImpl(profile, data, size, size, records, "数据");
}

ReadResult readProfile(CProfile& profile, const std::string& path, bool stamp) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        if (std::optional<ReadResult> refused = refusedByKind(st, path))
            return *refused;
    // Opened without waiting: a FIFO in the file's place that nobody writes to would hold
    // the open for ever.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return refusal(FileProblem::CannotOpen,
                       strprintf("无法打开 %s：%s", path.c_str(), openErrorText(errno).c_str()));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0)
        return refusal(FileProblem::CannotOpen,
                       strprintf("无法读取 %s：%s", path.c_str(), openErrorText(errno).c_str()));
    if (std::optional<ReadResult> refused = refusedByKind(st, path)) // replaced since
        return *refused;
    const bool stream = S_ISFIFO(st.st_mode);
    if (!stream)
        if (int flags = ::fcntl(fd, F_GETFL); flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    // The header first: its point count says how much more to read, so a huge file that
    // is not a raw data file is never read whole.
    std::uint8_t head[kHeaderBytes];
    ssize_t got = readFully(fd, head, kHeaderBytes, stream);
    if (got < 0)
        return refusal(FileProblem::CannotOpen,
                       strprintf("无法读取 %s：%s", path.c_str(), openErrorText(errno).c_str()));
    // A file whose size says less than was read (the system's own files) has no size.
    std::optional<std::size_t> size;
    if (!stream && st.st_size >= got)
        size = static_cast<std::size_t>(st.st_size);
    // A regular file is stamped from the bytes read here, so a load reads it once.
    std::optional<ContentHasher> hash;
    if (!stream && stamp) {
        hash.emplace();
        hash->add(head, static_cast<std::size_t>(got));
    }
    FileRecords records(fd, stream, hash ? &*hash : nullptr);
    ReadResult result =
        parseImpl(profile, head, static_cast<std::size_t>(got), size, records, path);
    if (result.loaded && hash && !records.error()) {
        FileStamp stamp;
        stamp.size = static_cast<std::uint64_t>(st.st_size);
        stamp.modifiedSeconds = st.st_mtim.tv_sec;
        stamp.modifiedNanoseconds = st.st_mtim.tv_nsec;
        stamp.hash = hash->finish();
        result.stamp = stamp;
    }
    return result;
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
