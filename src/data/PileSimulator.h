#pragma once
// A synthetic pile tested through all its access tubes: one profile (one raw test) per tube
// pair — 1-2 for two tubes; 1-2, 1-3, 2-3 for three; 1-2, 1-3, 1-4, 2-3, 2-4, 3-4 for four —
// made by the single-test simulator, with defect zones shared by the profiles at common
// depths, so that the pile's class comes from continuity down the profiles and from the
// lateral extent across them.
//
// Each zone is one of three kinds, chosen at random: across the whole section (every
// profile), at one tube (the profiles through that tube: 3 of 6 with four tubes, 2 of 3
// with three), or between two tubes (that pair's profile only). Its peak severity ranges
// from mild (slightly lower velocity and amplitude) to a core without a first arrival.
//
// Tubes stand on a circle: three as a triangle, four as a square whose diagonals (1-3,
// 2-4) are √2 times the tube spacing. Member names are "24#桩 1-2剖面"; the project, date
// and pile number are the same for every profile. The same options give the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "Simulator.h"

namespace vardex {

struct PileSimulationOptions {
    int points = 300; // per profile, 0 .. kMaxPoints
    std::uint64_t seed = 1;
    int tubeSpacingMm = 600; // 测距 of neighbouring tubes, mm
    int periodCode = 3;      // sampling-period code; -1: the finest that holds the arrivals
    int defects = 2;         // shared defect zones, 0 .. 100
    // Profiles 2, 4, 6 (1-3, 2-3, 3-4 with four tubes) start this much deeper (m): a shifted
    // depth grid. Within half the point spacing (0.1 m) the lines still meet at one depth.
    double depthShift = 0;
    // The waveforms' noise as SimulationOptions::noise (uniform within ± this many counts);
    // below 0: the simulator's own default.
    double noise = -1;
};

struct SimulatedPileDefect {
    int first = 0;             // point index of the zone's first line
    int count = 0;             // lines
    double peak = 0;           // peak severity 0..1
    std::vector<int> profiles; // the profiles it crosses (indices), ascending
};

struct PileSimulation {
    std::string pile;                  // "24#桩"
    std::vector<std::string> profiles; // designations, "1-2", ...
    std::vector<Simulation> tests;     // one per profile, recomputed and not modified
    std::vector<SimulatedPileDefect> defects;
};

// tubes: 2 .. 4 (held to that range); options outside their ranges are held at the nearest
// valid value.
PileSimulation simulatePile(int tubes, const PileSimulationOptions& options = {});

} // namespace vardex
