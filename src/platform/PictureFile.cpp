/*
 * Chooses a picture format from a path's extension and writes pictures either whole or band by
 * band. For a PNG, each row of a band becomes a filter byte plus RGB in row, is deflated into
 * pending, and leaves as IDAT chunks through writeFileBytes. A writer needs open(), then bands
 * until rowsLeft reaches zero, then finish(). Errors on the PNG path go through Impl::fail, which
 * cancels the file, so a later band or finish() fails too. PictureFileWriter forwards each call to
 * the writer of the format given to open().
 */
#include "PictureFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>
#include <zlib.h>

#include "AtomicFile.h"
#include "BitmapWriter.h"
#include "TextFormat.h"

namespace vardex {

namespace {

// The dot must come after the last slash, so a dotted directory does not count: "a.d/Pic.PNG"
// gives "png", "a.d/Pic" gives an empty string.
std::string lowerExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Stores v most significant byte first, as PNG wants its integers: 600 becomes 00 00 02 58.
void put32(std::uint8_t* at, std::uint32_t v) {
    at[0] = std::uint8_t(v >> 24);
    at[1] = std::uint8_t(v >> 16);
    at[2] = std::uint8_t(v >> 8);
    at[3] = std::uint8_t(v);
}

// PNG's deflated pixel data goes out in IDAT chunks of this many bytes.
constexpr std::size_t kChunkBytes = 1 << 16;

} // namespace

std::optional<PictureFormat> pictureFormatForPath(const std::string& path) {
    const std::string ext = lowerExtension(path);
    if (ext == "png")
        return PictureFormat::Png;
    static const char* const kOtherPictures[] = {
        "jpg", "jpeg", "jpe",  "jfif", "gif",  "tif", "tiff", "webp", "svg", "svgz",
        "ico", "cur",  "heic", "heif", "avif", "jp2", "j2k",  "jxl",  "pcx", "tga",
        "ppm", "pgm",  "pbm",  "pnm",  "xpm",  "xbm", "emf",  "wmf",  "eps"};
    for (const char* other : kOtherPictures)
        if (ext == other)
            return std::nullopt;
    // Whatever is not listed above falls through to a bitmap, including no extension at all and an
    // unknown one such as "plot.v2".
    return PictureFormat::Bmp;
}

const char* writablePictureExtensions() {
    return ".bmp 或 .png";
}

// --- PNG ---------------------------------------------------------------------------------

struct PngFileWriter::Impl {
    std::unique_ptr<OutputFile> file;
    std::string path;
    int width = 0;
    int rowsLeft = 0;
    z_stream zs{};
    bool deflating = false;
    std::vector<std::uint8_t> row;     // the filter byte and the row's RGB
    std::vector<std::uint8_t> pending; // what deflate wrote since the last chunk

    // r is taken by value, so a result read from file survives cancel() destroying that file.
    WriteResult fail(WriteResult r) {
        cancel();
        return r;
    }
    WriteResult fail(const std::string& text) {
        return fail(WriteResult::failed(WriteFailure::WriteFailed, path, text));
    }

    void cancel() {
        // deflateEnd may run only on a stream that deflateInit set up. Clearing the flag and the
        // file makes a repeated cancel() harmless.
        if (deflating)
            deflateEnd(&zs);
        deflating = false;
        file.reset(); // the temporary file goes, the target stays
    }

    WriteResult writeFileBytes(const void* data, std::size_t size) {
        if (file->write(data, size))
            return WriteResult::done(path);
        return fail(file->result());
    }

    // One chunk: length, type, data, CRC of type and data.
    WriteResult writeChunk(const char type[4], const std::uint8_t* data, std::size_t size) {
        std::uint8_t head[8];
        put32(head, std::uint32_t(size));
        std::memcpy(head + 4, type, 4);
        // The CRC starts with the type and leaves out the length field.
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
        // zlib's crc32 returns its initial value when given a null buffer, which would throw away
        // the type's CRC for the empty IEND chunk.
        if (size > 0)
            crc = crc32(crc, data, uInt(size));
        std::uint8_t tail[4];
        put32(tail, std::uint32_t(crc));
        if (WriteResult r = writeFileBytes(head, 8); !r)
            return r;
        if (size > 0)
            if (WriteResult r = writeFileBytes(data, size); !r)
                return r;
        return writeFileBytes(tail, 4);
    }

