#include "PickerTestWaves.h"

#include <algorithm>
#include <cmath>

namespace vardex {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kN = kWaveSamples;

// splitmix64: small, fast and the same on every platform and library version.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double logUniform(double lo, double hi) { return lo * std::pow(hi / lo, uniform()); }
    int integer(int lo, int hi) {
        return lo + int(next() % std::uint64_t(std::int64_t(hi) - lo + 1));
    }
    bool chance(double p) { return uniform() < p; }
    double sign() { return chance(0.5) ? 1.0 : -1.0; }
    // Standard normal (Box-Muller).
    double gauss() {
        double u = 1.0 - uniform(); // (0, 1]
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2 * kPi * uniform());
    }
    double laplace() {
        double u = uniform() - 0.5;
        return (u < 0 ? 1.0 : -1.0) * std::log(1.0 - 2.0 * std::fabs(u)) / std::sqrt(2.0);
    }

private:
    std::uint64_t m_state;
};

std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    Random r(a ^ (b * 0xD1B54A32D192ED03ull));
    r.next();
    return r.next();
}

// --- noise ------------------------------------------------------------------------------

// Noise of a random colour and distribution, zero mean, RMS exactly `rms` over the trace.
// `periodHint`: the arrival's period, around which band-limited noise may sit.
std::vector<double> makeNoise(Random& rnd, double rms, double periodHint, int& colour) {
    const int warm = 200;
    std::vector<double> v(kN + warm);
    double pick = rnd.uniform();
    if (pick < 0.35) { // white, Gaussian
        colour = 0;
        for (double& x : v)
            x = rnd.gauss();
    } else if (pick < 0.47) { // white, heavier tails
        colour = 1;
        for (double& x : v)
            x = rnd.laplace();
    } else if (pick < 0.55) { // white, uniform (a converter's own noise)
        colour = 2;
        for (double& x : v)
            x = rnd.uniform(-1.0, 1.0);
    } else if (pick < 0.75) { // low-pass: first-order autoregression
        colour = 3;
        double a = rnd.uniform(0.3, 0.85), y = 0;
        for (double& x : v)
            x = y = a * y + rnd.gauss();
    } else if (pick < 0.9) { // band-limited: a resonance somewhere near the arrival's band
        colour = 4;
        double p = std::clamp(periodHint * rnd.logUniform(0.4, 2.5), 4.0, 150.0);
        double r = rnd.uniform(0.6, 0.88), w = 2 * kPi / p;
        double a1 = 2 * r * std::cos(w), a2 = -r * r, y1 = 0, y2 = 0;
        for (double& x : v) {
            double y = a1 * y1 + a2 * y2 + rnd.gauss();
            y2 = y1;
            x = y1 = y;
        }
    } else { // pink-ish: a sum of first-order autoregressions of widely spread corners
        colour = 5;
        double s1 = 0, s2 = 0, s3 = 0;
        for (double& x : v) {
            s1 = 0.3 * s1 + rnd.gauss();
            s2 = 0.8 * s2 + 0.6 * rnd.gauss();
            s3 = 0.95 * s3 + 0.3 * rnd.gauss();
            x = s1 + s2 + s3;
        }
    }
    std::vector<double> n(v.begin() + warm, v.end());
    double mean = 0, sq = 0;
    for (double x : n)
        mean += x;
    mean /= kN;
    for (double& x : n) {
        x -= mean;
        sq += x * x;
    }
    double scale = sq > 0 ? rms / std::sqrt(sq / kN) : 0.0;
    for (double& x : n)
        x *= scale;
    return n;
}

// --- the arrival -----------------------------------------------------------------------

enum class Envelope {
    Decay,       // full strength at once, then an exponential decay
    QuickRise,   // a rise of a few percent of a period, then the decay
    Burst,       // flat for a while, then the decay (a tone burst)
    Gamma,       // (t/rise)^n e^(n (1 - t/rise)): a smooth rise from zero
    SineSquared, // sin² rise over `rise`, then the decay
    Ramp,        // linear rise over `rise`, then the decay
};

