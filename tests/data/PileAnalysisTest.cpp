// The pile integrity engine against hand-worked piles: the exclusion and v0, the pile's
// critical velocity, amplitude and velocity severities, continuity, lateral share, the
// class rules, zones, overrides and the hand-set class.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PileAnalysis.h"
#include "PileSimulator.h"
#include "ProfileBuilder.h"

using namespace vardex;
using fixtures::profileWithVelocities;

namespace {

// Moves every point of a profile `shift` metres deeper and sets the amplitudes when given.
void adjust(CProfile& p, double shift, const std::vector<float>& amplitudes = {}) {
    // Works on a copy of the points and hands it back whole. recompute() comes after setPoints, so
    // that what is derived from the points is derived from the new ones.
    std::vector<MeasPoint> points = p.points();
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The sum is formed in double and rounded once to the float that a point stores.
        points[i].position = float(double(points[i].position) + shift);
        // A list shorter than the profile changes only the first points, and the empty default
        // leaves all amplitudes as they were.
        if (i < amplitudes.size())
            points[i].amplitude = amplitudes[i];
    }
    p.setPoints(std::move(points));
    p.recompute();
}

// A profile from a pattern, one character per line (0.25 m apart): '.' sound (4.2 km/s),
// 's' slight (3.9), 'o' obvious (3.6), 'S' severe (3.2) against v_c = 4.0 by hand, 'x' no
// first arrival. Amplitudes are all 100 dB, so no line is amplitude-abnormal.
CProfile patternProfile(const std::string& pattern, double shift = 0) {
    // Against 4.0 km/s the letters give the ratios 0.975, 0.9 and 0.8. A character not named in
    // the chain counts as sound, and an empty pattern gives a profile without lines.
    std::vector<float> v;
    for (char c : pattern)
        v.push_back(c == 's' ? 3.9f : c == 'o' ? 3.6f : c == 'S' ? 3.2f : c == 'x' ? 0.0f : 4.2f);
    CProfile p = profileWithVelocities(v);
    if (shift != 0)
        adjust(p, shift);
    return p;
}

// Owns the profiles of a pile while it is analysed.
struct Pile {
    // A deque, because inputs points into it: push_back on a deque leaves references to its
    // elements valid, while a growing vector would move them. Copying a Pile would leave the
    // copy's inputs pointing at the profiles of the first.
    std::deque<CProfile> profiles;
    std::vector<PileProfileInput> inputs;

    // Stores the profile together with an input that has no name and no file. The reference
    // returned is to the stored profile, so a test can still change it before analysePile reads it
    // through the pointer.
    CProfile& add(CProfile p, std::vector<LineOverride> overrides = {}) {
        profiles.push_back(std::move(p));
        inputs.push_back({&profiles.back(), "", "", std::move(overrides)});
        return profiles.back();
    }
};

// Fixes the critical velocity for the whole pile, so that a line's severity does not depend on the
// statistics of the few velocities in a test. The value is passed on unchecked, which lets a test
// hand in -1.
PileDecisions handCritical(double vc) {
    PileDecisions d;
    d.velocityCritical = vc;
    return d;
}

// decidingZone is an index into reasons and is negative when no zone decides, which reads as
// PileRule::None.
PileRule decidingRule(const PileResult& r) {
    return r.decidingZone >= 0 ? r.reasons[std::size_t(r.decidingZone)].rule : PileRule::None;
}

// Asks for a text as well, so a warning with the right kind and profile but nothing to show does
// not count. Warnings about the pile as a whole carry profile -1.
bool hasWarning(const PileResult& r, PileWarningKind kind, int profile) {
    for (const PileWarning& w : r.warnings)
        if (w.kind == kind && w.profile == profile && !w.text.empty())
            return true;
    return false;
}

// 20 velocities alternating base + delta and base − delta: mean base, s = delta·√(20/19),
// no value leaves the set, λ = 1.64.
std::vector<float> alternating(float base, float delta) {
    // Even places get base + delta and odd ones base - delta, ten of each. The exclusion limit
    // lies 1.64 · √(20/19) ≈ 1.68 delta from the mean and the values only 1 delta, so all of them
    // stay.
    std::vector<float> v;
    for (int i = 0; i < 20; ++i)
        v.push_back(i % 2 ? base - delta : base + delta);
    return v;
}

} // namespace

