#pragma once
// Synthetic received waveforms of known first arrival, for holding the automatic
// first-arrival picker (AutoPicker.h) to account: ultrasonic through-transmission in
// concrete as the instrument records it. A trace is noise, then at the onset a damped
// few-cycle wavelet (sharp or gradually rising, of either polarity), later arrivals and a
// scattered coda; the whole recorded as 512 unsigned bytes around the 127/128 zero line,
// rounded and clipped at 0 and 255.
//
// Each class stresses one thing the field throws at a picker: a DC offset of the zero line,
// low-frequency hum, an electrical spike in the first samples (transmitter crosstalk), a
// strong arrival clipped by the converter, traces with no arrival at all. Everything else
// varies at random from trace to trace: the wavelet's shape and period (8 to 90 samples),
// how its envelope rises, the noise's colour and distribution, the amplitude, the onset.
//
// The signal-to-noise ratio is the peak amplitude of the noise-free arrival over the RMS of
// the noise, in dB. The onset is the fractional sample index where the arrival first
// departs from zero (before it the trace holds only noise and disturbances).
//
// Noise colours: "white", "laplace", "uniform", "low-pass", "band-pass", "pink".
//
// Deterministic: the same arguments give the same bytes (a splitmix64 generator of our own;
// no standard-library distributions).

#include <cstdint>
#include <string>
#include <vector>

#include "MeasPoint.h"

namespace vardex {

enum class TestWaveClass {
    Sharp,     // the wavelet starts at full strength
    Gradual,   // its envelope rises over half a period to a few periods
    Inverted,  // the first motion goes the other way
    DcOffset,  // the zero line moved by up to 8 counts either way
    Hum,       // a low-frequency hum under the whole trace
    Spike,     // an electrical spike in the first 15 samples
    Clipped,   // an arrival stronger than the converter's range
    NoiseOnly, // no arrival: noise (of any colour) and perhaps the disturbances above
};
constexpr int kTestWaveClassCount = 8;

// "sharp", "gradual", "inverted", "dc-offset", "hum", "spike", "clipped", "noise-only".
const char* testWaveClassName(TestWaveClass kind);
const char* noiseColourName(int colour);

struct TestWave {
    std::uint8_t samples[kWaveSamples];
    TestWaveClass kind = TestWaveClass::Sharp;
    double snrDb = 0;        // of the arrival; meaningless for a noise-only trace
    double onset = -1;       // sample index of the first departure; -1 without an arrival
    double period = 0;       // main period of the arrival, samples; 0 without one
    double noiseRms = 0;     // counts
    int noiseColour = 0;     // which noise: see noiseColourName
    double dcOffset = 0;     // of the zero line, counts
    double humAmplitude = 0; // counts; 0 without hum
    bool spike = false;
    double firstSwing = 0; // largest |arrival| in the first half period, counts (noise-free)
    bool hasArrival() const { return onset >= 0; }
};

// One trace of the given class and signal-to-noise ratio (a noise-only trace has no ratio);
// the same seed gives the same trace.
TestWave makeTestWave(TestWaveClass kind, double snrDb, std::uint64_t seed);

// The SNR levels of a test set, dB, strongest first.
const std::vector<double>& testWaveSnrLevels();

// A test set: `perCell` traces of every class with an arrival at every SNR level, and
// `noiseOnly` noise-only traces; each trace drawn from its own seed derived from `seed`.
std::vector<TestWave> makeTestWaveSet(std::uint64_t seed, int perCell, int noiseOnly);

} // namespace vardex
