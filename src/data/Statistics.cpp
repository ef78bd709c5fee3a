#include "Statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "LenientNumber.h"

namespace vardex {

namespace {

constexpr int kTableSize = 50;
constexpr int kSampleCounts[kTableSize] = {
    20, 22, 24, 26, 28, 30, 32,  34,  36,  38,  40,  42,  44,  46,  48,  50, 52,
    54, 56, 58, 60, 62, 64, 66,  68,  70,  72,  74,  76,  78,  80,  82,  84, 86,
    88, 90, 92, 94, 96, 98, 100, 105, 110, 115, 120, 125, 130, 140, 150, 160};

constexpr float kCriticalLambda[kTableSize] = {
    1.65f, 1.69f, 1.73f, 1.77f, 1.80f, 1.83f, 1.86f, 1.89f, 1.92f, 1.94f, 1.96f, 1.98f, 2.00f,
    2.02f, 2.04f, 2.05f, 2.07f, 2.09f, 2.10f, 2.12f, 2.13f, 2.14f, 2.15f, 2.17f, 2.18f, 2.19f,
    2.20f, 2.21f, 2.22f, 2.23f, 2.24f, 2.25f, 2.26f, 2.27f, 2.28f, 2.29f, 2.30f, 2.30f, 2.31f,
    2.31f, 2.32f, 2.35f, 2.36f, 2.38f, 2.40f, 2.41f, 2.43f, 2.45f, 2.48f, 2.50f};

constexpr float kAdjacentSingleLambda[kTableSize] = {
    1.25f, 1.27f, 1.29f, 1.31f, 1.33f, 1.34f, 1.36f, 1.37f, 1.38f, 1.39f, 1.41f, 1.42f, 1.43f,
    1.44f, 1.45f, 1.46f, 1.47f, 1.48f, 1.49f, 1.49f, 1.50f, 1.51f, 1.52f, 1.53f, 1.53f, 1.54f,
    1.55f, 1.56f, 1.56f, 1.57f, 1.58f, 1.58f, 1.59f, 1.60f, 1.61f, 1.61f, 1.62f, 1.62f, 1.63f,
    1.63f, 1.64f, 1.65f, 1.66f, 1.67f, 1.68f, 1.69f, 1.71f, 1.73f, 1.75f, 1.77f};

constexpr float kAdjacentGridLambda[kTableSize] = {
    1.05f, 1.07f, 1.09f, 1.11f, 1.12f, 1.14f, 1.16f, 1.17f, 1.18f, 1.19f, 1.20f, 1.22f, 1.23f,
    1.25f, 1.26f, 1.27f, 1.28f, 1.29f, 1.30f, 1.31f, 1.31f, 1.32f, 1.33f, 1.34f, 1.35f, 1.36f,
    1.36f, 1.37f, 1.38f, 1.39f, 1.39f, 1.40f, 1.41f, 1.42f, 1.42f, 1.43f, 1.44f, 1.45f, 1.45f,
    1.45f, 1.46f, 1.47f, 1.48f, 1.49f, 1.51f, 1.53f, 1.54f, 1.56f, 1.58f, 1.59f};

const float* tableFor(int table) {
    switch (table) {
    case kAdjacentSingleTable:
        return kAdjacentSingleLambda;
    case kAdjacentGridTable:
        return kAdjacentGridLambda;
    default:
        return kCriticalLambda;
    }
}

// Sorts largest first. Short lists go to std::sort; long ones (a 32 767-point test sorts
// three lists on every edit) to a radix sort on the float bits, which gives the same order
// in linear time. The values are finite (the lists leave out anything else).
void sortDescending(float* values, int n) {
    if (n < 512) {
        std::sort(values, values + n, std::greater<float>());
        return;
    }
    // Keys whose unsigned order is the descending order of the floats: the bits of a
    // positive float ascend with its value, those of a negative one descend; flipping
    // accordingly and then inverting gives largest first.
    thread_local std::vector<std::uint32_t> keys, scratch;
    keys.resize(n);
    scratch.resize(n);
    // The keys and the counts of all three 11-bit digits in one walk.
    std::uint32_t counts[3][2048] = {};
    for (int i = 0; i < n; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        std::uint32_t ascending = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
        std::uint32_t key = ~ascending;
        keys[i] = key;
        ++counts[0][key & 2047u];
        ++counts[1][(key >> 11) & 2047u];
        ++counts[2][key >> 22];
    }
    // Three stable passes, least significant digit first.
    std::uint32_t* from = keys.data();
    std::uint32_t* to = scratch.data();
    for (int digit = 0; digit < 3; ++digit) {
        std::uint32_t* start = counts[digit];
        std::uint32_t sum = 0;
        for (int d = 0; d < 2048; ++d) {
            std::uint32_t here = start[d];
            start[d] = sum;
            sum += here;
        }
        const int shift = 11 * digit;
        for (int i = 0; i < n; ++i)
            to[start[(from[i] >> shift) & 2047u]++] = from[i];
        std::swap(from, to);
    }
    for (int i = 0; i < n; ++i) {
        std::uint32_t ascending = ~from[i];
        std::uint32_t bits = (ascending & 0x80000000u) ? (ascending & 0x7FFFFFFFu) : ~ascending;
        std::memcpy(&values[i], &bits, sizeof bits);
    }
}

float ratio(double num, double den) {
    return den == 0.0 ? 0.0f : finiteFloat(num / den);
}

// The running set v[0..b] of the iterative judgment with its sums carried along.
struct RunningSet {
    double sum = 0, sumSquares = 0;
    int k = 0;
    double mean = 0, stdDev = 0, critical = 0;