// λ is the normal quantile at 1 - 1/m, rounded to two decimals: for m = 20 that is the quantile at
// 0.95, 1.6449, hence 1.64. Five is the smallest set for which the engine forms a criterion.
TEST(PileLambda, MatchesTheStandardsTable) {
    struct Case {
        int m;
        double lambda;
    } cases[] = {{10, 1.28},  {20, 1.64},  {50, 2.05},   {100, 2.33},
                 {200, 2.58}, {500, 2.88}, {1000, 3.09}, {5, 0.84}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(exclusionLambda(c.m), c.lambda) << c.m;
}

// Φ⁻¹ against an independent computation: bisection on the lower tail
// Φ(x) = erfc(−x/√2)/2, by symmetry for p above one half (where the tail keeps its digits).
TEST(PileLambda, QuantileAgreesWithBisectionOnTheNormalDistribution) {
    // Looks for the smaller of the two tails between -40 and 0 and turns the sign at the end for p
    // above one half. Φ(x) close to 1 would lose the digits that the small tail keeps.
    auto bisect = [](double p) {
        double tail = std::min(p, 1.0 - p), lo = -40, hi = 0;
        // Near 0 the width falls below 1e-15 after some 56 halvings. For p = 1e-300 the root is
        // near -37, where neighbouring doubles are about 7e-15 apart, so that width is never
        // reached and the cap of 200 ends the loop.
        for (int i = 0; i < 200 && hi - lo > 1e-15; ++i) {
            // Φ rises with x: a tail still too small at mid means that the root lies above it, so
            // lo moves up, and otherwise hi moves down.
            double mid = (lo + hi) / 2;
            (0.5 * std::erfc(-mid / std::sqrt(2.0)) < tail ? lo : hi) = mid;
        }
        double x = (lo + hi) / 2;
        return p > 0.5 ? -x : x;
    };
    // The tolerance is relative for quantiles beyond 1 and absolute below that, where a relative
    // one would shrink to nothing around p = 0.5.
    for (double p : {1e-300, 1e-20, 1e-9, 1e-4, 0.01, 0.02425, 0.075, 0.3, 0.5, 0.6, 0.9, 0.975,
                     0.9999, 1 - 1e-9})
        EXPECT_NEAR(normalQuantile(p), bisect(p), 1e-12 * std::max(1.0, std::fabs(bisect(p)))) << p;
    EXPECT_EQ(normalQuantile(0.5), 0.0);
    // The ends of the range have no finite quantile, so infinity is expected, and the sign is
    // checked as well.
    EXPECT_TRUE(std::isinf(normalQuantile(0.0)) && normalQuantile(0.0) < 0);
    EXPECT_TRUE(std::isinf(normalQuantile(1.0)) && normalQuantile(1.0) > 0);
    // λ for every set size a profile can have.
    for (int m = 2; m <= 32767; ++m) {
        // Scaled by 100 so that rounding to an integer is rounding λ to its second decimal.
        double x = bisect(1.0 - 1.0 / m) * 100.0;
        // Where the scaled value lies almost on a half, the last digits of the bisection would
        // decide which way it rounds, so such a size is left out instead of being compared by
        // chance.
        if (std::fabs(x - std::floor(x) - 0.5) > 1e-9) { // not within reach of a rounding tie
            ASSERT_DOUBLE_EQ(exclusionLambda(m), std::round(x) / 100.0) << m;
        }
    }
}

TEST(PileAnalysis, ExclusionRemovesLowThenHighValues) {
    // 3.0 goes first (m = 18, v01 ≈ 3.45), then 5.0 (m = 17, v02 ≈ 4.45); the 16 values
    // left (8 × 3.95, 8 × 4.05) have λ(16) = 1.53 and stay.
    std::vector<float> v{3.0f, 5.0f};
    // Eight values on each side of 4.0, so that the mean of what stays is 4.0 and every deviation
    // from it is 0.05.
    for (int i = 0; i < 16; ++i)
        v.push_back(i % 2 ? 3.95f : 4.05f);
    Pile pile;
    pile.add(profileWithVelocities(v));
    PileResult r = analysePile(pile.inputs);
    const PileProfileResult& p = r.profiles[0];
    // An ASSERT, because the lines below dereference optionals that are filled only when there is
    // a criterion.
    ASSERT_TRUE(p.hasVelocityCriterion);
    EXPECT_EQ(p.excludedLow, 1);
    EXPECT_EQ(p.excludedHigh, 1);
    EXPECT_DOUBLE_EQ(*p.lambda, 1.53);
    EXPECT_NEAR(*p.velocityMean, 4.0, 1e-6);
    // Sixteen deviations of 0.05, divided by n - 1 = 15: about 0.0516.
    EXPECT_NEAR(*p.velocityStdDev, 0.05 * std::sqrt(16.0 / 15.0), 1e-6);
    // C_v = 0.0516 / 4.0 ≈ 0.0129 is under 0.015, so v0 is worked out with 0.015 in its place: 4.0
    // · (1 - 0.015 · 1.53) ≈ 3.908.
    EXPECT_EQ(*p.cvBracket, CvBracket::Low);
    EXPECT_NEAR(*p.velocityProfileCritical, 4.0 * (1 - 0.015 * 1.53), 1e-6);
    // One profile: its own v0 is its critical value, and 3.0 is a severe line.
    EXPECT_EQ(r.velocityCriticalSource, VelocityCriticalSource::PerProfile);
    // With a single profile there is no value for the pile, so the optional stays empty and does
    // not repeat the profile's own.
    EXPECT_FALSE(r.pileVelocityCritical);
    EXPECT_EQ(*p.velocityCritical, *p.velocityProfileCritical);
    // Leaving the set affects only the statistics; the line is still judged. 3.0 / 3.908 ≈ 0.77
    // makes it severe, while the 5.0 taken out at the other end lies above the critical value and
    // is normal.
    EXPECT_EQ(p.lines[0].severity, LineSeverity::Severe);
    EXPECT_EQ(p.lines[1].severity, LineSeverity::None);
}

TEST(PileAnalysis, CoefficientOfVariationChoosesTheFormulaOfV0) {
    struct Case {
        float delta;
        CvBracket bracket;
        double v0;
    } cases[] = {
        {0.04f, CvBracket::Low, 4.0 * (1 - 0.015 * 1.64)},                      // C_v 0.0103
        {0.12f, CvBracket::Middle, 4.0 - 1.64 * 0.12 * std::sqrt(20.0 / 19.0)}, // C_v 0.0308
        {0.25f, CvBracket::High, 4.0 * (1 - 0.045 * 1.64)},                     // C_v 0.0641
    };
    for (const Case& c : cases) {
        Pile pile;
        pile.add(profileWithVelocities(alternating(4.0f, c.delta)));
        // Copied, not bound by reference: the result of analysePile is a temporary and its
        // profiles vector is gone at the end of the statement.
        const PileProfileResult p = analysePile(pile.inputs).profiles[0];
        EXPECT_EQ(p.excludedLow + p.excludedHigh, 0) << c.delta;
        EXPECT_DOUBLE_EQ(*p.lambda, 1.64);
        EXPECT_NEAR(*p.velocityCv, c.delta * std::sqrt(20.0 / 19.0) / 4.0, 1e-6) << c.delta;
        EXPECT_EQ(*p.cvBracket, c.bracket) << c.delta;
        // The limit is wider than for the statistics of exact numbers, since the velocities start
        // out as floats.
        EXPECT_NEAR(*p.velocityProfileCritical, c.v0, 1e-5) << c.delta;
    }
}

TEST(PileAnalysis, FewArrivalsGiveNoVelocityCriterion) {
    // Four lines with an arrival: no v0, no velocity test; the lines without an arrival are
    // still velocity-abnormal and severe, and take no part in the amplitude mean.
    Pile few;
    // This reference into the pile stays valid, and the amplitudes set through it next are the
    // ones that the analysis sees.
    CProfile& p = few.add(profileWithVelocities({4.2f, 0, 3.0f, 0, 4.1f, 4.0f}));
    // Shift 0 sets the amplitudes only. The two lines without an arrival get 10 dB: if they took
    // part, the mean would be 420 / 6 = 70 and not 100.
    adjust(p, 0, {100, 10, 100, 10, 100, 100});
    PileResult r = analysePile(few.inputs);
    const PileProfileResult& pr = r.profiles[0];
    EXPECT_FALSE(pr.hasVelocityCriterion);
    EXPECT_FALSE(pr.velocityProfileCritical);
    EXPECT_FALSE(pr.velocityCritical);
    EXPECT_EQ(pr.arrivalCount, 4);
    EXPECT_TRUE(hasWarning(r, PileWarningKind::FewArrivals, 0));
    EXPECT_DOUBLE_EQ(*pr.amplitudeMean, 100.0);
    EXPECT_FALSE(pr.lines[2].velocityAbnormal); // 3.0 km/s, but there is nothing to hold it to
    // With 10 dB these lines lie far under the critical amplitude, yet they are not marked for it:
    // without an arrival the amplitude is not judged, and the missing arrival alone makes the line
    // severe.
    for (int i : {1, 3}) {
        const PileLine& line = pr.lines[std::size_t(i)];
        EXPECT_FALSE(line.hasArrival);
        EXPECT_TRUE(line.velocityAbnormal);
        EXPECT_FALSE(line.amplitudeAbnormal);
        EXPECT_EQ(line.severity, LineSeverity::Severe);
    }
    // The lone profile is the whole section: a severe line is ≥ 50 % of it.
    EXPECT_EQ(r.suggestedClass, PileClass::IV);
    EXPECT_EQ(decidingRule(r), PileRule::SevereWide);

    // Exactly five: one pass with λ(5) = 0.84 and no exclusion, whatever the values.
    Pile five;
    // The mean is 18.2 / 5 = 3.64 and s about 0.92, so the limit would be 3.64 - 0.84 · 0.92 ≈
    // 2.86. The 2.0 lies under it and still stays, because a set of five loses nothing.
    five.add(profileWithVelocities({4.2f, 4.1f, 4.0f, 3.9f, 2.0f}));
    const PileProfileResult p5 = analysePile(five.inputs).profiles[0];
    ASSERT_TRUE(p5.hasVelocityCriterion);
    EXPECT_DOUBLE_EQ(*p5.lambda, 0.84);
    EXPECT_EQ(p5.excludedLow, 0);
    EXPECT_NEAR(*p5.velocityMean, 3.64, 1e-6);

    // A profile without lines is warned about and gives nothing.
    Pile empty;
    empty.add(CProfile());
    PileResult e = analysePile(empty.inputs);
    EXPECT_TRUE(hasWarning(e, PileWarningKind::NoLines, 0));
    EXPECT_EQ(e.suggestedClass, PileClass::I);
    EXPECT_TRUE(e.reasons.empty());
}

TEST(PileAnalysis, PileCriticalVelocityIsTheMeanOfThreeOrMoreProfiles) {
    // Profiles at 4.0, 4.2 and 4.4 km/s (δ 0.04, 0.042, 0.044: C_v < 0.015, v0 = v_m·0.9754)
    // and, where a case asks, a profile with only three arrivals.
    const double f = 1 - 0.015 * 1.64;
    struct Case {
        int profiles;
        bool withFew;
        VelocityCriticalSource source;
    } cases[] = {{2, false, VelocityCriticalSource::PerProfile},
                 {3, false, VelocityCriticalSource::PileMean},
                 {2, true, VelocityCriticalSource::PerProfile},
                 {3, true, VelocityCriticalSource::PileMean}};
    for (const Case& c : cases) {
        // The expected v0 values are 3.9016, 4.0967 and 4.2918. Their mean over three profiles is
        // 4.0967, which sum / c.profiles has to give.
        Pile pile;
        double sum = 0;
        for (int j = 0; j < c.profiles; ++j) {
            // One hundredth of the base as delta keeps C_v near 0.0103 for each profile, so the
            // same factor f applies to all of them.
            float base = 4.0f + 0.2f * float(j);
            pile.add(profileWithVelocities(alternating(base, base / 100)));
            sum += base * f;
        }
        // Three arrivals give no v0, so this profile does not count towards the three that a pile
        // mean needs: two good ones and this one still leave each profile its own value. It must
        // come last, as the check below takes the profile at the back.
        if (c.withFew)
            pile.add(profileWithVelocities({3.0f, 3.0f, 3.0f, 0, 0}));
        PileResult r = analysePile(pile.inputs);
        SCOPED_TRACE(std::to_string(c.profiles) + (c.withFew ? " and one with few arrivals" : ""));
        EXPECT_EQ(r.velocityCriticalSource, c.source);
        for (int j = 0; j < c.profiles; ++j)
            EXPECT_NEAR(*r.profiles[std::size_t(j)].velocityProfileCritical, (4.0 + 0.2 * j) * f,
                        1e-5);
        if (c.source == VelocityCriticalSource::PileMean) {
            EXPECT_NEAR(*r.pileVelocityCritical, sum / c.profiles, 1e-5);
            for (const PileProfileResult& p : r.profiles) // the one without v0 as well
                EXPECT_EQ(*p.velocityCritical, *r.pileVelocityCritical);
        } else {
            EXPECT_FALSE(r.pileVelocityCritical);
            // Compares the optionals themselves and not their contents, so a profile without a v0
            // has to have an empty critical value too.
            for (const PileProfileResult& p : r.profiles)
                EXPECT_EQ(p.velocityCritical, p.velocityProfileCritical);
        }
        if (c.withFew) {
            // 3.0 km/s lines are severe only where a pile value reaches them.
            const PileLine& line = r.profiles.back().lines[0];
            // Its 3.0 km/s is below the pile mean, but where each profile has only its own value
            // this one has nothing to be compared with.
            EXPECT_EQ(line.velocityAbnormal, c.source == VelocityCriticalSource::PileMean);
        }
    }

    // By hand: one value for every profile.
    Pile pile;
    pile.add(profileWithVelocities(alternating(4.0f, 0.04f)));
    pile.add(profileWithVelocities(alternating(4.4f, 0.04f)));
    // The hand value stands for the pile even with two profiles, which would not be enough for a
    // mean, and it replaces the v0 of both.
    PileResult r = analysePile(pile.inputs, {}, handCritical(4.3));
    EXPECT_EQ(r.velocityCriticalSource, VelocityCriticalSource::Hand);
    EXPECT_EQ(*r.pileVelocityCritical, 4.3);
    EXPECT_EQ(*r.profiles[0].velocityCritical, 4.3);
    EXPECT_TRUE(r.profiles[0].lines[0].velocityAbnormal); // 4.04 < 4.3
    // A value that is no velocity is ignored with a warning.
    PileResult bad = analysePile(pile.inputs, {}, handCritical(-1));
    // After the refused value the analysis goes on as if none had been given. The warning belongs
    // to no single profile, hence the -1.
    EXPECT_EQ(bad.velocityCriticalSource, VelocityCriticalSource::PerProfile);
    EXPECT_TRUE(hasWarning(bad, PileWarningKind::BadHandCritical, -1));
}

TEST(PileAnalysis, LowAndCoreVelocityLimitsWarnAndMakeSlowLinesSevere) {
    // v0 = 4.0 × 0.9754 = 3.9016 km/s.
    struct Case {
        // An empty optional turns the limit off. Either one only warns about the profile's v0 and
        // does not change it.
        std::optional<double> low, core;
        bool belowLow, aboveCore;
    } cases[] = {{3.5, 4.5, false, false},
                 {3.95, std::nullopt, true, false},
                 {std::nullopt, 3.9, false, true},
                 {3.9016 + 1e-3, 3.9016 - 1e-3, true, true}};
    // The last case puts the two limits 0.001 on either side of v0, the wrong way round on
    // purpose, so that both warnings have to come at once.
    for (const Case& c : cases) {
        Pile pile;
        pile.add(profileWithVelocities(alternating(4.0f, 0.04f)));
        PileSettings s;
        s.lowVelocity = c.low;
        s.coreVelocity = c.core;
        PileResult r = analysePile(pile.inputs, s);
        EXPECT_EQ(hasWarning(r, PileWarningKind::BelowLowVelocity, 0), c.belowLow);
        EXPECT_EQ(hasWarning(r, PileWarningKind::AboveCoreVelocity, 0), c.aboveCore);
    }

    // Severity by the ratio to v_c = 4.0 (by hand), and below v_L always severe.
    struct Line {
        // The low limit is absolute: 3.9 km/s is slight by its ratio of 0.975, but severe as soon
        // as the limit is 3.95.
        float v;
        std::optional<double> low;
        LineSeverity expected;
    } lines[] = {{4.0f, std::nullopt, LineSeverity::None}, // equal to v_c: normal
                 {3.9f, std::nullopt, LineSeverity::Slight},
                 {3.9f, 3.95, LineSeverity::Severe},
                 {3.6f, std::nullopt, LineSeverity::Obvious},
                 {3.2f, std::nullopt, LineSeverity::Severe}};
    for (const Line& c : lines) {
        Pile pile;
        // The line under test is at index 1 among five sound ones, so the profile has enough
        // arrivals for a criterion of its own and the hand value replaces it.
        CProfile& p = pile.add(profileWithVelocities({4.2f, c.v, 4.2f, 4.2f, 4.2f, 4.2f}));
        PileSettings s;
        s.lowVelocity = c.low;
        // v_c exactly the stored velocity of a 4.0 km/s line.
        double vc = c.v == 4.0f ? double(p.points()[1].velocity) : 4.0;
        const PileLine line = analysePile(pile.inputs, s, handCritical(vc)).profiles[0].lines[1];
        EXPECT_EQ(line.velocitySeverity, c.expected) << c.v;
        EXPECT_EQ(line.velocityAbnormal, c.expected != LineSeverity::None) << c.v;
    }
}

TEST(PileAnalysis, AmplitudeSeverityByTheDropBelowTheCriticalAmplitude) {
    // 18 lines at 100 dB and a pair 100 ± u: A_m = 100, A_c = 94, the low line's drop is
    // u − 6 dB; the settings move the brackets.
    struct Case {
        // A drop that equals a limit still belongs to the milder side: u = 6 puts the line at 94,
        // exactly critical and normal; u = 12 is a drop of 6 and slight, 12.5 a drop of 6.5 and
        // obvious.
        float u;
        double obviousDb, severeDb;
        LineSeverity expected;
    } cases[] = {{6, 6, 12, LineSeverity::None},       {9, 6, 12, LineSeverity::Slight},
                 {12, 6, 12, LineSeverity::Slight},    {12.5f, 6, 12, LineSeverity::Obvious},
                 {18, 6, 12, LineSeverity::Obvious},   {18.5f, 6, 12, LineSeverity::Severe},
                 {12.5f, 8, 12, LineSeverity::Slight}, {16.5f, 6, 10, LineSeverity::Severe}};
    for (const Case& c : cases) {
        std::vector<float> amplitudes(20, 100.0f);
        // The raised line balances the lowered one, so the mean and with it the critical amplitude
        // are the same in every case. The raised line must never be marked itself.
        amplitudes[7] = 100 + c.u;
        amplitudes[8] = 100 - c.u;
        Pile pile;
        adjust(pile.add(profileWithVelocities(std::vector<float>(20, 4.0f))), 0, amplitudes);
        PileSettings s;
        s.obviousDb = c.obviousDb;
        s.severeDb = c.severeDb;
        // All lines run at the critical velocity, which counts as normal, so the severity checked
        // below comes from the amplitude alone.
        PileResult r = analysePile(pile.inputs, s, handCritical(4.0));
        const PileProfileResult& p = r.profiles[0];
        EXPECT_DOUBLE_EQ(*p.amplitudeMean, 100.0);
        EXPECT_DOUBLE_EQ(*p.amplitudeCritical, 94.0);
        EXPECT_EQ(p.lines[8].amplitudeSeverity, c.expected) << c.u;
        EXPECT_EQ(p.lines[8].amplitudeAbnormal, c.expected != LineSeverity::None) << c.u;
        EXPECT_EQ(p.lines[8].severity, c.expected) << c.u;
        EXPECT_FALSE(p.lines[7].amplitudeAbnormal);
        EXPECT_FALSE(p.lines[8].velocityAbnormal);
        EXPECT_DOUBLE_EQ(*p.frequencyMean, 50.0);
    }
}

TEST(PileAnalysis, PsdIsACriterionOnlyWhenTurnedOn) {
    // A step of the sound time from 250 us to 256.4 us and back over 0.25 m gives PSD ≈ 164
    // us²/m at the two lines after each step.
    std::vector<float> v(12, 4.0f);
    // 1000 mm at 3.9 km/s take 256.41 us, and 6.41² / 0.25 ≈ 164.
    v[5] = 3.9f;
    Pile pile;
    pile.add(profileWithVelocities(v));
    // The hand value of 3.5 lies under the slow line, so it is normal by velocity and only the PSD
    // could mark it. The PSD is computed in any case; the setting decides whether it counts.
    PileResult off = analysePile(pile.inputs, {}, handCritical(3.5));
    EXPECT_GT(off.profiles[0].lines[5].psd, 100.0);
    EXPECT_FALSE(off.profiles[0].lines[5].psdAbnormal);
    EXPECT_EQ(off.suggestedClass, PileClass::I);

    PileSettings s;
    s.psdCriterion = true;
    s.psdThreshold = 100;
    // Every line over the threshold gets this one severity, however far over it lies.
    s.psdSeverity = LineSeverity::Obvious;
    PileResult on = analysePile(pile.inputs, s, handCritical(3.5));
    for (int i = 0; i < 12; ++i) {
        const PileLine& line = on.profiles[0].lines[std::size_t(i)];
        bool jump = i == 5 || i == 6;
        EXPECT_EQ(line.psdAbnormal, jump) << i;
        EXPECT_EQ(line.severity, jump ? LineSeverity::Obvious : LineSeverity::None) << i;
    }
    // Two neighbouring lines make one zone, and its flags name the PSD and not the velocity as the
    // reason.
    ASSERT_EQ(on.reasons.size(), 1u);
    EXPECT_TRUE(on.reasons[0].psd);
    EXPECT_FALSE(on.reasons[0].velocity);
}

// Each class reached by each of its rules, on one to six profiles of 12 lines (patterns as
// in patternProfile, v_c = 4.0 by hand).
TEST(PileAnalysis, ClassRules) {
    // A level is continuous when runLines lines in a row reach it, and wide when at least half of
    // the profiles have it at one depth. A line counts for its own level and for the milder ones,
    // which is why "sos" is a slight run. Among rules that give the same class, each case also
    // fixes which one is reported.
    const std::string sound = "............";
    struct Case {
        const char* what;
        std::vector<std::string> profiles;
        PileClass cls;
        PileRule rule;
        // Metres by which each profile is moved down; profiles beyond the end of the list are not
        // moved.
        std::vector<double> shifts = {};
        int runLines = 3;
    } cases[] = {
        {"sound", {sound}, PileClass::I, PileRule::None},
        {"one profile is the whole section", {".....s......"}, PileClass::II, PileRule::SlightWide},
        {"a lone slight line in three",
         {".....s......", sound, sound},
         PileClass::I,
         PileRule::None},
        {"slight run", {"....sss.....", sound, sound}, PileClass::II, PileRule::SlightContinuous},
        {"broken run", {"....ss.s....", sound, sound}, PileClass::I, PileRule::None},
        {"slight in two of three",
         {".....s......", ".....s......", sound},
         PileClass::II,
         PileRule::SlightWide},
        {"half of two profiles", {".....s......", sound}, PileClass::II, PileRule::SlightWide},
        {"an empty profile counts", {".....s......", sound, ""}, PileClass::I, PileRule::None},
        {"a lone obvious line",
         {".....o......", sound, sound},
         PileClass::II,
         PileRule::ObviousExists},
        {"slight run around an obvious line",
         {"....sos.....", sound, sound},
         PileClass::II,
         PileRule::SlightContinuous},
        {"obvious run",
         {"....ooo.....", sound, sound},
         PileClass::III,
         PileRule::ObviousContinuous},
        {"obvious in two of three",
         {".....o......", ".....o......", sound},
         PileClass::III,
         PileRule::ObviousWide},
        {"a lone severe line",
         {".....S......", sound, sound},
         PileClass::III,
         PileRule::SevereExists},
        {"a lone line without arrival",
         {".....x......", sound, sound},
         PileClass::III,
         PileRule::SevereExists},
        {"obvious run in two of three",
         {"....ooo.....", "....ooo.....", sound},
         PileClass::IV,
         PileRule::ObviousContinuousAndWide},
        {"severe run", {"....SSS.....", sound, sound}, PileClass::IV, PileRule::SevereContinuous},
        {"three lines without arrival",
         {"....xxx.....", sound, sound},
         PileClass::IV,
         PileRule::SevereContinuous},
        {"severe in two of three",
         {".....S......", ".....S......", sound},
         PileClass::IV,
         PileRule::SevereWide},
        // The severe line makes the run continuous at level obvious and meets the obvious
        // line of the second profile: a worse line never gives a better class.
        {"severe inside an obvious run",
         {"....oSo.....", ".....o......", sound},
         PileClass::IV,
         PileRule::ObviousContinuousAndWide},
        {"obvious run in three of six",
         {"....ooo.....", "....ooo.....", "....ooo.....", sound, sound, sound},
         PileClass::IV,
         PileRule::ObviousContinuousAndWide},
        {"obvious run in two of six",
         {"....ooo.....", "....ooo.....", sound, sound, sound, sound},
         PileClass::III,
         PileRule::ObviousContinuous},
        {"a run of four lines asked",
         {"....ooo.....", sound, sound},
         PileClass::II,
         PileRule::ObviousExists,
         {},
         4},
        // Shifted depth grids (spacing 0.25 m): within half a spacing is the same depth.
        {"shifted by half a spacing",
         {".....S......", ".....S......", sound},
         PileClass::IV,
         PileRule::SevereWide,
         {0, 0.125, 0}},
        {"shifted by 0.1 m, the line above",
         {".....S......", ".....S......", sound},
         PileClass::IV,
         PileRule::SevereWide,
         {0, 0.1, 0}},
        {"shifted by 0.1 m, the line below",
         {".....S......", "....S.......", sound},
         PileClass::III,
         PileRule::SevereExists,
         {0, 0.1, 0}},
    };
    for (const Case& c : cases) {
        Pile pile;
        for (std::size_t j = 0; j < c.profiles.size(); ++j)
            pile.add(patternProfile(c.profiles[j], j < c.shifts.size() ? c.shifts[j] : 0.0));
        PileSettings s;
        s.runLines = c.runLines;
        PileResult r = analysePile(pile.inputs, s, handCritical(4.0));
        EXPECT_EQ(r.suggestedClass, c.cls) << c.what;
        // Nobody sets a class by hand here, so the final class has to be the suggested one.
        EXPECT_EQ(r.finalClass, c.cls) << c.what;
        EXPECT_EQ(decidingRule(r), c.rule) << c.what;
        if (c.rule != PileRule::None) {
            EXPECT_EQ(classOfRule(c.rule), c.cls) << c.what;
        }
    }
}

// The runs lie at 0.75 to 1.25 m and at 1.25 to 1.75 m. They share one depth, which is enough to
// join them into a zone of six lines. The line without an arrival at 2.5 m touches neither and
// forms the second zone.
TEST(PileAnalysis, ZonesJoinProfilesAtOverlappingDepths) {
    Pile pile;
    pile.add(patternProfile("...ooo......"));
    pile.add(patternProfile(".....ooo...."));
    pile.add(patternProfile("..........x."));
    PileResult r = analysePile(pile.inputs, {}, handCritical(4.0));
    // An ASSERT, since both zones are taken by index below.
    ASSERT_EQ(r.reasons.size(), 2u);

    const PileZone& a = r.reasons[0];
    EXPECT_DOUBLE_EQ(a.depthFrom, 0.75);
    EXPECT_DOUBLE_EQ(a.depthTo, 1.75);
    EXPECT_EQ(a.profiles, (std::vector<int>{0, 1}));
    EXPECT_EQ(a.lineCount, 6);
    EXPECT_TRUE(a.velocity);
    EXPECT_FALSE(a.amplitude || a.noArrival || a.psd || a.overridden);
    EXPECT_EQ(a.severity, LineSeverity::Obvious);
    // Line 6 of the first profile: continuous, and at 1.25 m two of three profiles.
    EXPECT_EQ(a.rule, PileRule::ObviousContinuousAndWide);
    EXPECT_EQ(a.zoneClass, PileClass::IV);
    EXPECT_EQ(a.level, LineSeverity::Obvious);
    EXPECT_TRUE(a.continuous);
    EXPECT_DOUBLE_EQ(a.share, 2.0 / 3.0);

    const PileZone& b = r.reasons[1];
    EXPECT_DOUBLE_EQ(b.depthFrom, 2.5);
    EXPECT_EQ(b.profiles, (std::vector<int>{2}));
    EXPECT_TRUE(b.noArrival);
    EXPECT_EQ(b.rule, PileRule::SevereExists);
    EXPECT_FALSE(b.continuous);
    EXPECT_DOUBLE_EQ(b.share, 1.0 / 3.0);

    EXPECT_EQ(r.decidingZone, 0);
    EXPECT_EQ(r.profiles[0].lines[4].zone, 0);
    EXPECT_EQ(r.profiles[2].lines[10].zone, 1);
    EXPECT_EQ(r.profiles[2].lines[9].zone, -1);
    EXPECT_EQ(r.profiles[0].lines[3].continuousLevel, LineSeverity::Obvious);
    EXPECT_DOUBLE_EQ(r.profiles[0].lines[3].share, 1.0 / 3.0);
    // Half of the 0.25 m spacing and a small margin, which keeps a shift of exactly half a spacing
    // inside the tolerance.
    EXPECT_DOUBLE_EQ(r.depthTolerance, 0.125 + 1e-5);
}

// A damaged record's position is no depth: the line meets no other profile, and its zone
// comes last.
TEST(PileAnalysis, LinesWithoutADepthMeetNoOtherProfile) {
    Pile pile;
    CProfile& damaged = pile.add(patternProfile(".....S......"));
    std::vector<MeasPoint> points = damaged.points();
    points[5].position = std::nanf("");
    damaged.setPoints(points);
    damaged.recompute();
    pile.add(patternProfile(".....S......"));
    pile.add(patternProfile("............"));
    PileResult r = analysePile(pile.inputs, {}, handCritical(4.0));
    EXPECT_EQ(r.suggestedClass, PileClass::III); // one of three at each depth
    ASSERT_EQ(r.reasons.size(), 2u);
    // The damaged profile was added first, yet its zone comes second: zones go by depth and one
    // without a depth goes to the end.
    EXPECT_EQ(r.reasons[0].profiles, (std::vector<int>{1}));
    EXPECT_DOUBLE_EQ(r.reasons[0].share, 1.0 / 3.0);
    EXPECT_EQ(r.reasons[1].profiles, (std::vector<int>{0}));
    EXPECT_TRUE(std::isnan(r.reasons[1].depthFrom));
    // The missing position does not spoil the spacing from which the tolerance is taken.
    EXPECT_DOUBLE_EQ(r.depthTolerance, 0.125 + 1e-5);
}

// An override replaces the severity of one line before the class rules are applied, so it can
// lower the class, raise it, complete a run or widen a depth across profiles. What was measured
// and computed for the line stays readable beside it.
TEST(PileAnalysis, OverridesAndTheHandSetClass) {
    const std::string one = "....o.......", sound = "............";
    struct Case {
        const char* what;
        // Overrides for the first and the second profile. The third profile has none, so one
        // obvious line is one of three and not wide.
        std::vector<LineOverride> first, second;
        PileClass cls;
        PileRule rule;
    } cases[] = {
        {"as computed", {}, {}, PileClass::II, PileRule::ObviousExists},
        {"judged sound", {{4, LineSeverity::None}}, {}, PileClass::I, PileRule::None},
        {"the same depth judged obvious",
         {},
         {{4, LineSeverity::Obvious}},
         PileClass::III,
         PileRule::ObviousWide},
        {"neighbours judged obvious",
         {{3, LineSeverity::Obvious}, {5, LineSeverity::Severe}},
         {},
         PileClass::III,
         PileRule::ObviousContinuous},
        {"the later override of a line wins",
         {{4, LineSeverity::Severe}, {4, LineSeverity::Slight}},
         {},
         PileClass::I,
         PileRule::None},
    };
    for (const Case& c : cases) {
        Pile pile;
        pile.add(patternProfile(one), c.first);
        pile.add(patternProfile(sound), c.second);
        pile.add(patternProfile(sound));
        PileResult r = analysePile(pile.inputs, {}, handCritical(4.0));
        EXPECT_EQ(r.suggestedClass, c.cls) << c.what;
        EXPECT_EQ(decidingRule(r), c.rule) << c.what;
        // The parameters stay as measured.
        const PileLine& line = r.profiles[0].lines[4];
        // True even where the line was judged sound: the override changes the severity that
        // counts, not the comparison with the critical velocity.
        EXPECT_TRUE(line.velocityAbnormal) << c.what;
        EXPECT_EQ(line.computedSeverity, LineSeverity::Obvious) << c.what;
        bool overridden = std::any_of(c.first.begin(), c.first.end(),
                                      [](const LineOverride& o) { return o.point == 4; });
        EXPECT_EQ(line.overridden, overridden) << c.what;
    }

    Pile pile;
    // Twelve lines are numbered 0 to 11, so 12 is the first index past the end and -1 lies before
    // the start. Both are left out with a warning and the severe judgement in them has no effect.
    pile.add(patternProfile(one), {{12, LineSeverity::Severe}, {-1, LineSeverity::Severe}});
    PileDecisions d = handCritical(4.0);
    d.finalClass = PileClass::IV;
    PileResult r = analysePile(pile.inputs, {}, d);
    EXPECT_EQ(r.suggestedClass, PileClass::III); // one profile: the obvious line is wide
    // The class set by hand is kept beside the suggested one and does not overwrite it, so a
    // report can show both.
    EXPECT_EQ(r.finalClass, PileClass::IV);
    EXPECT_TRUE(r.classSetByHand);
    int outside = 0;
    for (const PileWarning& w : r.warnings)
        outside += w.kind == PileWarningKind::OverrideOutside;
    EXPECT_EQ(outside, 2);
}

// A member name is split into the pile and the section, "24#桩 1-2剖面" into 24#桩 and 1-2. Without a
// member name the file name serves, and a name given with the input stands as it is.
TEST(PileAnalysis, NamesComeFromTheDesignations) {
    Pile pile;
    pile.add(patternProfile("......")).setMemberName("24#桩 1-2剖面");
    pile.add(patternProfile("......")).setMemberName("");
    // inputs.back() belongs to the profile just added, so these lines have to follow their add
    // directly.
    pile.inputs.back().file = "/data/24#桩 1-3.CS";
    pile.add(patternProfile("......")).setMemberName("25#桩 2-3剖面");
    pile.add(patternProfile("......")).setMemberName("");
    pile.inputs.back().name = "东侧";
    PileResult r = analysePile(pile.inputs);
    EXPECT_EQ(r.pile, "24#桩");
    EXPECT_EQ(r.profiles[0].name, "1-2");
    EXPECT_EQ(r.profiles[1].name, "1-3");
    EXPECT_EQ(r.profiles[1].file, "/data/24#桩 1-3.CS");
    EXPECT_EQ(r.profiles[3].name, "东侧");
    // The pile is named after the first designation, and the profile that says 25#桩 is still
    // analysed but warned about.
    EXPECT_TRUE(hasWarning(r, PileWarningKind::PileNameDiffers, 2));
}

// The exclusion's running sums against a plain recomputation of every step, on simulated
// profiles with defects (many low values leave one at a time).
TEST(PileAnalysis, ExclusionAgreesWithAPlainRecomputation) {
    PileSimulationOptions o;
    o.points = 3000;
    o.defects = 6;
    PileSimulation sim = simulatePile(4, o);
    int excluded = 0;
    for (const Simulation& test : sim.tests) {
        // The reference works in long double, so that its own rounding stays well below the 1e-12
        // allowed at the end.
        std::vector<long double> v;
        for (const MeasPoint& p : test.profile.points())
            if (p.soundTime > 0.0005f)
                v.push_back(p.velocity);
        // Sorted from high to low, the lowest value left is at hi - 1 and the highest at lo, so
        // taking one out only moves a bound.
        std::sort(v.begin(), v.end(), std::greater<>());
        std::size_t lo = 0, hi = v.size();
        int k = 0, kk = 0;
        long double mean = 0, sd = 0, lambda = 0;
        // Each round takes the mean and the deviation anew from the values still in the set, with
        // no sums carried along that could drift.
        for (;;) {
            std::size_t m = hi - lo;
            long double sum = 0, sq = 0;
            for (std::size_t i = lo; i < hi; ++i)
                sum += v[i];
            mean = sum / m;
            for (std::size_t i = lo; i < hi; ++i)
                sq += (v[i] - mean) * (v[i] - mean);
            sd = std::sqrt(sq / (m - 1));
            lambda = exclusionLambda(int(m));
            // Tested after the statistics are formed, so a set that has shrunk to five still gets
            // its mean, deviation and λ but loses nothing more.
            if (m <= 5)
                break;
            // A low value goes first; a high one is tried only when no low one leaves. One value
            // goes at a time, since each removal moves the mean and the limits for the rest.
            if (v[hi - 1] <= mean - lambda * sd)
                --hi, ++k;
            else if (v[lo] >= mean + lambda * sd)
                ++lo, ++kk;
            else
                break;
        }
        Pile pile;
        pile.add(test.profile);
        const PileProfileResult p = analysePile(pile.inputs).profiles[0];
        excluded += k;
        EXPECT_EQ(p.excludedLow, k);
        EXPECT_EQ(p.excludedHigh, kk);
        EXPECT_NEAR(*p.velocityMean, double(mean), 1e-12);
        EXPECT_NEAR(*p.velocityStdDev, double(sd), 1e-12);
    }
    // Makes sure that the simulated defects did drive many removals; with hardly any, the
    // agreement above would show little.
    EXPECT_GT(excluded, 100);
}

// The batch analyses piles on many threads: the engine shares nothing between calls.
TEST(PileAnalysis, ConcurrentAnalysesGiveTheSameResult) {
    PileSimulationOptions o;
    o.points = 2000;
    o.defects = 4;
    PileSimulation sim = simulatePile(4, o);
    // The inputs point into sim.tests, and all threads read the same profiles. Neither sim nor
    // inputs may change or go away before the threads are joined.
    std::vector<PileProfileInput> inputs;
    for (const Simulation& t : sim.tests)
        inputs.push_back({&t.profile, "", "", {}});
    // Packs the class and each line's severity, share and zone into one string, so that two
    // results can be compared as a whole.
    auto digest = [](const PileResult& r) {
        std::string d = classKey(r.suggestedClass);
        for (const PileProfileResult& p : r.profiles)
            for (const PileLine& l : p.lines)
                d += char('0' + int(l.severity)) + std::to_string(l.share) + std::to_string(l.zone);
        return d;
    };
    const std::string expected = digest(analysePile(inputs));
    // Sized before the threads start: each thread writes to its own string, and a vector that grew
    // meanwhile would move them.
    std::vector<std::string> got(8);
    std::vector<std::thread> threads;
    for (std::string& g : got)
        threads.emplace_back([&] { g = digest(analysePile(inputs)); });
    // All threads are joined before the first string is read, so no result is looked at while it
    // is still being written.
    for (std::thread& t : threads)
        t.join();
    for (const std::string& g : got)
        EXPECT_EQ(g, expected);
}

// checkPileSettings returns an empty optional for settings in order. Each case starts from the
// defaults and spoils them in one respect.
TEST(PileAnalysis, SettingsAreChecked) {
    EXPECT_FALSE(checkPileSettings({}));
    auto bad = [](auto change) {
        PileSettings s;
        change(s);
        return checkPileSettings(s).has_value();
    };
    EXPECT_TRUE(bad([](PileSettings& s) { s.severeRatio = 0.96; }));
    EXPECT_TRUE(bad([](PileSettings& s) { s.obviousRatio = 1.2; }));
    EXPECT_TRUE(bad([](PileSettings& s) { s.severeDb = 5; }));
    EXPECT_TRUE(bad([](PileSettings& s) { s.runLines = 1; }));
    // Each limit is a plausible velocity alone; it is the low one lying above the core one that
    // has to be refused.
    EXPECT_TRUE(bad([](PileSettings& s) {
        s.lowVelocity = 4.5;
        s.coreVelocity = 4.0;
    }));
    // NaN makes every ordered comparison false, so a check written only as "too small" or "too
    // large" would let it through.
    EXPECT_TRUE(bad([](PileSettings& s) { s.coreVelocity = std::nan(""); }));
    // Refused although the PSD criterion is off by default: the settings are checked whether they
    // are in use or not.
    EXPECT_TRUE(bad([](PileSettings& s) { s.psdThreshold = 0; }));
}
