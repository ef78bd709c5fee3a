#include "Simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ArrivalTiming.h"

namespace vardex {

namespace {

constexpr double kPi = 3.14159265358979323846;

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
    // Uniform integer in [lo, hi].
    int integer(int lo, int hi) {
        return lo + int(next() % std::uint64_t(std::int64_t(hi) - lo + 1));
    }
    // Approximately normal, mean 0 and deviation 1 (sum of four uniforms; plain arithmetic,
    // so the value is the same everywhere).
    double gauss() {
        double s = uniform() + uniform() + uniform() + uniform();
        return (s - 2.0) * 1.7320508075688772;
    }

private:
    std::uint64_t m_state;
};

const char* const kPileProjects[] = {
    "滨江大道跨河大桥桩基工程", "城北污水处理厂进水泵房", "高新区综合楼桩基础",
    "沿江高速互通立交桥",       "港区散货码头引桥",       "地铁三号线车站围护桩",
};
const char* const kGridProjects[] = {
    "市民中心主体结构检测", "老城区住宅楼加固工程", "体育馆看台结构检测",
    "水厂清水池池壁检测",   "图书馆框架梁柱检测",   "变电站设备基础检测",
};

double round2(double v) {
    return std::round(v * 100.0) / 100.0;
}

// A smooth bump over n points: near 1 in the middle, falling towards the ends.
float bump(int j, int n) {
    return float(std::sin(kPi * (j + 0.5) / n));
}

// Severity of the defect zones of a pile: `zones` zones spread over the inner part of
// the pile, each in its own segment so that they never overlap.
void pileDefects(Random& rnd, int n, int zones, std::vector<float>& severity,
                 std::vector<double>& depth) {
    if (zones <= 0 || n < 3)
        return;
    int lo = std::max(1, n / 20), hi = std::max(lo + 1, n - n / 20);
    zones = std::min(zones, hi - lo);
    int segment = std::max(1, (hi - lo) / zones);
    for (int z = 0; z < zones; ++z) {
        int from = lo + z * segment;
        if (from >= n)
            break;
        int len = std::max(3, int(std::lround(n * rnd.uniform(0.03, 0.06))));
        len = std::min({len, segment, n - from});
        int start = from + rnd.integer(0, std::max(0, segment - len));
        start = std::min(start, n - len);
        double d = rnd.uniform(0.18, 0.32);
        for (int j = 0; j < len; ++j) {
            float s = bump(j, len);
            if (s > severity[start + j]) {
                severity[start + j] = s;
                depth[start + j] = d;
            }
        }
    }
}

// Severity of the defect zones of a pile placed by the caller.
void placedDefects(const std::vector<DefectZone>& zones, int n, std::vector<float>& severity,
                   std::vector<double>& depth) {
    for (const DefectZone& z : zones) {
        int from = std::clamp(z.first, 0, n), to = std::clamp(z.first + std::max(0, z.count), 0, n);
        double peak = std::clamp(z.peak, 0.0, 1.0), drop = std::clamp(z.drop, 0.0, 0.9);
        for (int i = from; i < to; ++i) {
            auto s = float(peak * bump(i - z.first, z.count));
            if (s > severity[i]) {
                severity[i] = s;
                depth[i] = drop;
            }
        }
    }
}

// Severity of the defect patches of a grid: elliptic patches of a few cells each.
void gridDefects(Random& rnd, int n, int columns, int patches, std::vector<float>& severity,
                 std::vector<double>& depth) {
    int rows = (n + columns - 1) / columns;
    for (int z = 0; z < patches; ++z) {
        double rc = rnd.uniform(0.2, 0.8) * (rows - 1);
        double cc = rnd.uniform(0.2, 0.8) * (columns - 1);
        double ry = std::max(1.2, rows * rnd.uniform(0.12, 0.22));
        double rx = std::max(1.2, columns * rnd.uniform(0.12, 0.22));
        double d = rnd.uniform(0.2, 0.34);
        for (int i = 0; i < n; ++i) {
            double dy = (i / columns - rc) / ry, dx = (i % columns - cc) / rx;
            double r2 = dx * dx + dy * dy;
            if (r2 >= 1.0)
                continue;
            auto s = float(std::cos(kPi / 2 * std::sqrt(r2)));
            if (s > severity[i]) {
                severity[i] = s;
                depth[i] = d;
            }
        }
    }
}

} // namespace

