/*
 * Builds a synthetic pile by drawing the shared defect zones once and then running the single-test
 * simulator for each tube pair with the zones that cross it. A profile is known by its index in
 * the list of tube pairs, and the zones' profile lists and the finished tests use that same index.
 * Pile number, base velocity, zones and small velocity differences come from one random stream, so
 * adding or reordering a draw changes what follows for a given seed. The simulator gets a separate
 * seed per profile.
 */
#include "PileSimulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "PileRandom.h"

namespace vardex {

namespace {

using pilesim::mix;
using pilesim::Random;

struct TubePair {
    int a, b;
};

// The order fixes the profile indices: four tubes give 1-2, 1-3, 1-4, 2-3, 2-4, 3-4 as 0 to 5.
std::vector<TubePair> tubePairs(int tubes) {
    std::vector<TubePair> pairs;
    for (int a = 1; a <= tubes; ++a)
        for (int b = a + 1; b <= tubes; ++b)
            pairs.push_back({a, b});
    return pairs;
}

// Four tubes stand on a square: 1-3 and 2-4 are its diagonals.
bool isDiagonal(int tubes, const TubePair& p) {
    // The tube count matters: with three tubes 1-3 also differs by 2 but is a side of the
    // triangle.
    return tubes == 4 && p.b - p.a == 2;
}

} // namespace

PileSimulation simulatePile(int tubes, const PileSimulationOptions& options) {
    tubes = std::clamp(tubes, 2, 4);
    const int n = std::clamp(options.points, 0, kMaxPoints);
    // At the upper limit the diagonal is 32527 mm, just below 32767.
    const int spacing = std::clamp(options.tubeSpacingMm, 1, 23000); // a diagonal fits int16
    const int zones = std::clamp(options.defects, 0, 100);
    // clamp would let a NaN through, so a shift that is not finite counts as none.
    const double shift =
        std::isfinite(options.depthShift) ? std::clamp(options.depthShift, -100.0, 100.0) : 0.0;
    const std::vector<TubePair> pairs = tubePairs(tubes);
    const int profiles = int(pairs.size());
    Random rnd(mix(options.seed) ^ 0x50494C45ull);

    PileSimulation pile;
    char name[32];
    std::snprintf(name, sizeof name, "%d#桩", rnd.integer(1, 48));
    pile.pile = name;
    // One concrete: the profiles' velocities differ by a little (tube alignment, coupling).
    const double velocity = rnd.uniform(3.95, 4.25);

    // The shared zones, each in its own stretch of the pile's inner part.
    if (n >= 3 && zones > 0) {
        // Leaves a twentieth free at both ends and cuts the rest into equal stretches. With 300
        // points and two zones, lo is 15, hi is 285 and the segment is 135, so the stretches start
        // at 15 and 150.
        int lo = std::max(1, n / 20), hi = std::max(lo + 1, n - n / 20);
        int count = std::min(zones, hi - lo);
        int segment = std::max(1, (hi - lo) / count);
        for (int z = 0; z < count; ++z) {
            SimulatedPileDefect d;
            int from = lo + z * segment;
            if (from >= n)
                break;
            // 300 points give 6 to 15 lines. The cap on the next line comes last, so a short
            // segment can push the count below 3.
            d.count = std::max(3, int(std::lround(n * rnd.uniform(0.02, 0.05))));
            d.count = std::min({d.count, segment, n - from});
            // The offset is at most segment - count, which keeps the zone inside its stretch and
            // off the next one.
            d.first = std::min(from + rnd.integer(0, std::max(0, segment - d.count)), n - d.count);
            // Mild, marked or a core without an arrival, in about equal shares.
            int grade = rnd.integer(0, 2);
            d.peak = grade == 0   ? rnd.uniform(0.2, 0.35)
                     : grade == 1 ? rnd.uniform(0.45, 0.7)
                                  : 1.0;
            // Tube and pair are drawn even when the kind does not use them, so the kind has no
            // effect on the later draws.
            int kind = rnd.integer(0, 2);
            int tube = rnd.integer(1, tubes);
            int pair = rnd.integer(0, profiles - 1);
            for (int j = 0; j < profiles; ++j) {
                bool crosses = kind == 0   ? true
                               : kind == 1 ? (pairs[j].a == tube || pairs[j].b == tube)
                                           : j == pair;
                // Indices are added in ascending order, which the binary_search below depends on.
                if (crosses)
                    d.profiles.push_back(j);
            }
            pile.defects.push_back(std::move(d));
        }
    }

    for (int j = 0; j < profiles; ++j) {
        const TubePair& tp = pairs[std::size_t(j)];
        SimulationOptions o;
        o.points = n;
        o.seed = mix(options.seed * 0x100000001B3ull + std::uint64_t(j) + 1);
        // A spacing of 600 mm gives 849 mm on the diagonal.
        o.distanceMm = isDiagonal(tubes, tp) ? int(std::lround(spacing * std::sqrt(2.0))) : spacing;
        o.periodCode = options.periodCode;
        if (options.noise >= 0)
            o.noise = options.noise;
        o.missing = 0;
        // Within ±0.6 % of the common velocity: 4.000 km/s becomes 3.976 to 4.024.
        o.velocity = velocity * (1.0 + 0.006 * (rnd.uniform() * 2.0 - 1.0));
        for (const SimulatedPileDefect& d : pile.defects)
            if (std::binary_search(d.profiles.begin(), d.profiles.end(), j)) {
                o.zones.push_back({d.first, d.count, d.peak, 0.3});
                if (d.peak >= 0.95)
                    ++o.missing; // the core of a strong zone has no first arrival
            }
        if (o.zones.empty())
            o.defects = 0;
        Simulation sim = simulate(o);
        CProfile& p = sim.profile;

        char designation[16];
        std::snprintf(designation, sizeof designation, "%d-%d", tp.a, tp.b);
        pile.profiles.push_back(designation);
        p.setMemberName(pile.pile + " " + designation + "剖面");
        // tests cannot be empty here, since the first pass has already stored its simulation.
        if (j > 0) {
            const CProfile& first = pile.tests.front().profile;
            p.setProjectName(first.projectName());
            p.setTestDate(first.testDate());
        }
        // Odd indices are the second, fourth and sixth profiles. The header's start moves with the
        // points so that the two agree on the depth.
        if (shift != 0 && j % 2 == 1) {
            std::vector<MeasPoint> points = p.points();
            for (MeasPoint& m : points)
                m.position = float(double(m.position) + shift);
            p.mutableHeader().startPosition = float(double(p.startPosition()) + shift);
            p.setPoints(std::move(points));
        }
        // Comes after the edits so that the results reflect the final depths; the modified mark is
        // cleared last.
        p.recompute();
        p.clearModified();
        pile.tests.push_back(std::move(sim));
    }
    return pile;
}

} // namespace vardex
