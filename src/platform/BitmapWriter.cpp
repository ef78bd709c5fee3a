/*
 * Turns a QImage into the bytes of a bitmap file and sends them through an OutputFile. open()
 * checks the size, writes headers and colour table and notes how many rows are due;
 * writeBandBottomUp() packs rows and counts them down; finish() commits when none are left. A
 * failed check or write after opening drops the output file, so later calls report that no file is
 * open. writeBitmapFile() runs these steps with the whole picture as a single band.
 */
#include "BitmapWriter.h"

#include <QGuiApplication>
#include <QScreen>

#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "AtomicFile.h"
#include "TextFormat.h"

namespace vardex {

int screenColourDepth() {
    if (!qGuiApp)
        return 32;
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 32;
}

int bitmapBitsForDepth(int depth) {
    // A depth between two steps goes up, so a 16-bit screen gives 24 and a 30-bit one 32. Zero and
    // negative depths end here as 1.
    if (depth <= 1)
        return 1;
    if (depth <= 4)
        return 4;
    if (depth <= 8)
        return 8;
    if (depth <= 24)
        return 24;
    return 32;
}

int bitmapBitsForRequest(int depthRequest) {
    return bitmapBitsForDepth(depthRequest == kScreenDepthRequest ? screenColourDepth()
                                                                  : depthRequest);
}

std::uint64_t bitmapRowBytes(int width, int bits) {
    // Adding 31 rounds up to whole 32-bit words. Three pixels at 24 bits are 72 bits: (72 + 31) /
    // 32 = 3 words, so 12 bytes, 9 of them colour. A negative width counts as 0.
    return (std::uint64_t(bits) * std::uint64_t(width < 0 ? 0 : width) + 31) / 32 * 4;
}

namespace {

constexpr std::uint32_t kHeadersBytes = 14 + 40;

std::uint64_t colourTableBytes(int bits) {
    // Four bytes for each of 2^bits entries: 8, 64 or 1024 bytes. This must agree with the length
    // of bitmapColourTable(), because open() sizes its header buffer here and fills it from that
    // table.
    return bits <= 8 ? 4ull << bits : 0;
}

} // namespace

std::uint64_t bitmapFileSize(int width, int height, int bits) {
    return kHeadersBytes + colourTableBytes(bits) +
           bitmapRowBytes(width, bits) * std::uint64_t(height < 0 ? 0 : height);
}

QList<QRgb> bitmapColourTable(int bits) {
    static const QRgb standard16[16] = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    QList<QRgb> table;
    if (bits == 1) {
        table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    } else if (bits == 4) {
        table = QList<QRgb>(std::begin(standard16), std::end(standard16));
    } else if (bits == 8) {
        // 16 + 216 + 24 = 256 entries, as many as a one-byte index can address. The cube steps by
        // 51 from 0 to 255, the greys by 10 from 8 to 238. The order is part of the result, since
        // NearestColour returns positions in this list.
        table = QList<QRgb>(std::begin(standard16), std::end(standard16));
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    table.push_back(qRgb(51 * r, 51 * g, 51 * b));
        for (int k = 0; k < 24; ++k)
            table.push_back(qRgb(8 + 10 * k, 8 + 10 * k, 8 + 10 * k));
    }
    return table;
}

namespace {

void put16(std::uint8_t* at, std::uint16_t v) {
    // Low byte first whatever the machine's own byte order, as the bitmap format stores its
    // fields: 0x0102 goes out as 02 01.
    at[0] = std::uint8_t(v);
    at[1] = std::uint8_t(v >> 8);
}

void put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = std::uint8_t(v >> (8 * i));
}

WriteResult failure(const std::string& path, const std::string& text) {
    return WriteResult::failed(WriteFailure::WriteFailed, path, text);
}

// The nearest entry of a colour table, remembered per colour: pictures hold few colours.
class NearestColour {
public:
    // Keeps its own QList, because the table that open() passes is local to that call.
    explicit NearestColour(const QList<QRgb>& table) : m_table(table) {}
    std::uint8_t index(QRgb colour) {
        // With alpha forced to 0xFF, pixels that differ only in alpha share one cache entry, and
        // no colour can match the initial m_lastColour by accident.
        colour |= 0xFF000000u;
        if (colour == m_lastColour)
            return m_lastIndex;
        auto found = m_cache.find(colour);
        std::uint8_t best = 0;
        if (found != m_cache.end()) {
            best = found->second;
        } else {
            long bestDistance = std::numeric_limits<long>::max();
            for (int i = 0; i < int(m_table.size()); ++i) {
                long dr = qRed(colour) - qRed(m_table[i]);
                long dg = qGreen(colour) - qGreen(m_table[i]);
                long db = qBlue(colour) - qBlue(m_table[i]);
                long d = dr * dr + dg * dg + db * db;
                // The strict comparison keeps the lowest index among equals: in the 8-bit table
                // black gives entry 0, not its copy at 16, the first entry of the cube.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = std::uint8_t(i);
                }
            }
            m_cache.emplace(colour, best);
        }
        m_lastColour = colour;
        m_lastIndex = best;
        return best;
    }

private:
    QList<QRgb> m_table;
    std::unordered_map<QRgb, std::uint8_t> m_cache;
    QRgb m_lastColour = 0; // never a real colour: they all carry alpha 0xFF here
    std::uint8_t m_lastIndex = 0;
};

} // namespace

