#include "AutoPicker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ArrivalTiming.h"
#include "AutoPickerDetail.h"

namespace vardex {

namespace {

constexpr int kN = kWaveSamples;
constexpr double kPi = 3.14159265358979323846;
constexpr int kB = 8; // block length of the coarse stage
constexpr int kMaxBlocks = kN / kB + 1;
constexpr int kFitBlocks = 8;   // the causal baseline of a block: the blocks before it
constexpr int kTrendBlocks = 6; // from this many on, with a slope
constexpr int kLocalBlocks = 8; // the noise just before the arrival
constexpr int kMaxLobes = 64;
constexpr double kMinVar = 0.25; // the rounding to whole counts of a still trace
constexpr int kSmooth = 3;       // length of the moving average the lobes are read from
constexpr int kAicSpan = 256;    // the longest window the AIC on samples looks at

// The arrival's gain (AIC of the block energies, per independent sample) and swing (largest
// smoothed excursion over the smoothed noise) below which a trace holds no signal, and from
// which on the pick scores fully.
constexpr double kMinGain = 30, kGoodGain = 150;
constexpr double kMinSwing = 4.5, kGoodSwing = 12;
// A swing this far above the smoothed noise makes an arrival of a gain this much of the least.
constexpr double kLoudSwing = 25, kLoudGainShare = 0.5;
// A re-pick inside the window where the neighbours put the arrival needs less evidence.
constexpr double kRelaxed = 0.8;
// The matched test of a lobe before the first clear one: below kWeakZ there is none; from
// kClearZ on there is one; between, the AIC decides.
constexpr double kWeakZ = 2.0;
constexpr double kClearZ = 3.0;
constexpr double kExpShare = 0.2;
// How far before the AIC pick the first clear lobe may start, in periods.
constexpr double kAicReach = 0.35;
// A partial lobe before the earliest one: the drift of its summed samples (in noise RMS) and
// the score they need.
constexpr double kPartialDrift = 1.5, kPartialZ = 2;
// A gradual onset: how much the second swing must exceed the first, and the samples the zero
// line is fitted to afresh before it.
constexpr double kGrowth = 1.25;
constexpr int kFreshBaseline = 64;
// A build-up's lobes grow: each stands this much above the one before it of its own sign, and is
// at least this share of the one just before it (a zero line a little off, as a baseline that
// took a slow wave's first half cycle for a slope leaves it, makes neighbouring lobes unequal).
constexpr float kNeighbourShare = 0.8f;
// Lobes of a build-up this uneven between the two signs (the difference of their widths over
// their sum), of a period of at least this many samples, have the baseline fitted again before
// the first half cycle; the new one is kept where it leaves them at most this share as uneven.
constexpr double kUnevenLobes = 0.12, kRefitPeriod = 32, kEvenerShare = 0.6;
// A gradual onset left in doubt (the ramp reaching, or the first cycles possibly lying under the
// noise, this many periods before the pick): its score is cut to this share.
constexpr double kDoubtPeriods = 0.25, kDoubtShare = 0.5;
// A build-up fitted to its first cycles: the most its envelope may bend over (−0.5: flat at the
// strongest lobe), and how strong (in noise RMS) it may be at the onset the lobes gave.
constexpr double kMostBend = -0.6, kBuriedEnvelope = 6;
// A burst of coloured or heavy-tailed noise is taken for no arrival: the energy over the first
// kBurstPeriods periods from the onset must stand this many of its own standard deviations
// (the quiet blocks' scatter and correlation) above the quiet mean, and where the quiet side
// holds this many such windows, be this much above the strongest of them.
constexpr double kBurstPeriods = 3, kBurstZ = 3.5;
constexpr double kBurstWindows = 1.5, kBurstOverNoise = 1.5;

// --- small tables -------------------------------------------------------------------------

struct Tables {
    float log2Mantissa[4096]; // log2(1 + (i + ½) / 4096)
    float reciprocal[kN + 1]; // 1 / i
    Tables() {
        for (int i = 0; i < 4096; ++i)
            log2Mantissa[i] = float(std::log2(1.0 + (i + 0.5) / 4096.0));
        reciprocal[0] = 0;
        for (int i = 1; i <= kN; ++i)
            reciprocal[i] = float(1.0 / i);
    }
};
const Tables& tables() {
    static const Tables t;
    return t;
}

// Natural logarithm of a positive float to about 2e-4 (enough for the criteria, whose minima
// are all that matter): the exponent, and the mantissa's logarithm from a table.
inline float fastLog(float x) {
    const Tables& t = tables();
    std::uint32_t i;
    std::memcpy(&i, &x, 4);
    const int e = int((i >> 23) & 0xFF) - 127;
    return (float(e) + t.log2Mantissa[(i >> 11) & 0xFFF]) * 0.69314718f;
}

// --- the coarse stage: blocks of kB samples ---------------------------------------------

// Per-block sums of the raw bytes w of blocks [start + j·kB, start + (j+1)·kB).
struct Blocks {
    const std::uint8_t* wave = nullptr;
    int start = 0;
    int count = 0;
    alignas(16) float s1[kMaxBlocks + 4]; // Σ w
    alignas(16) float s2[kMaxBlocks + 4]; // Σ w²
};

void sumBlocks(const std::uint8_t* w, int start, Blocks& b) {
    b.wave = w;
    b.start = start;
    b.count = (kN - start) / kB;
    int j = 0;
#if defined(__SSE2__)
    // Four blocks (32 bytes) at a time: the sums of the bytes by SAD against zero, the sums of
    // their squares by multiply-add of 16-bit lanes, the four partial sums of each block
    // transposed and added so that one vector holds the four blocks' totals.
    const __m128i zero = _mm_setzero_si128();
    for (; j + 4 <= b.count; j += 4) {
        const std::uint8_t* p = w + start + j * kB;
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i sad0 = _mm_sad_epu8(v0, zero), sad1 = _mm_sad_epu8(v1, zero);
        const __m128i sums = _mm_unpacklo_epi64(_mm_shuffle_epi32(sad0, _MM_SHUFFLE(3, 1, 2, 0)),
                                                _mm_shuffle_epi32(sad1, _MM_SHUFFLE(3, 1, 2, 0)));
        _mm_store_ps(b.s1 + j, _mm_cvtepi32_ps(sums));
        const __m128i l0 = _mm_unpacklo_epi8(v0, zero), h0 = _mm_unpackhi_epi8(v0, zero);
        const __m128i l1 = _mm_unpacklo_epi8(v1, zero), h1 = _mm_unpackhi_epi8(v1, zero);
        const __m128i q0 = _mm_madd_epi16(l0, l0), q1 = _mm_madd_epi16(h0, h0);
        const __m128i q2 = _mm_madd_epi16(l1, l1), q3 = _mm_madd_epi16(h1, h1);
        const __m128i u0 = _mm_add_epi32(_mm_unpacklo_epi32(q0, q1), _mm_unpackhi_epi32(q0, q1));
        const __m128i u1 = _mm_add_epi32(_mm_unpacklo_epi32(q2, q3), _mm_unpackhi_epi32(q2, q3));
        const __m128i tot = _mm_add_epi32(_mm_unpacklo_epi64(u0, u1), _mm_unpackhi_epi64(u0, u1));
        _mm_store_ps(b.s2 + j, _mm_cvtepi32_ps(tot));
    }
#endif
    for (; j < b.count; ++j) {
        const std::uint8_t* p = w + start + j * kB;
        int a1 = 0, a2 = 0;
        for (int i = 0; i < kB; ++i) {
            a1 += p[i];
            a2 += p[i] * p[i];
        }
        b.s1[j] = float(a1);
        b.s2[j] = float(a2);
    }
}

// The noise over a run of blocks: a straight baseline a + β·k (β = 0 for short runs), the
// variance about it and the lag-one correlation of the noise.
struct NoiseModel {
    double a = 127.5, beta = 0;
    double var = 1;
    double rho = 0;
    double baseline(double k) const { return a + beta * k; }
};

NoiseModel fitNoise(const Blocks& b, int j0, int j1, bool trend) {
    NoiseModel m;
    const double n = double(j1 - j0) * kB;
    if (n <= 0)
        return m;
    double S1 = 0, S2 = 0;
    for (int j = j0; j < j1; ++j) {
        S1 += b.s1[j];
        S2 += b.s2[j];
    }
    // Σ k·w and Σ (w_{k+1} − w_k)² over the samples themselves.
    const int k0s = b.start + j0 * kB, k1s = b.start + j1 * kB;
    int sk = 0, sd = 0;
    for (int k = k0s; k < k1s; ++k) {
        sk += (k - k0s) * b.wave[k];
        const int d = (k + 1 < kN ? b.wave[k + 1] : b.wave[k]) - b.wave[k];
        sd += d * d;
    }
    const double SK = double(sk) + double(k0s) * S1, SD = sd;
    const double k0 = b.start + j0 * kB;
    const double kbar = k0 + (n - 1) / 2, wbar = S1 / n;
    double ss = S2 - n * wbar * wbar;
    if (trend) {
        const double skk = n * (n * n - 1) / 12; // Σ (k − k̄)²
        const double skw = SK - n * kbar * wbar;
        m.beta = skw / skk;
        ss -= m.beta * skw;
    }
    m.a = wbar - m.beta * kbar;
    const double var = ss / std::max(1.0, n - (trend ? 2 : 1));
    m.var = std::max(kMinVar, var);
    // Σ (w_{k+1} − w_k)² = 2 n var (1 − ρ) for stationary noise; noise at the rounding floor
    // counts as white.
    m.rho = var > kMinVar ? std::clamp(1.0 - SD / (2.0 * n * var), 0.0, 0.92) : 0.0;
    return m;
}

// Energy per sample of every block about a straight baseline through the means of the blocks
// before it, so that no block's energy owes anything to what follows it (the arrival does not
// leak into the noise before it).
void causalEnergies(const Blocks& b, float* e) {
    const int n = b.count;
    static constexpr float kInverse[kFitBlocks + 1] = {
        0, 1, 1.0f / 2, 1.0f / 3, 1.0f / 4, 1.0f / 5, 1.0f / 6, 1.0f / 7, 1.0f / 8};
    // Prefix sums of the block means and of j·mean, for the windows [j0, j1) before each block.
    float pm[kMaxBlocks + 1], pjm[kMaxBlocks + 1];
    pm[0] = pjm[0] = 0;
    for (int j = 0; j < n; ++j) {
        const float mean = b.s1[j] * (1.0f / kB);
        pm[j + 1] = pm[j] + mean;
        pjm[j + 1] = pjm[j] + float(j) * mean;
    }
    // The energy about the baseline at the block's centre: Σ w² − 2·base·Σ w + kB·base² (the
    // baseline's own slope across one block is left out: it adds to the energy of noise and
    // arrival alike only where a strong hum rides on a quiet trace).
    auto energy = [&](int j, float base) {
        const float q = b.s2[j] - 2 * base * b.s1[j] + kB * base * base;
        return std::max(float(kMinVar), q * (1.0f / kB));
    };
    const int head = std::min(n, kFitBlocks);
    for (int j = 0; j < head; ++j) {
        const int j1 = std::max(j, std::min(n, 2)), j0 = std::max(0, j1 - kFitBlocks);
        const int c = j1 - j0;
        const float rc = kInverse[c];
        const float sm = pm[j1] - pm[j0];
        const float sim = pjm[j1] - pjm[j0] - float(j0) * sm; // Σ (i − j0) mean_i
        const float mb = sm * rc, jb = float(c - 1) * 0.5f;
        const float slope =
            c >= kTrendBlocks // per block
                ? (sim - float(c) * jb * mb) * (12.0f * rc / (float(c) * float(c) - 1))
                : 0.0f;
        e[j] = energy(j, mb + slope * (float(j - j0) - jb));
    }
    // From kFitBlocks on, always the kFitBlocks blocks just before (the same arithmetic, in a
    // loop the compiler turns into vector code).
    constexpr float kC = kFitBlocks, kJb = (kFitBlocks - 1) * 0.5f;
    constexpr float kSlope = 12.0f / (kC * (kC * kC - 1));
    for (int j = head; j < n; ++j) {
        const float sm = pm[j] - pm[j - kFitBlocks];
        const float sim = pjm[j] - pjm[j - kFitBlocks] - float(j - kFitBlocks) * sm;
        const float mb = sm * (1.0f / kC);
        const float slope = (sim - kC * kJb * mb) * kSlope;
        const float base = mb + slope * (kC - kJb);
        const float q = b.s2[j] - 2 * base * b.s1[j] + kB * base * base;
        e[j] = std::max(float(kMinVar), q * (1.0f / kB));
    }
}

// The upper median of the n (≤ kFitBlocks) values of v, which it sorts (eight of them by a
// network of compare-exchanges, without branches).
inline float smallMedian(float* v, int n) {
    if (n == 8) {
        auto cx = [v](int a, int b) {
            const float lo = std::min(v[a], v[b]), hi = std::max(v[a], v[b]);
            v[a] = lo;
            v[b] = hi;
        };
        cx(0, 2), cx(1, 3), cx(4, 6), cx(5, 7);
        cx(0, 4), cx(1, 5), cx(2, 6), cx(3, 7);
        cx(0, 1), cx(2, 3), cx(4, 5), cx(6, 7);
        cx(2, 4), cx(3, 5);
        cx(1, 4), cx(3, 6);
        cx(1, 2), cx(3, 4), cx(5, 6);
        return v[4];
    }
    for (int i = 1; i < n; ++i) {
        const float x = v[i];
        int k = i;
        for (; k > 0 && v[k - 1] > x; --k)
            v[k] = v[k - 1];
        v[k] = x;
    }
    return v[n / 2];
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

struct Split {
    bool found = false;
    int sample = 0;    // first sample of the first block of the arrival
    double gain = 0;   // AIC gain of the noise/arrival split, per independent sample
    double kappa = 1;  // how much more the noise's block energies scatter than white noise's
    float largest = 0; // about the largest swing of the arrival (from its strongest blocks)
    NoiseModel noise;  // of the blocks just before the arrival
    int fitFrom = 0;   // first sample of those blocks
    double quiet = 0;  // in a narrowed search, the variance of the quietest noise before it
    // Over all the quiet blocks [quietFrom, quietTo) (before the split is moved back): their
    // mean energy, and how much more a mean over many of them scatters than over white
    // noise's (the scatter of one block's energy and the correlation of neighbouring blocks).
    int quietFrom = 0, quietTo = 0;
    double quietMean = 1, quietKappa = 1;
};

// The arrival as a change of the block energies: the strongest two blocks in [jFrom, jTo),
// then the split of the blocks up to them into a quiet and a loud part that the Akaike
// criterion likes best.
Split splitBlocks(const Blocks& b, const float* e, int jFrom, int jTo, bool relaxed,
                  const Tables& tab) {
    Split t;
    jFrom = std::max(1, jFrom);
    jTo = std::min(b.count, jTo);
    if (jTo - jFrom < 2)
        return t;
    const int jAsked = jFrom;
    // The strongest two blocks in a row: the largest sum first (no branch in the loop), then the
    // first place it is reached.
    float best = -1;
    for (int j = jFrom; j + 1 < jTo; ++j)
        best = std::max(best, e[j] + e[j + 1]);
    int jm = jFrom + 1;
    while (jm < jTo - 1 && e[jm - 1] + e[jm] != best)
        ++jm;
    t.largest = std::sqrt(best); // a sine's peak is √2 times its RMS
    const int M = jm + 1;
    // The quiet side reaches back to the start of the trace, or in a narrowed search to a
    // stretch before it (an earlier arrival must not count as noise).
    const int j0 = jAsked > 1 ? std::max(0, jAsked - (relaxed ? 4 : 2 * kFitBlocks)) : 0;
    // In a search where the neighbours have put the arrival, the noise is the quietest stretch of
    // four blocks before the window: what fooled the open search may lie before it.
    if (relaxed && jAsked >= 5) {
        float quiet = 1e30f;
        int at = 0;
        for (int j = 0; j + 4 <= jAsked - 1; ++j) {
            const float v = e[j] + e[j + 1] + e[j + 2] + e[j + 3];
            if (v < quiet) {
                quiet = v;
                at = j;
            }
        }
        t.quiet = fitNoise(b, at, at + 4, false).var;
    }
    float pre[kMaxBlocks + 1];
    pre[j0] = 0;
    for (int j = j0; j < M; ++j)
        pre[j + 1] = pre[j] + e[j];
    auto criterion = [&](int j) {
        const float v1 = pre[j] * tab.reciprocal[j - j0],
                    v2 = (pre[M] - pre[j]) * tab.reciprocal[M - j];
        return float(j - j0) * fastLog(v1) + float(M - j) * fastLog(v2);
    };
    // Every other split, then the two beside the best.
    float bestA = 1e30f;
    int bj = -1;
    for (int j = jFrom; j < M; j += 2) {
        const float a = criterion(j);
        if (a < bestA) {
            bestA = a;
            bj = j;
        }
    }
    if (bj < 0)
        return t;
    for (int j = std::max(jFrom, bj - 1); j <= std::min(M - 1, bj + 1); j += 2) {
        const float a = criterion(j);
        if (a < bestA) {
            bestA = a;
            bj = j;
        }
    }
    // The scatter of the quiet blocks' energies against white noise's: the gain counts in
    // independent samples.
    const int n0 = std::max(0, bj - kFitBlocks), c = bj - n0;
    double m1 = 0, m2 = 0;
    for (int j = n0; j < bj; ++j) {
        m1 += e[j];
        m2 += double(e[j]) * e[j];
    }
    m1 /= c;
    const double var = std::max(0.0, m2 / c - m1 * m1);
    const double white = 2.0 / kB, prior = 3;
    const double rel = (c * var / (m1 * m1) + prior * white) / (c + prior);
    // Slowly wandering noise (pink, low-pass) also makes neighbouring blocks alike.
    double r1 = 0;
    if (c >= 3 && var > 0) {
        double cov = 0;
        for (int j = n0 + 1; j < bj; ++j)
            cov += (e[j] - m1) * (e[j - 1] - m1);
        r1 = std::clamp(cov / (c - 1) / var * (c - 1) / (c - 1 + prior), 0.0, 0.8);
    }
    t.kappa = std::max(1.0, rel / white) * (1 + r1) / (1 - r1);
    t.gain = kB * ((M - j0) * fastLog(pre[M] / float(M - j0)) - bestA) / t.kappa;
    t.found = true;
    // The same over every quiet block: band-passed noise makes its blocks alike over several
    // of them, heavy tails make single blocks scatter.
    {
        const int K = bj - j0;
        const double mean = (pre[bj] - pre[j0]) / std::max(1, K);
        double v = 0;
        for (int j = j0; j < bj; ++j)
            v += (e[j] - mean) * (e[j] - mean);
        v /= std::max(1, K);
        double corr = 0; // Σ of the correlations at lags 1 .. 4
        if (K >= 6 && v > 0)
            for (int l = 1; l <= 4; ++l) {
                double cv = 0;
                for (int j = j0 + l; j < bj; ++j)
                    cv += (e[j] - mean) * (e[j - l] - mean);
                corr += cv / (K - l) / v;
            }
        const double relAll = (K * v / (mean * mean) + prior * white) / (K + prior);
        t.quietKappa = std::max(1.0, relAll / white) * std::max(1.0, 1 + 2 * corr);
        t.quietMean = std::max(double(kMinVar), mean);
        t.quietFrom = j0;
        t.quietTo = bj;
    }
    // A slowly swelling arrival can leave its first cycles on the quiet side of the split:
    // move the split back over the blocks that stand clearly above the quiet ones.
    if (bj >= 3) {
        float q[kFitBlocks];
        const int nq = bj - n0;
        std::copy(e + n0, e + bj, q);
        const float med = smallMedian(q, nq);
        for (int i = 0; i < nq; ++i)
            q[i] = std::fabs(q[i] - med);
        const float level = med + std::max(4.0f * 1.4826f * smallMedian(q, nq), 3.0f * med);
        while (bj > std::max(2, j0 + 2) && e[bj - 1] > level)
            --bj;
    }
    t.sample = b.start + bj * kB;
    const int f0 = std::max(0, bj - kLocalBlocks);
    t.noise = fitNoise(b, f0, bj, bj - f0 >= kTrendBlocks);
    t.fitFrom = b.start + f0 * kB;
    return t;
}

// --- the fine stage: samples ----------------------------------------------------------------

struct Lobe {
    float startCross; // interpolated zero crossing where it starts
    int start, end;   // [start, end): one sign of the smoothed trace
    int sign;
    float peak; // |largest| value
    int peakAt;
};

// A bit per sample of x[0 .. count) (count ≤ 64): set where the sample is above zero.
inline std::uint64_t signBits(const float* x, int count) {
    std::uint64_t bits = 0;
    int i = 0;
#if defined(__SSE2__)
    const __m128 zero = _mm_setzero_ps();
    for (; i + 4 <= count; i += 4)
        bits |= std::uint64_t(_mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(x + i), zero))) << i;
#endif
    for (; i < count; ++i)
        bits |= std::uint64_t(x[i] > 0) << i;
    return bits;
}

// The largest |x| over [a, b) (b > a) and the first sample where it is reached.
inline float peakOf(const float* x, int a, int b, int& at) {
#if defined(__SSE2__)
    if (b - a >= 4) {
        // Four lanes, each with its largest |x| and where it first came; the samples past b
        // (x holds four more) count as −1.
        const __m128 mask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        __m128 best = _mm_set1_ps(-1), where = _mm_setzero_ps();
        __m128 index = _mm_setr_ps(float(a), float(a + 1), float(a + 2), float(a + 3));
        const __m128 four = _mm_set1_ps(4), end = _mm_set1_ps(float(b));
        for (int i = a; i < b; i += 4) {
            __m128 v = _mm_and_ps(_mm_loadu_ps(x + i), mask);
            v = _mm_or_ps(_mm_and_ps(_mm_cmplt_ps(index, end), v),
                          _mm_andnot_ps(_mm_cmplt_ps(index, end), _mm_set1_ps(-1)));
            const __m128 up = _mm_cmpgt_ps(v, best);
            best = _mm_max_ps(best, v);
            where = _mm_or_ps(_mm_and_ps(up, index), _mm_andnot_ps(up, where));
            index = _mm_add_ps(index, four);
        }
        alignas(16) float bv[4], wv[4];
        _mm_store_ps(bv, best);
        _mm_store_ps(wv, where);
        int k = 0;
        for (int l = 1; l < 4; ++l)
            if (bv[l] > bv[k] || (bv[l] == bv[k] && wv[l] < wv[k]))
                k = l;
        at = int(wv[k]);
        return std::max(bv[k], 0.0f);
    }
#endif
    float peak = 0;
    at = a;
    for (int i = a; i < b; ++i) {
        const float v = std::fabs(x[i]);
        if (v > peak) {
            peak = v;
            at = i;
        }
    }
    return peak;
}

// The lobes of ys from `lo` on: its runs between zero crossings. Stops at `hi`, at kMaxLobes
// lobes, or once `enough` lobes of at least `strong` have ended after `strongFrom` (or, after
// two of them, when no strong lobe has followed for one and a half times the longest). Returns the
// number of lobes (the last one may be cut short).
int splitLobes(const float* ys, int lo, int hi, float strong, int strongFrom, int enough,
               Lobe* lobes) {
    if (hi <= lo)
        return 0;
    int n = 0, strongCount = 0, lastStrongEnd = 0, longest = 0;
    int start = lo;
    float startCross = float(lo);
    bool positive = ys[lo] > 0;
    // Sixty-four samples at a time: a bit per sample for its sign, the zero crossings where
    // neighbouring bits differ.
    for (int base = lo; base < hi; base += 64) {
        const int count = std::min(64, hi - base);
        const std::uint64_t bits = signBits(ys + base, count);
        const std::uint64_t before = (bits << 1) | std::uint64_t(positive);
        std::uint64_t changes = bits ^ before;
        if (count < 64)
            changes &= (std::uint64_t(1) << count) - 1;
        positive = (bits >> (count - 1)) & 1;
        while (changes) {
            const int k = base + __builtin_ctzll(changes);
            changes &= changes - 1;
            if (k == lo)
                continue;
            // The lobe [start, k) ends here.
            Lobe& L = lobes[n++];
            L.start = start;
            L.end = k;
            L.startCross = startCross;
            L.sign = ys[start] > 0 ? 1 : -1;
            int at;
            const float peak = peakOf(ys, start, k, at);
            L.peak = peak;
            L.peakAt = at;
            const float p = ys[k - 1], v = ys[k];
            start = k;
            startCross = float(k - 1) + p / (p - v);
            if (n == kMaxLobes)
                return n;
            if (peak >= strong && L.start >= strongFrom) {
                if (++strongCount >= enough)
                    return n;
                lastStrongEnd = k;
                longest = std::max(longest, k - L.start);
            } else if (strongCount >= 2 && 2 * (k - lastStrongEnd) > 3 * longest) {
                return n;
            }
        }
    }
    Lobe& L = lobes[n++];
    L.start = start;
    L.end = hi;
    L.startCross = startCross;
    L.sign = ys[start] > 0 ? 1 : -1;
    L.peak = peakOf(ys, start, hi, L.peakAt);
    return n;
}

// The main period of the arrival, in samples, from its lobes after `from`: the median time of a
// full cycle between strong lobes (at least `strong`; a lobe split by noise about a zero
// crossing is joined again), or twice the median length of one.
double lobePeriod(const Lobe* lobes, int nl, int from, float strong) {
    float starts[8], ends[8];
    int signs[8], ns = 0;
    for (int i = 0; i < nl; ++i) {
        const Lobe& L = lobes[i];
        if (L.start < from || L.peak < strong)
            continue;
        // Where the lobe ends: the crossing that starts the next one.
        const float end = i + 1 < nl ? lobes[i + 1].startCross : float(L.end);
        if (ns > 0 && signs[ns - 1] == L.sign) {
            ends[ns - 1] = end;
            continue;
        }
        if (ns == 7) // the first cycles of the arrival, not its coda
            break;
        starts[ns] = L.startCross;
        ends[ns] = end;
        signs[ns++] = L.sign;
    }
    float v[8];
    int nv = 0;
    // Full cycles: two strong lobes in a row that follow each other without a gap.
    for (int i = 0; i + 1 < ns; ++i)
        if (i + 2 < ns && ends[i] >= starts[i + 1] - 1)
            v[nv++] = ends[i + 1] - starts[i];
    if (nv == 0)
        for (int i = 0; i + 1 < ns; ++i)
            v[nv++] = 2 * (ends[i] - starts[i]);
    if (nv == 0)
        return 20;
    return std::clamp(double(smallMedian(v, nv)), 6.0, 120.0);
}

// The period about the first clear lobe from the widths of the strongest lobes there: twice
// the mean width of the strongest of the first few lobes after it and of its neighbours as
// strong as half of it (a short pulse has no more cycles to count). 0 when none is found.
double widthPeriod(const Lobe* lobes, int nl, int anchor) {
    int best = -1;
    for (int i = anchor + 1; i + 1 < std::min(nl, anchor + 4); ++i)
        if (best < 0 || lobes[i].peak > lobes[best].peak)
            best = i;
    if (best < 0)
        return 0;
    // A lobe's width between its crossings; where the crossing before it lies in the noise
    // (the first lobe), twice the time from its peak to its end.
    auto width = [&](int i) {
        const double end = lobes[i + 1].startCross;
        return end - lobes[i].startCross;
    };
    double sum = width(best);
    int n = 1;
    for (int i : {best - 1, best + 1})
        if (i > anchor && i + 1 < nl && lobes[i].peak >= 0.5f * lobes[best].peak) {
            sum += width(i);
            ++n;
        }
    return 2 * sum / n;
}

// How unequal the widths of the first clear lobes (at least `clear`) from `anchor` on are between
// the two signs: the difference of their mean widths over their sum, over two of each at most;
// 0 unless the envelope grows over them (a short pulse's lobes are uneven of themselves).
double lobeAsymmetry(const Lobe* lobes, int nl, int anchor, double clear) {
    if (!(anchor + 2 < nl && lobes[anchor + 2].peak > kGrowth * lobes[anchor].peak))
        return 0;
    double w[2] = {0, 0};
    int n[2] = {0, 0};
    for (int i = anchor; i + 1 < nl && n[0] + n[1] < 4; ++i) {
        if (lobes[i].peak < clear)
            continue;
        const int s = lobes[i].sign > 0 ? 0 : 1;
        w[s] += lobes[i + 1].startCross - lobes[i].startCross;
        ++n[s];
    }
    if (n[0] == 0 || n[1] == 0)
        return 0;
    const double p = w[0] / n[0], q = w[1] / n[1];
    return std::fabs(p - q) / (p + q);
}

// The AIC picker on y over [lo, hi): the split into two stationary parts of the least
// k·log var[lo, k) + (n − k)·log var[k, hi).
class Aic {
public:
    // (Over at most kAicSpan samples from lo.)
    Aic(const float* y, int lo, int hi, const Tables& tab)
        : m_lo(lo), m_n(std::min(hi - lo, kAicSpan)), m_tab(tab) {
        m_p1[0] = m_p2[0] = 0;
        for (int i = 0; i < m_n; ++i) {
            const float v = y[lo + i];
            m_p1[i + 1] = m_p1[i] + v;
            m_p2[i + 1] = m_p2[i] + v * v;
        }
    }
    // The least criterion, looked for every `stride` samples, then about the best at halved
    // strides down to one.
    int pick(int stride) const {
        if (m_n < 2 * kEdge + 2)
            return -1;
        float best = 1e30f;
        int bestI = -1;
        for (int i = kEdge; i <= m_n - kEdge; i += stride) {
            const float a = at(i);
            if (a < best) {
                best = a;
                bestI = i;
            }
        }
        for (int h = stride / 2; h >= 1; h /= 2) {
            const int c = bestI;
            for (int i : {c - h, c + h})
                if (i >= kEdge && i <= m_n - kEdge) {
                    const float a = at(i);
                    if (a < best) {
                        best = a;
                        bestI = i;
                    }
                }
        }
        return m_lo + bestI;
    }
    // The criterion at sample k (held inside the window).
    float valueAt(int k) const {
        return at(std::clamp(k - m_lo, kEdge, std::max(kEdge, m_n - kEdge)));
    }
    // How far the criterion at sample k lies below its values `reach` samples away.
    double depth(int k, int reach) const {
        const int i = k - m_lo;
        const int qa = std::max(kEdge, i - reach), qb = std::min(m_n - kEdge, i + reach);
        return std::min(at(qa), at(qb)) - at(i);
    }

private:
    static constexpr int kEdge = 3;
    float at(int i) const {
        const float r1 = m_tab.reciprocal[i], r2 = m_tab.reciprocal[m_n - i];
        const float m1 = m_p1[i] * r1, m2 = (m_p1[m_n] - m_p1[i]) * r2;
        const float v1 = m_p2[i] * r1 - m1 * m1, v2 = (m_p2[m_n] - m_p2[i]) * r2 - m2 * m2;
        return float(i) * fastLog(std::max(v1, 0.02f)) +
               float(m_n - i) * fastLog(std::max(v2, 0.02f));
    }
    int m_lo, m_n;
    const Tables& m_tab;
    float m_p1[kAicSpan + 1], m_p2[kAicSpan + 1];
};

// Where the lobe of the given sign whose peak is at peakAt departs from zero: the chord of its
// flank between a low level (above the noise) and 60 % of the peak, extended to zero, but not
// before the zero crossing that precedes the lobe.
double lobeStart(const float* ys, int lo, int peakAt, int sign, double peak, double noiseLevel) {
    auto cross = [&](int at, double level) { // between at-1 and at
        const double a = sign * ys[at - 1], b = sign * ys[at];
        return b == a ? double(at) : (at - 1) + (level - a) / (b - a);
    };
    int k = peakAt;
    // The last passage of the flank through `level` before the peak (k walks back).
    auto passage = [&](double level) {
        while (k > lo && sign * ys[k - 1] >= level)
            --k;
        return k <= lo ? double(lo) : cross(k, level);
    };
    const double hiLevel = 0.6 * peak;
    const double loLevel = std::min(std::max(0.12 * peak, noiseLevel), 0.5 * hiLevel);
    const double tHi = passage(hiLevel), tLo = passage(loLevel), zero = passage(0.0);
    if (tLo <= lo)
        return lo;
    const double chord = tHi > tLo ? tLo - (tHi - tLo) * loLevel / (hiLevel - loLevel) : tLo;
    return std::max(chord, zero);
}

// Σ of −sign·y weighted by a half-sine over [w0, w1], and Σ of the squared weights (half the
// window's length: the half-sine is sampled at the midpoints of its steps).
void matchedHalfSine(const float* y, int w0, int w1, int sign, double& sum, double& norm) {
    const int len = w1 - w0 + 1;
    // The weight at step i is sin((i + ½)·π/len) = cos(θ), θ = (i + ½)·π/len − π/2, from a
    // polynomial good to 1e-5 on (−π/2, π/2).
    const float step = float(kPi / len), off = float(0.5 * kPi / len - 0.5 * kPi);
    auto weight = [](float t) {
        const float t2 = t * t;
        return 1 + t2 * (-0.5f + t2 * (1.0f / 24 + t2 * (-1.0f / 720 + t2 * (1.0f / 40320))));
    };
    float acc = 0;
    int i = 0;
#if defined(__SSE2__)
    __m128 va = _mm_setzero_ps();
    const __m128 vstep = _mm_set1_ps(4 * step);
    __m128 t = _mm_setr_ps(off, off + step, off + 2 * step, off + 3 * step);
    const __m128 c1 = _mm_set1_ps(-0.5f), c2 = _mm_set1_ps(1.0f / 24),
                 c3 = _mm_set1_ps(-1.0f / 720), c4 = _mm_set1_ps(1.0f / 40320),
                 one = _mm_set1_ps(1);
    for (; i + 4 <= len; i += 4) {
        const __m128 t2 = _mm_mul_ps(t, t);
        __m128 p = _mm_add_ps(c3, _mm_mul_ps(t2, c4));
        p = _mm_add_ps(c2, _mm_mul_ps(t2, p));
        p = _mm_add_ps(c1, _mm_mul_ps(t2, p));
        p = _mm_add_ps(one, _mm_mul_ps(t2, p));
        va = _mm_add_ps(va, _mm_mul_ps(p, _mm_loadu_ps(y + w0 + i)));
        t = _mm_add_ps(t, vstep);
    }
    va = _mm_add_ps(va, _mm_shuffle_ps(va, va, _MM_SHUFFLE(1, 0, 3, 2)));
    va = _mm_add_ps(va, _mm_shuffle_ps(va, va, _MM_SHUFFLE(2, 3, 0, 1)));
    acc = _mm_cvtss_f32(va);
#endif
    for (; i < len; ++i)
        acc += weight(off + float(i) * step) * y[w0 + i];
    sum = -sign * double(acc);
    norm = 0.5 * len;
}

// A gradual onset: while the clear lobes from the first one on still grow, the straight
// envelope through the first swings (half the sum of neighbouring peaks: a zero line a little
// off does not tilt it) meets zero where the wave began, its first cycles under the noise.
// What that ramp predicts between there and `start` is weighed against the trace (about a
// zero line fitted afresh just before): the onset moves back as far as the trace makes the
// ramp likelier than noise alone.
double gradualOnset(const std::uint8_t* wave, const float* y, const Lobe* lobes, int nl, int anchor,
                    double start, double period, double limit, int lo, int blank, double sigma,
                    double sigmaS, double rho, double onset, bool& doubt) {
    doubt = false;
    float lp[6], lt[6];
    int nlp = 0;
    for (int i = anchor; i < nl && nlp < 3; ++i) {
        if (lobes[i].peak < 2 * sigmaS)
            continue;
        lp[nlp] = lobes[i].peak;
        lt[nlp++] = float(lobes[i].peakAt);
    }
    if (nlp < 3)
        return onset;
    const double a0 = 0.5 * (lp[0] + lp[1]), t0s = 0.5 * (lt[0] + lt[1]);
    const double a1 = 0.5 * (lp[1] + lp[2]), t1s = 0.5 * (lt[1] + lt[2]);
    if (!(a1 >= kGrowth * a0) || !(t1s > t0s))
        return onset;
    const double beta = (a1 - a0) / (t1s - t0s);
    const double tExt = t0s - a0 / beta;
    if (!(tExt < start && tExt > start - 1.5 * period))
        return onset;
    const double from = std::max(tExt, limit);
    // The zero line and the noise afresh, from the samples before `from`.
    const int b1 = std::max(blank + 8, int(std::floor(from)) - 2);
    const int b0 = std::max(blank, b1 - kFreshBaseline);
    double la = 0, lb = 0, lvar = sigma * sigma, lrho = rho;
    bool fresh = false;
    if (b1 - b0 >= 24) {
        const int m = b1 - b0;
        double s1 = 0, sk = 0, skk = 0, sy = 0, sky = 0;
        for (int k = b0; k < b1; ++k) {
            s1 += 1;
            sk += k;
            skk += double(k) * k;
            sy += wave[k];
            sky += double(k) * wave[k];
        }
        const double det = s1 * skk - sk * sk;
        if (det > 0) {
            lb = (s1 * sky - sk * sy) / det;
            la = (sy - lb * sk) / s1;
            double r2 = 0, r1 = 0, prev = 0;
            for (int k = b0; k < b1; ++k) {
                const double r = wave[k] - (la + lb * k);
                r2 += r * r;
                if (k > b0)
                    r1 += r * prev;
                prev = r;
            }
            lvar = std::max(kMinVar, r2 / (m - 2));
            lrho = std::clamp(r1 / std::max(1e-9, r2), 0.0, 0.92);
            fresh = true;
        }
    }
    // The ramp's carrier of free phase, matched over [from, start].
    const double w = 2 * kPi / period;
    const double psd = (1 - lrho * lrho) / (1 - 2 * lrho * std::cos(w) + lrho * lrho);
    const double se = std::sqrt(lvar * psd);
    double g00 = 0, g01 = 0, g11 = 0, h0 = 0, h1 = 0;
    for (int k = std::max(lo, int(std::ceil(from))); k <= int(std::floor(start)); ++k) {
        const double e = beta * (k - tExt), cs = std::cos(w * k), sn = std::sin(w * k);
        const double yk = fresh ? wave[k] - (la + lb * k) : y[k];
        g00 += e * e * cs * cs;
        g01 += e * e * cs * sn;
        g11 += e * e * sn * sn;
        h0 += yk * e * cs;
        h1 += yk * e * sn;
    }
    const double det = g00 * g11 - g01 * g01;
    if (!(det > 1e-12 * g00 * g11) || !(g00 + g11 > 0))
        return onset;
    const double qa = (g11 * h0 - g01 * h1) / det, qb = (g00 * h1 - g01 * h0) / det;
    const double amp = std::hypot(qa, qb);
    if (!(amp > 0))
        return onset;
    // The template at the fitted phase, of the predicted amplitude: its score, and the trace's
    // amplitude along it in units of the predicted one.
    const double tt = (qa * qa * g00 + 2 * qa * qb * g01 + qb * qb * g11) / (amp * amp);
    const double ty = (qa * h0 + qb * h1) / amp;
    const double zPred = std::sqrt(tt) / se, share = ty / tt;
    // Log-likelihood of the ramp against noise alone (less one for the phase fitted).
    const double llr = zPred * zPred * (std::min(share, 1.0) - 0.5) - 1;
    const double belief = 1 / (1 + std::exp(-llr));
    // Where the envelope says the wave began well before the pick and the trace can neither
    // confirm nor refute it, the engineer should look.
    doubt = belief < 0.5 && start - from > kDoubtPeriods * period;
    return start - belief * (start - from);
}

// A build-up's onset as a change point: before t0 noise alone, from t0 on a carrier of the
// arrival's period under an envelope that leaves zero with a finite slope and may bend over,
// (k − t0)·(a·cos ωk + b·sin ωk) + (k − t0)²·(c·cos ωk + d·sin ωk), fitted by least squares to y
// over [t0, end] (end: where the envelope stops growing). The t0 in [tLo, tHi] whose fit explains
// most of the trace; there, how much the envelope bends and how strong it already is at `start`
// (the onset the lobes followed back gave).
struct BuildUp {
    double at = -1;
    double bend = 0;    // the bend's share of the slope over [at, end] (−0.5: flat at the end)
    double atStart = 0; // the envelope the fit gives at `start`, counts
};

// h·G⁻¹·h for the symmetric 4 × 4 G by Cholesky, and the solution β of G·β = h; 0 when G is
// singular.
double explainedEnergy(const double g[4][4], const double h[4], double beta[4]) {
    double l[4][4] = {}, z[4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j <= i; ++j) {
            double v = g[i][j];
            for (int k = 0; k < j; ++k)
                v -= l[i][k] * l[j][k];
            if (i == j) {
                if (!(v > 1e-9 * g[i][i]))
                    return 0;
                l[i][i] = std::sqrt(v);
            } else {
                l[i][j] = v / l[j][j];
            }
        }
    double e = 0;
    for (int i = 0; i < 4; ++i) {
        double v = h[i];
        for (int k = 0; k < i; ++k)
            v -= l[i][k] * z[k];
        z[i] = v / l[i][i];
        e += z[i] * z[i];
    }
    for (int i = 3; i >= 0; --i) {
        double v = z[i];
        for (int k = i + 1; k < 4; ++k)
            v -= l[k][i] * beta[k];
        beta[i] = v / l[i][i];
    }
    return e;
}

BuildUp fitBuildUp(const float* y, int tLo, int tHi, int end, double period, double start) {
    BuildUp f;
    if (!(tLo <= tHi && tHi < end))
        return f;
    const double w = 2 * kPi / period, cw = std::cos(w), sw = std::sin(w);
    static constexpr double kBinom[5][5] = {
        {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};
    // The fit at every `stride`-th t0 of [from, to] (`to` counted from): sums over [k, end] of
    // x^j·C², x^j·C·S, x^j·S² (j = 0..4) and x^j·y·C, x^j·y·S (j = 0..2), x = k − end (small
    // numbers), C = cos ωx, S = sin ωx, taken from `end` back; at each t0 the sums of the powers
    // of (x − x0) follow from them binomially. The best t0 and the energies beside it.
    struct Best {
        int k = -1;
        double e = 0, before = 0, after = 0; // at k, at k − stride, at k + stride
    };
    // The running sums, and where they have got to.
    struct Sums {
        double mcc[5] = {}, mcs[5] = {}, mss[5] = {}, myc[3] = {}, mys[3] = {};
        double c = 1, s = 0;
        int next = 0; // the sample to add next
    };
    Sums resume; // the sums just before the coarse pass's best, for the fine pass
    resume.next = end;
    auto scan = [&](Sums m, int from, int to, int stride, bool keep) {
        Best best;
        Sums previous = m; // as they were at the last candidate before the best
        double last = 0;
        for (int k = m.next; k >= from; --k) {
            const double x = k - end, v = y[k];
            const double c = m.c, s = m.s;
            const double C2 = c * c, CS = c * s, S2 = s * s, vc = v * c, vs = v * s;
            const double x2 = x * x, x3 = x2 * x, x4 = x2 * x2;
            m.mcc[0] += C2, m.mcc[1] += x * C2, m.mcc[2] += x2 * C2, m.mcc[3] += x3 * C2,
                m.mcc[4] += x4 * C2;
            m.mcs[0] += CS, m.mcs[1] += x * CS, m.mcs[2] += x2 * CS, m.mcs[3] += x3 * CS,
                m.mcs[4] += x4 * CS;
            m.mss[0] += S2, m.mss[1] += x * S2, m.mss[2] += x2 * S2, m.mss[3] += x3 * S2,
                m.mss[4] += x4 * S2;
            m.myc[0] += vc, m.myc[1] += x * vc, m.myc[2] += x2 * vc;
            m.mys[0] += vs, m.mys[1] += x * vs, m.mys[2] += x2 * vs;
            m.c = c * cw + s * sw; // one sample back
            m.s = s * cw - c * sw;
            if (k > to || (to - k) % stride != 0)
                continue;
            const double tp[5] = {1, -x, x * x, -x * x * x, x * x * x * x}; // (−x0)^i, x0 = x
            auto shifted = [&](const double* q, int n) {
                double r = 0;
                for (int i = 0; i <= n; ++i)
                    r += kBinom[n][i] * tp[n - i] * q[i];
                return r;
            };
            // The columns (x − x0)·C, (x − x0)·S, (x − x0)²·C, (x − x0)²·S.
            const double cc2 = shifted(m.mcc, 2), cs2 = shifted(m.mcs, 2), ss2 = shifted(m.mss, 2);
            const double cc3 = shifted(m.mcc, 3), cs3 = shifted(m.mcs, 3), ss3 = shifted(m.mss, 3);
            const double cc4 = shifted(m.mcc, 4), cs4 = shifted(m.mcs, 4), ss4 = shifted(m.mss, 4);
            const double g[4][4] = {{cc2, cs2, cc3, cs3},
                                    {cs2, ss2, cs3, ss3},
                                    {cc3, cs3, cc4, cs4},
                                    {cs3, ss3, cs4, ss4}};
            const double h[4] = {shifted(m.myc, 1), shifted(m.mys, 1), shifted(m.myc, 2),
                                 shifted(m.mys, 2)};
            double beta[4] = {0, 0, 0, 0};
            const double e = explainedEnergy(g, h, beta);
            if (best.k == k + stride)
                best.before = e;
            if (best.k < 0 || e > best.e) {
                best.after = best.k < 0 ? e : last;
                best.k = k;
                best.e = best.before = e;
                if (!keep)
                    resume = previous;
                if (keep) {
                    const double u = std::max(0.0, start - k);
                    f.atStart =
                        std::hypot(u * (beta[0] + u * beta[2]), u * (beta[1] + u * beta[3]));
                    f.bend = (beta[0] * beta[2] + beta[1] * beta[3]) /
                             std::max(1e-30, beta[0] * beta[0] + beta[1] * beta[1]) * (end - k);
                }
            }
            last = e;
            previous = m;
            previous.next = k - 1;
        }
        return best;
    };
    // Every few samples first (the fit changes slowly with t0), then each sample about the best
    // (from the sums as they stood at the candidate after it).
    const int stride = std::max(1, int(period / 12));
    const Best coarse = scan(resume, tLo, tHi, stride, false);
    const int a = std::max(tLo, coarse.k - stride + 1), b = std::min(tHi, coarse.k + stride - 1);
    const Best fine = scan(resume, a, b, 1, true);
    // Between samples by a parabola through the best and its neighbours.
    f.at = fine.k;
    const double den = fine.before - 2 * fine.e + fine.after;
    if (fine.k > a && fine.k < b && den < 0)
        f.at = fine.k + std::clamp(0.5 * (fine.before - fine.after) / den, -0.5, 0.5);
    return f;
}

} // namespace

namespace detail {

WavePick pickCore(const std::uint8_t* wave, const PickerSettings& s, double from, double to,
                  bool relaxed, PickDiagnostics* diag) {
    WavePick out;
    const Tables& tab = tables();
    const int blank = std::clamp(int(std::clamp(s.blankShare, 0.0, 0.5) * kN + 0.5), 0, kN / 2);
    if (!(from < to))
        return out;
    const int fromS = std::max(blank, int(std::floor(std::max(0.0, from))));
    const int toS = std::min(kN, int(std::ceil(std::min(double(kN), to))));

    // --- coarse: the blocks' energies and their split into noise and arrival
    Blocks blocks;
    sumBlocks(wave, blank, blocks);
    float energies[kMaxBlocks];
    causalEnergies(blocks, energies);
    const Split split = splitBlocks(blocks, energies, (fromS - blank + kB - 1) / kB,
                                    (toS - blank) / kB, relaxed, tab);
    if (diag) {
        diag->coarse = split.found ? split.sample : -1;
        diag->window = kB;
        diag->gain = split.gain;
        diag->kappa = split.kappa;
    }
    if (!split.found)
        return out;
    const double evidence = std::clamp(s.evidence, 0.25, 4.0) * (relaxed ? kRelaxed : 1.0);
    const NoiseModel& nm = split.noise;
    const double sigma = std::sqrt(split.quiet > 0 ? std::min(nm.var, split.quiet) : nm.var);
    const int c = split.sample;
    out.noiseRms = sigma;

    // --- fine: the samples about the noise's baseline, over the stretch the rest looks at.
    // The baseline's slope is known only over the samples it was fitted to (and a block past
    // them); beyond, it is held.
    // Converted as needed: first about the coarse onset, then further back (as far as the
    // lobes followed back may reach, by the period) and further on (while the lobes need it).
    const int loMax = std::max(blank, c - 224), hiMax = std::min(kN, c + 320);
    int lo = std::max(blank, c - 80), hi = std::min(kN, c + 160);
    alignas(16) float y[kN + 4], ys[kN + 4]; // (four more for the vector reads of the last samples)
    int fitFrom = std::clamp(split.fitFrom, loMax, hiMax);
    const int fitTo = std::clamp(c + kB, fitFrom, hiMax);
    float b0 = float(nm.baseline(fitFrom)), b1 = float(nm.baseline(fitTo)), beta = float(nm.beta);
    // y over [a, b), and ys over [a, b) within the window [lo, hi) (two-point at its ends).
    auto convert = [&](int a, int b) {
        for (int k = a; k < std::min(b, fitFrom); ++k)
            y[k] = float(wave[k]) - b0;
        for (int k = std::max(a, fitFrom); k < std::min(b, fitTo); ++k)
            y[k] = float(wave[k]) - (b0 + beta * float(k - fitFrom));
        for (int k = std::max(a, fitTo); k < b; ++k)
            y[k] = float(wave[k]) - b1;
    };
    auto smooth = [&](int a, int b) {
        constexpr float kThird = 1.0f / kSmooth;
        for (int k = std::max(a, lo + 1); k < std::min(b, hi - 1); ++k)
            ys[k] = (y[k - 1] + y[k] + y[k + 1]) * kThird;
        if (a <= lo)
            ys[lo] = (y[lo] + y[lo + 1]) * 0.5f;
        if (b >= hi)
            ys[hi - 1] = (y[hi - 2] + y[hi - 1]) * 0.5f;
    };
    convert(lo, hi);
    smooth(lo, hi);
    auto extendBack = [&](int to) {
        to = std::max(loMax, to);
        if (to >= lo)
            return;
        convert(to, lo);
        const int was = lo;
        lo = to;
        smooth(lo, was + 1);
    };
    auto extendOn = [&](int to) {
        to = std::min(hiMax, to);
        if (to <= hi)
            return;
        convert(hi, to);
        const int was = hi;
        hi = to;
        smooth(was - 1, hi);
    };
    // The noise of the smoothed trace, over the samples the baseline was fitted to.
    double sigmaS = sigma / std::sqrt(double(kSmooth));
    {
        // (a block short of the split, where a slowly swelling arrival may already begin)
        const int n0 = std::max(lo + 1, c - (kLocalBlocks + 1) * kB), n1 = c - kB;
        if (n1 - n0 >= 8) {
            float q = 0;
            for (int k = n0; k < n1; ++k)
                q += ys[k] * ys[k];
            sigmaS = std::max(0.3 / std::sqrt(double(kSmooth)), std::sqrt(double(q) / (n1 - n0)));
        }
        if (split.quiet > 0)
            sigmaS = std::min(sigmaS, std::sqrt(split.quiet / kSmooth) * 1.2);
    }

    std::optional<Aic> aic;
    int aicAt = -1, nl = 0, anchor = -1, quarter = 2;
    Lobe lobes[kMaxLobes];
    double period = 20, half = 10;
    float strongest = 0;
    double uneven = 0; // of the first lobes about the first baseline
    for (int pass = 0;; ++pass) {
        // AIC in a window about the coarse onset.
        aic.emplace(y, std::max(lo, c - 6 * kB), std::min(hi, c + 3 * kB), tab);
        aicAt = aic->pick(8);
        if (diag)
            diag->aic = aicAt;
        if (aicAt < 0)
            return out;

        // The lobes from just before the AIC pick on, until enough strong ones for the period.
        const float strong = float(std::max(3 * sigmaS, 0.25 * double(split.largest)));
        const int first = std::max(lo + 1, aicAt - 12);
        nl = splitLobes(ys, first, hi, strong, c - kB, 4, lobes);
        if (nl > 0 && lobes[nl - 1].end >= hi && hi < hiMax) {
            extendOn(hiMax);
            nl = splitLobes(ys, first, hi, strong, c - kB, 4, lobes);
        }
        period = lobePeriod(lobes, nl, c - kB, strong);
        half = period / 2;
        quarter = std::max(2, int(period / 4));

        // The first clear lobe at or after the AIC pick (one of at least a tenth of the strongest
        // near it), then back over weaker lobes of alternating sign before it.
        strongest = 0;
        for (int i = 0; i < nl; ++i)
            if (lobes[i].peakAt > aicAt - quarter && lobes[i].peakAt < aicAt + 2 * period)
                strongest = std::max(strongest, lobes[i].peak);
        anchor = -1;
        for (int i = 0; i < nl; ++i)
            if (lobes[i].peakAt > aicAt - quarter &&
                lobes[i].peak >= std::max(4 * sigmaS, 0.1 * strongest)) {
                anchor = i;
                break;
            }
        // A short pulse has too few cycles to count: the period is read from the widths of the
        // strongest lobes about the first clear one.
        if (anchor >= 0) {
            const double p = widthPeriod(lobes, nl, anchor);
            if (p >= 4 && p <= 200) {
                period = p;
                half = period / 2;
                quarter = std::max(2, int(period / 4));
            }
        }
        // A carrier's zero crossings under any envelope are half a period apart: where the first
        // lobes of a build-up are much wider of one sign than of the other, the zero line is off.
        // A long period's first half cycle, at the end of the blocks the baseline was fitted to,
        // tilts it so: the baseline is fitted again to the blocks before that half cycle, and
        // kept where it evens the lobes out.
        const double a = anchor >= 0 ? lobeAsymmetry(lobes, nl, anchor, 2 * sigmaS) : 0;
        if (pass == 1) {
            if (a < kEvenerShare * uneven)
                break;
            // (not evener: back to the first baseline)
            fitFrom = std::clamp(split.fitFrom, loMax, hiMax);
            b0 = float(nm.baseline(fitFrom));
            b1 = float(nm.baseline(fitTo));
            beta = float(nm.beta);
            convert(lo, hi);
            smooth(lo, hi);
            continue;
        }
        if (pass == 2 || !(a > kUnevenLobes) || !(period >= kRefitPeriod))
            break;
        uneven = a;
        const int jEnd = (c - blank) / kB - int(std::ceil(0.5 * period / kB));
        const int jStart = std::max(0, jEnd - kLocalBlocks);
        if (jEnd - jStart < 4)
            break;
        const NoiseModel refit = fitNoise(blocks, jStart, jEnd, jEnd - jStart >= kTrendBlocks);
        fitFrom = std::clamp(blank + jStart * kB, loMax, hiMax);
        b0 = float(refit.baseline(fitFrom));
        b1 = float(refit.baseline(fitTo));
        beta = float(refit.beta);
        convert(lo, hi);
        smooth(lo, hi);
    }
    out.period = period;
    // The lobes followed back, a partial one, a gradual onset's ramp: up to some three and a
    // half periods before the AIC pick.
    extendBack(int(aicAt - 3.6 * period) - 5 * kB);
    double onset = aicAt;
    double firstSwing = 0;
    bool gradualDoubt = false;
    if (anchor >= 0) {
        int sign = lobes[anchor].sign;
        // The first clear lobe starts about where the AIC puts the change (noise of its sign just
        // before it would carry its flank further back).
        double start = std::max(
            lobeStart(ys, lo, lobes[anchor].peakAt, sign, lobes[anchor].peak, 2.0 * sigmaS),
            aicAt - kAicReach * period);
        if (diag) {
            diag->firstLobe = start;
            diag->period = period;
        }
        double firstPeak = lobes[anchor].peak;
        double nextPeak = 0;
        for (int i = anchor + 1; i < nl; ++i)
            if (lobes[i].peak >= 2 * sigmaS) {
                nextPeak = lobes[i].peak;
                break;
            }
        int back = 0;
        const double limit = std::max(double(lo + 1), from - half);
        while (back < 3) {
            // The half period before the lobe: does it hold a lobe of the other sign? A
            // half-sine matched to it weighs the samples; as noise can hide its first samples,
            // windows from half to the whole of the half period are tried.
            double zs = -1e9, pk = 0;
            int pkAt = -1;
            static constexpr double kShares[3] = {0.6, 0.8, 1.0};
            const int w1 = int(std::floor(start));
            const int wFirst = int(std::ceil(limit));
            for (double share : kShares) {
                const int w0 = std::max(wFirst, int(std::floor(start - share * half)));
                if (w1 - w0 < 2)
                    continue;
                double sum, norm;
                matchedHalfSine(y, w0, w1, sign, sum, norm);
                zs = std::max(zs, sum / (sigma * std::sqrt(norm * kappa(nm.rho, w1 - w0 + 1))));
            }
            // The largest swing of that sign in the widest window.
            for (int k = std::max(wFirst, int(std::floor(start - half))); k <= w1; ++k)
                if (-sign * ys[k] > pk) {
                    pk = -sign * ys[k];
                    pkAt = k;
                }
            if (pkAt < 0)
                break;
            // What a straight envelope through the last two peaks predicts for a lobe before
            // them; a strong prediction asks for strong evidence.
            const double predicted = nextPeak > 0 ? 2 * firstPeak - nextPeak : firstPeak;
            const double zExpected =
                predicted * std::sqrt(half / 2) / (sigma * std::sqrt(kappa(nm.rho, int(half) + 1)));
            if (diag && back == 0) {
                diag->backZ = zs;
                diag->backZExpected = zExpected;
                diag->backPk = pk / sigmaS;
                diag->backPredicted = predicted / firstPeak;
            }
            if (!(zs >= kWeakZ && pk >= std::max(1.5 * sigmaS, 0.1 * firstPeak)))
                break;
            double found =
                lobeStart(ys, std::max(lo, int(start - 1.6 * half)), pkAt, -sign, pk, 2.0 * sigmaS);
            // A weak lobe's flank is mostly noise; its length, half a period, is surer.
            if (pk < 5 * sigmaS)
                found = std::max(found, start - 1.1 * half);
            if (zs < std::max(kClearZ, kExpShare * zExpected)) {
                // Weak evidence of the shape: the variance must agree that the arrival already
                // runs there (the AIC of a split at the earlier start is the lower).
                const int f = int(std::floor(found));
                const Aic local(y, std::max(lo, f - 4 * kB), std::min(hi, int(start) + 3 * kB),
                                tab);
                if (!(local.valueAt(f) < local.valueAt(int(start + 0.5))))
                    break;
            }
            start = found;
            nextPeak = firstPeak;
            firstPeak = pk;
            sign = -sign;
            ++back;
        }
        // A partial lobe just before the earliest one: the carrier need not cross zero where
        // the wave begins. Summed back from start, the samples of the other sign stand above
        // the noise's drift until the wave's start.
        {
            const double se = sigma * std::sqrt((1 + nm.rho) / (1 - nm.rho));
            const double drift = kPartialDrift * sigma;
            double acc = 0, best = 0;
            int bestK = -1;
            const int k1 = int(std::floor(start));
            const double kEnd = std::max({double(lo + 1), limit, start - 1.2 * half});
            for (int k = k1; k >= kEnd; --k) {
                acc += -sign * y[k] - drift;
                if (acc > best) {
                    best = acc;
                    bestK = k;
                }
                if (acc < best - 4 * se)
                    break;
            }
            if (bestK >= 0 && k1 - bestK >= 1 &&
                best >= kPartialZ * se * std::sqrt(double(k1 - bestK + 1)))
                start = bestK;
        }
        if (diag)
            diag->partial = start;
        onset = start;
        bool fitted = false;
        // A build-up over more than a period (three clear lobes growing in a row): where the
        // envelope fitted to its first cycles leaves zero, as long as it bends over no more than
        // to flatten at the strongest lobe, and is still weak enough at the onset the lobes gave
        // for its cycles before it to lie under the noise (had they stood out, the lobes would
        // have been followed back over them).
        {
            // (a lobe grows on the one before it of its own sign, and is not much weaker than the
            // one just before it)
            auto grows = [&](int i, int prev, int prev2) {
                const float p = lobes[i].peak;
                return p >= kNeighbourShare * lobes[prev].peak &&
                       (prev2 < 0 || p > float(kGrowth) * lobes[prev2].peak);
            };
            int clear[3], nc = 0;
            for (int i = anchor; i < nl && nc < 3; ++i)
                if (lobes[i].peak >= 2 * sigmaS) {
                    if (nc > 0 && !grows(i, clear[nc - 1], nc > 1 ? clear[nc - 2] : -1))
                        break;
                    clear[nc++] = i;
                }
            if (diag)
                diag->clearLobes = nc;
            if (nc == 3) {
                // (on over the clear lobes while they grow, six at most)
                int top = clear[2], below = clear[1];
                for (int i = top + 1, more = 3; i < nl && more > 0; ++i)
                    if (lobes[i].peak >= 2 * sigmaS) {
                        if (!grows(i, top, below))
                            break;
                        below = top;
                        top = i;
                        --more;
                    }
                const int end = lobes[top].peakAt;
                const int tLo =
                    std::max(lo + 1, int(std::ceil(std::max(limit, start - 2 * period))));
                const int tHi = std::min(end - int(half), int(start + 0.25 * period));
                const BuildUp f = fitBuildUp(y, tLo, tHi, end, period, start);
                if (diag) {
                    diag->fitAt = f.at;
                    diag->fitBend = f.bend;
                    diag->fitAtStart = f.atStart / sigma;
                }
                if (f.at >= 0 && f.bend >= kMostBend && f.bend < 0 &&
                    f.atStart < kBuriedEnvelope * sigma) {
                    onset = f.at;
                    fitted = true;
                }
            }
        }
        // Otherwise the straight line through the first swings.
        if (!fitted)
            onset = gradualOnset(wave, y, lobes, nl, anchor, start, period, limit, lo, blank, sigma,
                                 sigmaS, nm.rho, onset, gradualDoubt);
        firstSwing = lobes[anchor].peak;
        if (diag) {
            diag->lobe = onset;
            diag->lobesBack = back;
        }
    }
    // The arrival's strength: the largest swing of the smoothed trace within a period and a
    // half of the onset, over the smoothed noise.
    float swing = 0;
    int swingAt = -1;
    {
        const int k0 = std::max(lo, int(onset)), k1 = std::min(hi, int(onset + 1.5 * period) + 1);
        if (k1 > k0)
            swing = peakOf(ys, k0, k1, swingAt);
    }
    const double strength = swing / sigmaS;
    out.snrDb = (20 / std::log(10.0)) *
                fastLog(float(std::max(1e-3, std::max(firstSwing, double(swing)) / sigma)));
    if (diag)
        diag->swing = strength;

    // Does the energy stay up after the onset as an arrival's does, or is it a burst of noise?
    // Over kBurstPeriods periods from the onset, the blocks' mean energy against the quiet mean
    // in units of the scatter such a mean has in this noise; and against the strongest window
    // as long among the quiet blocks.
    bool burst = false;
    if (!relaxed) {
        const int ja = std::clamp(int((onset - blank) / kB), 0, blocks.count - 1);
        const int jb = std::clamp(int((onset + kBurstPeriods * period - blank) / kB) + 1, ja + 1,
                                  blocks.count);
        const int nw = jb - ja;
        double sum = 0;
        for (int j = ja; j < jb; ++j)
            sum += energies[j];
        const double z =
            (sum / nw / split.quietMean - 1) / std::sqrt(2 * split.quietKappa / (double(kB) * nw));
        const int q1 = std::min(ja, split.quietTo);
        double strongest = 0;
        if (q1 - split.quietFrom >= kBurstWindows * nw) {
            double run = 0;
            for (int j = split.quietFrom; j < q1; ++j) {
                run += energies[j];
                if (j - split.quietFrom >= nw)
                    run -= energies[j - nw];
                if (j - split.quietFrom >= nw - 1)
                    strongest = std::max(strongest, run);
            }
        }
        burst = z < kBurstZ || sum < kBurstOverNoise * strongest;
        if (diag) {
            diag->burstZ = z;
            diag->burstOverNoise = strongest > 0 ? sum / strongest : -1;
        }
    }

    // Scores from 0 to 1: how clearly the arrival stands out of the noise, and how sharply the
    // AIC places it.
    const double minGain = kMinGain * evidence, minSwing = kMinSwing * evidence;
    // (In a narrowed search the neighbours vouch for an arrival; its strength decides.)
    const double gain = relaxed ? kGoodGain : split.gain;
    const double gainTerm = std::clamp((gain - minGain) / (kGoodGain - minGain), 0.0, 1.0);
    const double swingTerm = std::clamp((strength - minSwing) / (kGoodSwing - minSwing), 0.0, 1.0);
    // 1 − exp(−d), d = depth/10, from the series of exp(d) to d⁴ (within 0.012).
    const double d = std::max(0.0, aic->depth(aicAt, quarter) / 10.0);
    const double aicTerm = 1 - 1 / (1 + d * (1 + d * (0.5 + d * (1.0 / 6 + d / 24))));
    // Were the envelope to grow straight from the onset to the strongest swing, it would stand
    // out of the noise (twice its RMS) only this long after the onset: as long may the first
    // cycles lie under it, and the pick come too late.
    const double buried = swingAt >= 0 && swing > 0 ? 2 * sigmaS * (swingAt - onset) / swing : 0;
    if (buried > kDoubtPeriods * period)
        gradualDoubt = true;
    out.quality = std::cbrt(gainTerm * swingTerm * aicTerm) * (gradualDoubt ? kDoubtShare : 1.0);
    if (diag) {
        diag->terms[0] = gainTerm;
        diag->terms[1] = swingTerm;
        diag->terms[2] = aicTerm;
    }
    // An arrival that drives the converter to its limits, where the noise before it never
    // does, is there however loud that noise is.
    auto clippedRun = [&](int a, int b) {
        int run = 0, longestRun = 0;
        for (int k = std::max(blank, a); k < std::min(kN, b); ++k) {
            run = (wave[k] == 0 || wave[k] == 255) ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
        }
        return longestRun;
    };
    // A swing far above the noise is an arrival even where few quiet blocks came before it
    // (an early arrival leaves the split little noise to gain against).
    const bool loud = strength >= kLoudSwing * evidence && gain >= kLoudGainShare * minGain;
    const bool weak = (gain < minGain || strength < minSwing) && !loud;
    if ((weak || burst) && !(clippedRun(int(onset), int(onset + 1.5 * period) + 1) >= 3 &&
                             clippedRun(blank, c - kB) == 0)) {
        out.status = PickStatus::NoSignal;
        out.quality = 0;
        return out;
    }
    out.sample = onset;
    out.status = out.quality < s.reliableQuality ? PickStatus::Unreliable : PickStatus::Picked;
    return out;
}

} // namespace detail

WavePick pickWave(const std::uint8_t* wave, const PickerSettings& settings) {
    return detail::pickCore(wave, settings, 0, kN, false, nullptr);
}

WavePick pickWaveIn(const std::uint8_t* wave, double from, double to,
                    const PickerSettings& settings) {
    return detail::pickCore(wave, settings, from, to, true, nullptr);
}

double sampleForSoundTime(double soundTime, double timeCorrection, double samplingPeriod,
                          int waveDelay) {
    return arrivalSamples(timeCorrection, soundTime, samplingPeriod) + waveDelay;
}

float soundTimeForSample(double sample, double timeCorrection, double samplingPeriod,
                         int waveDelay) {
    return float(soundTimeAtSamples(sample - waveDelay, samplingPeriod, timeCorrection));
}

// --- a profile ---------------------------------------------------------------------------------

namespace {

// Threads for a whole profile: at most this many, and each with at least this many points.
constexpr unsigned kAutoThreads = 8;
constexpr std::size_t kPointsPerThread = 2048;

// The points whose sound times make the running median of point i: along the depth of a pile,
// or along the row and the column of a grid.
int neighboursOf(const CProfile& profile, int i, int window, int* out) {
    const int n = profile.pointCount();
    int count = 0;
    if (profile.isSingleColumn()) {
        for (int j = std::max(0, i - window); j <= std::min(n - 1, i + window); ++j)
            if (j != i)
                out[count++] = j;
        return count;
    }
    const int cols = profile.columnCount(), row = i / cols, col = i % cols;
    for (int d = -window; d <= window; ++d) {
        if (d == 0)
            continue;
        if (col + d >= 0 && col + d < cols && row * cols + col + d < n)
            out[count++] = row * cols + col + d;
        if (row + d >= 0 && (row + d) * cols + col < n)
            out[count++] = (row + d) * cols + col;
    }
    return count;
}

// The median of the n values of v, which it reorders (sorted outright when there are few, as
// there are along a pile).
double median(double* v, int n) {
    if (n <= 24) {
        for (int i = 1; i < n; ++i) {
            const double x = v[i];
            int k = i;
            for (; k > 0 && v[k - 1] > x; --k)
                v[k] = v[k - 1];
            v[k] = x;
        }
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    std::nth_element(v, v + n / 2, v + n);
    double m = v[n / 2];
    if (n % 2 == 0) {
        m = (m + *std::max_element(v, v + n / 2)) / 2;
    }
    return m;
}

} // namespace

ProfilePicks pickProfile(const CProfile& profile, const PickerSettings& settings) {
    return pickPointRange(profile, 0, profile.pointCount() - 1, settings);
}

ProfilePicks pickPointRange(const CProfile& profile, int first, int last,
                            const PickerSettings& settings) {
    std::vector<int> idx;
    first = std::max(0, first);
    last = std::min(profile.pointCount() - 1, last);
    if (last >= first)
        idx.reserve(std::size_t(last - first + 1));
    for (int i = first; i <= last; ++i)
        idx.push_back(i);
    return pickPoints(profile, idx, settings);
}

ProfilePicks pickPoints(const CProfile& profile, const std::vector<int>& indices,
                        const PickerSettings& settings) {
    ProfilePicks r;
    const auto& pts = profile.points();
    const int n = int(pts.size());
    const double T = profile.samplingPeriod(), tc = profile.timeCorrection();

    // The points asked for, once each, in the order asked.
    std::vector<int> order;
    std::vector<int> slot(std::size_t(n), -1); // index into `order`, or -1
    order.reserve(indices.size());
    for (int i : indices)
        if (i >= 0 && i < n && slot[std::size_t(i)] < 0) {
            slot[std::size_t(i)] = int(order.size());
            order.push_back(i);
        }

    // Work shared out over a few threads for many points, each thread its own run of them (the
    // result does not depend on how they are shared out).
    const std::size_t total = order.size();
    int threads = settings.threads > 0
                      ? settings.threads
                      : int(std::min<unsigned>(kAutoThreads, std::thread::hardware_concurrency()));
    threads = int(
        std::clamp<std::size_t>(total / kPointsPerThread, 1, std::size_t(std::max(1, threads))));
    auto share = [&](auto&& work) {
        if (threads <= 1) {
            work(std::size_t(0), total);
            return;
        }
        std::vector<std::thread> pool;
        const std::size_t chunk = (total + std::size_t(threads) - 1) / std::size_t(threads);
        for (int t = 1; t < threads; ++t)
            pool.emplace_back(work, std::min(total, chunk * std::size_t(t)),
                              std::min(total, chunk * std::size_t(t + 1)));
        work(std::size_t(0), std::min(total, chunk));
        for (std::thread& th : pool)
            th.join();
    };

    // Every trace on its own first.
    std::vector<WavePick> picks(total);
    share([&](std::size_t a, std::size_t b) {
        for (std::size_t k = a; k < b; ++k) {
            if (k + 1 < b) // the next trace on its way into the cache
                for (int line = 0; line < kWaveSamples; line += 64)
                    __builtin_prefetch(pts[std::size_t(order[k + 1])].wave + line);
            picks[k] = pickWave(pts[std::size_t(order[k])].wave, settings);
        }
    });

    std::vector<WavePick> final = picks;
    const int window = std::clamp(settings.neighbourWindow, 0, 50);
    if (window > 0 && total > 0) {
        // The sound time each point stands at before the neighbour check: its first pick, or
        // for points not picked here (or without a signal) the sound time it has; NaN for none.
        std::vector<double> before(std::size_t(n), std::nan(""));
        for (int j = 0; j < n; ++j) {
            const int k = slot[std::size_t(j)];
            if (k >= 0 && picks[std::size_t(k)].status != PickStatus::NoSignal)
                before[std::size_t(j)] = soundTimeForSample(picks[std::size_t(k)].sample, tc, T,
                                                            pts[std::size_t(j)].waveDelay);
            else if (pts[std::size_t(j)].soundTime > 0)
                before[std::size_t(j)] = pts[std::size_t(j)].soundTime;
        }
        share([&](std::size_t a, std::size_t b) {
            std::vector<int> nb(std::size_t(4 * window + 2));
            std::vector<double> times(nb.size()), spread(nb.size());
            for (std::size_t k = a; k < b; ++k) {
                const WavePick& w = picks[k];
                if (w.status == PickStatus::NoSignal)
                    continue;
                const int i = order[k];
                int count = 0;
                const int nn = neighboursOf(profile, i, window, nb.data());
                for (int q = 0; q < nn; ++q) {
                    const double t = before[std::size_t(nb[std::size_t(q)])];
                    if (t == t)
                        times[std::size_t(count++)] = t;
                }
                if (count < 3)
                    continue;
                std::copy(times.begin(), times.begin() + count, spread.begin());
                const double med = median(spread.data(), count);
                for (int q = 0; q < count; ++q)
                    spread[std::size_t(q)] = std::fabs(times[std::size_t(q)] - med);
                const double mad = 1.4826 * median(spread.data(), count);
                const double periodUs = w.period * T;
                // Neighbours that disagree among themselves say nothing about this point.
                if (!(mad <= 0.5 * periodUs))
                    continue;
                const double t = soundTimeForSample(w.sample, tc, T, pts[std::size_t(i)].waveDelay);
                const double dev = std::fabs(t - med);
                const double scale = std::max(0.5 * periodUs, 2 * mad);
                WavePick best = w;
                double bestDev = dev;
                if (dev > std::max(settings.outlierPeriods * periodUs, 3 * mad)) {
                    // An outlier: pick again where the neighbours put the arrival.
                    const double at = sampleForSoundTime(med, tc, T, pts[std::size_t(i)].waveDelay);
                    const double reach = std::max(0.75 * w.period, 3 * mad / T + 2);
                    const WavePick again =
                        pickWaveIn(pts[std::size_t(i)].wave, at - reach, at + reach, settings);
                    if (again.status != PickStatus::NoSignal) {
                        const double t2 =
                            soundTimeForSample(again.sample, tc, T, pts[std::size_t(i)].waveDelay);
                        const double dev2 = std::fabs(t2 - med);
                        if (dev2 < dev && again.quality >= std::max(0.4, 0.6 * w.quality)) {
                            best = again;
                            bestDev = dev2;
                        }
                    }
                }
                // Agreement with the neighbours enters the score.
                const double agree = std::exp(-0.5 * (bestDev / scale) * (bestDev / scale));
                best.quality *= 0.5 + 0.5 * agree;
                best.status = best.quality < settings.reliableQuality ? PickStatus::Unreliable
                                                                      : PickStatus::Picked;
                final[k] = best;
            }
        });
    }

    r.points.reserve(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const int i = order[k];
        const MeasPoint& p = pts[std::size_t(i)];
        const WavePick& w = final[k];
        PointPick pp;
        pp.point = i;
        pp.status = w.status;
        pp.sample = w.status == PickStatus::NoSignal ? -1 : w.sample;
        pp.quality = w.quality;
        pp.previousSoundTime = p.soundTime;
        pp.soundTime = w.status == PickStatus::NoSignal
                           ? p.soundTime
                           : soundTimeForSample(w.sample, tc, T, p.waveDelay);
        r.points.push_back(pp);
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
