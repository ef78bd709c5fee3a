#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "AnalysisFile.h"
#include "AutoPicker.h"
#include "CProfile.h"
#include "IndependentTraces.h"
#include "PickerTestWaves.h"
#include "Simulator.h"

using namespace vardex;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A trace of our own: noise (a fixed pseudo-random sequence of the given RMS) and, from
// `onset` on, a damped sine of the period (samples) and peak; optionally a second burst.
struct Burst {
    double onset = -1, period = 20, peak = 0, decay = 1.5; // decay in periods
    double rise = 0;  // a linear build-up over this many periods first (0: none)
    double phase = 0; // of the sine at the onset, cycles
};
std::vector<std::uint8_t> trace(const std::vector<Burst>& bursts, double noiseRms,
                                std::uint64_t seed = 1) {
    std::vector<std::uint8_t> w(kWaveSamples);
    std::uint64_t s = seed * 0x9E3779B97F4A7C15ull + 1;
    for (int k = 0; k < kWaveSamples; ++k) {
        double n = 0; // sum of four uniforms: near-normal, unit variance
        for (int i = 0; i < 4; ++i) {
            s = s * 6364136223846793005ull + 1442695040888963407ull;
            n += double(s >> 11) / 9007199254740992.0 - 0.5;
        }
        double x = 127.5 + noiseRms * n * std::sqrt(3.0);
        for (const Burst& b : bursts) {
            double t = k - b.onset;
            if (b.onset < 0 || t < 0)
                continue;
            const double r = b.rise * b.period;
            const double envelope = t < r ? t / r : std::exp(-(t - r) / (b.decay * b.period));
            x += b.peak * std::sin(2 * kPi * (t / b.period + b.phase)) * envelope;
        }
        w[std::size_t(k)] = std::uint8_t(std::clamp(std::floor(x + 0.5), 0.0, 255.0));
    }
    return w;
}

// Tolerance of a pick, samples: an eighth of the period at 30 dB and more, a quarter below.
double tolerance(double period, double snrDb) {
    return std::max(2.0, period / (snrDb >= 30 ? 8 : 4));
}

CProfile profileOf(const std::vector<std::vector<std::uint8_t>>& waves, int columns = 1) {
    CProfile p;
    ProfileHeader& h = p.mutableHeader();
    h.distance = 300;
    h.columnCount = std::int16_t(columns);
    h.samplingPeriodCode = 3; // 0.4 us
    h.timeCorrection = 1.5f;
    std::vector<MeasPoint> pts(waves.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
        std::copy(waves[i].begin(), waves[i].end(), pts[i].wave);
        pts[i].waveDelay = 20;
        pts[i].distance = 300;
        pts[i].soundTime = 77.0f;
    }
    p.setPoints(std::move(pts));
    p.recompute();
    return p;
}

} // namespace

// --- the test set ----------------------------------------------------------------------------

TEST(PickerTestWaves, SameSeedSameTracesAndEachClassHasItsTrait) {
    const TestWave a = makeTestWave(TestWaveClass::Hum, 20, 5),
                   b = makeTestWave(TestWaveClass::Hum, 20, 5);
    const TestWave c = makeTestWave(TestWaveClass::Hum, 20, 6);
    EXPECT_TRUE(std::equal(a.samples, a.samples + kWaveSamples, b.samples));
    EXPECT_EQ(a.onset, b.onset);
    EXPECT_FALSE(std::equal(a.samples, a.samples + kWaveSamples, c.samples));

    for (int c = 0; c < kTestWaveClassCount; ++c) {
        const auto kind = TestWaveClass(c);
        SCOPED_TRACE(testWaveClassName(kind));
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            const TestWave t = makeTestWave(kind, 26, seed);
            const std::uint8_t* w = t.samples;
            if (kind == TestWaveClass::NoiseOnly) {
                EXPECT_FALSE(t.hasArrival());
                continue;
            }
            ASSERT_TRUE(t.hasArrival());
            EXPECT_GE(t.period, 8.0);
            EXPECT_LE(t.period, 90.0);
            EXPECT_GE(t.onset, 45.0);
            EXPECT_LE(t.onset + 2 * t.period, kWaveSamples);
            // Before the onset only noise and the class's disturbances: nothing of the arrival,
            // whose peak at 26 dB is 20 times the noise RMS.
            double before = 0;
            for (int k = 15; k < int(t.onset) - 1; ++k)
                before =
                    std::max(before, std::fabs(w[k] - 127.5 - t.dcOffset) - 1.35 * t.humAmplitude);
            EXPECT_LT(before, 7 * t.noiseRms + 1);
            switch (kind) {
            case TestWaveClass::DcOffset:
                EXPECT_GE(std::fabs(t.dcOffset), 3.0);
                break;
            case TestWaveClass::Hum:
                EXPECT_GT(t.humAmplitude, 1.0);
                break;
            case TestWaveClass::Spike: {
                int most = 0;
                for (int k = 0; k < 15; ++k)
                    most = std::max(most, std::abs(w[k] - 128));
                EXPECT_GE(most, 30);
                break;
            }
            case TestWaveClass::Clipped:
                EXPECT_TRUE(std::any_of(w + int(t.onset), w + kWaveSamples,
                                        [](std::uint8_t v) { return v == 0 || v == 255; }));
                break;
            default:
                break;
            }
        }
    }
}

