// The single-wave picture: sample mapping, gain, the marker and pick conversions, and the
// pixels of trace, fills, marker and spectrum drawn into an image.

#include <cmath>
#include <cstring>
#include <vector>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "CProfile.h"
#include "Fft.h"
#include "ProfileBuilder.h"
#include "SingleWavePicture.h"

using namespace vardex;

namespace {

const QSize kClient(334, 186);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBack = qRgb(245, 245, 248);

// A one-point profile at sampling code 3 (0.4 us) whose wave is filled by fill(i).
template <typename F> CProfile onePoint(F fill, float soundTime = 70.0f, int waveDelay = 0) {
    CProfile p = fixtures::profileWithVelocities({4.0f});
    MeasPoint* m = p.editablePoint(0);
    for (int i = 0; i < kWaveSamples; ++i)
        m->wave[i] = fill(i);
    m->soundTime = soundTime;
    m->waveDelay = waveDelay;
    return p;
}

QImage draw(const CProfile* p, const SingleWaveDisplay& d, const float* magnitudes = nullptr,
            int gain = 50, int offset = 0, int cursor = -1) {
    QImage img(kClient, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter painter(&img);
    drawSingleWave(painter, kClient, p, d, gain, offset, magnitudes, cursor);
    return img;
}

int countColour(const QImage& img, QRgb colour, int x0 = 0, int x1 = -1) {
    if (x1 < 0)
        x1 = img.width();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = x0; x < x1; ++x)
            n += img.pixel(x, y) == colour;
    return n;
}

bool columnIs(const QImage& img, int x, QRgb colour) {
    for (int y = 0; y < img.height(); ++y)
        if (img.pixel(x, y) != colour)
            return false;
    return true;
}

} // namespace

TEST(SingleWavePictureTest, SampleValuesAndGain) {
    struct {
        int u, v;
    } samples[] = {{0, -74}, {50, -45}, {126, 0},  {127, 0},
                   {128, 0}, {129, 0},  {200, 42}, {255, 74}};
    for (auto s : samples)
        EXPECT_EQ(traceValue(std::uint8_t(s.u)), s.v) << s.u;

    struct {
        int setting;
        float gain;
    } gains[] = {{0, 0.0f}, {25, 0.5f}, {50, 1.0f}, {60, 2.0f}, {100, 6.0f}};
    for (auto g : gains)
        EXPECT_NEAR(gainFactor(g.setting), g.gain, 1e-6f) << g.setting;
}

TEST(SingleWavePictureTest, MarkerColumnForDelayCorrectionAndOffset) {
    struct {
        float soundTime;
        int delay;
        float period, correction;
        int offset, column;
    } cases[] = {
        {70.0f, 0, 0.4f, 0.0f, 0, 100},  // (70 − 30) / 0.4
        {68.5f, 10, 0.4f, 1.5f, 0, 110}, // correction added back, delay added
        {68.5f, 10, 0.4f, 1.5f, 20, 90}, // scrolled 20 samples
        {30.0f, 0, 0.1f, 0.0f, 0, 0},
        {20.0f, 0, 0.4f, 0.0f, 0, -25}, // before the window: off the picture
        {50.1f, 3, 0.05f, 0.0f, 0, 405},
    };
    for (auto c : cases)
        EXPECT_EQ(arrivalColumn(c.soundTime, c.delay, c.period, c.correction, c.offset), c.column)
            << c.soundTime << " " << c.delay << " " << c.period;
}

TEST(SingleWavePictureTest, ClickSetsTheTimeWhoseMarkerIsOnTheClickedColumn) {
    // 0.4·x + 30 at no offset, delay or correction.
    for (int x : {0, 1, 100, 333})
        EXPECT_FLOAT_EQ(soundTimeAtColumn(x, 0, 0, 0.4f, 0.0f), 0.4f * float(x) + 30.0f);
    EXPECT_FLOAT_EQ(soundTimeAtColumn(100, 20, 10, 0.4f, 1.5f), 0.4f * 110.0f - 1.5f + 30.0f);

    // Stored as a float, every picked time brings the marker back to the clicked column,
    // for every period, delay, correction and offset.
    for (int code = 0; code < 8; ++code) {
        float period = CProfile::samplingPeriodForCode(code);
        for (int delay : {0, 7, -5})
            for (float correction : {0.0f, 1.5f, 2.37f})
                for (int offset : {0, 13})
                    for (int x = 0; x < 334; ++x) {
                        float t = soundTimeAtColumn(x, offset, delay, period, correction);
                        ASSERT_EQ(arrivalColumn(t, delay, period, correction, offset), x)
                            << "code " << code << " delay " << delay << " correction " << correction
                            << " offset " << offset << " x " << x;
                    }
    }
}

