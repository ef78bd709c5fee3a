/*
 * Checks what a CProfile answers about itself: values derived from header codes, the state of a
 * new profile, and how point access and selection treat an index out of range. Out-of-range input
 * gets a defined fallback in these tests.
 */
#include <gtest/gtest.h>

#include "ProfileBuilder.h"

using namespace vardex;
using vardex::fixtures::profileWithVelocities;

TEST(Model, SamplingPeriodByCode) {
    // Codes 0 to 7 double the period from 0.05, so code 3 gives 0.05 * 8 = 0.4. Codes outside that
    // range fall back to the same 0.4.
    const std::pair<int, float> cases[] = {{0, 0.05f}, {1, 0.1f}, {2, 0.2f},  {3, 0.4f},
                                           {4, 0.8f},  {5, 1.6f}, {6, 3.2f},  {7, 6.4f},
                                           {-1, 0.4f}, {8, 0.4f}, {100, 0.4f}};
    for (auto [code, period] : cases) {
        CProfile p;
        p.mutableHeader().samplingPeriodCode = static_cast<std::int16_t>(code);
        EXPECT_FLOAT_EQ(p.samplingPeriod(), period) << "code " << code;
    }
}

TEST(Model, ColumnsAndRows) {
    CProfile p;
    for (auto [columns, single] : {std::pair{0, true}, {1, true}, {2, false}}) {
        p.mutableHeader().columnCount = static_cast<std::int16_t>(columns);
        EXPECT_EQ(p.isSingleColumn(), single) << columns;
    }
    p.mutableHeader().columnCount = 4;
    p.setPoints(std::vector<MeasPoint>(40));
    EXPECT_EQ(p.rowCount(), 10);
    // 41 points in 4 columns still make 10 rows: the division rounds down and the leftover point
    // adds none.
    p.setPoints(std::vector<MeasPoint>(41));
    EXPECT_EQ(p.rowCount(), 10);
}

TEST(Model, NewProfileIsAllZero) {
    CProfile p;
    const ProfileStats& s = p.stats();
    // Walks the statistics as 15 floats in a row from velocityMean, so it depends on that field
    // order and type.
    const float* f = &s.velocityMean;
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(f[i], 0.0f) << i;
    EXPECT_EQ(p.pointCount(), 0);
    EXPECT_EQ(p.hasCurrentPoint(), 0);
    EXPECT_EQ(p.projectName(), "");
    // No point at all: pointAt still gives a (zero) point instead of reading outside.
    EXPECT_EQ(p.pointAt(0).soundTime, 0.0f);
    EXPECT_EQ(p.currentPointOrNull(), nullptr);
}

TEST(Model, PointAtOutsideGivesFirstPoint) {
    CProfile p = profileWithVelocities({4.0f, 3.0f, 2.0f});
    // Compares addresses, so pointAt must return a reference to the stored point, not a copy.
    // Index 3 equals the count and is the first one outside.
    EXPECT_EQ(&p.pointAt(-1), &p.points()[0]);
    EXPECT_EQ(&p.pointAt(3), &p.points()[0]);
    EXPECT_EQ(&p.pointAt(2), &p.points()[2]);
}

TEST(Model, SelectPoint) {
    CProfile p = profileWithVelocities({4, 4, 4, 4, 4});
    struct Case {
        int index, current, end, has;
    } cases[] = {{0, 0, 1, 1}, {2, 2, 0, 1}, {4, 4, 1, 1}, {5, 4, 1, 0}, {-1, 4, 1, 0}};
    // The cases share one profile and their order matters: the refused indexes 5 and -1 keep
    // current point 4 and its end flag from the case before, and just the has flag drops to 0.
    for (const Case& c : cases) {
        p.selectPoint(c.index);
        EXPECT_EQ(p.currentPoint(), c.current) << c.index;
        EXPECT_EQ(p.currentIsEndPoint(), c.end) << c.index;
        EXPECT_EQ(p.hasCurrentPoint(), c.has) << c.index;
    }

    CProfile one = profileWithVelocities({4});
    one.selectPoint(0);
    EXPECT_EQ(one.currentIsEndPoint(), 1);
}
