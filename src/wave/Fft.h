#pragma once
// The transform of the single-wave analysis: a radix-2 decimation-in-frequency fast
// Fourier transform, and the amplitude spectrum of a point's waveform (the 512 samples
// zero-padded to 2048, no window, the mean kept).

#include <complex>
#include <cstdint>

namespace vardex {

using FftComplex = std::complex<double>;

constexpr int kSpectrumOrder = 11;
constexpr int kSpectrumSize = 1 << kSpectrumOrder; // 2048 bins

// The unnormalised discrete Fourier transform X[k] = Σ x[t]·e^(−2πikt/n), n = 2^m, of
// input into output (input is copied first, so both may be the same array). Stages: for
// s = 0..m−1 with G = 2^s groups of span L = 2^(m−s), half H = L/2, each pair gives
// B[b+j] = A[b+j] + A[b+j+H] and B[b+j+H] = (A[b+j] − A[b+j+H])·W[j·G], W[k] = e^(−2πik/n);
// the result is read out in bit-reversed order. m from 0 to 20; any other m does nothing.
void forwardFft(const FftComplex* input, FftComplex* output, int m);

// The transform value of a sample: u − 127, the same on both sides of the zero line.
inline double transformValue(std::uint8_t u) {
    return double(u) - 127.0;
}

// Fills fftInput (kSpectrumSize values) from the 512 samples of wave, zero-padded,
// transforms it into fftOutput and writes the magnitude |X[k]| of every bin into
// magnitudes (kSpectrumSize floats, unscaled). Bin k lies at k·1000 / (T·2048) kHz for a
// sampling period of T us.
void computeSpectrum(const std::uint8_t* wave, FftComplex* fftInput, FftComplex* fftOutput,
                     float* magnitudes);

} // namespace vardex