TEST(SingleWavePictureTest, FlatWaveLiesOnTheCentreLineWithItsMarker) {
    CProfile p = onePoint([](int) { return std::uint8_t(127); }, 70.0f);
    QImage img = draw(&p, SingleWaveDisplay{});
    const int mid = kClient.height() / 2;
    for (int x = 0; x < kClient.width(); ++x) {
        if (x == 100)
            continue;
        EXPECT_EQ(img.pixel(x, mid), kBlue) << x;
        EXPECT_EQ(img.pixel(x, mid - 1), kBack) << x;
        EXPECT_EQ(img.pixel(x, mid + 1), kBack) << x;
    }
    EXPECT_TRUE(columnIs(img, 100, kRed));
    EXPECT_EQ(countColour(img, kRed), kClient.height());
    // The cursor line on the marker's column (right after a pick) leaves the marker red.
    img = draw(&p, SingleWaveDisplay{}, nullptr, 50, 0, 100);
    EXPECT_TRUE(columnIs(img, 100, kRed));

    // Scrolled past the last sample: no trace, the marker shifted.
    img = draw(&p, SingleWaveDisplay{}, nullptr, 50, 520);
    EXPECT_EQ(countColour(img, kBlue), 0);
    EXPECT_EQ(countColour(img, kRed), 0); // column 100 − 520 lies off the picture
    img = draw(&p, SingleWaveDisplay{}, nullptr, 50, 60);
    EXPECT_TRUE(columnIs(img, 40, kRed));
}

TEST(SingleWavePictureTest, FillsInvertAndGain) {
    // Samples 100..149 above the zero line (+35 on screen), 200..249 below (−35).
    CProfile p = onePoint(
        [](int i) {
            return std::uint8_t(i >= 100 && i < 150 ? 188 : i >= 200 && i < 250 ? 67 : 127);
        },
        0.0f);
    const int mid = kClient.height() / 2;
    const int up = 121, down = 221; // columns of samples 120 and 220
    struct {
        bool invert, positive, negative;
        bool upFilled, downFilled;
    } cases[] = {
        // 正填充 fills the samples drawn on or below the centre line, 负填充 those above.
        {false, true, false, false, true},
        {false, false, true, true, false},
        {true, true, false, true, false},
        {true, false, true, false, true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.invert << c.positive << c.negative);
        SingleWaveDisplay d;
        d.invert = c.invert, d.positiveFill = c.positive, d.negativeFill = c.negative;
        QImage img = draw(&p, d);
        int upY = c.invert ? mid + 35 : mid - 35;
        int downY = c.invert ? mid - 35 : mid + 35;
        EXPECT_EQ(img.pixel(up, upY), kBlue);
        EXPECT_EQ(img.pixel(down, downY), kBlue);
        EXPECT_EQ(img.pixel(up, (upY + mid) / 2) == kBlue, c.upFilled);
        EXPECT_EQ(img.pixel(down, (downY + mid) / 2) == kBlue, c.downFilled);
    }

    // Gain 100 (×6) takes +35 to 210 pixels above the centre: off the top.
    SingleWaveDisplay d;
    d.positiveFill = false;
    QImage img = draw(&p, d, nullptr, 100);
    EXPECT_EQ(img.pixel(up, 0), kBack);
    EXPECT_EQ(img.pixel(down, mid + 35), kBack);
    EXPECT_EQ(img.pixel(160, mid), kBlue);
    // Gain 0 flattens everything onto the centre line.
    img = draw(&p, d, nullptr, 0);
    EXPECT_EQ(img.pixel(up, mid), kBlue);
    EXPECT_EQ(img.pixel(up, mid - 35), kBack);
}