// The second set: deterministic, and each class shows its trait; before the onset nothing of the
// arrival (the same trace drawn without noise is flat there).
TEST(IndependentTraces, SameSeedSameTracesAndEachClassHasItsTrait) {
    using namespace vardex::fixtures;
    EXPECT_EQ(makeKnownTrace(TraceKind::Hum, 20, 5).wave,
              makeKnownTrace(TraceKind::Hum, 20, 5).wave);
    EXPECT_NE(makeKnownTrace(TraceKind::Hum, 20, 5).wave,
              makeKnownTrace(TraceKind::Hum, 20, 6).wave);
    for (TraceKind kind : kTraceKinds) {
        SCOPED_TRACE(traceKindName(kind));
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            const KnownTrace t = makeKnownTrace(kind, 30, seed);
            const auto& w = t.wave;
            if (kind == TraceKind::NoiseOnly) {
                EXPECT_LT(t.onset, 0);
                continue;
            }
            EXPECT_GE(t.period, 8.0);
            EXPECT_LE(t.period, 90.0);
            EXPECT_GE(t.onset, 50.0);
            // The noise-free trace (a ratio past any noise) departs from its zero line only
            // from the onset on; under a hum it only drifts slowly before it.
            const KnownTrace clean = makeKnownTrace(kind, 400, seed);
            ASSERT_EQ(clean.onset, t.onset);
            const double zero =
                std::accumulate(clean.wave.begin() + 30, clean.wave.begin() + 45, 0.0) / 15;
            for (int k = 30; k < int(t.onset) - 1; ++k) {
                if (kind == TraceKind::Hum)
                    EXPECT_LE(std::abs(clean.wave[k + 1] - clean.wave[k]), 1) << "sample " << k;
                else
                    EXPECT_LE(std::fabs(clean.wave[k] - zero), 1.0) << "sample " << k;
            }
            EXPECT_GE(*std::max_element(clean.wave.begin() + int(t.onset), clean.wave.end()) -
                          *std::min_element(clean.wave.begin() + int(t.onset), clean.wave.end()),
                      40);
            switch (kind) {
            case TraceKind::DcOffset:
                EXPECT_NEAR(std::fabs(zero - 127.5), 8.0, 1.6);
                break;
            case TraceKind::Spike: {
                int most = 0;
                for (int k = 0; k < 15; ++k)
                    most = std::max(most, std::abs(w[k] - 128));
                EXPECT_GE(most, 30);
                break;
            }
            case TraceKind::Clipped:
                EXPECT_TRUE(std::any_of(w.begin() + int(t.onset), w.end(),
                                        [](std::uint8_t v) { return v == 0 || v == 255; }));
                break;
            default:
                break;
            }
        }
    }
}

// --- accuracy ----------------------------------------------------------------------------------

