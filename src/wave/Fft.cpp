#include "Fft.h"

#include "MeasPoint.h"

#include <cmath>
#include <utility>
#include <vector>

namespace vardex {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kMaxOrder = 20;

// The twiddles, the bit-reversal table and the two work arrays of one transform size.
// They are the same for every call of that size, so each thread keeps the last size's
// set instead of building it again on every mouse move; the arithmetic is unchanged.
struct FftPlan {
    int order = -1;
    std::vector<FftComplex> twiddles; // W[k] = e^(−2πik/n), k = 0..n/2−1
    std::vector<int> reversed;        // r(j): j with its m low bits reversed
    std::vector<FftComplex> a, b;     // work arrays

    void prepare(int m) {
        if (order == m)
            return;
        const int n = 1 << m;
        twiddles.resize(n / 2);
        for (int k = 0; k < n / 2; ++k) {
            double angle = -kTwoPi * double(k) / double(n);
            twiddles[k] = FftComplex(std::cos(angle), std::sin(angle));
        }
        reversed.resize(n);
        for (int j = 0; j < n; ++j) {
            int r = 0;
            for (int bit = 0; bit < m; ++bit)
                r |= ((j >> bit) & 1) << (m - 1 - bit);
            reversed[j] = r;
        }
        a.resize(n);
        b.resize(n);
        order = m;
    }
};

} // namespace

void forwardFft(const FftComplex* input, FftComplex* output, int m) {
    if (m < 0 || m > kMaxOrder)
        return;
    thread_local FftPlan plan;
    plan.prepare(m);
    const int n = 1 << m;
    const FftComplex* w = plan.twiddles.data();
    FftComplex* a = plan.a.data();
    FftComplex* b = plan.b.data();
    for (int i = 0; i < n; ++i)
        a[i] = input[i];

    for (int s = 0; s < m; ++s) {
        const int groups = 1 << s;
        const int span = 1 << (m - s);
        const int half = span / 2;
        for (int e = 0; e < groups; ++e) {
            const int base = e * span;
            for (int j = 0; j < half; ++j) {
                const FftComplex x = a[base + j];
                const FftComplex y = a[base + j + half];
                const FftComplex t = w[j * groups];
                b[base + j] = FftComplex(x.real() + y.real(), x.imag() + y.imag());
                // The difference times the twiddle, written out so that no library
                // recovery path for infinities is taken.
                const double dr = x.real() - y.real();
                const double di = x.imag() - y.imag();
                b[base + j + half] =
                    FftComplex(dr * t.real() - di * t.imag(), dr * t.imag() + di * t.real());
            }
        }
        std::swap(a, b);
    }

    const int* r = plan.reversed.data();
    for (int j = 0; j < n; ++j)
        output[j] = a[r[j]];
}

void computeSpectrum(const std::uint8_t* wave, FftComplex* fftInput, FftComplex* fftOutput,
                     float* magnitudes) {
    for (int i = 0; i < kWaveSamples; ++i)
        fftInput[i] = FftComplex(transformValue(wave[i]), 0.0);
    for (int i = kWaveSamples; i < kSpectrumSize; ++i)
        fftInput[i] = FftComplex(0.0, 0.0);
    forwardFft(fftInput, fftOutput, kSpectrumOrder);
    for (int i = 0; i < kSpectrumSize; ++i) {
        const double re = fftOutput[i].real();
        const double im = fftOutput[i].imag();
        magnitudes[i] = static_cast<float>(std::sqrt(re * re + im * im));
    }
}

} // namespace vardex