struct Wavelet {
    double period = 20;  // samples
    double phase = 0;    // at the onset, rad
    double chirp = 0;    // relative change of the frequency per period
    double harmonic = 0; // second harmonic, relative
    double harmonicPhase = 0;
    Envelope envelope = Envelope::Decay;
    double rise = 0;  // samples
    double decay = 1; // time constant, samples
    double power = 1; // of the Gamma envelope
    double hold = 0;  // of the Burst envelope, samples
};

double envelope(const Wavelet& w, double t) {
    switch (w.envelope) {
    case Envelope::Decay:
        return std::exp(-t / w.decay);
    case Envelope::QuickRise:
        return (1.0 - std::exp(-t / w.rise)) * std::exp(-t / w.decay);
    case Envelope::Burst:
        return t < w.hold ? 1.0 : std::exp(-(t - w.hold) / w.decay);
    case Envelope::Gamma: {
        double u = t / w.rise;
        return std::pow(u, w.power) * std::exp(w.power * (1.0 - u));
    }
    case Envelope::SineSquared: {
        if (t >= w.rise)
            return std::exp(-(t - w.rise) / w.decay);
        double s = std::sin(kPi / 2 * t / w.rise);
        return s * s;
    }
    case Envelope::Ramp:
        return t < w.rise ? t / w.rise : std::exp(-(t - w.rise) / w.decay);
    }
    return 0;
}

double wavelet(const Wavelet& w, double t) {
    if (t < 0)
        return 0;
    double cycles = (t + w.chirp * t * t / (2 * w.period)) / w.period;
    double phi = 2 * kPi * cycles + w.phase;
    double carrier = std::sin(phi) + w.harmonic * std::sin(2 * phi + w.harmonicPhase);
    return envelope(w, t) * carrier;
}

Wavelet randomWavelet(Random& rnd, double period, bool gradual) {
    Wavelet w;
    w.period = period;
    w.chirp = rnd.uniform(-0.06, 0.06);
    if (rnd.chance(0.5)) {
        w.harmonic = rnd.uniform(0.0, 0.3);
        w.harmonicPhase = rnd.uniform(0.0, 2 * kPi);
    }
    w.decay = period * rnd.uniform(0.7, 3.0);
    if (gradual) {
        // The wave starts from rest and swells over its first cycle.
        double pick = rnd.uniform();
        w.phase = rnd.uniform(-0.3, 0.5);
        if (pick < 0.4) {
            w.envelope = Envelope::Gamma;
            w.power = rnd.chance(0.7) ? 1.0 : 2.0;
            w.rise = period * (w.power > 1 ? rnd.uniform(0.3, 0.55) : rnd.uniform(0.3, 0.9));
        } else if (pick < 0.7) {
            w.envelope = Envelope::SineSquared;
            w.rise = period * rnd.uniform(0.3, 0.75);
        } else {
            w.envelope = Envelope::Ramp;
            w.rise = period * rnd.uniform(0.4, 1.1);
        }
    } else {
        double pick = rnd.uniform();
        // Mostly from rest with a steep first motion; sometimes a step.
        w.phase = rnd.chance(0.75) ? rnd.uniform(-0.25, 0.35) : rnd.uniform(0.35, kPi / 2);
        if (pick < 0.45) {
            w.envelope = Envelope::Decay;
        } else if (pick < 0.8) {
            w.envelope = Envelope::QuickRise;
            w.rise = period * rnd.uniform(0.02, 0.08);
        } else {
            w.envelope = Envelope::Burst;
            w.hold = period * rnd.uniform(0.3, 1.5);
        }
    }
    return w;
}

