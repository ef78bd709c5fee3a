// Bitmap files: the headers, the colour tables, the row layout and padding of every depth,
// the depth rule, and every failure returned instead of a file that is not there.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include <QImage>

#include "BitmapWriter.h"
#include "TempDir.h"

using namespace vardex;

namespace {

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

// 5 × 3: a top row of black, white, red, blue, white; the rest white but one black pixel.
QImage smallPicture() {
    QImage img(5, 3, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setPixel(0, 0, qRgb(0, 0, 0));
    img.setPixel(2, 0, qRgb(255, 0, 0));
    img.setPixel(3, 0, qRgb(0, 0, 255));
    img.setPixel(4, 2, qRgb(0, 0, 0));
    return img;
}

} // namespace

TEST(BitmapWriter, DepthRule) {
    struct Case {
        int request, bits;
    } cases[] = {{-3, 1},  {0, 1},   {1, 1},   {2, 4},   {4, 4},   {5, 8},   {8, 8},
                 {15, 24}, {16, 24}, {24, 24}, {25, 32}, {32, 32}, {99, 32}, {101, 32}};
    for (const Case& c : cases)
        EXPECT_EQ(bitmapBitsForRequest(c.request), c.bits) << c.request;
    EXPECT_EQ(bitmapBitsForRequest(kScreenDepthRequest), bitmapBitsForDepth(screenColourDepth()));
    EXPECT_EQ(bitmapColourTable(1).size(), 2);
    EXPECT_EQ(bitmapColourTable(4).size(), 16);
    EXPECT_EQ(bitmapColourTable(8).size(), 256);
    EXPECT_TRUE(bitmapColourTable(24).isEmpty());
}

// The wave picture of 675 × 320 pixels: rows of 2700 bytes at 32 bits, of 2025 bytes padded
// to 2028 at 24 bits.
TEST(BitmapWriter, WavePictureFileLengths) {
    TempDir dir;
    QImage picture(675, 320, QImage::Format_RGB32);
    picture.fill(Qt::white);
    struct Case {
        int depth;
        std::size_t length;
    } cases[] = {{32, 864054}, {24, 649014}};
    for (const Case& c : cases) {
        std::string path = dir.file("wave.bmp");
        ASSERT_TRUE(writeBitmapFile(c.depth, picture, path));
        std::vector<std::uint8_t> bytes = TempDir::read(path);
        EXPECT_EQ(bytes.size(), c.length);
        EXPECT_EQ(u32(bytes, 2), c.length);
        EXPECT_EQ(u32(bytes, 34), c.length - 54);
        EXPECT_EQ(bitmapFileSize(675, 320, c.depth), c.length);
    }
}

TEST(BitmapWriter, HeadersTablesAndRowsOfEveryDepth) {
    TempDir dir;
    const QImage img = smallPicture();
    // Each depth: row bytes, table entries, and the stored bytes of the bottom row (y = 2)
    // and of the top row (y = 0), which comes last.
    struct Case {
        int bits;
        std::size_t rowBytes, tableEntries;
        std::vector<std::uint8_t> bottom, top;
    } cases[] = {
        {1, 4, 2, {0xF0, 0, 0, 0}, {0x48, 0, 0, 0}}, // 1 1 1 1 0 | 0 1 0 0 1
        {4, 4, 16, {0xFF, 0xFF, 0x00, 0}, {0x0F, 0x9C, 0xF0, 0}},
        {8, 8, 256, {15, 15, 15, 15, 0, 0, 0, 0}, {0, 15, 9, 12, 15, 0, 0, 0}},
        {24,
         16,
         0,
         {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0},
         {0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 255, 0}},
        {32,
         20,
         0,
         {255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 255, 255, 255, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        std::string path = dir.file("small.bmp");
        ASSERT_TRUE(writeBitmapFile(c.bits, img, path));
        std::vector<std::uint8_t> b = TempDir::read(path);
        const std::size_t table = 4 * c.tableEntries;
        ASSERT_EQ(b.size(), 54 + table + 3 * c.rowBytes);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(u32(b, 2), b.size());
        EXPECT_EQ(u16(b, 6), 0);
        EXPECT_EQ(u16(b, 8), 0);
        EXPECT_EQ(u32(b, 10), 54 + table);
        EXPECT_EQ(u32(b, 14), 40u);
        EXPECT_EQ(u32(b, 18), 5u);
        EXPECT_EQ(u32(b, 22), 3u); // positive: bottom row first
        EXPECT_EQ(u16(b, 26), 1);
        EXPECT_EQ(u16(b, 28), c.bits);
        for (std::size_t at : {30u, 38u, 42u, 46u, 50u})
            EXPECT_EQ(u32(b, at), 0u) << at;
        EXPECT_EQ(u32(b, 34), 3 * c.rowBytes);
        const QList<QRgb> colours = bitmapColourTable(c.bits);
        for (std::size_t i = 0; i < c.tableEntries; ++i) {
            const std::uint8_t* e = &b[54 + 4 * i];
            EXPECT_EQ(qRgb(e[2], e[1], e[0]), colours[int(i)]) << i;
            EXPECT_EQ(e[3], 0);
        }
        const std::uint8_t* rows = &b[54 + table];
        EXPECT_EQ(std::vector<std::uint8_t>(rows, rows + c.rowBytes), c.bottom);
        EXPECT_EQ(std::vector<std::uint8_t>(rows + 2 * c.rowBytes, rows + 3 * c.rowBytes), c.top);
    }
}

// A picture handed over in bands, bottom band first, gives the same file as in one piece.
TEST(BitmapWriter, BandsMakeTheSameFile) {
    TempDir dir;
    QImage img(7, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 7; ++x)
            img.setPixel(x, y, qRgb(20 * y, 30 * x, 5));
    ASSERT_TRUE(writeBitmapFile(24, img, dir.file("whole.bmp")));

    BitmapFileWriter writer;
    ASSERT_TRUE(writer.open(dir.file("bands.bmp"), 7, 10, 24));
    ASSERT_TRUE(writer.writeBandBottomUp(img.copy(0, 6, 7, 4)));
    ASSERT_TRUE(writer.writeBandBottomUp(img.copy(0, 0, 7, 6)));
    const WriteResult finished = writer.finish();
    ASSERT_TRUE(finished) << finished.message;
    EXPECT_EQ(TempDir::read(dir.file("bands.bmp")), TempDir::read(dir.file("whole.bmp")));
}

TEST(BitmapWriter, ReplacingAnExistingFileLeavesNothingOfIt) {
    TempDir dir;
    std::string path = dir.file("old.bmp");
    TempDir::write(path, std::vector<std::uint8_t>(100000, 0xAB));
    ASSERT_TRUE(writeBitmapFile(32, smallPicture(), path));
    EXPECT_EQ(TempDir::read(path).size(), bitmapFileSize(5, 3, 32));
}

TEST(BitmapWriter, FailuresAreReturnedWithAMessage) {
    TempDir dir;
    // No such folder; a folder in place of the file; an empty picture.
    WriteResult r = writeBitmapFile(32, smallPicture(), dir.file("none/x.bmp"));
    EXPECT_FALSE(r);
    EXPECT_EQ(r.kind, WriteFailure::CannotCreate);
    EXPECT_THAT(r.message, testing::HasSubstr("none/x.bmp"));
    std::filesystem::create_directory(dir.file("folder.bmp"));
    r = writeBitmapFile(32, smallPicture(), dir.file("folder.bmp"));
    EXPECT_EQ(r.kind, WriteFailure::NotAFile);
    EXPECT_FALSE(r.message.empty());
    r = writeBitmapFile(32, QImage(), dir.file("empty.bmp"));
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.message.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("empty.bmp")));

    // A picture whose file would pass the 4 GiB of the size field is refused before a byte
    // is written; so is a file given fewer rows than it announced, and the target stays.
    BitmapFileWriter writer;
    r = writer.open(dir.file("huge.bmp"), 40000, 40000, 32);
    EXPECT_FALSE(r);
    EXPECT_THAT(r.message, testing::HasSubstr("40000"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("huge.bmp")));

    std::string kept = dir.file("kept.bmp");
    TempDir::write(kept, {1, 2, 3});
    ASSERT_TRUE(writer.open(kept, 5, 3, 24));
    ASSERT_TRUE(writer.writeBandBottomUp(smallPicture().copy(0, 1, 5, 2)));
    EXPECT_FALSE(writer.writeBandBottomUp(smallPicture())); // three more rows: too many
    EXPECT_FALSE(writer.finish());
    EXPECT_EQ(TempDir::read(kept), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
        << "no temporary file is left behind";
}