namespace {

// The picks of one cell of an accuracy table: how many traces, how many within tolerance, and
// of the misses how many were flagged (unreliable or no signal).
struct Tally {
    int n = 0, hit = 0, miss = 0, flagged = 0;
    void add(bool within, bool wasFlagged) {
        ++n;
        if (within) {
            ++hit;
        } else {
            ++miss;
            flagged += wasFlagged;
        }
    }
};

double pct(int a, int b) {
    return b > 0 ? 100.0 * a / b : 100.0;
}

} // namespace

// Every class at every SNR level, several thousand traces: the share picked within tolerance,
// and of the misses the share flagged (unreliable or no signal), printed as a table and held to
// the bounds per band of SNR.
TEST(AutoPicker, AccuracyOnTheTestSet) {
    const std::vector<TestWave> set = makeTestWaveSet(20240611, 60, 600);
    const auto& levels = testWaveSnrLevels();
    using Cell = Tally;
    std::map<std::pair<int, double>, Cell> cells;
    Cell bands[3];
    int noise = 0, noiseNoSignal = 0;
    for (const TestWave& t : set) {
        const WavePick p = pickWave(t.samples);
        if (!t.hasArrival()) {
            ++noise;
            noiseNoSignal += p.status == PickStatus::NoSignal;
            continue;
        }
        const bool hit = p.status != PickStatus::NoSignal &&
                         std::fabs(p.sample - t.onset) <= tolerance(t.period, t.snrDb);
        const bool flagged = p.status != PickStatus::Picked;
        for (Cell* c : {&cells[{int(t.kind), t.snrDb}], &bands[t.snrDb >= 30   ? 0
                                                               : t.snrDb >= 20 ? 1
                                                                               : 2]})
            c->add(hit, flagged);
    }
    std::printf("within tolerance %% / flagged share of the misses %%\n%-11s", "class");
    for (double l : levels)
        std::printf(" %6.0f dB", l);
    std::printf("\n");
    for (int c = 0; c < kTestWaveClassCount; ++c) {
        if (TestWaveClass(c) == TestWaveClass::NoiseOnly)
            continue;
        std::printf("%-11s", testWaveClassName(TestWaveClass(c)));
        for (double l : levels) {
            const Cell& x = cells[{c, l}];
            std::printf("  %3.0f/%3.0f", pct(x.hit, x.n), pct(x.flagged, x.miss));
        }
        std::printf("\n");
    }
    const char* names[3] = {"30-40 dB", "20-26 dB", "12-16 dB"};
    for (int b = 0; b < 3; ++b)
        std::printf("%s: %.1f %% within tolerance, %.1f %% of the misses flagged (%d traces)\n",
                    names[b], pct(bands[b].hit, bands[b].n), pct(bands[b].flagged, bands[b].miss),
                    bands[b].n);
    std::printf("noise only: %.1f %% no signal (%d traces)\n", pct(noiseNoSignal, noise), noise);

    EXPECT_GE(pct(bands[0].hit, bands[0].n), 99.0);
    EXPECT_GE(pct(bands[1].hit, bands[1].n), 95.0);
    EXPECT_GE(pct(bands[2].hit, bands[2].n), 60.0);
    EXPECT_GE(pct(bands[2].flagged, bands[2].miss), 80.0);
    EXPECT_GE(pct(noiseNoSignal, noise), 95.0);
}

