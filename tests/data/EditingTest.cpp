/*
 * Checks the edits a CProfile takes in memory: distance, time correction, inserting and deleting
 * points, labels and text fields. The tests build a profile from chosen velocities, call setters
 * and read the points back. Velocity is distance over sound time, so the inputs are picked to give
 * round times, such as 200 / 4 = 50 us. Inserting and deleting act on the current point, so
 * selectPoint comes first. Several tests also check the modified flag.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "GbkText.h"
#include "ProfileBuilder.h"

using namespace vardex;
using fixtures::profileWithVelocities;

namespace {

// Gathers the labels in point order, so one comparison shows a gap, a duplicate or a wrong count
// in the numbering.
std::vector<std::string> labels(const CProfile& p) {
    std::vector<std::string> out;
    for (const MeasPoint& m : p.points())
        out.push_back(fieldBytes(m.label, sizeof m.label));
    return out;
}

} // namespace

TEST(Editing, SetDistanceOverwritesEveryPoint) {
    CProfile p = profileWithVelocities({4, 4, 0}, 200); // 50 us, 50 us, no arrival
    // Gives one point a distance of its own, 180 / 50 = 3.6. Its velocity must still come out as
    // 250 / 50 = 5 below, which shows that the common distance replaces it.
    p.setPointDistance(1, 180);
    p.setDistance(250);
    EXPECT_EQ(p.distance(), 250);
    EXPECT_FLOAT_EQ(p.points()[0].velocity, 5.0f);
    EXPECT_FLOAT_EQ(p.points()[1].velocity, 5.0f);
    EXPECT_EQ(p.points()[2].velocity, 0.0f);
    p.setDistance(40000); // beyond the int16 field: held at its end, not wrapped
    EXPECT_EQ(p.distance(), 32767);
}

TEST(Editing, TimeCorrectionShiftsTimes) {
    CProfile p = profileWithVelocities({5.0f}, 300); // 60 us
    p.setTimeCorrection(1.5f);
    EXPECT_FLOAT_EQ(p.points()[0].soundTime, 58.5f);
    EXPECT_FLOAT_EQ(p.points()[0].velocity, 300.0f / 58.5f);
    // Taking the correction back adds the 1.5 us again. The float sum may be off by a rounding,
    // hence the tolerance.
    p.setTimeCorrection(0.0f);
    EXPECT_NEAR(p.points()[0].soundTime, 60.0f, 1e-4);
    // Writing the same correction again does not move the times by a rounding.
    p.setTimeCorrection(0.1f);
    float t = p.points()[0].soundTime;
    for (int i = 0; i < 10; ++i)
        p.setTimeCorrection(0.1f);
    EXPECT_EQ(p.points()[0].soundTime, t);
}

TEST(Editing, TimeCorrectionLeavesPointsWithoutFirstArrival) {
    CProfile p = profileWithVelocities({5.0f, 0.0f}, 300); // 60 us and no arrival
    // Written straight into the header, so the times stay put. The setter then shifts by old minus
    // new, 1.7 - 1.5 = 0.2, and 60 becomes 60.2. A time of zero means no arrival and must not
    // become 0.2.
    p.mutableHeader().timeCorrection = 1.7f;
    p.setTimeCorrection(1.5f);
    EXPECT_FLOAT_EQ(p.points()[0].soundTime, 60.2f);
    EXPECT_EQ(p.points()[1].soundTime, 0.0f);
    EXPECT_EQ(p.points()[1].velocity, 0.0f);
}

TEST(Editing, InsertAtEnds) {
    CProfile p = profileWithVelocities({4.0f, 4.1f, 4.2f, 4.3f, 4.4f});
    p.selectPoint(0);
    p.insertPoint();
    EXPECT_EQ(labels(p), (std::vector<std::string>{"001", "002", "003", "004", "005", "006"}));
    EXPECT_EQ(p.points()[0].soundTime, p.points()[1].soundTime);
    EXPECT_EQ(std::memcmp(p.points()[0].wave, p.points()[1].wave, kWaveSamples), 0);
    EXPECT_EQ(p.currentPoint(), 0);
    EXPECT_TRUE(p.isModified());

    // The last of six points: the copy goes after it, and the selection stays on index 5, now the
    // last but one.
    p.selectPoint(5);
    p.insertPoint();
    EXPECT_EQ(p.pointCount(), 7);
    EXPECT_EQ(p.points()[6].soundTime, p.points()[5].soundTime);
    EXPECT_EQ(p.currentPoint(), 5);

    p.selectPoint(3);
    p.insertPoint(); // a middle point: nothing
    EXPECT_EQ(p.pointCount(), 7);

    // A lone point counts as an end, so it can be doubled.
    CProfile one = profileWithVelocities({4.0f});
    one.selectPoint(0);
    one.insertPoint();
    EXPECT_EQ(one.pointCount(), 2);
}

TEST(Editing, DeleteKeepsStatisticsUntilNextRecompute) {
    CProfile p = profileWithVelocities({4.0f, 4.1f, 3.0f, 4.3f, 4.4f});
    // Taken before the delete and compared exactly afterwards: deleting renumbers the labels but
    // leaves the statistics as they were.
    float mean = p.stats().velocityMean;
    p.selectPoint(2);
    p.deletePoint();
    EXPECT_EQ(labels(p), (std::vector<std::string>{"001", "002", "003", "004"}));
    EXPECT_FLOAT_EQ(p.points()[2].velocity, 4.3f);
    EXPECT_EQ(p.stats().velocityMean, mean);
    EXPECT_EQ(p.currentPoint(), 2);
}

TEST(Editing, DeletingTheLastPointMakesTheNewLastCurrent) {
    CProfile p = profileWithVelocities({4, 4, 4});
    p.selectPoint(2);
    p.deletePoint();
    EXPECT_EQ(p.currentPoint(), 1);
    EXPECT_EQ(p.hasCurrentPoint(), 1);
    EXPECT_EQ(p.currentIsEndPoint(), 1);
    // No new selectPoint is needed: the selection moves to the new last point, so repeated deletes
    // empty the profile.
    p.deletePoint();
    p.deletePoint();
    EXPECT_EQ(p.pointCount(), 0);
    EXPECT_EQ(p.hasCurrentPoint(), 0);
    EXPECT_EQ(p.currentPointOrNull(), nullptr);
    p.deletePoint(); // nothing left: nothing happens
    p.insertPoint();
    EXPECT_EQ(p.pointCount(), 0);
}

TEST(Editing, RenumberKeepsCharactersThreeToFive) {
    CProfile p = profileWithVelocities(std::vector<float>(1234, 4.0f));
    std::memcpy(p.editablePoint(0)->label, "999abcX", 7);
    std::memset(p.editablePoint(1233)->label, 0, 7);
    p.renumberLabels();
    EXPECT_EQ(std::string(p.points()[0].label, 6), "001abc");
    EXPECT_EQ(p.points()[0].label[6], '\0');
    EXPECT_EQ(fieldBytes(p.points()[99].label, 7), "100");
    // From 1000 points on labels repeat: point 1234 gets the same digits as point 123.
    EXPECT_EQ(fieldBytes(p.points()[1233].label, 7), "123"); // four digits: the first three
}

TEST(Editing, TextSettersCutWithoutSplittingCharacters) {
    CProfile p;
    std::string longName;
    for (int i = 0; i < 12; ++i)
        longName += "桩"; // 24 GBK bytes; the member field keeps 19
    p.setMemberName(longName);
    // Counted in UTF-8, where this character takes three bytes. A tenth would need GBK bytes 19
    // and 20, one more than fits.
    EXPECT_EQ(p.memberName(), longName.substr(0, 9 * 3)); // nine characters, 18 bytes
    p.setProjectName("测试😀工程");                        // GBK has no emoji
    EXPECT_EQ(p.projectName(), "测试?工程");
    p.setTestDate("2008年03月05日");
    std::string bytes = p.testDateBytes();
    // Four digits, then two-byte characters at 4, 8 and 12 with two digits between them. The
    // assertion stops the test before substr could throw on a shorter string.
    ASSERT_EQ(bytes.size(), 14u);
    EXPECT_EQ(bytes.substr(0, 4), "2008");
    EXPECT_EQ(bytes.substr(6, 2), "03");
    EXPECT_EQ(bytes.substr(10, 2), "05");
    EXPECT_TRUE(p.isModified());
}

// Relies on the builder handing over a profile that is not yet marked modified.
TEST(Editing, StoringTheSameValueIsNotAnEdit) {
    CProfile p = profileWithVelocities({4, 4, 4});
    p.setDistance(p.distance());
    p.setJudgeMode(0);
    p.setPointSoundTime(0, p.points()[0].soundTime);
    p.setProjectName("");
    EXPECT_FALSE(p.isModified());
}
