#pragma once
// Received waveforms of known first arrival, built here from a physical picture of
// through-transmission in concrete and independent of any other generator in the project:
// the first-arrival picker is held to them as to a second, unseen test set.
//
// A trace is 512 unsigned samples about the zero line 127.5. The first arrival (the P wave)
// is a causal wavelet that starts at a known fractional sample, the onset: before it the
// trace holds noise only. After it come the coda (scattered energy at about the same
// frequency, slowly decaying) and, on most traces, a later arrival of lower frequency (the
// shear wave or a reflection). The noise is coloured (white, low-passed, or band-passed
// about a frequency near the signal's), scaled to the trace's signal-to-noise ratio, which
// is the first arrival's peak amplitude over the noise RMS. Samples are rounded to counts
// and held to 0 .. 255, as the instrument's converter does.
//
// What "the onset" is: the instant the received wave leaves zero. For wavelets that start
// on their own (an impulse-excited transducer, a tone burst building up) that is where the
// envelope starts; the smooth textbook wavelets (Ricker, Gabor) have no start of their own
// and are made causal where they first reach several percent of their peak, the level at
// which they depart from the noise on a good trace. The envelopes of gradual arrivals leave
// zero with a finite slope (a driven resonator, a linear build-up, a two-stage transducer)
// and take one to several periods to their peak: their onset is where the tangent to the
// envelope's first rise meets zero, the instant a physicist extrapolates to.
//
// Deterministic: the same seed gives the same traces on every platform (own generator,
// own normal deviates, no std::*_distribution).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "MeasPoint.h"

namespace vardex::fixtures {

enum class TraceKind {
    Sharp,     // the envelope reaches its peak within a period
    Gradual,   // the envelope grows over one to several periods
    Inverted,  // a sharp or gradual arrival whose first motion is downward
    DcOffset,  // the zero line moved by ±8 counts
    Hum,       // a low-frequency hum across the trace
    Spike,     // an electrical spike in the first 15 samples
    Clipped,   // a strong arrival held at 0 and 255
    NoiseOnly, // no arrival at all
};

inline constexpr TraceKind kTraceKinds[] = {
    TraceKind::Sharp, TraceKind::Gradual, TraceKind::Inverted, TraceKind::DcOffset,
    TraceKind::Hum,   TraceKind::Spike,   TraceKind::Clipped,  TraceKind::NoiseOnly,
};

inline const char* traceKindName(TraceKind k) {
    switch (k) {
    case TraceKind::Sharp:
        return "sharp";
    case TraceKind::Gradual:
        return "gradual";
    case TraceKind::Inverted:
        return "inverted";
    case TraceKind::DcOffset:
        return "dc offset";
    case TraceKind::Hum:
        return "hum";
    case TraceKind::Spike:
        return "spike";
    case TraceKind::Clipped:
        return "clipped";
    case TraceKind::NoiseOnly:
        return "noise only";
    }
    return "?";
}

struct SnrBand {
    double lowDb;
    double highDb;
    const char* name;
};
inline constexpr SnrBand kSnrBands[] = {
    {30, 40, "30-40 dB"},
    {20, 26, "20-26 dB"},
    {12, 16, "12-16 dB"},
};

struct KnownTrace {
    std::array<std::uint8_t, kWaveSamples> wave{};
    TraceKind kind = TraceKind::NoiseOnly;
    int band = -1;            // index into kSnrBands; -1 for noise only
    double snrDb = 0;         // first arrival's peak over the noise RMS
    double period = 0;        // of the first arrival at its onset, samples
    double onset = -1;        // fractional sample where the first arrival starts; -1: none
    double risePeriods = 0;   // time from the onset to the envelope's peak, periods
    const char* wavelet = ""; // the first arrival's shape, for reading a failure
    const char* noise = "";   // the noise's colour
};

// xoshiro256** seeded through splitmix64, with Box-Muller normal deviates.
class TraceRng {
public:
    explicit TraceRng(std::uint64_t seed) {
        for (auto& s : m_s) {
            seed += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            s = z ^ (z >> 31);
        }
    }
    std::uint64_t next() {
        const std::uint64_t result = rotl(m_s[1] * 5, 7) * 9;
        const std::uint64_t t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return result;
    }
    double uniform() { return double(next() >> 11) * 0x1.0p-53; }
    double uniform(double a, double b) { return a + (b - a) * uniform(); }
    double logUniform(double a, double b) { return std::exp(uniform(std::log(a), std::log(b))); }
    bool chance(double p) { return uniform() < p; }
    int below(int n) { return int(uniform() * n); }
    double normal() {
        if (m_haveSpare) {
            m_haveSpare = false;
            return m_spare;
        }
        double u = 0;
        while (u <= 1e-300)
            u = uniform();
        const double v = uniform();
        const double r = std::sqrt(-2 * std::log(u));
        m_spare = r * std::sin(2 * std::numbers::pi * v);
        m_haveSpare = true;
        return r * std::cos(2 * std::numbers::pi * v);
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t m_s[4];
    double m_spare = 0;
    bool m_haveSpare = false;
};

namespace traces_detail {

constexpr double kPi = std::numbers::pi;

enum class Shape {
    DampedSine,   // impulse-excited transducer: starts at once, decays
    TwoResonator, // transmitter and receiver in series: t·exp(-t/τ)
    Ricker,       // made causal where it first reaches a few percent
    Gabor,        // short Gaussian burst, made causal likewise
    Ramp,         // linear build-up, then decay
    ToneBurst,    // driven resonator: 1 - exp(-t/τ) while driven, then decay
    Gamma,        // a slow two-stage transducer: t·exp(1 - t/T), peak at T
    QuarterSine,  // sin(π/2·t/T) build-up, then decay
};

inline const char* shapeName(Shape s) {
    switch (s) {
    case Shape::DampedSine:
        return "damped sine";
    case Shape::TwoResonator:
        return "two-resonator";
    case Shape::Ricker:
        return "ricker";
    case Shape::Gabor:
        return "gabor";
    case Shape::Ramp:
        return "ramp";
    case Shape::ToneBurst:
        return "tone burst";
    case Shape::Gamma:
        return "gamma";
    case Shape::QuarterSine:
        return "quarter sine";
    }
    return "?";
}

// A causal wavelet w(τ), τ in samples from its onset; zero before it.
struct Wavelet {
    Shape shape = Shape::DampedSine;
    double period = 16;
    double phase0 = 0; // carrier phase at the onset, cycles
    double chirp = 0;  // relative change of frequency over the first cycles (dispersion)
    double chirpLength = 64;
    double rise = 0;   // build-up time, samples (ramp of a sharp damped sine included)
    double decay = 32; // decay time constant after the build-up, samples
    double hold = 0;   // tone burst: time driven at full amplitude after the build-up
    double centre = 0; // Ricker, Gabor: centre from the onset, samples
    double sigma = 0;  // Gabor
    double scale = 1;  // makes the peak 1

