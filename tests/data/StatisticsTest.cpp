/*
 * Checks the numbers computed for a profile: mean, deviation, coefficient of variation, critical
 * and adjacent values, abnormal counts and PSD. A fixture builds each profile from a list of
 * velocities, and results are read either through CProfile or from the free functions run on raw
 * arrays. Writes through the header or an editable point are followed by recompute(), while
 * setters are read back straight after the call. Judge mode 0 computes the critical values; mode 1
 * keeps the typed velocity and amplitude ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "ProfileBuilder.h"
#include "Statistics.h"

using namespace vardex;
using fixtures::profileWithVelocities;

// Counts 5 and 20 share 1.65, so the first table is flat at its low end; 83, 84 and 85 then climb
// by 0.005 per value.
TEST(Statistics, LambdaCoefficients) {
    struct Case {
        int k, table;
        float lambda;
    } cases[] = {{5, 1, 1.65f},   {20, 1, 1.65f},  {21, 1, 1.67f},   {83, 1, 2.255f},
                 {84, 1, 2.26f},  {85, 1, 2.265f}, {101, 1, 2.326f}, {200, 1, 2.50f},
                 {155, 2, 1.76f}, {160, 3, 1.59f}, {5, 3, 1.05f}};
    for (const Case& c : cases)
        EXPECT_NEAR(lambdaCoefficient(c.k, c.table), c.lambda, 1e-5) << c.k << "/" << c.table;
}

// Dropping 3.0 leaves five values with mean 20.2 / 5 = 4.04 and deviation sqrt(0.052 / 4) = 0.114.
// The critical value is 4.04 - 1.65 * 0.114 = 3.852, with 1.65 being the coefficient for five
// values.
TEST(Statistics, BuiltInModeRemovesTheLowValue) {
    CProfile p = profileWithVelocities({4.2f, 4.1f, 4.0f, 4.0f, 3.9f, 3.0f});
    const ProfileStats& s = p.stats();
    EXPECT_NEAR(s.velocityMean, 4.040, 5e-4);
    EXPECT_NEAR(s.velocityStdDev, 0.114, 5e-4);
    EXPECT_NEAR(s.velocityCv, 0.028, 5e-4);
    EXPECT_NEAR(s.velocityCritical, 3.852, 5e-4);
    EXPECT_NEAR(s.velocityAdjacent, 3.897, 5e-4);
    EXPECT_EQ(p.abnormalPointCount(), 1);
    EXPECT_TRUE(p.isVelocityAbnormal(p.points()[5]));
}

TEST(Statistics, StartingSetIncludesFirstValueAtTheLimit) {
    CProfile p = profileWithVelocities({4.2f, 4.1f, 4.0f, 4.0f, 3.9f, 3.8f, 3.0f});
    p.mutableHeader().velocityExclusionLimit = 3.5f;
    p.recompute();
    const ProfileStats& s = p.stats();
    EXPECT_NEAR(s.velocityMean, 4.000, 5e-4);
    EXPECT_NEAR(s.velocityStdDev, 0.141, 5e-4);
    EXPECT_NEAR(s.velocityCritical, 3.767, 5e-4);
    EXPECT_NEAR(s.velocityAdjacent, 3.823, 5e-4);
}

TEST(Statistics, TooFewValuesGiveZeros) {
    for (std::vector<float> values : {std::vector<float>{}, {4.0f}, {4.0f, 3.9f}}) {
        IterativeStats r = iterativeStats(values.data(), int(values.size()), 0.0f, false);
        EXPECT_EQ(r.mean, 0.0f);
        EXPECT_EQ(r.critical, 0.0f);
        EXPECT_EQ(r.adjacent, 0.0f);
    }
    // The zero velocity takes no part, which leaves two values, one too few for a critical value.
    CProfile two = profileWithVelocities({4.0f, 3.0f, 0.0f});
    EXPECT_EQ(two.stats().velocityCritical, 0.0f);
    EXPECT_EQ(two.abnormalPointCount(), 0); // only a negative value would be below 0
}

TEST(Statistics, ImportedModeComputesOnlyMeansAndKeepsTypedValues) {
    CProfile p = profileWithVelocities({4.0f, 4.0f, 3.0f});
    p.setJudgeMode(1);
    p.setAmplitudeCritical(99.0f);
    p.setVelocityCritical(3.8f);
    // Repeated recomputation must neither overwrite the typed critical values nor let the means
    // drift.
    for (int i = 0; i < 3; ++i)
        p.recompute();
    const ProfileStats& s = p.stats();
    EXPECT_NEAR(s.velocityMean, 3.667, 5e-4);
    EXPECT_NEAR(s.velocityStdDev, 0.577, 5e-4);
    EXPECT_NEAR(s.velocityCv, 0.157, 5e-4);
    EXPECT_FLOAT_EQ(s.amplitudeMean, 100.0f);
    EXPECT_FLOAT_EQ(s.amplitudeCritical, 99.0f);
    EXPECT_FLOAT_EQ(s.velocityCritical, 3.8f);
    // Only 3.0 lies below the typed 3.8; the amplitudes of 100 stay above 99.
    EXPECT_EQ(p.abnormalPointCount(), 1);
    // Back to built-in: the computed critical value replaces the typed one.
    p.setJudgeMode(0);
    // All three values stay in: 3.667 - 1.65 * 0.577 = 2.714, and 3.0 is above that.
    EXPECT_NEAR(p.stats().velocityCritical, 2.714, 5e-4);
}

// The frequency has no typed values in 引入 mode: its row is the same in both modes, from
// the first computation on (a file opened in 引入 mode) and after an edit.
TEST(Statistics, FrequencyRowDoesNotDependOnTheJudgeMode) {
    auto make = [](int judgeMode) {
        CProfile p = profileWithVelocities({4.0f, 4.1f, 4.0f, 3.9f, 4.0f, 4.1f});
        const float kHz[] = {40, 42, 44, 41, 43, 30};
        for (int i = 0; i < 6; ++i)
            p.editablePoint(i)->frequency = kHz[i];
        // Written to the header directly, so recompute() meets the mode as it would in a loaded
        // file, without setJudgeMode() having run.
        p.mutableHeader().judgeMode = std::int16_t(judgeMode);
        p.recompute();
        return p;
    };
    auto row = [](const CProfile& p) {
        const ProfileStats& s = p.stats();
        return std::vector<float>{s.frequencyMean, s.frequencyStdDev, s.frequencyCv,
                                  s.frequencyCritical, s.frequencyAdjacent};
    };
    CProfile builtIn = make(0);
    const std::vector<float> expected = row(builtIn);
    // Guards the comparisons below, which would also pass if both modes gave a critical value of
    // 0.
    ASSERT_GT(expected[3], 0.0f);
    EXPECT_EQ(row(make(1)), expected);
    builtIn.setJudgeMode(1);
    EXPECT_EQ(row(builtIn), expected);
    // Replacing the outlier 30 changes the row, so the last check cannot pass on stale numbers.
    builtIn.editablePoint(5)->frequency = 42;
    builtIn.recompute();
    const std::vector<float> edited = row(builtIn);
    EXPECT_NE(edited, expected);
    builtIn.setJudgeMode(0);
    EXPECT_EQ(row(builtIn), edited);
}

// A sound time of 0 gives velocity 0 instead of a division by zero. The tiny time still gives 1000
// / 0.0004 = 2500000, which would swamp the mean if it were counted.
TEST(Statistics, PointsWithoutFirstArrival) {
    CProfile p = profileWithVelocities({4, 4, 4, 4});
    p.setPointSoundTime(0, 0.0f);
    p.setPointSoundTime(1, 0.0004f);
    EXPECT_EQ(p.points()[0].velocity, 0.0f);
    EXPECT_FLOAT_EQ(p.points()[1].velocity, 1000.0f / 0.0004f);
    // Neither takes part: the velocity mean is over the two remaining points.
    p.setJudgeMode(1);
    EXPECT_FLOAT_EQ(p.stats().velocityMean, 4.0f);
}

// The comparison is strict. Raising only the amplitude limit to 100.01 makes all three points
// abnormal although their velocities are normal, so one failing quantity is enough.
TEST(Statistics, ValueEqualToCriticalIsNormal) {
    CProfile p = profileWithVelocities({4, 4, 4});
    p.setJudgeMode(1);
    p.setVelocityCritical(4.0f);
    p.setAmplitudeCritical(100.0f);
    EXPECT_EQ(p.abnormalPointCount(), 0);
    p.setAmplitudeCritical(100.01f);
    EXPECT_EQ(p.abnormalPointCount(), 3);
}

TEST(Statistics, NoNaNFromZeroMeansOrDamagedValues) {
    // A mean of 0 gives a coefficient of variation of 0, not NaN.
    std::vector<float> zeros = {0.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(basicStats(zeros.data(), 4).cv, 0.0f);
    EXPECT_EQ(iterativeStats(zeros.data(), 4, -1.0f, false).cv, 0.0f);

    CProfile p = profileWithVelocities({4.2f, 4.1f, 4.0f, 4.0f, 3.9f});
    MeasPoint* m = p.editablePoint(2);
    m->amplitude = std::numeric_limits<float>::quiet_NaN();
    m->frequency = std::numeric_limits<float>::infinity();
    p.editablePoint(3)->soundTime = std::numeric_limits<float>::quiet_NaN();
    p.recompute();
    // Walks 15 floats from velocityMean on, so it depends on ProfileStats keeping them adjacent
    // and in this place.
    const float* f = &p.stats().velocityMean;
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(std::isfinite(f[i])) << i;
    EXPECT_EQ(p.points()[3].velocity, 0.0f);
}

// PSD is the squared change in sound time from the previous point divided by the depth step: 50 *
// 50 / 0.25 = 10000. The first point has no predecessor and gets 0.
TEST(Statistics, PsdSlopeCriterion) {
    CProfile p = profileWithVelocities({4, 5, 4, 4}, 1000); // 250, 200, 250, 250 us
    p.editablePoint(3)->position = p.points()[2].position;  // same depth: no slope
    p.recompute();
    EXPECT_EQ(p.points()[0].psd, 0.0f);
    EXPECT_FLOAT_EQ(p.points()[1].psd, 50.0f * 50.0f / 0.25f);
    EXPECT_FLOAT_EQ(p.points()[2].psd, 50.0f * 50.0f / 0.25f);
    EXPECT_EQ(p.points()[3].psd, 0.0f);

    // The same sound times give no PSD at any point when the fixture's third argument is 2.
    CProfile grid = profileWithVelocities({4, 5, 4, 4}, 1000, 2);
    for (const MeasPoint& m : grid.points())
        EXPECT_EQ(m.psd, 0.0f);
}

// The statistics functions reorder the caller's buffer, so pass a copy when the original order
// matters.
TEST(Statistics, SortedResultDoesNotDependOnOrder) {
    std::vector<float> a = {3.9f, 4.2f, 3.0f, 4.0f, 4.1f, 4.0f};
    std::vector<float> b = {4.2f, 4.1f, 4.0f, 4.0f, 3.9f, 3.0f};
    IterativeStats ra = iterativeStats(a.data(), 6, 0, false);
    IterativeStats rb = iterativeStats(b.data(), 6, 0, false);
    EXPECT_EQ(ra.mean, rb.mean);
    EXPECT_EQ(ra.critical, rb.critical);
    EXPECT_EQ(a, b); // sorted in place, largest first
}

TEST(Statistics, LongListsSortLikeShortOnes) {
    // Long lists take another sort than short ones; both must give the same order.
    std::vector<float> values;
    std::uint32_t state = 12345;
    for (int i = 0; i < 5000; ++i) {
        // Unsigned wraparound makes this sequence identical on every run; the values below fall
        // between about -103 and 103, with many repeats.
        state = state * 1664525u + 1013904223u;
        float v = float(int(state >> 8) % 20001 - 10000) / 97.0f;
        values.push_back(i % 50 == 0 ? 0.0f : i % 77 == 0 ? -0.0f : v);
    }
    // Values near the limits of float catch a sort that mishandles exponents or signs; the tiny
    // positive one must land just ahead of the zeros.
    values.push_back(3.4e38f);
    values.push_back(-3.4e38f);
    values.push_back(1e-45f);
    std::vector<float> expect = values;
    std::sort(expect.begin(), expect.end(), std::greater<float>());
    BasicStats s = basicStats(values.data(), int(values.size()));
    // 0.0 and -0.0 compare equal, so their order among themselves is not checked.
    EXPECT_EQ(values, expect);
    EXPECT_TRUE(std::isfinite(s.mean));
}
