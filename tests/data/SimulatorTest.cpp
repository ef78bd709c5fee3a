/*
 * Checks that simulated tests are repeatable, consistent in themselves and valid as raw files.
 * Options go into simulateProfile for the profile alone, or into simulate, which also tells for
 * each point how severe its defect is and whether it lacks an arrival. The tests hold those
 * answers against what the profile judges and what the waves show, using swing to measure a
 * stretch of wave and arrivalIndex to find where the signal should start. The last test sends
 * extreme options through serializeProfile and parseProfile.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CProfile.h"
#include "RawFile.h"
#include "Simulator.h"

using namespace vardex;

namespace {

// The largest distance of a sample from the zero line in [from, to).
double swing(const MeasPoint& p, int from, int to) {
    // The range is clamped to the record, and an empty one gives 0, which passes a check for
    // silence and fails a check for a signal. The zero line lies between two sample values, so a
    // sample resting at 127 or 128 counts as 0.5.
    double most = 0;
    for (int k = std::max(0, from); k < std::min(kWaveSamples, to); ++k)
        most = std::max(most, std::fabs(p.wave[k] - 127.5));
    return most;
}

// Turns a sound time back into a sample position: the correction is added again, the fixed 30
// taken off, the rest divided by the sampling period and the point's delay added. With no
// correction or delay, 70 us at 0.4 us per sample gives (70 - 30) / 0.4 = 100. The result is
// usually fractional.
double arrivalIndex(const CProfile& profile, const MeasPoint& p) {
    return (profile.timeCorrection() + p.soundTime - 30.0) / profile.samplingPeriod() + p.waveDelay;
}

} // namespace

TEST(Simulator, SameSeedSameBytesOtherSeedOtherTest) {
    SimulationOptions o;
    o.seed = 42;
    auto a = serializeProfile(simulateProfile(o));
    auto b = serializeProfile(simulateProfile(o));
    EXPECT_EQ(a, b);
    o.seed = 43;
    EXPECT_NE(a, serializeProfile(simulateProfile(o)));
}

// The first arrival sits at the sample the sound time implies: only noise before it, a
// clear swing within a quarter period of the main frequency after it.
struct ArrivalCase {
    int periodCode; // -1: the simulator's choice
    int distanceMm;
    int columns;
};

class SimulatorArrival : public ::testing::TestWithParam<ArrivalCase> {};

TEST_P(SimulatorArrival, WaveStartsAtTheSampleOfTheSoundTime) {
    ArrivalCase c = GetParam();
    SimulationOptions o;
    // A grid gets ten full rows, so 8 columns make 80 points.
    o.points = c.columns > 1 ? c.columns * 10 : 200;
    o.columns = c.columns;
    o.periodCode = c.periodCode;
    o.distanceMm = c.distanceMm;
    o.seed = 7;
    CProfile p = simulateProfile(o);
    ASSERT_EQ(p.pointCount(), o.points);
    int checked = 0;
    for (const MeasPoint& m : p.points()) {
        // A point without arrival has sound time 0 and no start to look for.
        if (m.soundTime <= 0)
            continue;
        double at = arrivalIndex(p, m);
        // The margins leave wave on both sides of the arrival, so the two swing checks below have
        // samples to look at.
        ASSERT_GT(at, 8) << "arrival too close to the start of the record";
        ASSERT_LT(at, kWaveSamples - 64) << "arrival too close to the end of the record";
        // The first whole sample at or after the arrival. For 100.3 it is 101: samples 0 to 99
        // must be quiet, and sample 100, right at the edge, is left out.
        int onset = int(std::ceil(at));
        EXPECT_LE(swing(m, 0, onset - 1), 2.0) << "signal before the first arrival";
        // A quarter period of the main frequency, in samples.
        int quarter = std::max(2, int(1000.0 / m.frequency / 4 / p.samplingPeriod()));
        // At 50 kHz and 0.4 us per sample a quarter period is 1000 / 50 / 4 / 0.4 = 12.5, cut to
        // 12 samples; the lower limit of 2 keeps the window usable at coarse sampling.
        EXPECT_GE(swing(m, onset, onset + quarter + 1), 3.0) << "no first arrival";
        ++checked;
    }
    // Guards the skip above: if too many points had no sound time, the loop would pass without
    // having checked much. Of 200 points more than 180 must be checked.
    EXPECT_GT(checked, o.points * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(PeriodsDistancesAndGrids, SimulatorArrival,
                         ::testing::Values(ArrivalCase{3, 300, 1}, ArrivalCase{0, 150, 1},
                                           ArrivalCase{5, 2000, 1}, ArrivalCase{-1, 50, 1},
                                           ArrivalCase{-1, 1200, 1}, ArrivalCase{-1, 6000, 1},
                                           ArrivalCase{-1, 400, 8}));

TEST(Simulator, PileHasTwoDefectZonesThatAreAbnormalAndAFewPointsWithoutArrival) {
    SimulationOptions o; // a pile of 300 points
    Simulation sim = simulate(o);
    const CProfile& p = sim.profile;
    ASSERT_TRUE(p.isSingleColumn());
    ASSERT_EQ(p.pointCount(), 300);

    // Two separate runs of defect points.
    int zones = 0;
    // Counts the points where a run begins, that is, a defect whose predecessor has none; testing
    // i == 0 first keeps the index from going below zero. Zones that touch would count as one, so
    // 2 also means a gap between them.
    for (int i = 0; i < 300; ++i)
        if (sim.severity[i] > 0 && (i == 0 || sim.severity[i - 1] == 0))
            ++zones;
    EXPECT_EQ(zones, 2);

    int soundAbnormal = 0, missing = 0;
    for (int i = 0; i < 300; ++i) {
        const MeasPoint& m = p.points()[i];
        // Only clear defects must be judged abnormal; severities between 0 and 0.5 are held to
        // neither this rule nor the one for sound concrete.
        if (sim.severity[i] >= 0.5f) {
            EXPECT_TRUE(p.isAbnormal(m)) << "defect point " << i << " not abnormal";
        }
        if (sim.severity[i] == 0 && p.isAbnormal(m))
            ++soundAbnormal;
        // The marker, the zero results and the flat wave must agree, over the whole record.
        if (sim.noArrival[i]) {
            ++missing;
            EXPECT_EQ(m.soundTime, 0.0f);
            EXPECT_EQ(m.velocity, 0.0f);
            EXPECT_LE(swing(m, 0, kWaveSamples), 2.0) << "a point without arrival has a signal";
        }
    }
    EXPECT_LE(soundAbnormal, 6) << "sound concrete judged abnormal too often";
    EXPECT_GE(missing, 1);
    EXPECT_LE(missing, 5);

    // Sound concrete near 4 km/s, frequencies in the range of the probes.
    EXPECT_GT(p.stats().velocityMean, 3.8f);
    EXPECT_LT(p.stats().velocityMean, 4.4f);
    for (const MeasPoint& m : p.points())
        if (m.soundTime > 0) {
            EXPECT_GE(m.frequency, 25.0f);
            EXPECT_LE(m.frequency, 65.0f);
        }
}

TEST(Simulator, GridHasRowsOfColumnsAndOneDefectPatch) {
    SimulationOptions o;
    o.points = 80;
    o.columns = 8;
    Simulation sim = simulate(o);
    const CProfile& p = sim.profile;
    EXPECT_EQ(p.columnCount(), 8);
    EXPECT_EQ(p.rowCount(), 10);
    // A row shares its position; the next row lies one spacing further.
    EXPECT_EQ(p.points()[0].position, p.points()[7].position);
    // Points are stored row by row, so index 7 ends the first row and index 8 starts the second.
    EXPECT_NEAR(p.points()[8].position - p.points()[0].position, p.pointSpacing(), 1e-6);
    int defect = 0;
    for (int i = 0; i < 80; ++i)
        if (sim.severity[i] >= 0.5f) {
            ++defect;
            EXPECT_TRUE(p.isAbnormal(p.points()[i])) << "defect cell " << i;
        }
    // The defect must exist but cover less than half of the 80 cells.
    EXPECT_GE(defect, 1);
    EXPECT_LT(defect, 40);
}

TEST(Simulator, HeaderIsAPlausibleTestWithReservedFieldsZero) {
    CProfile p = simulateProfile({});
    const ProfileHeader& h = p.header();
    EXPECT_EQ(p.distance(), 300);
    EXPECT_EQ(h.samplingPeriodCode, 3); // 0.4 us for a 300 mm test
    EXPECT_EQ(p.judgeMode(), 0);
    EXPECT_FALSE(p.projectName().empty());
    EXPECT_FALSE(p.memberName().empty());
    // "YYYY年MM月DD日": the panel reads the year, month and day at bytes 0-3, 6-7, 10-11.
    std::string date = p.testDateBytes();
    // Eight digits and three characters of two bytes each in the file's encoding make 14 bytes.
    // This must hold before the substr calls below, which count in these bytes; testDate counts 年
    // as three, being UTF-8.
    ASSERT_EQ(date.size(), 14u);
    EXPECT_EQ(p.testDate().substr(4, 3), "年");
    int month = std::stoi(date.substr(6, 2)), day = std::stoi(date.substr(10, 2));
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 12);
    EXPECT_GE(day, 1);
    EXPECT_LE(day, 31);
    // Generic so that it takes reserved arrays of differing lengths.
    auto allZero = [](const auto& field) {
        return std::all_of(std::begin(field), std::end(field), [](auto b) { return b == 0; });
    };
    EXPECT_TRUE(allZero(h.reserved1) && allZero(h.reserved4) && allZero(h.reserved6) &&
                allZero(h.reserved9) && allZero(h.reserved10));
    // The OR of the four single fields is zero only when each of them is.
    EXPECT_EQ(h.reserved3 | h.reserved5 | h.reserved7 | h.reserved8, 0);
    EXPECT_STREQ(p.points()[0].label, "001");
    EXPECT_STREQ(p.points()[299].label, "300");
    EXPECT_FALSE(p.isModified());
}

TEST(Simulator, ExtremeOptionsStayInsideTheFormat) {
    // Covers a single point, one row alone, far more defects than points, an empty test and the
    // largest count the format allows.
    struct Case {
        int points, columns, defects;
    } cases[] = {{1, 1, -1}, {2, 2, 5}, {5, 1, 100}, {0, 1, -1}, {kMaxPoints, 1, 3}};
    for (Case c : cases) {
        SimulationOptions o;
        o.points = c.points;
        o.columns = c.columns;
        o.defects = c.defects;
        CProfile p = simulateProfile(o);
        EXPECT_EQ(p.pointCount(), c.points);
        CProfile back;
        auto bytes = serializeProfile(p);
        ReadResult r = parseProfile(back, bytes.data(), bytes.size());
        // Reading back without problems shows that the count in the header matches the records
        // written.
        EXPECT_TRUE(r.loaded && r.problems.empty()) << c.points << " points";
    }
}