    double carrier(double t) const {
        // The instantaneous frequency drifts by `chirp` with a time constant chirpLength.
        const double drift = chirp * (t - chirpLength * (1 - std::exp(-t / chirpLength)));
        return std::sin(2 * kPi * (phase0 + (t + drift) / period));
    }

    double envelope(double t) const {
        const double T = rise;
        switch (shape) {
        case Shape::DampedSine:
            return (T > 0 ? std::min(1.0, t / T) : 1.0) * std::exp(-t / decay);
        case Shape::TwoResonator:
        case Shape::Gamma:
            return (t / T) * std::exp(1 - t / T);
        case Shape::Ramp:
            return t < T ? t / T : std::exp(-(t - T) / decay);
        case Shape::ToneBurst: {
            const double tau = T / 2.3; // 90 % of full amplitude at the end of the build-up
            const double end = T + hold;
            if (t < end)
                return 1 - std::exp(-t / tau);
            return (1 - std::exp(-end / tau)) * std::exp(-(t - end) / decay);
        }
        case Shape::QuarterSine:
            return t < T ? std::sin(kPi / 2 * t / T) : std::exp(-(t - T) / decay);
        case Shape::Ricker:
        case Shape::Gabor:
            break;
        }
        return 0;
    }

    double raw(double t) const {
        if (t < 0)
            return 0;
        if (shape == Shape::Ricker) {
            // Sign turned so that the first lobe is upward, as with the other shapes.
            const double a = kPi * (t - centre) / period;
            return -(1 - 2 * a * a) * std::exp(-a * a);
        }
        if (shape == Shape::Gabor) {
            const double x = t - centre;
            return std::exp(-x * x / (2 * sigma * sigma)) *
                   std::cos(2 * kPi * (x / period + phase0));
        }
        return envelope(t) * carrier(t);
    }

    double operator()(double t) const { return scale * raw(t); }

