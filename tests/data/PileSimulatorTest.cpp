// The pile simulator: one profile per tube pair with shared defect zones, and what the pile
// engine finds in it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PileAnalysis.h"
#include "PileGrouping.h"
#include "PileSimulator.h"
#include "RawFile.h"

using namespace vardex;

namespace {

// Simulates whole piles and checks them against the code that has to read them: the parser of
// designations, the pile analysis and the grouping of files. The simulator also reports where it
// put its defects, and the tests hold the severities in each profile and the zones found by the
// analysis against that record. The helper hands the analysis pointers to the profiles inside the
// simulation, so the simulation must outlive the inputs and its tests must not be moved meanwhile.
std::vector<PileProfileInput> inputsOf(const PileSimulation& sim) {
    std::vector<PileProfileInput> in;
    for (const Simulation& t : sim.tests)
        in.push_back({&t.profile, "", "", {}});
    return in;
}

} // namespace

TEST(PileSimulator, OneProfilePerTubePair) {
    struct Case {
        int tubes;
        std::vector<std::string> profiles;
    } cases[] = {{2, {"1-2"}},
                 {3, {"1-2", "1-3", "2-3"}},
                 {4, {"1-2", "1-3", "1-4", "2-3", "2-4", "3-4"}},
                 {9, {"1-2", "1-3", "1-4", "2-3", "2-4", "3-4"}}};
    for (const Case& c : cases) {
        PileSimulationOptions o;
        o.points = 120;
        o.tubeSpacingMm = 700;
        // The request for 9 tubes gives the same six profiles as 4, so the number of tubes is
        // capped there.
        PileSimulation sim = simulatePile(c.tubes, o);
        ASSERT_EQ(sim.profiles, c.profiles) << c.tubes;
        // The loop below indexes the expected profiles by j, so both lists must have the same
        // length before it starts.
        ASSERT_EQ(sim.tests.size(), c.profiles.size());
        const CProfile& first = sim.tests[0].profile;
        for (std::size_t j = 0; j < sim.tests.size(); ++j) {
            const CProfile& p = sim.tests[j].profile;
            EXPECT_EQ(p.memberName(), sim.pile + " " + c.profiles[j] + "剖面");
            EXPECT_EQ(p.projectName(), first.projectName());
            EXPECT_EQ(p.testDate(), first.testDate());
            EXPECT_EQ(p.pointCount(), 120);
            EXPECT_FALSE(p.isModified());
            // Four tubes stand on a square: 1-3 and 2-4 are its diagonals.
            bool diagonal = c.tubes >= 4 && (c.profiles[j] == "1-3" || c.profiles[j] == "2-4");
            // The diagonal of a square with sides of 700 is 700 * 1.41421 = 989.95, stored as the
            // whole number 990. With three tubes 1-3 is an ordinary side and stays 700.
            EXPECT_EQ(p.distance(), diagonal ? 990 : 700) << c.profiles[j];
            // The member name must survive the trip through the parser, since the grouping takes
            // the pile's name from it.
            std::optional<ProfileDesignation> d = parseProfileDesignation(p.memberName());
            ASSERT_TRUE(d);
            EXPECT_EQ(d->pile, sim.pile);
        }
    }
    // The same options give the same bytes; another seed another pile.
    PileSimulationOptions o;
    o.seed = 5;
    PileSimulation a = simulatePile(3, o), b = simulatePile(3, o);
    o.seed = 6;
    PileSimulation c = simulatePile(3, o);
    for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_EQ(serializeProfile(a.tests[j].profile), serializeProfile(b.tests[j].profile));
        // Another seed has to change each of the three profiles, not just one of them.
        EXPECT_NE(serializeProfile(a.tests[j].profile), serializeProfile(c.tests[j].profile));
    }
}

TEST(PileSimulator, DefectsLieAtCommonDepthsOfTheirProfiles) {
    PileSimulationOptions o;
    o.defects = 4;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        o.seed = seed;
        PileSimulation sim = simulatePile(4, o);
        ASSERT_EQ(sim.defects.size(), 4u);
        // A defect is a run of point indexes from first to first + count - 1, and its profiles are
        // indexes into sim.tests.
        for (const SimulatedPileDefect& d : sim.defects) {
            ASSERT_FALSE(d.profiles.empty());
            for (std::size_t j = 0; j < sim.tests.size(); ++j) {
                bool crosses =
                    std::find(d.profiles.begin(), d.profiles.end(), int(j)) != d.profiles.end();
                const Simulation& t = sim.tests[j];
                float worst = 0;
                for (int i = d.first; i < d.first + d.count; ++i)
                    worst = std::max(worst, t.severity[std::size_t(i)]);
                // Works both ways: a crossed profile has some severity within the run, and one
                // that is not crossed has none at any point of it. Another defect reaching into
                // the same depths of that profile would fail this too.
                EXPECT_EQ(worst > 0, crosses) << seed << " profile " << j;
                if (crosses) {
                    // The worst point may miss the peak by a tenth: for a peak of 0.8, from 0.72
                    // to 0.88 passes.
                    EXPECT_NEAR(worst, d.peak, 0.1 * d.peak);
                }
                // A core without a first arrival only in a strong zone.
                bool missing = false;
                for (int i = d.first; i < d.first + d.count; ++i)
                    missing |= t.noArrival[std::size_t(i)];
                // Tested in one direction only: a strong zone may well have a first arrival at
                // every point.
                if (missing) {
                    EXPECT_GE(d.peak, 0.95);
                }
            }
        }
    }
}

