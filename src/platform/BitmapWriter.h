#pragma once
// Windows bitmap files (BMP, uncompressed, bottom row first) of 1, 4, 8, 24 or 32 bits per
// pixel from a QImage: the 14-byte file header, the 40-byte info header, the colour table of
// the indexed depths and the pixel rows, each padded with zeros to a multiple of four bytes.
// The file's length always equals its file-size field.
//
// The file goes out through OutputFile (see AtomicFile.h): an existing picture is replaced
// only when every row was written, so a failure half-way leaves it as it was; "-", a device
// or a FIFO get the bytes as a stream. Failures are returned with their kind and a message
// for the user, never thrown.

#include <QImage>
#include <QList>
#include <QRgb>

#include <cstdint>
#include <memory>
#include <string>

#include "WriteResult.h"

namespace vardex {

// The depth request that means "the depth of the screen".
constexpr int kScreenDepthRequest = 100;

// The colour depth of the primary screen in bits; 32 when there is no screen.
int screenColourDepth();
// A colour depth rounded to a depth a bitmap file can hold: 1 up to 1 bit, 4 up to 4, 8 up to
// 8, 24 up to 24, 32 above.
int bitmapBitsForDepth(int depth);
// kScreenDepthRequest gives the screen's depth, any other value that depth; both rounded.
int bitmapBitsForRequest(int depthRequest);

// Bytes of one stored row: ((bits × width + 31) / 32) × 4.
std::uint64_t bitmapRowBytes(int width, int bits);
// 54 + colour table + pixel rows.
std::uint64_t bitmapFileSize(int width, int height, int bits);
// The colour table of the indexed depths (2, 16 or 256 entries), empty for 24 and 32 bits:
// black and white; the sixteen standard colours of the desktop; those sixteen, a 6 × 6 × 6
// colour cube and 24 greys.
QList<QRgb> bitmapColourTable(int bits);

// Writes a bitmap file band by band, so that a picture taller than one can hold in memory is
// drawn and written a band at a time. A BMP stores its bottom row first: hand over the bands
// from the bottom of the picture to its top.
class BitmapFileWriter {
public:
    BitmapFileWriter();
    ~BitmapFileWriter(); // an unfinished file is abandoned; the target stays as it was
    BitmapFileWriter(const BitmapFileWriter&) = delete;
    BitmapFileWriter& operator=(const BitmapFileWriter&) = delete;

    // Starts a file of width × height pixels at bits (1, 4, 8, 24 or 32) and writes its
    // headers and colour table.
    WriteResult open(const std::string& path, int width, int height, int bits);
    // Appends the rows of band, its last row first. The band must be as wide as the picture
    // and must not hold more rows than are still missing.
    WriteResult writeBandBottomUp(const QImage& band);
    // Every row written: the file replaces the target. A failure when rows are missing or
    // the file could not be completed.
    WriteResult finish();
    void cancel();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Writes picture to path at the depth of depthRequest.
WriteResult writeBitmapFile(int depthRequest, const QImage& picture, const std::string& path);

} // namespace vardex