    // Deflates input (finish: ends the stream) and writes every full chunk.
    WriteResult deflateBytes(const std::uint8_t* input, std::size_t size, bool finish) {
        zs.next_in = const_cast<Bytef*>(input);
        zs.avail_in = uInt(size);
        std::uint8_t out[kChunkBytes];
        while (true) {
            zs.next_out = out;
            zs.avail_out = sizeof out;
            const int r = deflate(&zs, finish ? Z_FINISH : Z_NO_FLUSH);
            // Z_BUF_ERROR is let through on purpose: it only means no progress was possible, as
            // when the previous round filled out exactly and nothing was left to give.
            if (r == Z_STREAM_ERROR)
                return fail(strprintf("无法压缩图片 %s", path.c_str()));
            pending.insert(pending.end(), out, out + (sizeof out - zs.avail_out));
            // With 66,000 bytes pending, one chunk of 65,536 goes out and 464 stay for the next
            // round.
            while (pending.size() >= kChunkBytes) {
                if (WriteResult w = writeChunk("IDAT", pending.data(), kChunkBytes); !w)
                    return w;
                pending.erase(pending.begin(), pending.begin() + kChunkBytes);
            }
            // While rows are coming, the input must be used up and out must have room left; a full
            // out may mean that more output is waiting. When finishing, only Z_STREAM_END shows
            // that the stream is complete.
            if (finish ? r == Z_STREAM_END : zs.avail_in == 0 && zs.avail_out != 0)
                break;
        }
        // The last IDAT chunk may be short; a PNG reader joins the chunks' data, so the places
        // where it is cut carry no meaning.
        if (finish && !pending.empty()) {
            if (WriteResult w = writeChunk("IDAT", pending.data(), pending.size()); !w)
                return w;
            pending.clear();
        }
        return WriteResult::done(path);
    }
};

PngFileWriter::PngFileWriter() : m_impl(std::make_unique<Impl>()) {}

PngFileWriter::~PngFileWriter() {
    cancel();
}

void PngFileWriter::cancel() {
    m_impl->cancel();
}

WriteResult PngFileWriter::open(const std::string& path, int width, int height) {
    // Drops a file still in progress, so one writer can be opened again for another picture.
    cancel();
    Impl& m = *m_impl;
    m.path = path;
    if (width <= 0 || height <= 0)
        return m.fail("图片是空的,没有可保存的内容。");
    m.width = width;
    m.rowsLeft = height;
    m.file = std::make_unique<OutputFile>(path);
    if (!m.file->isOpen())
        return m.fail(m.file->result());
    // One filter byte and three bytes per pixel: a width of 600 needs 1,801 bytes. The buffer is
    // reused for each row.
    m.row.assign(1 + 3 * std::size_t(width), 0);
    m.pending.clear();
    // The zeroed stream has null allocator pointers, which tell deflateInit to use zlib's own
    // allocation.
    m.zs = z_stream{};
    if (deflateInit(&m.zs, Z_DEFAULT_COMPRESSION) != Z_OK)
        return m.fail("内存不足,无法压缩图片。");
    // Set only after deflateInit has succeeded, so that the failure path above does not end a
    // stream that never began.
    m.deflating = true;

    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::uint8_t header[13];
    put32(header, std::uint32_t(width));
    put32(header + 4, std::uint32_t(height));
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering, each row names its filter
    header[12] = 0; // not interlaced
    if (WriteResult r = m.writeFileBytes(kSignature, sizeof kSignature); !r)
        return r;
    return m.writeChunk("IHDR", header, sizeof header);
}

WriteResult PngFileWriter::writeBandTopDown(const QImage& band) {
    Impl& m = *m_impl;
    if (!m.file)
        return m.fail("图片文件没有打开。");
    if (band.isNull() || band.width() != m.width || band.height() > m.rowsLeft)
        return m.fail("图片的大小与图片文件不符。");
    // Both 32-bit formats hold a QRgb per pixel and are read in place; the alpha of ARGB32 is
    // dropped, not blended. Other formats are converted first.
    const QImage rgb =
        band.format() == QImage::Format_RGB32 || band.format() == QImage::Format_ARGB32
            ? band
            : band.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return m.fail("内存不足,无法转换图片。");
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* pixels = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        std::uint8_t* out = m.row.data();
        *out++ = 0; // no filter: line drawings on white deflate best as they are
        for (int x = 0; x < m.width; ++x) {
            *out++ = std::uint8_t(qRed(pixels[x]));
            *out++ = std::uint8_t(qGreen(pixels[x]));
            *out++ = std::uint8_t(qBlue(pixels[x]));
        }
        if (WriteResult r = m.deflateBytes(m.row.data(), m.row.size(), false); !r)
            return r;
    }
    // Counted once the whole band is through; a failure part way has already cancelled the file,
    // so the stale count does no harm.
    m.rowsLeft -= rgb.height();
    return WriteResult::done(m.path);
}

