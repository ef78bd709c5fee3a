#include "Fft.h"

#include "MeasPoint.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vardex {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kMaxOrder = 20;

// The twiddles, the bit-reversal table and the two work arrays of one transform size, the
// real and imaginary parts in arrays of their own so that the butterflies vectorise. They
// are the same for every call of that size, so each thread keeps the last size's set
// instead of building it again on every mouse move; the arithmetic is unchanged.
struct FftPlan {
    int order = -1;
    // W[k] = e^(−2πik/n), k = 0..n/2−1, laid out stage by stage: stage s (G = 2^s groups,
    // half H) reads W[j·G] for j = 0..H−1, kept contiguous from offset n − 2H.
    std::vector<double> wr, wi;
    std::vector<int> reversed;          // r(j): j with its m low bits reversed
    std::vector<double> ar, ai, br, bi; // work arrays A and B

    void prepare(int m) {
        if (order == m)
            return;
        const int n = 1 << m;
        std::vector<double> cr(n / 2), ci(n / 2);
        for (int k = 0; k < n / 2; ++k) {
            double angle = -kTwoPi * double(k) / double(n);
            cr[k] = std::cos(angle);
            ci[k] = std::sin(angle);
        }
        wr.assign(std::size_t(std::max(n - 1, 1)), 0.0);
        wi.assign(wr.size(), 0.0);
        for (int s = 0; s < m; ++s) {
            const int groups = 1 << s, half = 1 << (m - s - 1);
            for (int j = 0; j < half; ++j) {
                wr[std::size_t(n - 2 * half + j)] = cr[std::size_t(j * groups)];
                wi[std::size_t(n - 2 * half + j)] = ci[std::size_t(j * groups)];
            }
        }
        reversed.resize(n);
        for (int j = 0; j < n; ++j) {
            int r = 0;
            for (int bit = 0; bit < m; ++bit)
                r |= ((j >> bit) & 1) << (m - 1 - bit);
            reversed[j] = r;
        }
        for (auto* v : {&ar, &ai, &br, &bi})
            v->resize(n);
        order = m;
    }
};

// One stage: for every group, B[b+j] = A[b+j] + A[b+j+H] and
// B[b+j+H] = (A[b+j] − A[b+j+H])·W[j·G], the product written out as (dr·wr − di·wi,
// dr·wi + di·wr); wr, wi hold this stage's W[j·G].
void stage(const double* __restrict ar, const double* __restrict ai, double* __restrict br,
           double* __restrict bi, const double* __restrict wr, const double* __restrict wi,
           int groups, int half) {
    const int span = 2 * half;
    for (int e = 0; e < groups; ++e) {
        const int base = e * span;
        const double* xr = ar + base;
        const double* xi = ai + base;
        const double* yr = xr + half;
        const double* yi = xi + half;
        double* sr = br + base;
        double* si = bi + base;
        double* dr = sr + half;
        double* di = si + half;
        for (int j = 0; j < half; ++j) {
            const double pr = xr[j] - yr[j], pi = xi[j] - yi[j];
            sr[j] = xr[j] + yr[j];
            si[j] = xi[j] + yi[j];
            dr[j] = pr * wr[j] - pi * wi[j];
            di[j] = pr * wi[j] + pi * wr[j];
        }
    }
}

} // namespace

void forwardFft(const FftComplex* input, FftComplex* output, int m) {
    if (m < 0 || m > kMaxOrder)
        return;
    thread_local FftPlan plan;
    plan.prepare(m);
    const int n = 1 << m;
    double* ar = plan.ar.data();
    double* ai = plan.ai.data();
    double* br = plan.br.data();
    double* bi = plan.bi.data();
    for (int i = 0; i < n; ++i) {
        ar[i] = input[i].real();
        ai[i] = input[i].imag();
    }
    for (int s = 0; s < m; ++s) {
        const int groups = 1 << s;
        const int half = 1 << (m - s - 1);
        const std::size_t at = std::size_t(n - 2 * half);
        stage(ar, ai, br, bi, plan.wr.data() + at, plan.wi.data() + at, groups, half);
        std::swap(ar, br);
        std::swap(ai, bi);
    }
    const int* r = plan.reversed.data();
    for (int j = 0; j < n; ++j)
        output[j] = FftComplex(ar[r[j]], ai[r[j]]);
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
