#pragma once
// Piles and projects on disk for the batch tests: the profiles of a simulated pile written
// under the member names a test chooses, and a simulated project written as a folder tree.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "PileSimulator.h"
#include "ProjectSimulator.h"
#include "RawFile.h"
#include "TempDir.h"

namespace vardex::fixtures {

// The profiles of a simulated pile of `tubes` tubes in folder (made when missing), member
// names "<pile> <designation>剖面" and files named after them ("/" as "_") with extension;
// the paths.
inline std::vector<std::string> writeSimulatedPile(const std::string& folder,
                                                   const std::string& pile, int tubes,
                                                   std::uint64_t seed, int points = 40,
                                                   const std::string& extension = ".CS") {
    std::filesystem::create_directories(folder);
    PileSimulationOptions o;
    o.points = points;
    o.seed = seed;
    o.defects = 2;
    PileSimulation sim = simulatePile(tubes, o);
    std::vector<std::string> paths;
    for (std::size_t j = 0; j < sim.tests.size(); ++j) {
        CProfile& p = sim.tests[j].profile;
        p.setMemberName(pile + " " + sim.profiles[j] + "剖面");
        std::string file = p.memberName();
        for (char& c : file)
            if (c == '/')
                c = '_';
        paths.push_back(folder + "/" + file + extension);
        TempDir::write(paths.back(), serializeProfile(p));
    }
    return paths;
}

// One raw test whose member name is memberName, at path.
inline void writeSimulatedTest(const std::string& path, const std::string& memberName,
                               std::uint64_t seed, int points = 40) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    SimulationOptions o;
    o.points = points;
    o.seed = seed;
    Simulation sim = simulate(o);
    sim.profile.setMemberName(memberName);
    TempDir::write(path, serializeProfile(sim.profile));
}

inline void writeProject(const std::string& root, const ProjectSimulation& project) {
    for (const SimulatedProjectFile& f : project.files) {
        const std::filesystem::path path = std::filesystem::path(root) / f.path;
        std::filesystem::create_directories(path.parent_path());
        TempDir::write(path.string(), f.bytes);
    }
}

} // namespace vardex::fixtures