TEST(SingleWavePictureTest, SpectrumBarsOnTheFixedAxis) {
    SingleWaveDisplay spectrum;
    spectrum.timeDomain = false;
    CProfile p = onePoint([](int i) {
        return std::uint8_t(std::lround(127.5 + 100.0 * std::sin(2 * M_PI * 16 * i / 512.0)));
    });
    std::vector<FftComplex> in(kSpectrumSize), out(kSpectrumSize);
    std::vector<float> mags(kSpectrumSize);
    computeSpectrum(p.points()[0].wave, in.data(), out.data(), mags.data());

    QImage img = draw(&p, spectrum, mags.data());
    // The highest bar: bin 64 (78.1 kHz) at 64 steps of 1000/(0.4·2048)·312·0.002 px.
    int best = -1, bestTop = kClient.height();
    for (int x = 0; x < kClient.width(); ++x)
        for (int y = 0; y < kClient.height(); ++y)
            if (img.pixel(x, y) == kBlue) {
                if (y < bestTop)
                    bestTop = y, best = x;
                break;
            }
    const double step = 1000.0 / (0.4 * 2048) * (kClient.width() - kSliderStrip) * 0.002;
    EXPECT_NEAR(best, 64 * step, 1.0);
    // 80 % of the height above the frequency axis, the bars standing on it.
    const int axis = spectrumAxisY(kClient);
    EXPECT_EQ(axis, kClient.height() - kSpectrumAxisHeight);
    EXPECT_NEAR(bestTop, axis * 0.2, 1.0);
    EXPECT_EQ(img.pixel(best, axis - 1), kBlue);
    EXPECT_NE(img.pixel(best, axis + 1), kBlue);
    EXPECT_EQ(countColour(img, kRed), 0); // no marker in the spectrum

    // 0.05 us: 9.77 kHz per bin, only about 51 bins fit; nothing in the slider strip.
    p.mutableHeader().samplingPeriodCode = 0;
    img = draw(&p, spectrum, mags.data());
    EXPECT_GT(countColour(img, kBlue), 0);
    EXPECT_EQ(countColour(img, kBlue, kClient.width() - kSliderStrip), 0);

    // All magnitudes 0: no bars; above the axis only background.
    std::vector<float> zeros(kSpectrumSize, 0.0f);
    img = draw(&p, spectrum, zeros.data());
    EXPECT_EQ(countColour(img, kBlue), 0);
    EXPECT_EQ(countColour(img.copy(0, 0, kClient.width(), axis), kBack), kClient.width() * axis);
}

TEST(SingleWavePictureTest, SpectrumAxisHasItsTicksUnderTheBars) {
    SingleWaveDisplay spectrum;
    spectrum.timeDomain = false;
    CProfile p = onePoint([](int i) { return std::uint8_t(i % 2 ? 200 : 54); });
    std::vector<FftComplex> in(kSpectrumSize), out(kSpectrumSize);
    std::vector<float> mags(kSpectrumSize);
    computeSpectrum(p.points()[0].wave, in.data(), out.data(), mags.data());
    const QImage img = draw(&p, spectrum, mags.data());
    const int axis = spectrumAxisY(kClient);
    const int right = kClient.width() - kSliderStrip;
    auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    // The axis line spans the bars' width; the slider strip stays clear of it.
    for (int x = 0; x < right; ++x)
        EXPECT_TRUE(dark(x, axis)) << x;
    EXPECT_FALSE(dark(right + 2, axis));
    // Ticks every 50 kHz below the line, the longer ones every 100 kHz; values under them.
    for (int kHz = 0; kHz <= 500; kHz += 50) {
        const int x = std::min(right - 1, kHz * right / 500);
        EXPECT_TRUE(dark(x, axis + 2)) << kHz;
        EXPECT_EQ(dark(x, axis + 4), kHz % 100 == 0) << kHz;
    }
    int valueInk = 0;
    for (int y = axis + 5; y < kClient.height(); ++y)
        for (int x = 0; x < right; ++x)
            valueInk += dark(x, y);
    EXPECT_GT(valueInk, 60); // 0, 100, … 500kHz
}