    void add(float x) { sum += x, sumSquares += double(x) * x, ++k; }
    void remove(float x) { sum -= x, sumSquares -= double(x) * x, --k; }
    void update() {
        mean = sum / k;
        double variance = k > 1 ? (sumSquares - k * mean * mean) / (k - 1) : 0.0;
        stdDev = variance < 0 ? 0.0 : std::sqrt(variance);
        critical = mean - double(lambdaCoefficient(k, kCriticalTable)) * stdDev;
    }
};

} // namespace

float lambdaCoefficient(int k, int table) {
    const float* t = tableFor(table);
    if (k <= kSampleCounts[0])
        return t[0];
    if (k >= kSampleCounts[kTableSize - 1])
        return t[kTableSize - 1];
    int i = 1;
    while (k > kSampleCounts[i])
        ++i;
    return t[i - 1] + (t[i] - t[i - 1]) * float(k - kSampleCounts[i - 1]) /
                          float(kSampleCounts[i] - kSampleCounts[i - 1]);
}

BasicStats basicStats(float* values, int n) {
    BasicStats r;
    if (n <= 0)
        return r;
    sortDescending(values, n);
    double sum = 0, sumSquares = 0;
    for (int i = 0; i < n; ++i)
        sum += values[i], sumSquares += double(values[i]) * values[i];
    double mean = sum / n;
    r.mean = finiteFloat(mean);
    if (n < 2)
        return r;
    double variance = (sumSquares - n * mean * mean) / (n - 1);
    double stdDev = variance < 0 ? 0.0 : std::sqrt(variance);
    r.stdDev = finiteFloat(stdDev);
    r.cv = ratio(stdDev, mean);
    return r;
}

IterativeStats iterativeStats(float* values, int n, float limit, bool gridTest) {
    IterativeStats r;
    // Fewer than three values can never leave a set of three; with none there is no
    // starting set at all.
    if (n < 3)
        return r;
    sortDescending(values, n);
    const float* v = values;

    int b = 0;
    while (b < n && v[b] > limit)
        ++b;
    if (b == 0)
        b = 1;
    if (b >= n)
        b = n - 1;

    RunningSet set;
    for (int i = 0; i <= b; ++i)
        set.add(v[i]);
    set.update();

    if (v[b] <= set.critical) {
        while (b > 1 && v[b] <= set.critical) {
            set.remove(v[b]);
            --b;
            set.update();
        }
    } else {
        while (b < n - 1) {
            ++b;
            set.add(v[b]);
            set.update();
            if (v[b] <= set.critical) {
                set.remove(v[b]);
                --b;
                set.update();
                break;
            }
        }
    }

    if (b < 2)
        return r;
    r.mean = finiteFloat(set.mean);
    r.stdDev = finiteFloat(set.stdDev);
    r.cv = ratio(set.stdDev, set.mean);
    r.critical = finiteFloat(set.critical);
    float adjacentLambda =
        lambdaCoefficient(set.k, gridTest ? kAdjacentGridTable : kAdjacentSingleTable);
    r.adjacent = finiteFloat(set.mean - double(adjacentLambda) * set.stdDev);
    return r;
}

} // namespace vardex