Simulation simulate(const SimulationOptions& options) {
    const int n = std::clamp(options.points, 0, kMaxPoints);
    const int columns = std::clamp(options.columns, 1, std::max(1, std::min(n, 32767)));
    const bool grid = columns > 1;
    const int distance = std::clamp(options.distanceMm, 1, 32767);
    const int defects = options.defects < 0 ? (grid ? 1 : 2) : std::min(options.defects, 1000);
    Random rnd(options.seed);

    Simulation sim;
    CProfile& profile = sim.profile;
    ProfileHeader& h = profile.mutableHeader();
    h.distance = std::int16_t(distance);
    h.columnCount = std::int16_t(columns);
    h.startPosition = grid ? 0.0f : 0.5f;
    h.pointSpacing = grid ? 0.2f : 0.1f;
    h.samplingChannel = 1;
    h.transmitVoltage = 500;
    h.timeCorrection = float(rnd.integer(5, 35) / 10.0); // probes and tubes, us
    h.judgeMode = 0;
    h.velocityExclusionLimit = h.velocityObviousAbnormal = 3.0f;
    h.amplitudeExclusionLimit = h.amplitudeObviousAbnormal = 70.0f;

    char date[32];
    std::snprintf(date, sizeof date, "%04d年%02d月%02d日", rnd.integer(2021, 2025),
                  rnd.integer(1, 12), rnd.integer(1, 28));
    profile.setTestDate(date);
    if (grid) {
        profile.setProjectName(kGridProjects[rnd.integer(0, 5)]);
        char member[32];
        std::snprintf(member, sizeof member, "%s%d-%d", rnd.integer(0, 1) ? "框架柱" : "梁",
                      rnd.integer(1, 12), rnd.integer(1, 9));
        profile.setMemberName(member);
    } else {
        profile.setProjectName(kPileProjects[rnd.integer(0, 5)]);
        char member[32];
        int a = rnd.integer(1, 3);
        std::snprintf(member, sizeof member, "%d#桩 %d-%d剖面", rnd.integer(1, 48), a, a + 1);
        profile.setMemberName(member);
    }

    // Sound concrete of this element, then the defects.
    double v0 = rnd.uniform(3.95, 4.25); // km/s
    if (options.velocity > 0 && std::isfinite(options.velocity))
        v0 = std::min(options.velocity, 20.0);
    const double a0 = rnd.uniform(96.0, 106.0); // dB
    const double f0 = rnd.uniform(38.0, 50.0);  // kHz
    const double trendPhase = rnd.uniform(0.0, 2 * kPi);
    sim.severity.assign(std::size_t(n), 0.0f);
    sim.noArrival.assign(std::size_t(n), false);
    std::vector<double> depth(static_cast<std::size_t>(n), 0.0);
    if (grid)
        gridDefects(rnd, n, columns, defects, sim.severity, depth);
    else if (!options.zones.empty())
        placedDefects(options.zones, n, sim.severity, depth);
    else
        pileDefects(rnd, n, defects, sim.severity, depth);

    // A few points without a first arrival: the worst point of the first defects, then
    // (poor coupling) random points. None on very small tests.
    int missing = options.missing >= 0 ? std::min(options.missing, n)
                  : n >= 20            ? std::max(1, n / 150)
                                       : 0;
    for (int m = 0; m < missing; ++m) {
        int worst = -1;
        for (int i = 0; i < n; ++i)
            if (!sim.noArrival[i] && sim.severity[i] > 0.9f &&
                (worst < 0 || sim.severity[i] > sim.severity[worst]) &&
                (i == 0 || !sim.noArrival[i - 1]) && (i + 1 >= n || !sim.noArrival[i + 1]))
                worst = i;
        if (worst < 0)
            worst = rnd.integer(0, n - 1);
        sim.noArrival[worst] = true;
    }

    std::vector<MeasPoint> points(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        MeasPoint& p = points[i];
        std::snprintf(p.label, sizeof p.label, "%03d", (i + 1) % 1000000);
        p.distance = std::int16_t(distance);
        int row = grid ? i / columns : i;
        p.position = float(double(h.startPosition) + row * double(h.pointSpacing));
        double s = sim.severity[i];
        double trend = grid ? 0.0 : 0.04 * std::sin(2 * kPi * i / std::max(60, n / 3) + trendPhase);
        double v = (v0 + trend + 0.035 * rnd.gauss()) * (1.0 - depth[i] * s);
        double a = a0 + 1.2 * rnd.gauss() - s * (10.0 + 10.0 * depth[i] / 0.32);
        double f = (f0 + 1.5 * rnd.gauss()) * (1.0 - 0.3 * s);
        if (sim.noArrival[i]) {
            p.soundTime = 0.0f;
            p.amplitude = float(round2(a0 - 45.0 + 2.0 * rnd.gauss()));
            p.frequency = 0.0f;
        } else {
            p.soundTime = float(round2(distance / v));
            p.amplitude = float(round2(a));
            p.frequency = float(round2(std::clamp(f, 25.0, 65.0)));
        }
    }

    // The sampling period: the finest that holds the spread of the arrivals (from sample 64
    // on) and four cycles of the main frequency after the last one.
    const double tc = h.timeCorrection;
    double tFirst = 1e300, tLast = -1e300;
    for (const MeasPoint& p : points)
        if (p.soundTime > 0) {
            tFirst = std::min(tFirst, double(p.soundTime));
            tLast = std::max(tLast, double(p.soundTime));
        }
    int periodCode = options.periodCode;
    if (periodCode < 0 || periodCode > 7) {
        double spread = tFirst <= tLast ? tLast - tFirst : 0.0;
        double cycles = 4 * 1000.0 / f0;
        periodCode = 7;
        for (int code = 0; code < 8; ++code)
            if (64 + (spread + cycles) / CProfile::samplingPeriodForCode(code) <= 500) {
                periodCode = code;
                break;
            }
    }
    h.samplingPeriodCode = std::int16_t(periodCode);

    // One wave delay for the test: the earliest arrival near sample 64 when the delay can
    // stay 0 or when that is needed to keep the arrivals inside the 512 samples.
    const double period = CProfile::samplingPeriodForCode(periodCode);
    double first = 1e300, last = -1e300;
    for (const MeasPoint& p : points)
        if (p.soundTime > 0) {
            double at = arrivalSamples(tc, p.soundTime, period);
            first = std::min(first, at);
            last = std::max(last, at);
        }
    std::int32_t waveDelay = 0;
    if (first <= last && (first < 32 || last > 448)) {
        double start = last - first <= 384 ? 64.0 : std::max(16.0, 448.0 - (last - first));
        waveDelay = std::int32_t(std::lround(start - first));
    }

    for (MeasPoint& p : points) {
        p.waveDelay = waveDelay;
        const double noise = std::clamp(options.noise, 0.0, 100.0);
        double onset = arrivalSamples(tc, p.soundTime, period) + waveDelay;
        double peak = std::clamp(90.0 * std::pow(10.0, (p.amplitude - a0) / 20.0), 4.0, 120.0);
        double omega = 2 * kPi * p.frequency / 1000.0; // rad per us
        double tau = p.frequency > 0 ? 1.6 * 1000.0 / p.frequency : 1.0;
        bool arrives = p.soundTime > 0;
        for (int k = 0; k < kWaveSamples; ++k) {
            double x = 127.5 + noise * (2.0 * rnd.uniform() - 1.0);
            double dt = (k - onset) * period; // us since the first arrival
            if (arrives && dt >= 0)
                x += peak * std::sin(omega * dt) * std::exp(-dt / tau);
            p.wave[k] = std::uint8_t(std::clamp(std::lround(x), 0l, 255l));
        }
    }

    profile.setPoints(std::move(points));
    profile.recompute();
    profile.clearModified();
    return sim;
}

CProfile simulateProfile(const SimulationOptions& options) {
    return simulate(options).profile;
}

} // namespace vardex