// The noise-free arrival over the trace: the direct wavelet from `onset`, up to two later
// arrivals (other paths round the defects and reinforcement) and a scattered coda.
std::vector<double> makeArrival(Random& rnd, double onset, double period, bool gradual) {
    std::vector<double> s(kN, 0.0);
    Wavelet direct = randomWavelet(rnd, period, gradual);
    for (int k = 0; k < kN; ++k)
        s[k] = wavelet(direct, k - onset);

    int later = rnd.integer(0, 2);
    for (int j = 0; j < later; ++j) {
        Wavelet w = randomWavelet(rnd, period * rnd.uniform(0.85, 1.2), rnd.chance(0.5));
        w.phase = rnd.uniform(0.0, 2 * kPi);
        double at = onset + period * rnd.uniform(1.0, 4.0), gain = rnd.uniform(0.2, 0.9);
        for (int k = 0; k < kN; ++k)
            s[k] += gain * wavelet(w, k - at);
    }

    if (rnd.chance(0.7)) {
        // Scattering: band-limited noise near the arrival's band under a slow envelope.
        double start = onset + period * rnd.uniform(0.5, 2.0);
        double rise = period * rnd.uniform(0.5, 2.0), decay = period * rnd.uniform(2.0, 8.0);
        double gain = rnd.uniform(0.05, 0.3), r = 0.85, w0 = 2 * kPi / period;
        double a1 = 2 * r * std::cos(w0), a2 = -r * r, y1 = 0, y2 = 0;
        std::vector<double> coda(kN, 0.0);
        double sq = 0;
        for (int k = 0; k < kN; ++k) {
            double y = a1 * y1 + a2 * y2 + rnd.gauss();
            y2 = y1;
            y1 = y;
            coda[k] = y;
            sq += y * y;
        }
        double norm = sq > 0 ? 1.0 / std::sqrt(sq / kN) : 0.0;
        for (int k = 0; k < kN; ++k) {
            double t = k - start;
            if (t <= 0)
                continue;
            double env = (1.0 - std::exp(-t / rise)) * std::exp(-t / decay);
            s[k] += gain * env * coda[k] * norm;
        }
    }
    return s;
}

// An electrical spike (transmitter crosstalk) within the first 15 samples: a pulse of one to
// three samples with a short ringing, all of it before sample 15.
void addSpike(Random& rnd, std::vector<double>& v) {
    int at = rnd.integer(0, 9);
    double height = rnd.uniform(40.0, 200.0) * rnd.sign();
    int width = rnd.integer(1, 3);
    double ring = rnd.uniform(2.0, 4.0), fall = rnd.uniform(0.7, 2.0);
    for (int k = at; k < 15; ++k) {
        int t = k - at;
        double x = t < width ? height
                             : 0.6 * height * std::cos(2 * kPi * (t - width) / ring) *
                                   std::exp(-(t - width) / fall);
        v[k] += x;
    }
}

double addHum(Random& rnd, std::vector<double>& v, double noiseRms) {
    double amp = rnd.uniform(1.0, 3.0) * noiseRms + rnd.uniform(1.0, 4.0);
    double period = rnd.logUniform(200.0, 3000.0), phase = rnd.uniform(0.0, 2 * kPi);
    double third = rnd.chance(0.4) ? rnd.uniform(0.1, 0.3) : 0.0;
    for (int k = 0; k < kN; ++k) {
        double phi = 2 * kPi * k / period + phase;
        v[k] += amp * (std::sin(phi) + third * std::sin(3 * phi));
    }
    return amp;
}

void quantise(const std::vector<double>& v, std::uint8_t* out) {
    for (int k = 0; k < kN; ++k)
        out[k] = std::uint8_t(std::clamp(std::floor(127.5 + v[k] + 0.5), 0.0, 255.0));
}

} // namespace

const char* testWaveClassName(TestWaveClass kind) {
    switch (kind) {
    case TestWaveClass::Sharp:
        return "sharp";
    case TestWaveClass::Gradual:
        return "gradual";
    case TestWaveClass::Inverted:
        return "inverted";
    case TestWaveClass::DcOffset:
        return "dc-offset";
    case TestWaveClass::Hum:
        return "hum";
    case TestWaveClass::Spike:
        return "spike";
    case TestWaveClass::Clipped:
        return "clipped";
    case TestWaveClass::NoiseOnly:
        return "noise-only";
    }
    return "?";
}

const char* noiseColourName(int colour) {
    static const char* const kNames[] = {"white",    "laplace",   "uniform",
                                         "low-pass", "band-pass", "pink"};
    return colour >= 0 && colour < 6 ? kNames[colour] : "?";
}

const std::vector<double>& testWaveSnrLevels() {
    static const std::vector<double> levels = {40, 35, 30, 26, 23, 20, 16, 14, 12};
    return levels;
}

