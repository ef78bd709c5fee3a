// The wave picture of one point and the wave text file: pixels, texts, bytes.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <QImage>

#include "BitmapWriter.h"
#include "ProfileBuilder.h"
#include "TempDir.h"
#include "WavePicture.h"
#include "WaveText.h"

using namespace vardex;

namespace {

// Checks how one measuring point comes out as a picture, as positioned captions and as a text dump
// of its samples. The picture and file tests build a two-point profile whose second point has a
// flat wave, hand it to the renderer or writer, then read back pixels or bytes. Both work from the
// profile's current point, so a selection outside the profile gives the blank cases: a white
// picture and an empty file.
bool isBlack(const QImage& img, int x, int y) {
    return img.pixel(x, y) == qRgb(0, 0, 0);
}

// Two velocities give two points, so the valid indices are 0 and 1. Only point 1 is flattened to
// the level and selected; code that read point 0 instead would see a wave this helper never set.
CProfile onePointProfile(std::uint8_t level) {
    CProfile p = fixtures::profileWithVelocities({4.0f, 4.0f});
    std::memset(p.editablePoint(1)->wave, level, kWaveSamples);
    p.selectPoint(1);
    return p;
}

} // namespace

// An all-127 wave runs at y = 159, one pixel below the solid centre line at 158, reached by a
// first segment from (5, 133); the frames and the dotted band stand where they are drawn.
TEST(WavePicture, TraceAndFrames) {
    CProfile p = onePointProfile(127);
    const QImage img = makeWavePicture(&p);
    ASSERT_EQ(img.size(), QSize(675, 320));
    for (int x : {10, 200, 400, 515}) {
        SCOPED_TRACE(x);
        // A sample v stands at y = 286 - v, so 286 - 127 = 159.
        EXPECT_TRUE(isBlack(img, x, 159));
        EXPECT_TRUE(isBlack(img, x, 158));
        EXPECT_FALSE(isBlack(img, x, 160));
        EXPECT_FALSE(isBlack(img, x, 157)) << "the centre line is one pixel";
        EXPECT_TRUE(isBlack(img, x, 286)) << "zero line";
    }
    EXPECT_TRUE(isBlack(img, 5, 133)) << "the trace starts at (5, 133)";
    EXPECT_TRUE(isBlack(img, 5, 145));
    int gaps = 0, dots = 0;
    // Each of the 480 columns counts once, as dot or gap, so a solid line would leave gaps at 0
    // and a missing one dots at 0.
    for (int x = 20; x < 500; ++x)
        (isBlack(img, x, 148) ? dots : gaps) += 1;
    EXPECT_GT(dots, 50);
    EXPECT_GT(gaps, 50) << "the band's lines are dotted";
    // The frames: two pixels at the top edge, the box edges at x 5, 517, 672 and y 311.
    EXPECT_TRUE(isBlack(img, 300, 5));
    EXPECT_TRUE(isBlack(img, 300, 30));
    EXPECT_TRUE(isBlack(img, 600, 311));
    EXPECT_TRUE(isBlack(img, 672, 200));
    EXPECT_TRUE(isBlack(img, 517, 200));
    EXPECT_FALSE(isBlack(img, 600, 30)) << "the title strip is only in the wave box";
    EXPECT_EQ(img.pixel(674, 319), qRgb(255, 255, 255));

    // A sample of 255 stands at y = 31, one of 0 at y = 286.
    CProfile high = onePointProfile(255);
    EXPECT_TRUE(isBlack(makeWavePicture(&high), 300, 31));
    // With the trace moved up to 286 - 255 = 31, row 159 is white, so the black found there
    // earlier came from the trace and not from a fixed line.
    EXPECT_FALSE(isBlack(makeWavePicture(&high), 300, 159));
}

TEST(WavePicture, WhiteWithoutACurrentPoint) {
    // QImage's == compares size and format as well as pixels, so the reference has to be built as
    // RGB32.
    QImage white(675, 320, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(makeWavePicture(nullptr), white);
    CProfile p = onePointProfile(127);
    p.selectPoint(2); // outside: no current point
    EXPECT_EQ(makeWavePicture(&p), white);
}

TEST(WavePicture, ThirteenTextsInTheirFormats) {
    CProfile p = fixtures::profileWithVelocities({4.0f});
    ProfileHeader& h = p.mutableHeader();
    // The name is stored as GBK bytes and comes out as UTF-8. The literal is split because "\xCCA"
    // would be read as one hex escape; the 6 bytes are two double-byte characters, the A and the
    // ending zero.
    std::memcpy(h.projectName,
                "\xB9\xA4\xB3\xCC"
                "A",
                6); // 工程A
    h.distance = 1500;
    h.samplingChannel = 2;
    h.transmitVoltage = 500;
    // The nearest float lies just under 1.255, so two decimals give 1.25, not 1.26.
    h.timeCorrection = 1.255f;
    h.samplingPeriodCode = 0; // 0.05 us, two decimals
    MeasPoint& m = *p.editablePoint(0);
    m.soundTime = 123.456f;
    m.velocity = 4.1234f;
    m.amplitude = 98.766f;
    m.frequency = 45.5f;
    m.position = 2.5f;
    std::strcpy(m.label, "017");
    const std::vector<PictureText> texts = wavePictureTexts(p, m);
    struct Expected {
        int x, y;
        const char* text;
    } expected[] = {
        {20, 15, "工程名称:工程A"},    {15, 295, "声时:123.46us"},  {135, 295, "声速:4.12km/s"},
        {260, 295, "幅值:98.77dB"},    {385, 295, "频率:45.50KHz"}, {537, 50, "测点序号:017"},
        {537, 80, "测点位置:2.50m"},   {537, 110, "测距:1500mm"},   {537, 140, "采样通道:2"},
        {537, 170, "采样长度:512"},    {537, 200, "发射电压:500V"}, {537, 230, "零声时:1.25us"},
        {537, 260, "采样周期:0.05us"},
    };
    // Stops the test on a wrong count, since the loop below indexes expected by the position in
    // texts.
    ASSERT_EQ(texts.size(), std::size(expected));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].topLeft, QPoint(expected[i].x, expected[i].y)) << i;
        EXPECT_EQ(texts[i].text.toStdString(), expected[i].text);
    }
    m.soundTime = std::nanf("");
    EXPECT_EQ(wavePictureTexts(p, m)[1].text.toStdString(), "声时:--us") << "never nan";
}

