// The wave-train rows: the trace mapping, the delay normalisation, the fills, the highlight,
// the 15-pixel clip test and the wave-train picture written band by band.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include <QImage>
#include <QPainter>

#include "BitmapWriter.h"
#include "ProfileBuilder.h"
#include "TempDir.h"
#include "WaveTrain.h"

using namespace vardex;

namespace {

bool isBlack(const QImage& img, int x, int y) {
    return img.pixel(x, y) == qRgb(0, 0, 0);
}

// A profile whose rows carry the given waves; every wave is one repeated sample value, or a
// spike (value 255 at sample spikeAt, 127 elsewhere) when spikeAt >= 0.
CProfile profileOfLevels(const std::vector<int>& levels) {
    CProfile p = fixtures::profileWithVelocities(std::vector<float>(levels.size(), 4.0f));
    for (std::size_t k = 0; k < levels.size(); ++k)
        std::memset(p.editablePoint(int(k))->wave, levels[k], kWaveSamples);
    return p;
}

QImage render(const CProfile& p, const WaveRowStyle& style, int width, int height, int originY = 0,
              QRect area = {}) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    drawWaveRows(painter, p, style, area.isNull() ? img.rect() : area, originY);
    return img;
}

} // namespace

// All-127 lies on the baseline, 255 stands 25 pixels above it, 0 stands 25 below.
TEST(WaveTrain, TraceMapping) {
    EXPECT_EQ(waveTraceValue(127), 0);
    EXPECT_EQ(waveTraceValue(128), 0);
    EXPECT_EQ(waveTraceValue(255), 25);
    EXPECT_EQ(waveTraceValue(0), -25);
    EXPECT_EQ(waveTraceValue(121), -1);

    CProfile p = profileOfLevels({127, 255, 0});
    WaveRowStyle noFill;
    noFill.fillEnabled = false;
    QImage img = render(p, noFill, 600, 100);
    // Baselines 10, 30 and 50; column 0 of a trace stays on the baseline.
    for (int x : {62, 300, 571}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(isBlack(img, x, 10));
        EXPECT_FALSE(isBlack(img, x, 9));
        EXPECT_FALSE(isBlack(img, x, 11));
        EXPECT_TRUE(isBlack(img, x, 30 - 25));
        EXPECT_FALSE(isBlack(img, x, 30));
        EXPECT_TRUE(isBlack(img, x, 50 + 25));
        EXPECT_FALSE(isBlack(img, x, 50));
    }
    EXPECT_TRUE(isBlack(img, 60, 30)) << "column 0 on the baseline";
    for (int y = 0; y < 100; ++y)
        EXPECT_FALSE(isBlack(img, 590, y)) << "nothing right of the trace, y " << y;
}

// The shift of the two examples: waveDelay 100 of 10 points gives d = 90; a correction of
// 8.2 us at 0.4 us gives d = -20. Columns outside the shifted samples stay on the baseline.
TEST(WaveTrain, DelayNormalisation) {
    struct Case {
        int points, waveDelay;
        float correction;
        int d;
        int firstDrawn, lastDrawn; // columns showing the all-255 wave
    } cases[] = {
        {10, 100, 0.0f, 90, 0, 421},  {10, 0, 8.2f, -20, 21, 511},
        {1, 7, 0.0f, 0, 1, 511},      // 7 - 7/1 = 0
        {4, -40, 0.0f, -30, 31, 511}, // -40 - (-10)
        {10, 1000, 0.0f, 900, 0, -1}, // beyond the trace: all on the baseline
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        CProfile p = profileOfLevels(std::vector<int>(c.points, 255));
        p.mutableHeader().timeCorrection = c.correction;
        MeasPoint& m = *p.editablePoint(0);
        m.waveDelay = c.waveDelay;
        EXPECT_EQ(waveDelayShift(p, m), c.d);
        auto y = waveRowColumns(p, m, true, 10);
        for (int i = 0; i < kWaveSamples; ++i)
            EXPECT_EQ(y[i], i >= c.firstDrawn && i <= c.lastDrawn ? 10 - 25 : 10) << i;
        auto plain = waveRowColumns(p, m, false, 10);
        EXPECT_EQ(plain[0], 10);
        EXPECT_EQ(plain[1], 10 - 25);
    }
    // Column i shows sample i + d: a spike at sample 200 stands at column 110 when d = 90.
    CProfile p = profileOfLevels(std::vector<int>(10, 127));
    MeasPoint& m = *p.editablePoint(0);
    m.waveDelay = 100;
    m.wave[200] = 255;
    auto y = waveRowColumns(p, m, true, 10);
    for (int i = 0; i < kWaveSamples; ++i)
        EXPECT_EQ(y[i], i == 110 ? -15 : 10) << i;
    // A correction that is not a number shifts nothing.
    p.mutableHeader().timeCorrection = std::nanf("");
    m.waveDelay = 0;
    EXPECT_EQ(waveDelayShift(p, m), 0);
}