    // Scales the wavelet to a peak of 1 (found on a fine grid, not just on the samples).
    void normalise(double span) {
        double peak = 0;
        for (double t = 0; t < span; t += 0.05)
            peak = std::max(peak, std::abs(raw(t)));
        scale = peak > 0 ? 1 / peak : 1;
    }

    // From the onset to the envelope's peak, samples.
    double timeToPeak() const {
        switch (shape) {
        case Shape::DampedSine:
            return std::max(rise, period / 4);
        case Shape::Ricker:
        case Shape::Gabor:
            return centre;
        default:
            return std::max(rise, period / 4);
        }
    }
};

inline Wavelet sharpWavelet(TraceRng& r, double P) {
    Wavelet w;
    w.period = P;
    w.chirp = r.uniform(-0.15, 0.08);
    w.chirpLength = r.uniform(2, 5) * P;
    switch (r.below(4)) {
    case 0:
        w.shape = Shape::DampedSine;
        w.rise = r.chance(0.5) ? 0.0 : r.uniform(0.08, 0.3) * P;
        w.decay = r.uniform(0.8, 2.5) * P;
        w.phase0 = r.uniform(0, 0.1);
        break;
    case 1:
        w.shape = Shape::TwoResonator;
        w.rise = r.uniform(0.35, 0.9) * P;
        w.phase0 = r.uniform(0, 0.1);
        break;
    case 2:
        w.shape = Shape::Ricker;
        w.centre = r.uniform(0.62, 0.72) * P; // cut where it is 5 .. 15 % of its peak
        break;
    default:
        w.shape = Shape::Gabor;
        w.sigma = r.uniform(0.18, 0.26) * P;
        w.centre = 2.2 * w.sigma; // cut at 9 % of its peak
        w.phase0 = r.uniform(0, 1);
        break;
    }
    w.normalise(8 * P);
    return w;
}

inline Wavelet gradualWavelet(TraceRng& r, double P) {
    Wavelet w;
    w.period = P;
    w.chirp = r.uniform(-0.15, 0.08);
    w.chirpLength = r.uniform(3, 6) * P;
    // A transducer driven from rest: its first motion starts with the envelope, the carrier
    // near a zero crossing there.
    w.phase0 = r.uniform(-0.05, 0.1);
    w.decay = r.uniform(1, 3) * P;
    w.rise = r.uniform(1, 3.5) * P;
    switch (r.below(4)) {
    case 0:
        w.shape = Shape::Ramp;
        break;
    case 1:
        w.shape = Shape::ToneBurst;
        w.hold = r.uniform(0, 2) * P;
        break;
    case 2:
        w.shape = Shape::Gamma;
        w.rise /= 1.5; // its peak comes at T, but it grows from well before
        w.rise = std::max(w.rise, P);
        break;
    default:
        w.shape = Shape::QuarterSine;
        break;
    }
    w.normalise(w.rise + w.hold + 8 * P);
    return w;
}

// Unit-RMS coloured noise over the trace.
struct Noise {
    const char* colour = "white";
    std::array<double, kWaveSamples> v{};
};

inline Noise makeNoise(TraceRng& r, double P) {
    Noise n;
    const int type = r.below(4);
    const bool heavyTails = r.chance(0.3);
    double a1 = 0, a2 = 0, mixWhite = 0;
    if (type == 1) {
        n.colour = "low-passed";
        a1 = r.uniform(0.4, 0.9);
    } else if (type >= 2) {
        n.colour = type == 2 ? "band-passed" : "band-passed + white";
        const double pn = std::max(4.0, P * r.uniform(0.6, 1.8));
        const double rad = r.uniform(0.6, 0.92);
        a1 = 2 * rad * std::cos(2 * kPi / pn);
        a2 = -rad * rad;
        mixWhite = type == 3 ? r.uniform(0.3, 0.8) : 0;
    }
    double y1 = 0, y2 = 0;
    double sum2 = 0;
    for (int i = -300; i < kWaveSamples; ++i) {
        double e = r.normal();
        if (heavyTails && r.chance(0.04))
            e *= 3;
        double y = e;
        if (type == 1)
            y = e + a1 * y1;
        else if (type >= 2)
            y = e + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        if (i >= 0) {
            n.v[i] = y;
            sum2 += y * y;
        }
    }
    const double rms = std::sqrt(sum2 / kWaveSamples);
    for (double& x : n.v)
        x /= rms;
    if (mixWhite > 0) {
        // Add a white floor, then bring the sum back to unit RMS.
        double s2 = 0;
        for (double& x : n.v) {
            x = x * (1 - mixWhite) + mixWhite * r.normal();
            s2 += x * x;
        }
        const double k = std::sqrt(s2 / kWaveSamples);
        for (double& x : n.v)
            x /= k;
    }
    return n;
}

// Band-limited scattered energy at about the wave's own frequency (unit RMS).
inline std::array<double, kWaveSamples> codaNoise(TraceRng& r, double P) {
    std::array<double, kWaveSamples> v{};
    const double pc = std::max(4.0, P * r.uniform(0.85, 1.4));
    const double rad = r.uniform(0.85, 0.95);
    const double a1 = 2 * rad * std::cos(2 * kPi / pc), a2 = -rad * rad;
    double y1 = 0, y2 = 0, s2 = 0;
    for (int i = -200; i < kWaveSamples; ++i) {
        const double y = r.normal() + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        if (i >= 0) {
            v[i] = y;
            s2 += y * y;
        }
    }
    const double k = std::sqrt(s2 / kWaveSamples);
    for (double& x : v)
        x /= k;
    return v;
}

struct Disturbance {
    double dc = 0;
    double humAmplitude = 0, humPeriod = 1000, humPhase = 0, humSecond = 0;
    int spikeAt = -1, spikeWidth = 1;
    double spikeAmplitude = 0, ringPeriod = 4, ringDecay = 2;