TEST(SingleWavePictureTest, SpectrumReadingFollowsTheBars) {
    // One tone at bin 64 (78.125 kHz at 0.4 us) over a small one at bin 192.
    CProfile p = onePoint([](int i) {
        return std::uint8_t(std::lround(127.5 + 90.0 * std::sin(2 * M_PI * 16 * i / 512.0) +
                                        9.0 * std::sin(2 * M_PI * 48 * i / 512.0)));
    });
    std::vector<FftComplex> in(kSpectrumSize), out(kSpectrumSize);
    std::vector<float> mags(kSpectrumSize);
    computeSpectrum(p.points()[0].wave, in.data(), out.data(), mags.data());
    const float period = 0.4f;
    const double step = 1000.0 / (0.4 * 2048) * (kClient.width() - kSliderStrip) * 0.002;

    const SpectrumReading peak = spectrumPeak(mags.data(), kClient, period);
    ASSERT_TRUE(peak.valid);
    EXPECT_EQ(peak.bin, 64);
    EXPECT_NEAR(peak.frequencyKHz, 78.125, 1e-4); // at the stored 0.4f
    EXPECT_TRUE(peak.hasLevel);
    EXPECT_NEAR(peak.levelDb, 0.0, 1e-9);

    struct {
        int column;
        int bin;
        double levelDb; // against the peak; NAN: not checked
    } cases[] = {
        {int(64 * step), 64, 0.0},     // on the peak's bar
        {int(192 * step), 192, -20.0}, // the tone a tenth as strong
        {0, 1, NAN},                   // the first column: the first bar
    };
    for (auto c : cases) {
        const SpectrumReading r = spectrumReadingAt(mags.data(), kClient, period, c.column);
        ASSERT_TRUE(r.valid) << c.column;
        EXPECT_EQ(r.bin, c.bin) << c.column;
        EXPECT_NEAR(r.frequencyKHz, c.bin * 1000.0 / (0.4 * 2048), 1e-4) << c.column;
        if (!std::isnan(c.levelDb)) {
            EXPECT_NEAR(r.levelDb, c.levelDb, 0.5) << c.column;
        }
    }
    // Off the axis (the slider strip, left of it) there is nothing to read.
    EXPECT_FALSE(spectrumReadingAt(mags.data(), kClient, period, kClient.width() - 10).valid);
    EXPECT_FALSE(spectrumReadingAt(mags.data(), kClient, period, -1).valid);

    // 6.4 us: about 21 bins share a column; the tallest of them is read.
    const double fine = 1000.0 / (6.4 * 2048) * (kClient.width() - kSliderStrip) * 0.002;
    const int column = int(64 * fine);
    const SpectrumReading shared = spectrumReadingAt(mags.data(), kClient, 6.4f, column);
    ASSERT_TRUE(shared.valid);
    for (int i = 1; i < kSpectrumSize; ++i)
        if (int(float(i) * float(fine)) == column) {
            EXPECT_LE(mags[i], mags[shared.bin]) << i;
        }
    // Past the last bin (156 kHz at 6.4 us) only the column's frequency is read.
    const int right = kClient.width() - kSliderStrip;
    const SpectrumReading past = spectrumReadingAt(mags.data(), kClient, 6.4f, right - 1);
    ASSERT_TRUE(past.valid);
    EXPECT_EQ(past.bin, 0);
    EXPECT_FALSE(past.hasLevel);
    EXPECT_NEAR(past.frequencyKHz, 500.0 * (right - 1) / right, 1e-9);
    // 0.05 us: bars about 6 pixels apart; a column between two reads the nearer one.
    const double coarse = 1000.0 / (0.05 * 2048) * (kClient.width() - kSliderStrip) * 0.002;
    const SpectrumReading between =
        spectrumReadingAt(mags.data(), kClient, 0.05f, int(10 * coarse) + 1);
    EXPECT_EQ(between.bin, 10);

    // A flat wave: frequencies to read, but no level.
    std::vector<float> zeros(kSpectrumSize, 0.0f);
    const SpectrumReading flat = spectrumReadingAt(zeros.data(), kClient, period, 50);
    EXPECT_TRUE(flat.valid);
    EXPECT_FALSE(flat.hasLevel);
    EXPECT_FALSE(spectrumPeak(zeros.data(), kClient, period).valid);
}

TEST(SingleWavePictureTest, NothingButBackgroundAndCursorWithoutAPoint) {
    CProfile empty;
    const CProfile* none = nullptr;
    for (const CProfile* p : {none, static_cast<const CProfile*>(&empty)}) {
        QImage img = draw(p, SingleWaveDisplay{}, nullptr, 50, 0, 42);
        EXPECT_TRUE(columnIs(img, 42, kBlue));
        EXPECT_EQ(countColour(img, kBack), (kClient.width() - 1) * kClient.height());
    }
}