// 正填充 fills what lies at or below the baseline, 负填充 what lies at or above it, 不填充
// nothing; the last choice holds.
TEST(WaveTrain, FillSides) {
    CProfile p = profileOfLevels({127, 255, 127, 0}); // baselines 10, 30, 50, 70
    struct Case {
        int side;
        bool enabled;
        bool aboveFilled, belowFilled;
    } cases[] = {{0, true, false, true},
                 {1, true, true, false},
                 {0, false, false, false},
                 {1, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side * 10 + c.enabled);
        WaveRowStyle style;
        style.fillSide = c.side;
        style.fillEnabled = c.enabled;
        QImage img = render(p, style, 600, 100);
        EXPECT_EQ(isBlack(img, 300, 30 - 12), c.aboveFilled);
        EXPECT_EQ(isBlack(img, 300, 70 + 12), c.belowFilled);
        EXPECT_FALSE(isBlack(img, 300, 50 - 3)) << "a flat row has nothing to fill";
        EXPECT_FALSE(isBlack(img, 300, 50 + 3));
    }
}

// The current row in red and the hovered row in blue, two pixels wide, over the black rows;
// an index that designates no point draws nothing.
TEST(WaveTrain, HighlightedRow) {
    CProfile p = profileOfLevels({127, 127, 127});
    QImage img = render(p, WaveRowStyle{}, 600, 60);
    const QImage before = img;
    {
        QPainter painter(&img);
        drawWaveRow(painter, p, WaveRowStyle{}, 1, Qt::red, Qt::red, 0);
        drawWaveRow(painter, p, WaveRowStyle{}, 3, Qt::blue, Qt::blue, 0);
        drawWaveRow(painter, p, WaveRowStyle{}, -1, Qt::blue, Qt::blue, 0);
    }
    EXPECT_EQ(img.pixel(300, 30), qRgb(255, 0, 0));
    EXPECT_TRUE(img.pixel(300, 29) == qRgb(255, 0, 0) || img.pixel(300, 31) == qRgb(255, 0, 0))
        << "two pixels wide";
    EXPECT_EQ(img.pixel(300, 10), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(300, 50), qRgb(0, 0, 0));
    int redLabel = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            redLabel += qRed(img.pixel(x, y)) > qGreen(img.pixel(x, y)) + 100;
    EXPECT_GT(redLabel, 10) << "the label is red";
    EXPECT_EQ(img.copy(0, 40, 600, 20), before.copy(0, 40, 600, 20));
}

// A row whose baseline lies 16 pixels above the area gets no trace; at 15 it is drawn. Rows
// scrolled far off draw nothing, and a row scrolled into view stands where it should.
TEST(WaveTrain, ClipTestAndScrolling) {
    CProfile p = profileOfLevels({0, 0}); // traces 25 pixels below the baselines 10 and 30
    WaveRowStyle noFill;
    noFill.fillEnabled = false;
    // Area from y = 26 of a 60-pixel image: baseline 10 is 16 above, 30 lies inside.
    QImage img = render(p, noFill, 600, 60, 0, QRect(0, 26, 600, 34));
    EXPECT_FALSE(isBlack(img, 300, 35));
    EXPECT_TRUE(isBlack(img, 300, 55));
    img = render(p, noFill, 600, 60, 0, QRect(0, 25, 600, 35));
    EXPECT_TRUE(isBlack(img, 300, 35));

    CProfile big = profileOfLevels(std::vector<int>(kMaxPoints, 127));
    const int scroll = 20 * 16000 + 7;
    img = render(big, noFill, 600, 100, -scroll);
    for (int k = 16000; k < 16005; ++k)
        EXPECT_TRUE(isBlack(img, 300, 20 * k + 10 - scroll)) << k;
    img = render(big, noFill, 600, 100, -20 * kMaxPoints);
    EXPECT_EQ(img, render(profileOfLevels({}), noFill, 600, 100)) << "past the last row: white";
}