    double at(int i) const {
        double v = dc;
        if (humAmplitude > 0) {
            const double ph = 2 * kPi * i / humPeriod + humPhase;
            v += humAmplitude * (std::sin(ph) + humSecond * std::sin(2 * ph + 1.1));
        }
        if (spikeAt >= 0 && i >= spikeAt) {
            const int k = i - spikeAt;
            static constexpr double kShape[] = {1.0, 0.75, 0.45};
            if (k < spikeWidth)
                v += spikeAmplitude * kShape[k];
            else if (k < spikeWidth + 9 && i < 25)
                v -= 0.4 * spikeAmplitude * std::exp(-(k - spikeWidth) / ringDecay) *
                     std::cos(2 * kPi * (k - spikeWidth) / ringPeriod);
        }
        return v;
    }
};

inline void addHum(TraceRng& r, Disturbance& d, double amplitude, double P) {
    d.humAmplitude = amplitude;
    d.humPeriod = r.logUniform(std::max(6 * P, 250.0), 2000.0);
    d.humPhase = r.uniform(0, 2 * kPi);
    d.humSecond = r.chance(0.5) ? r.uniform(0.1, 0.4) : 0.0;
}

inline void addSpike(TraceRng& r, Disturbance& d) {
    d.spikeAt = r.below(15);
    d.spikeWidth = 1 + r.below(3);
    d.spikeAmplitude = (r.chance(0.5) ? 1 : -1) * r.uniform(40, 160);
    d.ringPeriod = r.uniform(2.5, 6);
    d.ringDecay = r.uniform(1.5, 4);
}

inline std::uint8_t toCount(double y) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(y), 0L, 255L));
}

} // namespace traces_detail

