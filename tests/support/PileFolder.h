#pragma once
// A simulated pile written into a folder, one raw file per profile, named by member name as
// `vardex-cli simulate --pile` names them ("24#桩 1-2剖面.CS").

#include <string>
#include <vector>

#include "PileSimulator.h"
#include "RawFile.h"
#include "TempDir.h"

namespace vardex::fixtures {

struct PileFolder {
    PileSimulation pile;
    std::vector<std::string> paths; // in profile order: 1-2, 1-3, ...
};

inline PileFolder writeSimulatedPile(const TempDir& dir, int tubes,
                                     PileSimulationOptions options = {}) {
    PileFolder out;
    out.pile = simulatePile(tubes, options);
    for (const Simulation& test : out.pile.tests) {
        const std::string path = dir.file(test.profile.memberName() + ".CS");
        if (!writeProfile(test.profile, path).ok())
            return {};
        out.paths.push_back(path);
    }
    return out;
}

} // namespace vardex::fixtures