WriteResult PngFileWriter::finish() {
    Impl& m = *m_impl;
    if (!m.file)
        return m.fail("图片文件没有打开。");
    // A picture short of rows is abandoned here, before commit(), because the header has already
    // promised the full height.
    if (m.rowsLeft != 0)
        return m.fail("图片文件的像素行不完整。");
    // The order is fixed: ending the deflate stream writes the last IDAT chunk, and IEND must be
    // the final chunk of the file.
    if (WriteResult r = m.deflateBytes(nullptr, 0, true); !r)
        return r;
    if (WriteResult r = m.writeChunk("IEND", nullptr, 0); !r)
        return r;
    deflateEnd(&m.zs);
    m.deflating = false;
    // The result is kept before file is released. With file gone, a further band or a second
    // finish() reports an error.
    const WriteResult saved = m.file->commit();
    m.file.reset();
    return saved;
}

// --- either format -------------------------------------------------------------------------

struct PictureFileWriter::Impl {
    PictureFormat format = PictureFormat::Bmp;
    BitmapFileWriter bmp;
    PngFileWriter png;
};

PictureFileWriter::PictureFileWriter() : m_impl(std::make_unique<Impl>()) {}
PictureFileWriter::~PictureFileWriter() = default;

WriteResult PictureFileWriter::open(const std::string& path, PictureFormat format, int width,
                                    int height, int bmpBits) {
    // Remembered before opening, since bottomUp(), writeBand() and finish() all choose by it.
    m_impl->format = format;
    return format == PictureFormat::Png ? m_impl->png.open(path, width, height)
                                        : m_impl->bmp.open(path, width, height, bmpBits);
}

// Ask after open(); before that the initial format is Bmp and the answer is true.
bool PictureFileWriter::bottomUp() const {
    return m_impl->format == PictureFormat::Bmp;
}

WriteResult PictureFileWriter::writeBand(const QImage& band) {
    return m_impl->format == PictureFormat::Png ? m_impl->png.writeBandTopDown(band)
                                                : m_impl->bmp.writeBandBottomUp(band);
}

WriteResult PictureFileWriter::finish() {
    return m_impl->format == PictureFormat::Png ? m_impl->png.finish() : m_impl->bmp.finish();
}

void PictureFileWriter::cancel() {
    m_impl->png.cancel();
    m_impl->bmp.cancel();
}

WriteResult writePictureFile(PictureFormat format, int depthRequest, const QImage& picture,
                             const std::string& path) {
    // depthRequest matters only to the bitmap; the PNG path below ignores it.
    if (format == PictureFormat::Bmp)
        return writeBitmapFile(depthRequest, picture, path);
    if (picture.isNull())
        return WriteResult::failed(WriteFailure::WriteFailed, path,
                                   "图片是空的,没有可保存的内容。");
    PngFileWriter writer;
    if (WriteResult r = writer.open(path, picture.width(), picture.height()); !r)
        return r;
    // The whole picture goes as a single band, which brings rowsLeft to zero so that finish()
    // accepts it.
    if (WriteResult r = writer.writeBandTopDown(picture); !r)
        return r;
    return writer.finish();
}

} // namespace vardex