// Over many simulated piles, the engine finds every strong defect as a class IV zone at its
// depth whose core is severe across every profile the defect crosses (also where every
// other profile's depth grid is shifted), and every zone of class III or IV lies at a
// defect: sound concrete never reaches obvious, which would take a velocity 9 % or an
// amplitude 12 dB below the profile's mean.
TEST(PileSimulator, TheEngineFindsTheSimulatedDefects) {
    // Counts the strong defects over all piles, so the check at the end can tell that the loop
    // really tested some.
    int strong = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        PileSimulationOptions o;
        o.seed = seed;
        o.defects = 3;
        o.depthShift = seed % 2 ? 0.04 : 0.0;
        // Seeds 1, 2, 3 give 3, 4 and 2 tubes. The shift alternates with odd and even seeds, so
        // every six seeds cover each number of tubes with and without it.
        int tubes = 2 + int(seed % 3);
        PileSimulation sim = simulatePile(tubes, o);
        PileResult r = analysePile(inputsOf(sim));
        const CProfile& p0 = sim.tests[0].profile;
        // Defects are given by point index and zones by depth; the first profile's grid translates
        // between them.
        auto depthOf = [&](int i) { return double(p0.points()[std::size_t(i)].position); };
        auto overlaps = [&](const PileZone& z, const SimulatedPileDefect& d) {
            // The slack is wider than the shift of 0.04. For a defect from 5.0 to 5.4, a zone from
            // 5.45 to 5.6 still counts as overlapping, as 5.45 is below 5.5.
            double slack = 0.1;
            return z.depthFrom <= depthOf(d.first + d.count - 1) + slack &&
                   z.depthTo >= depthOf(d.first) - slack;
        };
        for (const PileZone& z : r.reasons) {
            if (z.zoneClass < PileClass::III)
                continue;
            bool atDefect = false;
            for (const SimulatedPileDefect& d : sim.defects)
                atDefect |= overlaps(z, d);
            EXPECT_TRUE(atDefect) << "seed " << seed << " zone " << z.depthFrom;
        }
        for (const SimulatedPileDefect& d : sim.defects) {
            // Weaker defects need not be found; they only excuse a zone in the check above.
            if (d.peak < 0.95)
                continue;
            ++strong;
            // The index of a matching zone in r.reasons, by which the lines below refer to it; -1
            // stands for none.
            int zone = -1;
            for (std::size_t z = 0; z < r.reasons.size(); ++z)
                if (overlaps(r.reasons[z], d) && r.reasons[z].zoneClass == PileClass::IV)
                    zone = int(z);
            ASSERT_GE(zone, 0) << "seed " << seed << " defect at " << d.first;
            double widest = 0;
            for (const PileProfileResult& p : r.profiles)
                for (const PileLine& line : p.lines)
                    if (line.zone == zone && line.severity == LineSeverity::Severe)
                        widest = std::max(widest, line.share);
            // A defect across 2 of 3 profiles needs a severe line with a share of at least 0.667.
            // The tiny allowance absorbs the rounding of the division.
            EXPECT_GE(widest, double(d.profiles.size()) / double(r.profiles.size()) - 1e-12)
                << "seed " << seed << " defect at " << d.first;
            // One zone of class IV is enough to put the whole pile in class IV.
            EXPECT_EQ(r.suggestedClass, PileClass::IV) << seed;
        }
    }
    EXPECT_GT(strong, 10);
}

TEST(PileSimulator, SimulatedFilesGroupIntoOnePile) {
    PileSimulation sim = simulatePile(4, {});
    std::vector<PileFile> files;
    // The path holds only the tube pair, so the pile's name has to come from the member name. Four
    // tubes give six files, just what one pile may hold.
    for (std::size_t j = 0; j < sim.tests.size(); ++j)
        files.push_back({"/sim/" + sim.profiles[j] + ".CS", sim.tests[j].profile.memberName()});
    PileGroups g = groupPileFiles(files);
    ASSERT_EQ(g.piles.size(), 1u);
    EXPECT_EQ(g.piles[0].pile, sim.pile);
    EXPECT_EQ(g.piles[0].profiles, sim.profiles);
    EXPECT_TRUE(g.refused.empty());
}