// The picture of every row, 600 × 20·n, written band by band, is the rows drawn in one piece
// without a scroll shift.
TEST(WaveTrain, PictureIsTheWholeTrainInOnePiece) {
    TempDir dir;
    const int n = 230; // more than two bands of 100 rows
    CProfile p = profileOfLevels(std::vector<int>(n, 127));
    for (int k = 0; k < n; ++k) {
        MeasPoint& m = *p.editablePoint(k);
        for (int i = 0; i < kWaveSamples; ++i)
            m.wave[i] = std::uint8_t((i * (k + 3) * 7) % 256);
        m.waveDelay = k % 17;
    }
    WaveRowStyle style;
    style.fillSide = 1;
    style.delayNormalise = true;

    QImage whole(600, 20 * n, QImage::Format_RGB32);
    whole.fill(Qt::white);
    {
        QPainter painter(&whole);
        drawWaveRows(painter, p, style, whole.rect(), 0);
    }
    ASSERT_TRUE(writeBitmapFile(32, whole, dir.file("whole.bmp")));

    // A bitmap's bands go from the bottom up, a PNG's from the top down; either way the rows
    // written so far grow by a band.
    for (const char* name : {"train.bmp", "train.png"}) {
        std::vector<int> progress;
        const WriteResult written =
            writeWaveTrainPicture(p, style, 32, dir.file(name), [&](int done, int total) {
                EXPECT_EQ(total, 20 * n);
                progress.push_back(done);
                return true;
            });
        ASSERT_TRUE(written) << written.message;
        EXPECT_EQ(progress, (std::vector<int>{2000, 4000, 4600})) << name;
    }
    EXPECT_EQ(
        QImage(QString::fromStdString(dir.file("train.png"))).convertToFormat(QImage::Format_RGB32),
        whole);
    std::vector<std::uint8_t> bytes = TempDir::read(dir.file("train.bmp"));
    EXPECT_EQ(bytes.size(), 54u + 2400u * 20u * n);
    std::vector<std::uint8_t> wholeBytes = TempDir::read(dir.file("whole.bmp"));
    ASSERT_EQ(bytes.size(), wholeBytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != wholeBytes[i]) {
            std::size_t row = (i - 54) / 2400;
            ADD_FAILURE() << "differs at picture row " << 20 * n - 1 - row << " x "
                          << (i - 54) % 2400 / 4;
            break;
        }

    // Cancelled half-way: no file; no points: nothing to save; another picture format's name:
    // nothing either.
    for (const char* name : {"stopped.bmp", "stopped.png"}) {
        EXPECT_EQ(
            writeWaveTrainPicture(p, style, 32, dir.file(name), [](int, int) { return false; })
                .kind,
            WriteFailure::Interrupted);
        EXPECT_FALSE(std::filesystem::exists(dir.file(name)));
    }
    const WriteResult gif = writeWaveTrainPicture(p, style, 32, dir.file("train.gif"));
    EXPECT_FALSE(gif);
    EXPECT_NE(gif.message.find("train.gif"), std::string::npos) << gif.message;
    EXPECT_FALSE(std::filesystem::exists(dir.file("train.gif")));
    CProfile empty;
    const WriteResult nothing = writeWaveTrainPicture(empty, style, 32, dir.file("empty.bmp"));
    EXPECT_FALSE(nothing);
    EXPECT_FALSE(nothing.message.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("empty.bmp")));
}