TestWave makeTestWave(TestWaveClass kind, double snrDb, std::uint64_t seed) {
    Random rnd(seed);
    TestWave tw;
    tw.kind = kind;
    const double period = rnd.logUniform(8.0, 90.0);
    std::vector<double> v(kN, 0.0);

    if (kind == TestWaveClass::NoiseOnly) {
        double rms = rnd.logUniform(0.5, 15.0);
        v = makeNoise(rnd, rms, period, tw.noiseColour);
        tw.noiseRms = rms;
        if (rnd.chance(0.25)) {
            tw.dcOffset = 8.0 * rnd.sign();
            for (double& x : v)
                x += tw.dcOffset;
        }
        if (rnd.chance(0.25))
            tw.humAmplitude = addHum(rnd, v, rms);
        if ((tw.spike = rnd.chance(0.25)))
            addSpike(rnd, v);
        quantise(v, tw.samples);
        return tw;
    }

    // Where the arrival starts: after the crosstalk, with room for a few cycles after it.
    const double latest = std::max(70.0, kN - 2.5 * period - 10.0);
    const double onset = rnd.uniform(45.0, latest);
    const bool gradual =
        kind == TestWaveClass::Gradual || (kind != TestWaveClass::Sharp && rnd.chance(0.3));
    std::vector<double> s = makeArrival(rnd, onset, period, gradual);
    double peak = 0;
    for (double x : s)
        peak = std::max(peak, std::fabs(x));
    // The instrument's own noise is at least half a count; below it the rounding to whole
    // counts is the noise.
    const double ratio = std::pow(10.0, snrDb / 20.0);
    double amplitude = kind == TestWaveClass::Clipped
                           ? rnd.uniform(1.3, 3.5) * 127.5
                           : rnd.logUniform(std::min(118.0, std::max(15.0, 0.5 * ratio)), 118.0);
    double polarity = kind == TestWaveClass::Inverted ? -1.0 : 1.0;
    double rms = amplitude / ratio;
    v = makeNoise(rnd, rms, period, tw.noiseColour);
    for (int k = 0; k < kN; ++k) {
        double x = amplitude * s[k] / peak;
        v[k] += polarity * x;
        if (k >= onset && k <= onset + period / 2)
            tw.firstSwing = std::max(tw.firstSwing, std::fabs(x));
    }

    double dc = rnd.uniform(-0.7, 0.7);
    if (kind == TestWaveClass::DcOffset)
        dc = rnd.sign() * (rnd.chance(0.5) ? 8.0 : rnd.uniform(3.0, 8.0));
    for (double& x : v)
        x += dc;
    tw.dcOffset = dc;
    if (kind == TestWaveClass::Hum)
        tw.humAmplitude = addHum(rnd, v, rms);
    if ((tw.spike = kind == TestWaveClass::Spike))
        addSpike(rnd, v);
    quantise(v, tw.samples);

    tw.snrDb = snrDb;
    tw.onset = onset;
    tw.period = period;
    tw.noiseRms = rms;
    return tw;
}

std::vector<TestWave> makeTestWaveSet(std::uint64_t seed, int perCell, int noiseOnly) {
    std::vector<TestWave> set;
    const auto& levels = testWaveSnrLevels();
    set.reserve(std::size_t(std::max(0, perCell)) * levels.size() * (kTestWaveClassCount - 1) +
                std::size_t(std::max(0, noiseOnly)));
    for (int c = 0; c < kTestWaveClassCount; ++c) {
        auto kind = TestWaveClass(c);
        if (kind == TestWaveClass::NoiseOnly)
            continue;
        for (std::size_t l = 0; l < levels.size(); ++l)
            for (int i = 0; i < perCell; ++i)
                set.push_back(
                    makeTestWave(kind, levels[l],
                                 mix(seed, (std::uint64_t(c) << 40) | (l << 20) | unsigned(i))));
    }
    for (int i = 0; i < noiseOnly; ++i)
        set.push_back(
            makeTestWave(TestWaveClass::NoiseOnly, 0,
                         mix(seed, (std::uint64_t(kTestWaveClassCount) << 40) | unsigned(i))));
    return set;
}

} // namespace vardex