// A second set made apart from the first (tests/support/IndependentTraces.h): other wavelets,
// coloured noise, coda and later arrivals, the ratio drawn anywhere within each band, build-ups
// over up to three and a half periods. Printed as class × band, then the wavelet shapes ×
// band. The same tolerances; the shares held are what the picker reaches on this harsher set
// (its slow build-ups leave their first cycles under the noise, its smooth pulses have weak
// first lobes), so that a change that loses ground on it shows.
TEST(AutoPicker, AccuracyOnIndependentTraces) {
    using namespace vardex::fixtures;
    const std::vector<KnownTrace> set = makeKnownTraceSet(0xC0FFEE17, 300);
    using Cell = Tally;
    constexpr int kBands = int(std::size(kSnrBands));
    std::map<std::pair<int, int>, Cell> byKind;
    std::map<std::pair<std::string, int>, Cell> byShape;
    Cell bands[kBands];
    int noise = 0, noiseNoSignal = 0;
    for (const KnownTrace& t : set) {
        const WavePick p = pickWave(t.wave.data());
        if (t.onset < 0) {
            ++noise;
            noiseNoSignal += p.status == PickStatus::NoSignal;
            continue;
        }
        const bool hit = p.status != PickStatus::NoSignal &&
                         std::fabs(p.sample - t.onset) <= tolerance(t.period, t.snrDb);
        const bool flagged = p.status != PickStatus::Picked;
        byKind[{int(t.kind), t.band}].add(hit, flagged);
        byShape[{t.wavelet, t.band}].add(hit, flagged);
        bands[t.band].add(hit, flagged);
    }
    auto row = [&](const char* name, auto cellOf) {
        std::printf("%-13s", name);
        for (int b = 0; b < kBands; ++b) {
            const Cell& x = cellOf(b);
            std::printf("   %5.1f / %5.1f", pct(x.hit, x.n), pct(x.flagged, x.miss));
        }
        std::printf("\n");
    };
    std::printf("within tolerance %% / flagged share of the misses %%\n%-13s", "class");
    for (const SnrBand& b : kSnrBands)
        std::printf("  %15s", b.name);
    std::printf("\n");
    for (TraceKind k : kTraceKinds)
        if (k != TraceKind::NoiseOnly)
            row(traceKindName(k), [&](int b) -> const Cell& { return byKind[{int(k), b}]; });
    row("all", [&](int b) -> const Cell& { return bands[b]; });
    std::printf("noise only: %.1f %% no signal (%d traces)\nby wavelet:\n",
                pct(noiseNoSignal, noise), noise);
    std::vector<std::string> shapes;
    for (const auto& [key, cell] : byShape)
        if (shapes.empty() || shapes.back() != key.first)
            shapes.push_back(key.first);
    for (const std::string& s : shapes)
        row(s.c_str(), [&](int b) -> const Cell& { return byShape[{s, b}]; });

    EXPECT_GE(pct(bands[0].hit, bands[0].n), 96.0);
    EXPECT_GE(pct(bands[1].hit, bands[1].n), 88.5);
    EXPECT_GE(pct(bands[2].hit, bands[2].n), 45.5);
    EXPECT_GE(pct(bands[2].flagged, bands[2].miss), 80.0);
    EXPECT_GE(pct(noiseNoSignal, noise), 95.0);
}

// --- one trace -------------------------------------------------------------------------------

TEST(AutoPicker, SampleAndSoundTimeAreInverse) {
    struct Case {
        double timeCorrection, period;
        int delay;
        double soundTime;
    };
    for (const Case c : {Case{0, 0.4, 0, 80}, Case{1.5, 0.4, 20, 77}, Case{3.2, 0.05, 100, 12.5},
                         Case{0.5, 6.4, -30, 2400}, Case{2.0, 1.6, 7, 30}}) {
        const double s = sampleForSoundTime(c.soundTime, c.timeCorrection, c.period, c.delay);
        EXPECT_NEAR(soundTimeForSample(s, c.timeCorrection, c.period, c.delay), c.soundTime,
                    1e-4 * std::max(1.0, c.soundTime));
    }
    // The single-wave view's click at column x (no scroll, delay 0, 0.4 us, no correction) stores
    // 0.4·x + 30 us: the same mapping.
    EXPECT_FLOAT_EQ(soundTimeForSample(100, 0, 0.4, 0), 70.0f);
}