// The picture written at the screen's depth of a 32-bit and a 24-bit desktop.
TEST(WavePicture, BitmapSizes) {
    TempDir dir;
    CProfile p = onePointProfile(127);
    const QImage img = makeWavePicture(&p);
    ASSERT_TRUE(writeBitmapFile(32, img, dir.file("a.bmp")));
    // 54 header bytes + 675 * 4 * 320 = 864054.
    EXPECT_EQ(std::filesystem::file_size(dir.file("a.bmp")), 864054u);
    ASSERT_TRUE(writeBitmapFile(24, img, dir.file("b.bmp")));
    // A 24-bit row has 675 * 3 = 2025 bytes, padded to 2028 as BMP rows are multiples of four: 54
    // + 2028 * 320 = 649014.
    EXPECT_EQ(std::filesystem::file_size(dir.file("b.bmp")), 649014u);
    // And the file shows the picture: a pixel of the trace, bottom row first.
    std::vector<std::uint8_t> b = TempDir::read(dir.file("a.bmp"));
    // Row 159 is the 160th above the bottom row, which is stored first. One row earlier in the
    // file is therefore y = 160, one lower in the picture.
    const std::size_t at = 54 + (std::size_t(319 - 159) * 675 + 300) * 4;
    EXPECT_EQ(b[at] | b[at + 1] | b[at + 2], 0);
    EXPECT_EQ(b[at - 4 * 675], 255) << "the row below the trace is white";
}

TEST(WaveText, LayoutOfTheSamples) {
    std::uint8_t zeros[kWaveSamples] = {};
    const std::string text = waveText(zeros);
    std::string line;
    for (int i = 0; i < 20; ++i)
        line += "   0  ";
    std::string expected;
    for (int l = 0; l < 25; ++l)
        expected += line + "\n";
    for (int i = 0; i < 12; ++i)
        expected += "   0  ";
    EXPECT_EQ(text, expected) << "26 lines, the last of 12, no final line break";

    std::uint8_t wave[kWaveSamples];
    std::memset(wave, 255, sizeof wave);
    wave[0] = 127;
    wave[1] = 130;
    wave[20] = 7;
    const std::string t = waveText(wave);
    EXPECT_EQ(t.substr(0, 12), " 127   130  ");
    // Twenty samples of six characters fill offsets 0 to 119, so the line break is at 120 and
    // sample 20 follows it.
    EXPECT_EQ(t.substr(120, 7), "\n   7  ");
    // Six characters for each of 512 samples plus 25 line breaks make 3097.
    EXPECT_EQ(t.size(), 512u * 6 + 25);
}

TEST(WaveText, FileNameAndFile) {
    EXPECT_EQ(waveTextFilePath("/d/wave.dat"), "/d/wave.txt");
    EXPECT_EQ(waveTextFilePath("/d/wave"), "/d/wave.txt");
    EXPECT_EQ(waveTextFilePath("/d/a.b.c"), "/d/a.b.txt");
    EXPECT_EQ(waveTextFilePath("/d.x/wave.TXT"), "/d.x/wave.txt");

    TempDir dir;
    CProfile p = onePointProfile(0);
    const QString path = QString::fromStdString(dir.file("wave.txt"));
    // The 10000 old bytes exceed the 3097 of the new text, so a write that did not truncate would
    // leave a tail of x.
    TempDir::write(dir.file("wave.txt"), std::vector<std::uint8_t>(10000, 'x'));
    ASSERT_TRUE(writeWaveTextFile(&p, path));
    std::vector<std::uint8_t> bytes = TempDir::read(dir.file("wave.txt"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), waveText(p.points()[1].wave))
        << "the old content is replaced entirely";

    p.selectPoint(5);
    ASSERT_TRUE(writeWaveTextFile(&p, path));
    EXPECT_TRUE(TempDir::read(dir.file("wave.txt")).empty()) << "no current point: empty file";

    // The folder "none" does not exist. Point 5 is still selected, so the failure is reported even
    // when there is no wave to write.
    EXPECT_EQ(writeWaveTextFile(&p, QString::fromStdString(dir.file("none/wave.txt"))).kind,
              WriteFailure::CannotCreate);
}