// One trace of the given kind. snrDb is ignored for noise-only traces.
inline KnownTrace makeKnownTrace(TraceKind kind, double snrDb, std::uint64_t seed) {
    using namespace traces_detail;
    TraceRng r(seed);
    KnownTrace out;
    out.kind = kind;
    out.snrDb = snrDb;

    const double P = r.logUniform(8, 90);
    Disturbance dist;
    dist.dc = r.uniform(-1.5, 1.5);
    const bool mixedKind = kind == TraceKind::DcOffset || kind == TraceKind::Hum ||
                           kind == TraceKind::Spike || kind == TraceKind::Clipped;
    if (kind == TraceKind::DcOffset)
        dist.dc = (r.chance(0.5) ? 8 : -8) + r.uniform(-0.4, 0.4);
    if (kind == TraceKind::Spike)
        addSpike(r, dist);

    Noise noise = makeNoise(r, P);
    out.noise = noise.colour;

    if (kind == TraceKind::NoiseOnly) {
        const double sigma = r.logUniform(0.4, 30);
        switch (r.below(4)) {
        case 0:
            dist.dc = (r.chance(0.5) ? 8 : -8) + r.uniform(-0.4, 0.4);
            break;
        case 1:
            addHum(r, dist, r.uniform(1.5, 10), P);
            break;
        case 2:
            addSpike(r, dist);
            break;
        default:
            break;
        }
        for (int i = 0; i < kWaveSamples; ++i)
            out.wave[i] = toCount(127.5 + dist.at(i) + sigma * noise.v[i]);
        out.period = P;
        return out;
    }

    const bool gradual =
        kind == TraceKind::Gradual || ((mixedKind || kind == TraceKind::Inverted) && r.chance(0.3));
    Wavelet w = gradual ? gradualWavelet(r, P) : sharpWavelet(r, P);
    double polarity = 1;
    if (kind == TraceKind::Inverted || (mixedKind && r.chance(0.5)))
        polarity = -1;

    // Amplitude of the first arrival, counts, and of the hum that rides under it.
    const double room = 127.5 - std::abs(dist.dc);
    double A = 0, visiblePeak = 0;
    if (kind == TraceKind::Clipped) {
        A = room * r.uniform(1.3, 3.0);
        visiblePeak = room;
    } else {
        double humShare = 0;
        if (kind == TraceKind::Hum)
            humShare = r.uniform(0.08, 0.3);
        A = r.logUniform(30, (room - 3) / (1 + 1.4 * humShare));
        visiblePeak = A;
        if (kind == TraceKind::Hum)
            addHum(r, dist, std::max(1.5, humShare * A), P);
    }
    const double sigma = visiblePeak / std::pow(10.0, snrDb / 20);

    const double peakAt = w.timeToPeak();
    const double tail = std::max(1.0, w.hold / P + 0.5) * P;
    const double latest = std::min(400.0, kWaveSamples - 12 - peakAt - tail);
    const double earliest = 50;
    const double onset = r.uniform(earliest, std::max(earliest + 1, latest));

    // The coda starts after the first cycles; a later, slower arrival follows on most traces.
    const bool coda = r.chance(0.8);
    std::array<double, kWaveSamples> codaV{};
    double codaStart = 0, codaAmp = 0, codaDecay = 1;
    if (coda) {
        codaV = codaNoise(r, P);
        codaStart = onset + peakAt + r.uniform(0.5, 1.5) * P;
        codaAmp = r.uniform(0.1, 0.35);
        codaDecay = r.uniform(3, 10) * P;
    }
    const bool later = r.chance(0.6);
    Wavelet second;
    double secondAt = 0, secondAmp = 0;
    if (later) {
        TraceRng r2(seed ^ 0x5DEECE66Dull);
        second = sharpWavelet(r2, P * r.uniform(1.1, 1.7));
        second.shape = Shape::DampedSine;
        second.rise = r.uniform(0.1, 0.5) * second.period;
        second.decay = r.uniform(1, 3) * second.period;
        second.normalise(8 * second.period);
        secondAt = onset + peakAt + r.uniform(1, 4) * P;
        secondAmp = (r.chance(0.5) ? 1 : -1) * r.uniform(0.3, 0.9);
    }

    for (int i = 0; i < kWaveSamples; ++i) {
        const double t = i - onset;
        double s = w(t);
        if (coda && i > codaStart) {
            const double u = i - codaStart;
            s += codaAmp * (1 - std::exp(-u / P)) * std::exp(-u / codaDecay) * codaV[i];
        }
        if (later)
            s += secondAmp * second(i - secondAt);
        out.wave[i] = toCount(127.5 + dist.at(i) + polarity * A * s + sigma * noise.v[i]);
    }
    out.period = P;
    out.onset = onset;
    out.risePeriods = peakAt / P;
    out.wavelet = shapeName(w.shape);
    return out;
}

// perCell traces of every arrival kind in every band (the ratio drawn evenly within the band),
// then 3·perCell noise-only traces.
inline std::vector<KnownTrace> makeKnownTraceSet(std::uint64_t seed, int perCell) {
    std::vector<KnownTrace> set;
    TraceRng r(seed);
    for (TraceKind kind : kTraceKinds) {
        if (kind == TraceKind::NoiseOnly)
            continue;
        for (int b = 0; b < int(std::size(kSnrBands)); ++b) {
            for (int k = 0; k < perCell; ++k) {
                const double snr = r.uniform(kSnrBands[b].lowDb, kSnrBands[b].highDb);
                set.push_back(makeKnownTrace(kind, snr, r.next()));
                set.back().band = b;
            }
        }
    }
    for (int k = 0; k < 3 * perCell; ++k)
        set.push_back(makeKnownTrace(TraceKind::NoiseOnly, 0, r.next()));
    return set;
}

} // namespace vardex::fixtures