TEST(AutoPicker, OneTrace) {
    struct Case {
        const char* what;
        std::vector<Burst> bursts;
        double noise;
        PickStatus status;
        double sample; // expected pick (with a status that stores one)
    };
    const std::vector<Case> cases = {
        {"a still trace", {}, 0.0, PickStatus::NoSignal, 0},
        {"noise alone", {}, 3.0, PickStatus::NoSignal, 0},
        {"a clear arrival", {{200.3, 24, 60}}, 1.0, PickStatus::Picked, 200.3},
        {"a clear arrival of the other polarity",
         {{150.6, 40, -80}},
         1.2,
         PickStatus::Picked,
         150.6},
        {"a short period", {{333.0, 8, 50}}, 0.8, PickStatus::Picked, 333.0},
        {"a long period", {{90.0, 90, 70, 1.0}}, 1.0, PickStatus::Picked, 90.0},
        {"a clipped arrival", {{260.0, 30, 400}}, 2.0, PickStatus::Picked, 260.0},
        {"crosstalk inside the blanked start only",
         {{2.0, 6, 120, 0.5}},
         1.0,
         PickStatus::NoSignal,
         0},
        {"crosstalk, then the arrival",
         {{3.0, 6, 120, 0.5}, {180.0, 20, 40}},
         1.0,
         PickStatus::Picked,
         180.0},
        // Its first cycle under the noise: the envelope's growth is followed back to zero.
        {"a linear build-up over three periods",
         {{170.4, 16, 70, 1.5, 3.0}},
         2.5,
         PickStatus::Picked,
         170.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> w = trace(c.bursts, c.noise);
        const WavePick p = pickWave(w.data());
        EXPECT_EQ(pickStatusName(p.status), std::string(pickStatusName(c.status)));
        if (c.status == PickStatus::NoSignal) {
            EXPECT_EQ(p.sample, -1);
            EXPECT_EQ(p.quality, 0);
        } else {
            EXPECT_NEAR(p.sample, c.sample, tolerance(c.bursts.back().period, 40));
            EXPECT_GE(p.quality, PickerSettings{}.reliableQuality);
            EXPECT_LE(p.quality, 1.0);
            EXPECT_NEAR(p.period, c.bursts.back().period, 0.25 * c.bursts.back().period);
        }
    }
}

// Band-passed noise about the wave's band, with a burst that gains over the quiet blocks before
// it as an arrival would: its energy does not stand out of that noise's own scatter (seed 2360),
// or is no stronger than the noise's strongest window before it (seed 1189).
TEST(AutoPicker, ABurstOfBandPassedNoiseIsNoArrival) {
    for (std::uint64_t seed : {1189u, 2360u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const fixtures::KnownTrace t =
            fixtures::makeKnownTrace(fixtures::TraceKind::NoiseOnly, 0, seed);
        EXPECT_EQ(pickWave(t.wave.data()).status, PickStatus::NoSignal);
    }
}

// Linear build-ups over two to three periods whose first cycles lie under the noise: the onset is
// where the envelope fitted to the first cycles leaves zero, not a cycle or more later where the
// first lobe stands out, nor before it where a straight line through the peaks would put it.
TEST(AutoPicker, BuildUpUnderTheNoise) {
    struct Case {
        double rise, period, noise;
        std::uint64_t seed;
    };
    for (const Case c : {Case{2.0, 24, 6.0, 2}, Case{2.0, 24, 2.5, 3}, Case{3.0, 16, 6.0, 2},
                         Case{3.0, 40, 2.5, 2}, Case{2.5, 40, 6.0, 2}}) {
        SCOPED_TRACE(testing::Message() << "rise " << c.rise << " periods of " << c.period
                                        << ", noise " << c.noise << ", seed " << c.seed);
        const std::vector<std::uint8_t> w =
            trace({{170.4, c.period, 70, 1.5, c.rise}}, c.noise, c.seed);
        const WavePick p = pickWave(w.data());
        ASSERT_NE(p.status, PickStatus::NoSignal);
        EXPECT_NEAR(p.sample, 170.4, tolerance(c.period, 40));
    }
}

// Linear build-ups of a long period (68 and 83 samples) whose first half cycle came at the end of
// the blocks the zero line was fitted to and tilted it: about that line the lobes of one sign
// were wider and stronger than those of the other, no longer grew lobe on lobe, and the pick
// came a third of a period late. White noise; a hum under low-passed noise.
TEST(AutoPicker, BuildUpThatTiltedTheZeroLine) {
    struct Case {
        fixtures::TraceKind kind;
        double snrDb;
        std::uint64_t seed;
    };
    for (const Case c :
         {Case{fixtures::TraceKind::Gradual, 34.518595950231628, 9077812787363891987ull},
          Case{fixtures::TraceKind::Hum, 34.747960343680326, 16389140019847984179ull}}) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        const fixtures::KnownTrace t = fixtures::makeKnownTrace(c.kind, c.snrDb, c.seed);
        const WavePick p = pickWave(t.wave.data());
        ASSERT_NE(p.status, PickStatus::NoSignal);
        EXPECT_NEAR(p.sample, t.onset, tolerance(t.period, c.snrDb));
    }
}

TEST(AutoPicker, SettingsAndSearchWindow) {
    // Two arrivals: the open search takes the first, a window around the second finds it.
    const std::vector<std::uint8_t> two = trace({{120, 20, 50}, {320, 20, 60}}, 1.0);
    EXPECT_NEAR(pickWave(two.data()).sample, 120, 3);
    const WavePick late = pickWaveIn(two.data(), 300, 360);
    ASSERT_NE(late.status, PickStatus::NoSignal);
    EXPECT_NEAR(late.sample, 320, 3);
    EXPECT_EQ(pickWaveIn(two.data(), 360, 300).status, PickStatus::NoSignal); // empty window

    // An arrival inside the blanked start is not looked at: with a quarter blanked, the one at
    // 100 is gone and the one at 300 is taken.
    const std::vector<std::uint8_t> early = trace({{100, 16, 60}, {300, 16, 60}}, 1.0);
    PickerSettings quarter;
    quarter.blankShare = 0.25;
    EXPECT_NEAR(pickWave(early.data()).sample, 100, 2);
    EXPECT_NEAR(pickWave(early.data(), quarter).sample, 300, 2);

    // Stricter scores turn a fair pick unreliable; nothing else changes.
    const std::vector<std::uint8_t> fair = trace({{200, 24, 12}}, 2.0);
    const WavePick normal = pickWave(fair.data());
    PickerSettings strict;
    strict.reliableQuality = 1.01;
    const WavePick flagged = pickWave(fair.data(), strict);
    EXPECT_EQ(flagged.status, PickStatus::Unreliable);
    EXPECT_EQ(flagged.sample, normal.sample);
    EXPECT_EQ(flagged.quality, normal.quality);
    // Asking for more evidence turns a weak arrival into no signal.
    PickerSettings demanding;
    demanding.evidence = 4;
    ASSERT_NE(normal.status, PickStatus::NoSignal);
    EXPECT_EQ(pickWave(fair.data(), demanding).status, PickStatus::NoSignal);
}

// --- a profile --------------------------------------------------------------------------------

// The simulator's pile: its traces start at the sample its sound times imply.
TEST(AutoPicker, SimulatedPileGivesItsSoundTimes) {
    SimulationOptions o;
    o.points = 300;
    o.seed = 5;
    const Simulation sim = simulate(o);
    const CProfile& p = sim.profile;
    const ProfilePicks r = pickProfile(p);
    ASSERT_EQ(r.points.size(), 300u);
    int good = 0, arrivals = 0, counted[4] = {0, 0, 0, 0};
    for (const PointPick& q : r.points) {
        const MeasPoint& m = p.points()[std::size_t(q.point)];
        ++counted[int(q.status)];
        EXPECT_EQ(q.previousSoundTime, m.soundTime);
        if (sim.noArrival[std::size_t(q.point)]) {
            EXPECT_EQ(q.status, PickStatus::NoSignal) << "point " << q.point;
            EXPECT_EQ(q.soundTime, m.soundTime);
            EXPECT_EQ(q.sample, -1);
            continue;
        }
        ++arrivals;
        const double periodUs = 1000.0 / m.frequency;
        good += q.status != PickStatus::NoSignal &&
                std::fabs(q.soundTime - m.soundTime) <= periodUs / 8;
        if (q.status != PickStatus::NoSignal) {
            EXPECT_NEAR(sampleForSoundTime(q.soundTime, p.timeCorrection(), p.samplingPeriod(),
                                           m.waveDelay),
                        q.sample, 1e-3);
        }
    }
    EXPECT_GE(good, arrivals * 99 / 100);
    EXPECT_EQ(counted[int(PickStatus::None)], 0);
    EXPECT_EQ(r.summary.picked, counted[int(PickStatus::Picked)]);
    EXPECT_EQ(r.summary.unreliable, counted[int(PickStatus::Unreliable)]);
    EXPECT_EQ(r.summary.noSignal, counted[int(PickStatus::NoSignal)]);
    EXPECT_EQ(r.summary.total(), 300);
}

TEST(AutoPicker, RangesListsAndThreadsPickTheSame) {
    SimulationOptions o;
    o.points = 5000;
    o.seed = 9;
    const CProfile p = simulateProfile(o);
    PickerSettings one, many;
    one.threads = 1;
    many.threads = 3;
    const ProfilePicks a = pickProfile(p, one), b = pickProfile(p, many);
    ASSERT_EQ(a.points.size(), b.points.size());
    for (std::size_t i = 0; i < a.points.size(); ++i) {
        EXPECT_EQ(a.points[i].status, b.points[i].status);
        EXPECT_EQ(a.points[i].sample, b.points[i].sample);
        EXPECT_EQ(a.points[i].quality, b.points[i].quality);
    }

    // Without the neighbour check a point's pick is its own, however it is asked for.
    PickerSettings alone;
    alone.neighbourWindow = 0;
    const ProfilePicks whole = pickProfile(p, alone);
    const ProfilePicks range = pickPointRange(p, 4990, 6000, alone);
    ASSERT_EQ(range.points.size(), 10u);
    for (const PointPick& q : range.points)
        EXPECT_EQ(q.sample, whole.points[std::size_t(q.point)].sample);
    const ProfilePicks list = pickPoints(p, {7, -1, 3, 7, 5000, 4999, 3}, alone);
    ASSERT_EQ(list.points.size(), 3u);
    EXPECT_EQ(list.points[0].point, 7);
    EXPECT_EQ(list.points[1].point, 3);
    EXPECT_EQ(list.points[2].point, 4999);
    EXPECT_EQ(pickPointRange(p, 10, 9).points.size(), 0u);
    EXPECT_EQ(pickPoints(CProfile(), {0, 1}).summary.total(), 0);
}

// Along the depth: a point whose own pick was fooled by an interference burst is picked again
// where its neighbours have the arrival; a point whose arrival really comes later (a defect)
// keeps it; traces that have nothing to do with each other are left to themselves.
TEST(AutoPicker, NeighboursRepickAnOutlierAndKeepADefect) {
    std::vector<std::vector<std::uint8_t>> waves;
    for (int i = 0; i < 15; ++i)
        waves.push_back(trace({{150.0 + 0.2 * i, 24, 50}}, 1.0, std::uint64_t(i + 1)));
    // Point 5: a burst as strong as the arrival well before it.
    waves[5] = trace({{70, 24, 60, 0.6}, {151.0, 24, 50}}, 1.0, 99);
    // Point 10: the arrival 40 samples late, clean.
    waves[10] = trace({{192.0, 24, 40}}, 1.0, 77);
    const CProfile p = profileOf(waves);
    const double T = p.samplingPeriod(), tc = p.timeCorrection();

    ASSERT_NEAR(pickWave(waves[5].data()).sample, 70, 4); // on its own, fooled
    const ProfilePicks r = pickProfile(p);
    auto sampleOf = [&](int i) { return r.points[std::size_t(i)].sample; };
    EXPECT_NEAR(sampleOf(5), 151.0, 3);
    EXPECT_NEAR(sampleOf(10), 192.0, 3);
    EXPECT_NEAR(sampleOf(3), 150.6, 3);
    EXPECT_FLOAT_EQ(r.points[5].soundTime, soundTimeForSample(sampleOf(5), tc, T, 20));

    // Unrelated traces side by side: each keeps its own pick.
    std::vector<std::vector<std::uint8_t>> mixed;
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        const TestWave t = makeTestWave(TestWaveClass::Sharp, 35, seed);
        mixed.emplace_back(t.samples, t.samples + kWaveSamples);
    }
    const CProfile q = profileOf(mixed);
    const ProfilePicks m = pickProfile(q);
    for (std::size_t i = 0; i < mixed.size(); ++i)
        EXPECT_EQ(m.points[i].sample, pickWave(mixed[i].data()).sample) << "point " << i;
}
