#pragma once
// Picture files in the format their name asks for: PNG for a name ending in ".png", a Windows
// bitmap (BMP, see BitmapWriter.h) for ".bmp" and for a name without a picture's extension;
// another picture format's extension (".jpg", ".gif", ...) is refused.
//
// Both formats are written a band of rows at a time, so that a picture taller than memory
// holds (the wave train of 32 767 points is 600 × 655 340 pixels) is drawn and written in
// pieces: a BMP stores its bottom row first, so its bands go from the bottom of the picture to
// its top, a PNG's from the top down. The PNG is 8-bit RGB, its rows deflated with zlib as
// they come and written as IDAT chunks; like every writer's, its bytes reach the target only
// when the file is complete.

#include <QImage>

#include <memory>
#include <optional>
#include <string>

#include "WriteResult.h"

namespace vardex {

enum class PictureFormat { Bmp, Png };

// The format path asks for; nothing when it names another picture format.
std::optional<PictureFormat> pictureFormatForPath(const std::string& path);
// The file name extension of the formats this program writes, for messages: ".bmp 或 .png".
const char* writablePictureExtensions();

// Writes a PNG file a band of rows at a time, from the top of the picture down.
class PngFileWriter {
public:
    PngFileWriter();
    ~PngFileWriter(); // an unfinished file is abandoned; the target stays as it was
    PngFileWriter(const PngFileWriter&) = delete;
    PngFileWriter& operator=(const PngFileWriter&) = delete;

    WriteResult open(const std::string& path, int width, int height);
    // Appends the rows of band, its first row first. The band must be as wide as the picture
    // and must not hold more rows than are still missing.
    WriteResult writeBandTopDown(const QImage& band);
    // Every row written: the file replaces the target.
    WriteResult finish();
    void cancel();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Either format, band by band in the order its format stores the rows (bottomUp()).
class PictureFileWriter {
public:
    PictureFileWriter();
    ~PictureFileWriter();
    PictureFileWriter(const PictureFileWriter&) = delete;
    PictureFileWriter& operator=(const PictureFileWriter&) = delete;

    // bmpBits: the bitmap's depth (1, 4, 8, 24 or 32); a PNG is always 8-bit RGB.
    WriteResult open(const std::string& path, PictureFormat format, int width, int height,
                     int bmpBits);
    // True when the bands go from the bottom of the picture up (BMP).
    bool bottomUp() const;
    // The next band, in the format's order; within the band, rows from the top.
    WriteResult writeBand(const QImage& band);
    WriteResult finish();
    void cancel();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Writes picture to path in format; a bitmap at the depth of depthRequest (BitmapWriter.h).
WriteResult writePictureFile(PictureFormat format, int depthRequest, const QImage& picture,
                             const std::string& path);

} // namespace vardex
