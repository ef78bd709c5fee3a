#pragma once
// A synthetic but physically plausible test, for demos, benchmarks, fuzz seeds and tests:
// a pile tested between two access tubes (one column of points down the pile) or a member
// tested on a grid of points. Sound concrete has velocities near 4 km/s with a little
// noise; defect zones (piles) or patches (grids) have lower velocity, amplitude and main
// frequency; a few points have no first arrival (sound time 0). Every point's waveform
// has its first arrival at the sample the sound time implies,
//   sample index = (timeCorrection + soundTime - 30) / samplingPeriod + waveDelay,
// followed by a damped oscillation at the point's main frequency, with noise, in unsigned
// bytes around the 127/128 zero line.
//
// The same options and seed give the same bytes: the random numbers come from a
// generator of our own (splitmix64), not from the standard library's distributions.

#include <cstdint>
#include <vector>

#include "CProfile.h"

namespace vardex {

// A defect zone of a pile placed by the caller: `count` points from index `first`, the
// severity rising to `peak` (0..1) in its middle; at severity s the velocity is lowered by
// the fraction drop × s, the amplitude by s × (10 + 10 × drop / 0.32) dB and the main
// frequency by 30 % × s (the random zones have drops of 0.18 to 0.32 and peaks near 1).
struct DefectZone {
    int first = 0;
    int count = 0;
    double peak = 1.0;
    double drop = 0.3;
};

struct SimulationOptions {
    int points = 300; // 0 .. kMaxPoints
    int columns = 1;  // 1: a pile (single column); more: a grid, row after row
    std::uint64_t seed = 1;
    int distanceMm = 300; // 测距, mm
    int periodCode = 3;   // sampling-period code, 3 = 0.4 us
    int defects = -1;     // defect zones (pile) or patches (grid); -1: 2 for a pile, 1 for a grid
    // A pile: these zones instead of `defects` random ones (when not empty).
    std::vector<DefectZone> zones;
    // Points without a first arrival, at the worst points of the defects first;
    // -1: one per 150 points (none on tests of fewer than 20 points).
    int missing = -1;
    // Velocity of the sound concrete, km/s; 0: chosen at random between 3.95 and 4.25.
    double velocity = 0;
    // The waveforms' noise: uniform within ± this many counts (0 .. 100).
    double noise = 1.5;
};

struct Simulation {
    CProfile profile; // recomputed, not modified
    // Per point: 0 for sound concrete, up to 1 at the core of a defect.
    std::vector<float> severity;
    // Per point: true where the point was given no first arrival.
    std::vector<bool> noArrival;
};

// Options outside their ranges are held at the nearest valid value.
Simulation simulate(const SimulationOptions& options);
CProfile simulateProfile(const SimulationOptions& options);

} // namespace vardex
