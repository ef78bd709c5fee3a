// The transform against a direct DFT, and the amplitude spectrum of a point's waveform.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Fft.h"

using namespace vardex;

namespace {

std::vector<FftComplex> directDft(const std::vector<FftComplex>& x) {
    const std::size_t n = x.size();
    std::vector<FftComplex> out(n);
    for (std::size_t k = 0; k < n; ++k) {
        FftComplex sum = 0;
        for (std::size_t t = 0; t < n; ++t) {
            // The angle reduced modulo n keeps the reference exact for large k·t.
            double angle = -2.0 * M_PI * double((k * t) % n) / double(n);
            sum += x[t] * FftComplex(std::cos(angle), std::sin(angle));
        }
        out[k] = sum;
    }
    return out;
}

// A tone of the given number of whole cycles over the 512 samples, amplitude 100 around
// the zero line.
std::vector<std::uint8_t> toneWave(int cycles) {
    std::vector<std::uint8_t> wave(512);
    for (int i = 0; i < 512; ++i)
        wave[i] =
            std::uint8_t(std::lround(127.5 + 100.0 * std::sin(2 * M_PI * cycles * i / 512.0)));
    return wave;
}

} // namespace

TEST(FftTest, MatchesDirectTransformForEveryOrder) {
    for (int m : {0, 1, 2, 3, 5, 11}) {
        SCOPED_TRACE(m);
        const int n = 1 << m;
        std::vector<FftComplex> x(n);
        std::uint32_t seed = 12345;
        for (auto& v : x) {
            seed = seed * 1103515245u + 12345u;
            double re = double((seed >> 8) % 2001) - 1000.0;
            seed = seed * 1103515245u + 12345u;
            double im = m == 11 ? 0.0 : double((seed >> 8) % 2001) - 1000.0;
            v = FftComplex(re, im);
        }
        std::vector<FftComplex> out(n);
        forwardFft(x.data(), out.data(), m);
        std::vector<FftComplex> ref = directDft(x);
        double scale = 1000.0 * n;
        for (int k = 0; k < n; ++k) {
            ASSERT_NEAR(out[k].real(), ref[k].real(), 1e-9 * scale) << "bin " << k;
            ASSERT_NEAR(out[k].imag(), ref[k].imag(), 1e-9 * scale) << "bin " << k;
        }
    }
}

TEST(FftTest, SameArrayInAndOutAndInvalidOrderLeavesOutput) {
    std::vector<FftComplex> x = {1, 2, 3, 4, 0, 0, 0, 0};
    std::vector<FftComplex> expected(8);
    forwardFft(x.data(), expected.data(), 3);
    forwardFft(x.data(), x.data(), 3);
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(std::abs(x[k] - expected[k]), 0.0, 1e-12);

    std::vector<FftComplex> out(4, FftComplex(7, 7));
    forwardFft(x.data(), out.data(), -1);
    forwardFft(x.data(), out.data(), 31);
    EXPECT_EQ(out[0], FftComplex(7, 7));
}

TEST(FftTest, PureTonePeaksAtItsBin) {
    // 16 cycles over 512 samples zero-padded to 2048: bin 64, i.e. 64·1000/(0.4·2048)
    // = 78.1 kHz at 0.4 us.
    std::vector<std::uint8_t> wave = toneWave(16);
    std::vector<FftComplex> in(kSpectrumSize, FftComplex(9, 9)), out(kSpectrumSize);
    std::vector<float> magnitudes(kSpectrumSize);
    computeSpectrum(wave.data(), in.data(), out.data(), magnitudes.data());

    // The input is the wave less 127, zero-padded.
    EXPECT_EQ(in[0], FftComplex(double(wave[0]) - 127.0, 0.0));
    EXPECT_EQ(in[511], FftComplex(double(wave[511]) - 127.0, 0.0));
    EXPECT_EQ(in[512], FftComplex(0, 0));
    EXPECT_EQ(in[2047], FftComplex(0, 0));

    auto peak = std::max_element(magnitudes.begin() + 1, magnitudes.begin() + 1024);
    EXPECT_EQ(peak - magnitudes.begin(), 64);
    // Unscaled: amplitude 100 over 512 samples gives about 100·512/2.
    EXPECT_NEAR(*peak, 25600.0f, 300.0f);
    // The mirrored half carries the same peak.
    EXPECT_NEAR(magnitudes[2048 - 64], *peak, 1e-2f * *peak);
}

TEST(FftTest, FlatWaveOnZeroLineHasNoSpectrum) {
    std::vector<std::uint8_t> wave(512, 127);
    std::vector<FftComplex> in(kSpectrumSize), out(kSpectrumSize);
    std::vector<float> magnitudes(kSpectrumSize, 1.0f);
    computeSpectrum(wave.data(), in.data(), out.data(), magnitudes.data());
    EXPECT_TRUE(std::all_of(magnitudes.begin(), magnitudes.end(), [](float m) { return m == 0; }));

    // At 128 the transform sees 1 in every sample (no dead zone, the mean kept): bin 0 is
    // their sum.
    std::fill(wave.begin(), wave.end(), 128);
    computeSpectrum(wave.data(), in.data(), out.data(), magnitudes.data());
    EXPECT_FLOAT_EQ(magnitudes[0], 512.0f);
}