struct BitmapFileWriter::Impl {
    std::optional<OutputFile> file;
    std::string path;
    int width = 0;
    int height = 0;
    int bits = 32;
    int rowsLeft = 0;
    // Set for 1, 4 and 8 bits, the depths at which packRow() looks up an index; null for 24 and
    // 32.
    std::unique_ptr<NearestColour> nearest;
    std::vector<std::uint8_t> buffer;

    // One row of RGB32 pixels into the stored layout at out (rowBytes, zero padding).
    void packRow(const QRgb* row, std::uint8_t* out) {
        switch (bits) {
        case 32:
            // Stored as blue, green, red and a zero byte; the pixel's alpha is dropped.
            for (int x = 0; x < width; ++x) {
                out[4 * x] = std::uint8_t(qBlue(row[x]));
                out[4 * x + 1] = std::uint8_t(qGreen(row[x]));
                out[4 * x + 2] = std::uint8_t(qRed(row[x]));
                out[4 * x + 3] = 0;
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x) {
                out[3 * x] = std::uint8_t(qBlue(row[x]));
                out[3 * x + 1] = std::uint8_t(qGreen(row[x]));
                out[3 * x + 2] = std::uint8_t(qRed(row[x]));
            }
            break;
        case 8:
            for (int x = 0; x < width; ++x)
                out[x] = nearest->index(row[x]);
            break;
        case 4:
            // Two pixels share a byte, the left one in the high half: indices 9 and 3 give 0x93.
            // The OR needs a row that was zeroed beforehand.
            for (int x = 0; x < width; ++x)
                out[x / 2] |= std::uint8_t(nearest->index(row[x]) << (x % 2 ? 0 : 4));
            break;
        case 1:
            // The leftmost pixel takes the highest bit, so white, black, white gives binary
            // 10100000, or 0xA0.
            for (int x = 0; x < width; ++x)
                out[x / 8] |= std::uint8_t(nearest->index(row[x]) << (7 - x % 8));
            break;
        }
    }
};

BitmapFileWriter::BitmapFileWriter() : m_impl(std::make_unique<Impl>()) {}

BitmapFileWriter::~BitmapFileWriter() {
    cancel();
}

void BitmapFileWriter::cancel() {
    m_impl->file.reset(); // the temporary file goes, the target stays
}

WriteResult BitmapFileWriter::open(const std::string& path, int width, int height, int bits) {
    cancel();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return failure(path, strprintf("位图文件不能保存 %d 位的颜色", bits));
    if (width <= 0 || height <= 0)
        return failure(path, "图片是空的,没有可保存的内容。");
    const std::uint64_t size = bitmapFileSize(width, height, bits);
    // The format's size field has 32 bits. At 32 bits per pixel, 40000 × 30000 pixels would need
    // 4.8 billion bytes and are refused. Passing this check also means the casts to 32 bits below
    // lose nothing.
    if (size > std::numeric_limits<std::uint32_t>::max())
        return failure(
            path, strprintf("图片太大(%d × %d 像素),超出了位图文件的大小限制。", width, height));

    Impl& m = *m_impl;
    m.path = path;
    m.width = width;
    m.height = height;
    m.bits = bits;
    m.rowsLeft = height;
    const QList<QRgb> table = bitmapColourTable(bits);
    m.nearest = bits <= 8 ? std::make_unique<NearestColour>(table) : nullptr;

    m.file.emplace(path);
    if (!m.file->isOpen()) {
        // Copied out first, since the reset destroys the file the result comes from.
        WriteResult r = m.file->result();
        m.file.reset();
        return r;
    }

    const std::uint32_t tableBytes = std::uint32_t(colourTableBytes(bits));
    const std::uint32_t pixelBytes = std::uint32_t(size - kHeadersBytes - tableBytes);
    // Zero filling settles the fields not set below: compression 0 means plain pixels, and a
    // used-colours count of 0 means the full table for the depth.
    std::vector<std::uint8_t> head(kHeadersBytes + tableBytes, 0);
    head[0] = 'B';
    head[1] = 'M';
    put32(&head[2], std::uint32_t(size));
    put32(&head[10], kHeadersBytes + tableBytes);
    put32(&head[14], 40);
    put32(&head[18], std::uint32_t(width));
    // A positive height tells readers that the rows run from bottom to top, the order in which
    // writeBandBottomUp() stores them.
    put32(&head[22], std::uint32_t(height));
    put16(&head[26], 1);
    put16(&head[28], std::uint16_t(bits));
    put32(&head[34], pixelBytes);
    for (int i = 0; i < int(table.size()); ++i) {
        std::uint8_t* entry = &head[kHeadersBytes + 4 * std::size_t(i)];
        entry[0] = std::uint8_t(qBlue(table[i]));
        entry[1] = std::uint8_t(qGreen(table[i]));
        entry[2] = std::uint8_t(qRed(table[i]));
        entry[3] = 0;
    }
    if (!m.file->write(head.data(), head.size())) {
        WriteResult r = m.file->result();
        cancel();
        return r;
    }
    return WriteResult::done(path);
}

