#include "AutoPicker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "AutoPickerDetail.h"

namespace vardex {

namespace {

constexpr int kN = kWaveSamples;
constexpr double kPi = 3.14159265358979323846;
constexpr int kB = 8; // block length of the coarse scan
constexpr int kMaxBlocks = kN / kB + 1;

// Per-block sums of the raw bytes w_k of the blocks [start + j·kB, start + (j+1)·kB).
struct Blocks {
    int start = 0;
    int count = 0;
    double s1[kMaxBlocks];  // Σ w
    double s2[kMaxBlocks];  // Σ w²
    double sk[kMaxBlocks];  // Σ k·w
    double sd[kMaxBlocks];  // Σ (w_{k+1} − w_k)²
};

void sumBlocks(const std::uint8_t* w, int start, Blocks& b) {
    b.start = start;
    b.count = (kN - start) / kB;
    for (int j = 0; j < b.count; ++j) {
        int k0 = start + j * kB;
        int a1 = 0, a2 = 0, ak = 0, ad = 0;
        for (int i = 0; i < kB; ++i) {
            int k = k0 + i, v = w[k];
            a1 += v;
            a2 += v * v;
            ak += k * v;
            int d = (k + 1 < kN ? w[k + 1] : v) - v;
            ad += d * d;
        }
        b.s1[j] = a1;
        b.s2[j] = a2;
        b.sk[j] = ak;
        b.sd[j] = ad;
    }
}

// Σ k and Σ k² over [k0, k0 + n).
double sumK(double k0, double n) {
    return n * k0 + n * (n - 1) / 2;
}
double sumKK(double k0, double n) {
    double e = k0 + n - 1; // Σ_{k0}^{e} k²
    auto sq = [](double m) { return m * (m + 1) * (2 * m + 1) / 6; };
    return sq(e) - (k0 > 0 ? sq(k0 - 1) : 0.0);
}

// The noise over a run of blocks: a straight baseline a + β·k (β = 0 for short runs), the
// variance about it and the lag-one correlation of the noise.
struct NoiseModel {
    double a = 127.5, beta = 0;
    double var = 1;
    double rho = 0;
    double samples = 0;
    double baseline(double k) const { return a + beta * k; }
};

constexpr double kMinVar = 0.25; // the rounding to whole counts of a still trace

NoiseModel fitNoise(const Blocks& b, int j0, int j1, bool trend) {
    NoiseModel m;
    double n = double(j1 - j0) * kB;
    m.samples = n;
    if (n <= 0)
        return m;
    double S1 = 0, S2 = 0, SK = 0, SD = 0;
    for (int j = j0; j < j1; ++j) {
        S1 += b.s1[j];
        S2 += b.s2[j];
        SK += b.sk[j];
        SD += b.sd[j];
    }
    double k0 = b.start + j0 * kB;
    double kbar = sumK(k0, n) / n, wbar = S1 / n;
    double ss = S2 - n * wbar * wbar;
    m.beta = 0;
    if (trend) {
        double skk = sumKK(k0, n) - n * kbar * kbar;
        double skw = SK - n * kbar * wbar;
        m.beta = skk > 0 ? skw / skk : 0.0;
        ss -= m.beta * skw;
    }
    m.a = wbar - m.beta * kbar;
    double var = ss / std::max(1.0, n - (trend ? 2 : 1));
    m.var = std::max(kMinVar, var);
    // Σ (w_{k+1} − w_k)² = 2 n var (1 − ρ) for stationary noise; noise at the rounding floor
    // counts as white.
    m.rho = var > kMinVar ? std::clamp(1.0 - SD / (2.0 * n * var), 0.0, 0.92) : 0.0;
    return m;
}

// Energy per sample of block j about the model's baseline.
double blockEnergy(const Blocks& b, int j, const NoiseModel& m) {
    double k0 = b.start + j * kB;
    double sk1 = sumK(k0, kB), sk2 = sumKK(k0, kB);
    double e = b.s2[j] + kB * m.a * m.a + m.beta * m.beta * sk2 - 2 * m.a * b.s1[j] -
               2 * m.beta * b.sk[j] + 2 * m.a * m.beta * sk1;
    return std::max(0.0, e) / kB;
}

// Variance inflation of a mean of m squared samples of first-order autoregressive noise.
double kappa(double rho, int m) {
    double r = rho * rho, s = 1, p = 1;
    for (int l = 1; l < m; ++l) {
        p *= r;
        if (p < 1e-6)
            break;
        s += 2 * (1.0 - double(l) / m) * p;
    }
    return s;
}

// Upper quantile of χ²_ν / ν at z standard deviations (Wilson–Hilferty).
double chiQuantile(double nu, double z) {
    double c = 2.0 / (9.0 * nu);
    double q = 1.0 - c + z * std::sqrt(c);
    return q * q * q;
}

struct Trigger {
    bool found = false;
    int sample = 0;     // first sample of the first block of the arrival
    int window = kB;
    double gain = 0;    // AIC gain of the noise/arrival split, per independent sample
    double kappa = 1;   // variance inflation of the noise's block energies
    NoiseModel noise;   // of the blocks just before the arrival
    int fitFrom = 0;    // first sample of those blocks
};

constexpr int kFitBlocks = 8;  // the baseline is fitted to at most this many blocks
constexpr int kTrendBlocks = 6; // and given a slope from this many on
constexpr int kLocalBlocks = 8; // the noise just before the arrival

// Energy per sample of every block about a baseline fitted to the blocks before it, so that
// a block's energy owes nothing to what comes after it (the arrival does not leak into the
// noise before it).
void causalEnergies(const Blocks& b, double* e) {
    for (int j = 0; j < b.count; ++j) {
        int j0 = std::max(0, j - kFitBlocks), j1 = j;
        if (j1 - j0 < 2) {
            j0 = 0;
            j1 = std::min(b.count, 2);
        }
        NoiseModel m = fitNoise(b, j0, j1, j1 - j0 >= kTrendBlocks);
        e[j] = std::max(kMinVar, blockEnergy(b, j, m));
    }
}

// The arrival as a change of the block energies: the strongest two blocks in [jFrom, jTo),
// then the split of the blocks up to them into a quiet and a loud part that the Akaike
// criterion likes best.
Trigger globalSplit(const Blocks& b, const double* e, int jFrom, int jTo) {
    Trigger t;
    jFrom = std::max(1, jFrom);
    jTo = std::min(b.count, jTo);
    if (jTo - jFrom < 2)
        return t;
    int jm = -1;
    double best = -1;
    for (int j = jFrom; j + 1 < jTo; ++j) {
        double v = e[j] + e[j + 1];
        if (v > best) {
            best = v;
            jm = j + 1;
        }
    }
    const int M = jm + 1;
    double pre[kMaxBlocks + 1];
    pre[0] = 0;
    for (int j = 0; j < M; ++j)
        pre[j + 1] = pre[j] + e[j];
    double bestA = 1e300;
    int bj = -1;
    for (int j = jFrom; j < M; ++j) {
        double v1 = pre[j] / j, v2 = (pre[M] - pre[j]) / (M - j);
        double a = j * std::log(v1) + (M - j) * std::log(v2);
        if (a < bestA) {
            bestA = a;
            bj = j;
        }
    }
    if (bj < 0)
        return t;
    // How much more the noise's block energies scatter than white noise's would.
    int n0 = std::max(0, bj - kFitBlocks);
    double m1 = 0, m2 = 0;
    for (int j = n0; j < bj; ++j) {
        m1 += e[j];
        m2 += e[j] * e[j];
    }
    int c = bj - n0;
    m1 /= c;
    double var = std::max(0.0, m2 / c - m1 * m1);
    double rel = var / (m1 * m1);
    const double white = 2.0 / kB, prior = 3;
    rel = (c * rel + prior * white) / (c + prior);
    // Slowly wandering noise (pink, low-pass) also makes neighbouring blocks alike.
    double r1 = 0;
    if (c >= 3 && var > 0) {
        double cov = 0;
        for (int j = n0 + 1; j < bj; ++j)
            cov += (e[j] - m1) * (e[j - 1] - m1);
        r1 = cov / (c - 1) / var;
        r1 = std::clamp(r1 * (c - 1) / (c - 1 + prior), 0.0, 0.8);
    }
    t.kappa = std::max(1.0, rel / white) * (1 + r1) / (1 - r1);
    t.gain = kB * (M * std::log(pre[M] / M) - bestA) / t.kappa;
    t.found = true;
    // A slowly swelling arrival can leave its first cycles on the quiet side of the split:
    // move the split back over the blocks that stand clearly above the quiet ones.
    if (bj >= 3) {
        double q[kMaxBlocks];
        int nq = bj - n0;
        std::copy(e + n0, e + bj, q);
        std::nth_element(q, q + nq / 2, q + nq);
        double med = q[nq / 2];
        for (int i = 0; i < nq; ++i)
            q[i] = std::fabs(q[i] - med);
        std::nth_element(q, q + nq / 2, q + nq);
        double mad = q[nq / 2];
        double level = med + std::max(4.0 * 1.4826 * mad, 3.0 * med);
        while (bj > 2 && e[bj - 1] > level)
            --bj;
    }
    t.sample = b.start + bj * kB;
    int f0 = std::max(0, bj - kLocalBlocks);
    t.noise = fitNoise(b, f0, bj, bj - f0 >= kTrendBlocks);
    t.fitFrom = b.start + f0 * kB;
    return t;
}

// --- refinement on the samples ------------------------------------------------------------

struct Lobe {
    int start = 0, end = 0; // [start, end): between zero crossings of the smoothed trace
    double startCross = 0;  // interpolated zero crossing at the start
    int sign = 0;
    double peak = 0;        // |largest| value
    int peakAt = 0;
    double sum = 0;         // Σ y over the lobe (signed)
};

// Centred moving average of length m (odd) over y[lo, hi).
void smooth(const float* y, float* out, int lo, int hi, int m) {
    int h = m / 2;
    for (int k = lo; k < hi; ++k) {
        int a = std::max(lo, k - h), c = std::min(hi, k + h + 1);
        float s = 0;
        for (int i = a; i < c; ++i)
            s += y[i];
        out[k] = s / float(c - a);
    }
}

// Lobes of ys in [lo, hi): the runs between its zero crossings.
int findLobes(const float* ys, const float* y, int lo, int hi, Lobe* lobes, int cap) {
    int n = 0;
    Lobe cur;
    cur.start = lo;
    cur.startCross = lo;
    cur.sign = ys[lo] > 0 ? 1 : -1;
    auto close = [&](int end) {
        cur.end = end;
        if (n < cap)
            lobes[n++] = cur;
    };
    for (int k = lo; k < hi; ++k) {
        float v = ys[k];
        int sgn = v > 0 ? 1 : -1;
        if (sgn != cur.sign) {
            close(k);
            float a = ys[k - 1];
            cur = Lobe();
            cur.sign = sgn;
            cur.start = k;
            cur.startCross = (k - 1) + (a == v ? 0.5 : double(a) / double(a - v));
        }
        double m = v * cur.sign;
        cur.sum += y[k];
        if (m > cur.peak) {
            cur.peak = m;
            cur.peakAt = k;
        }
    }
    close(hi);
    return n;
}

double fastLog(double x) {
    return std::log(x);
}

struct AicResult {
    int at = -1;
    double depth = 0; // how far the minimum lies below the criterion a quarter period away
};

AicResult aicPick(const float* y, int lo, int hi, int quarter) {
    AicResult r;
    int n = hi - lo;
    if (n < 8)
        return r;
    double p1[kN + 1], p2[kN + 1];
    p1[0] = p2[0] = 0;
    for (int i = 0; i < n; ++i) {
        p1[i + 1] = p1[i] + y[lo + i];
        p2[i + 1] = p2[i] + double(y[lo + i]) * y[lo + i];
    }
    double aic[kN + 1];
    double best = 1e300;
    int bestI = -1;
    const int edge = 3;
    for (int i = edge; i <= n - edge; ++i) {
        double m1 = p1[i] / i, v1 = p2[i] / i - m1 * m1;
        double n2 = n - i;
        double m2 = (p1[n] - p1[i]) / n2, v2 = (p2[n] - p2[i]) / n2 - m2 * m2;
        double a = i * fastLog(std::max(v1, 0.02)) + n2 * fastLog(std::max(v2, 0.02));
        aic[i] = a;
        if (a < best) {
            best = a;
            bestI = i;
        }
    }
    if (bestI < 0)
        return r;
    r.at = lo + bestI;
    int qa = std::max(edge, bestI - quarter), qb = std::min(n - edge, bestI + quarter);
    r.depth = std::min(aic[qa], aic[qb]) - best;
    return r;
}

// Where the lobe of the given sign whose peak is at peakAt departs from zero. Near its start a
// lobe grows like (t − t0)^n: n = 1 for a wave that sets in at full strength, up to 3 for one
// whose envelope swells smoothly. The times at which the flank passes three levels in the
// ratio 1 : 2 : 4 give n and t0; when the lobe is too weak for three levels above the noise,
// the chord of two levels is extended to zero. Never before the zero crossing that precedes
// the lobe.
double lobeStart(const float* ys, int lo, int peakAt, int sign, double peak, double noiseLevel) {
    auto cross = [&](int at, double level) { // between at-1 and at
        double a = sign * ys[at - 1], b = sign * ys[at];
        return b == a ? double(at) : (at - 1) + (level - a) / (b - a);
    };
    // The last passage of the flank through `level` before the peak (k walks back).
    int k = peakAt;
    auto passage = [&](double level) {
        while (k > lo && sign * ys[k - 1] >= level)
            --k;
        return k <= lo ? double(lo) : cross(k, level);
    };
    double l1 = std::max(0.12 * peak, noiseLevel);
    if (false && 4 * l1 <= 0.75 * peak) {
        double t3 = passage(4 * l1), t2 = passage(2 * l1), t1 = passage(l1);
        double zero = passage(0.0);
        if (t1 <= lo)
            return lo;
        double d1 = t2 - t1, d2 = t3 - t2;
        // d2 / d1 = 2^(1/n), held to n in [1, 3].
        double r = d1 > 0 ? std::clamp(d2 / d1, 1.26, 2.0) : 2.0;
        return std::max(zero, t1 - d1 / (r - 1.0));
    }
    double hiLevel = 0.6 * peak, loLevel = std::min(l1, 0.5 * hiLevel);
    double tHi = passage(hiLevel), tLo = passage(loLevel), zero = passage(0.0);
    if (tLo <= lo)
        return lo;
    double chord = tHi > tLo ? tLo - (tHi - tLo) * loLevel / (hiLevel - loLevel) : tLo;
    return std::max(chord, zero);
}

constexpr int kMaxLobes = 320;

// Odd smoothing length for a period: about an eighth of it.
int smoothingFor(double period) {
    return std::clamp(int(std::lround(period / 8)) | 1, 1, 11);
}

// The main period of the arrival that sets in near sample c, in samples: the median time of
// a full cycle between the strong lobes (those of at least a quarter of the largest swing;
// split lobes of one sign joined), or twice the median length of one lobe.
double estimatePeriod(const float* y, float* ys, Lobe* lobes, int blank, int c, double sigma, int m) {
    int lo = std::max(blank, c - 3 * kB), hi = std::min(kN, c + 320);
    smooth(y, ys, lo, hi, m);
    int nl = findLobes(ys, y, lo, hi, lobes, kMaxLobes);
    double maxPeak = 0;
    for (int i = 0; i < nl; ++i)
        if (lobes[i].start >= c - kB && lobes[i].start < c + 240)
            maxPeak = std::max(maxPeak, lobes[i].peak);
    const double strong = std::max(3 * sigma / std::sqrt(double(m)), 0.25 * maxPeak);
    double starts[kMaxLobes], ends[kMaxLobes];
    int signs[kMaxLobes], ns = 0;
    for (int i = 0; i < nl; ++i) {
        const Lobe& L = lobes[i];
        if (L.start < c - kB || L.peak < strong)
            continue;
        // Where the lobe ends: the crossing that starts the next one.
        double end = i + 1 < nl ? lobes[i + 1].startCross : double(L.end);
        if (ns > 0 && signs[ns - 1] == L.sign) {
            ends[ns - 1] = end;
            continue;
        }
        if (ns == 6) // the first cycles of the arrival, not its coda
            break;
        starts[ns] = L.startCross;
        ends[ns] = end;
        signs[ns++] = L.sign;
    }
    double v[kMaxLobes];
    int nv = 0;
    // Full cycles: two neighbouring strong lobes that follow each other without a gap.
    for (int i = 0; i + 1 < ns; ++i)
        if (ends[i + 1] < hi && ends[i] >= starts[i + 1] - 1 && i + 1 < ns)
            v[nv++] = ends[i + 1] - starts[i];
    if (nv == 0)
        for (int i = 0; i < ns; ++i)
            if (ends[i] < hi)
                v[nv++] = 2 * (ends[i] - starts[i]);
    if (nv == 0)
        return 20;
    std::nth_element(v, v + nv / 2, v + nv);
    return std::clamp(v[nv / 2], 6.0, 120.0);
}

// The arrival's gain (AIC, per independent sample) and swing (over the smoothed noise) below
// which a trace holds no signal, and from which on the pick scores fully.
constexpr double kMinGain = 35, kGoodGain = 150;
constexpr double kMinSwing = 4.5, kGoodSwing = 12;

} // namespace

namespace detail {

WavePick pickCore(const std::uint8_t* wave, const PickerSettings& s, double from, double to,
                  bool relaxed, PickDiagnostics* diag) {
    WavePick out;
    const int blank = std::clamp(int(std::lround(std::clamp(s.blankShare, 0.0, 0.5) * kN)), 0, kN / 2);
    Blocks blocks;
    sumBlocks(wave, blank, blocks);
    int fromS = std::max(blank, int(std::floor(from)));
    int toS = std::min(kN, int(std::ceil(to)));
    double energies[kMaxBlocks];
    causalEnergies(blocks, energies);
    int jFrom = (fromS - blank + kB - 1) / kB, jTo = (toS - blank) / kB;
    Trigger trig = globalSplit(blocks, energies, jFrom, jTo);
    if (diag) {
        diag->coarse = trig.found ? trig.sample : -1;
        diag->window = trig.window;
        diag->gain = trig.gain;
    }
    if (!trig.found)
        return out;
    (void)relaxed;

    const NoiseModel& nm = trig.noise;
    const double sigma = std::sqrt(nm.var);
    float y[kN], ys[kN];
    // The baseline's slope is known only over the samples it was fitted to (and a block
    // past them); beyond, it is held.
    for (int k = 0; k < kN; ++k)
        y[k] = float(wave[k] - nm.baseline(std::clamp(k, trig.fitFrom, trig.sample + kB)));
    for (int k = 0; k < blank; ++k)
        y[k] = 0;

    const int c = trig.sample;
    // The period, from the lobes after the coarse onset: first on a lightly smoothed trace,
    // then again smoothed to suit what that gave.
    Lobe lobes[kMaxLobes];
    double period = estimatePeriod(y, ys, lobes, blank, c, sigma, 3);
    if (period > 24)
        period = estimatePeriod(y, ys, lobes, blank, c, sigma, smoothingFor(period));
    int lo = 0, hi = 0, nl = 0;
    out.period = period;
    out.noiseRms = sigma;

    // Smoothed to a length that suits the period, lobes again.
    int m = smoothingFor(period);
    lo = std::max(blank, c - std::max(int(2 * period) + 2 * kB, 128));
    hi = std::min(kN, c + int(4 * period) + 2 * kB);
    smooth(y, ys, lo, hi, m);
    // The noise of the smoothed trace, measured where it is only noise.
    double sigmaS = sigma / std::sqrt(double(m));
    {
        // Over the samples the baseline was fitted to.
        int n0 = std::max(lo + m, c - kLocalBlocks * kB), n1 = c - m / 2;
        if (n1 - n0 >= 8) {
            double q = 0;
            for (int k = n0; k < n1; ++k)
                q += double(ys[k]) * ys[k];
            sigmaS = std::max(0.3 / std::sqrt(double(m)), std::sqrt(q / (n1 - n0)));
        }
    }
    nl = findLobes(ys, y, lo, hi, lobes, kMaxLobes);

    // AIC around the coarse onset.
    int quarter = std::max(2, int(period / 4));
    int a0 = std::max(blank, c - std::max(int(2 * period), 4 * kB));
    int a1 = std::min(kN, c + trig.window + std::max(int(period / 2), kB));
    AicResult aic = aicPick(y, a0, a1, quarter);
    if (diag)
        diag->aic = aic.at;

    // The first clear lobe at or after the AIC pick, then back over weaker lobes before it.
    double strongest = 0;
    for (int i = 0; i < nl; ++i)
        if (lobes[i].peakAt > aic.at - quarter && lobes[i].peakAt < aic.at + 2 * period)
            strongest = std::max(strongest, lobes[i].peak);
    int anchor = -1;
    for (int i = 0; i < nl; ++i)
        if (lobes[i].peakAt > aic.at - quarter &&
            lobes[i].peak >= std::max(4 * sigmaS, 0.1 * strongest)) {
            anchor = i;
            break;
        }
    double onset = aic.at;
    if (anchor >= 0) {
        double half = period / 2;
        int sign = lobes[anchor].sign;
        double start = lobeStart(ys, lo, lobes[anchor].peakAt, sign, lobes[anchor].peak, 2.0 * sigmaS);
        double firstPeak = lobes[anchor].peak, firstPeakAt = lobes[anchor].peakAt;
        double nextPeak = 0, nextPeakAt = 0;
        int back = 0;
        // The lobe after the anchor, to tell a swelling envelope.
        for (int i = anchor + 1; i < nl; ++i)
            if (lobes[i].peak >= 2 * sigmaS) {
                nextPeak = lobes[i].peak;
                nextPeakAt = lobes[i].peakAt;
                break;
            }
        while (back < 3) {
            // The half period before the lobe: does it hold a lobe of the other sign? A
            // half-sine matched to it weighs the samples; as noise can hide its first
            // samples, windows from half to the whole of the half period are tried.
            double zs = -1e9, pk = 0;
            int pkAt = -1;
            static constexpr double kShares[4] = {0.55, 0.7, 0.85, 1.0};
            for (double share : kShares) {
                int w1 = int(std::floor(start)), w0 = std::max(blank, int(std::floor(start - share * half)));
                if (w1 - w0 < 2)
                    continue;
                double sum = 0, norm = 0;
                const double step = kPi / (w1 - w0 + 1);
                for (int k = w0; k <= w1; ++k) {
                    double wt = std::sin(step * (k - w0 + 0.5));
                    sum -= wt * sign * y[k];
                    norm += wt * wt;
                }
                double z = sum / (sigma * std::sqrt(norm * kappa(nm.rho, w1 - w0 + 1)));
                zs = std::max(zs, z);
                for (int k = w0; k <= w1; ++k)
                    if (-sign * ys[k] > pk) {
                        pk = -sign * ys[k];
                        pkAt = k;
                    }
            }
            if (pkAt < 0)
                break;
            // What the envelope of the lobes so far predicts for a lobe before them (a straight
            // line through the last two peaks): where it predicts none, there is none; where
            // it predicts one, the evidence must favour a lobe of that size over none.
            double predicted = nextPeak > 0 ? 2 * firstPeak - nextPeak : firstPeak;
            if (diag && back == 0)
                diag->backPredicted = predicted / firstPeak;
            double zExpected = predicted * std::sqrt(half / 2) / (sigma * std::sqrt(kappa(nm.rho, int(half) + 1)));
            if (diag && back == 0) {
                diag->backZ = zs;
                diag->backZExpected = zExpected;
                diag->backPk = pk / sigmaS;
            }
            if (!(zs >= std::max(3.0, 0.1 * zExpected) && pk >= std::max(1.5 * sigmaS, 0.1 * firstPeak)))
                break;
            double found = lobeStart(ys, std::max(lo, int(start - 1.6 * half)), pkAt, -sign, pk, 2.0 * sigmaS);
            // A weak lobe's flank is mostly noise; its length, half a period, is surer.
            if (pk < 5 * sigmaS)
                found = std::max(found, start - 1.1 * half);
            start = found;
            nextPeak = firstPeak;
            nextPeakAt = firstPeakAt;
            firstPeak = pk;
            firstPeakAt = pkAt;
            sign = -sign;
            ++back;
        }
        onset = start;
        if (diag) {
            diag->lobe = onset;
            diag->lobesBack = back;
        }
        out.snrDb = 20 * std::log10(std::max(1e-3, lobes[anchor].peak / sigma));
    }
    // Strength of the arrival: the largest swing of the smoothed trace within a period and a
    // half of the onset, over the smoothed noise.
    double swing = 0;
    for (int k = std::max(lo, int(onset)); k < std::min(hi, int(onset + 1.5 * period) + 1); ++k)
        swing = std::max(swing, double(std::fabs(ys[k])));
    if (diag) {
        diag->swing = swing / sigmaS;
        diag->kappa = trig.kappa;
        // Sustained energy after the onset over windows of one and two periods.
        for (int w = 0; w < 2; ++w) {
            int len = std::max(8, int((w + 1) * period));
            int k0 = std::max(blank, int(onset)), k1 = std::min(kN, k0 + len);
            double q = 0;
            for (int k = k0; k < k1; ++k)
                q += double(y[k]) * y[k];
            double r = q / std::max(1, k1 - k0) / nm.var;
            double nu = (k1 - k0) / kappa(nm.rho, k1 - k0);
            diag->sustain[w] = (r - 1) * std::sqrt(nu / 2);
        }
    }
    out.sample = onset;
    out.status = PickStatus::Picked;
    const double strength = swing / sigmaS;
    // Scores from 0 to 1: how clearly the arrival stands out of the noise, and how sharply
    // the AIC places it.
    double gainTerm = std::clamp((trig.gain - kMinGain) / (kGoodGain - kMinGain), 0.0, 1.0);
    double swingTerm = std::clamp((strength - kMinSwing) / (kGoodSwing - kMinSwing), 0.0, 1.0);
    double aicTerm = 1.0 - std::exp(-aic.depth / 10.0);
    out.quality = std::cbrt(gainTerm * swingTerm * aicTerm);
    if (diag)
        diag->terms[0] = gainTerm, diag->terms[1] = swingTerm, diag->terms[2] = aicTerm;
    if (trig.gain < kMinGain || strength < kMinSwing)
        out.status = PickStatus::NoSignal;
    else if (out.quality < s.reliableQuality)
        out.status = PickStatus::Unreliable;
    if (out.status == PickStatus::NoSignal)
        out.sample = -1;
    return out;
}

} // namespace detail

const char* pickStatusName(PickStatus status) {
    switch (status) {
    case PickStatus::Picked:
        return "picked";
    case PickStatus::Unreliable:
        return "unreliable";
    case PickStatus::NoSignal:
        return "noSignal";
    }
    return "noSignal";
}

WavePick pickWave(const std::uint8_t* wave, const PickerSettings& settings) {
    return detail::pickCore(wave, settings, 0, kN, false, nullptr);
}

WavePick pickWaveIn(const std::uint8_t* wave, double from, double to,
                    const PickerSettings& settings) {
    return detail::pickCore(wave, settings, from, to, true, nullptr);
}

double sampleForSoundTime(double soundTime, double timeCorrection, double samplingPeriod,
                          int waveDelay) {
    return (timeCorrection + soundTime - 30.0) / samplingPeriod + waveDelay;
}

float soundTimeForSample(double sample, double timeCorrection, double samplingPeriod,
                         int waveDelay) {
    return float(samplingPeriod * (sample - waveDelay) - timeCorrection + 30.0);
}

ProfilePicks pickProfile(const CProfile& profile, const PickerSettings& settings) {
    return pickPointRange(profile, 0, profile.pointCount() - 1, settings);
}

ProfilePicks pickPointRange(const CProfile& profile, int first, int last,
                            const PickerSettings& settings) {
    std::vector<int> idx;
    first = std::max(0, first);
    last = std::min(profile.pointCount() - 1, last);
    for (int i = first; i <= last; ++i)
        idx.push_back(i);
    return pickPoints(profile, idx, settings);
}

ProfilePicks pickPoints(const CProfile& profile, const std::vector<int>& indices,
                        const PickerSettings& settings) {
    ProfilePicks r;
    const auto& pts = profile.points();
    for (int i : indices) {
        if (i < 0 || i >= int(pts.size()))
            continue;
        const MeasPoint& p = pts[std::size_t(i)];
        WavePick w = pickWave(p.wave, settings);
        PointPick pp;
        pp.point = i;
        pp.status = w.status;
        pp.sample = w.sample;
        pp.quality = w.quality;
        pp.previousSoundTime = p.soundTime;
        pp.soundTime = w.status == PickStatus::NoSignal
                           ? p.soundTime
                           : soundTimeForSample(w.sample, profile.timeCorrection(),
                                                profile.samplingPeriod(), p.waveDelay);
        r.points.push_back(pp);
    }
    for (const PointPick& pp : r.points) {
        if (pp.status == PickStatus::Picked)
            ++r.summary.picked;
        else if (pp.status == PickStatus::Unreliable)
            ++r.summary.unreliable;
        else
            ++r.summary.noSignal;
    }
    return r;
}

} // namespace vardex