WriteResult BitmapFileWriter::writeBandBottomUp(const QImage& band) {
    Impl& m = *m_impl;
    if (!m.file)
        return failure(m.path, "位图文件没有打开。");
    // A band that does not fit abandons the whole file, not just the band; the caller has to start
    // again with open().
    if (band.isNull() || band.width() != m.width || band.height() > m.rowsLeft) {
        cancel();
        return failure(m.path, "图片的大小与位图文件不符。");
    }
    // packRow() reads each pixel as a QRgb word. Both formats named here have that layout, and the
    // alpha of the second has no effect on the stored colour.
    QImage rgb = band.format() == QImage::Format_RGB32 || band.format() == QImage::Format_ARGB32
                     ? band
                     : band.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) {
        cancel();
        return failure(m.path, "内存不足,无法转换图片。");
    }
    // Not zero, since open() refuses an empty width. For 1600 pixels at 24 bits it is 4800, giving
    // 218 rows per write; a row longer than a megabyte still goes out, one at a time.
    const std::size_t rowBytes = std::size_t(bitmapRowBytes(m.width, m.bits));
    // Rows go out in groups of about a megabyte: few writes, little memory.
    const int rowsPerWrite = std::max(1, int((1u << 20) / rowBytes));
    // The inner loop moves y, so this one has no step: r climbs through the buffer while y
    // descends through the image.
    for (int y = rgb.height() - 1; y >= 0;) {
        int rows = std::min(rowsPerWrite, y + 1);
        // The reused buffer must be zeroed for each group: the row padding has to be zero, and the
        // 1-bit and 4-bit packing ORs into it.
        m.buffer.assign(rowBytes * std::size_t(rows), 0);
        for (int r = 0; r < rows; ++r, --y)
            m.packRow(reinterpret_cast<const QRgb*>(rgb.constScanLine(y)),
                      m.buffer.data() + rowBytes * std::size_t(r));
        if (!m.file->write(m.buffer.data(), m.buffer.size())) {
            WriteResult r = m.file->result();
            cancel();
            return r;
        }
    }
    m.rowsLeft -= rgb.height();
    return WriteResult::done(m.path);
}

WriteResult BitmapFileWriter::finish() {
    Impl& m = *m_impl;
    if (!m.file)
        return failure(m.path, "位图文件没有打开。");
    if (m.rowsLeft != 0) {
        cancel();
        return failure(m.path, "位图文件的像素行不完整。");
    }
    // The file is released whether or not the commit succeeds, so a second finish() fails as not
    // open.
    WriteResult r = m.file->commit();
    m.file.reset();
    return r;
}

WriteResult writeBitmapFile(int depthRequest, const QImage& picture, const std::string& path) {
    if (picture.isNull())
        return failure(path, "图片是空的,没有可保存的内容。");
    // On an early return below, the writer's destructor abandons the unfinished file.
    BitmapFileWriter writer;
    if (WriteResult r = writer.open(path, picture.width(), picture.height(),
                                    bitmapBitsForRequest(depthRequest));
        !r)
        return r;
    if (WriteResult r = writer.writeBandBottomUp(picture); !r)
        return r;
    return writer.finish();
}

} // namespace vardex
