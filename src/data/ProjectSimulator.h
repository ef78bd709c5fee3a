#pragma once
// A synthetic project as a testing company delivers it: many piles, each tested through two
// to four access tubes (one raw file per profile, made by the pile simulator), in nested
// folders by site area and test date ("B区/2026-10-14/57#桩 1-3剖面.CS"), with a few
// damaged files among them, as a real archive has:
// - cut short: a profile file that ends in the middle of a record (it still loads, with a
//   warning);
// - not a raw file: a profile's name holding a text (a note saved under the wrong name);
// - empty: a profile file of no bytes;
// - a seventh profile: a four-tube pile with one file more, tube pair 4-5;
// - a second file of one tube pair: "2-1" beside "1-2".
// One damage in about forty piles (at least one), the kinds in turn. Some piles' files end
// in ".cs". The same options give the same files, byte for byte.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vardex {

struct ProjectSimulationOptions {
    int piles = 20;   // 1 .. 10 000
    int points = 300; // per profile, 3 .. 32 767
    std::uint64_t seed = 1;
    int damaged = -1; // damaged files; -1: one in about forty piles, at least one
};

enum class ProjectDamage { CutShort, NotRawFile, Empty, SeventhProfile, SecondOfPair };

struct SimulatedProjectFile {
    std::string path; // relative to the project's folder, "/" between folders
    std::vector<std::uint8_t> bytes;
};

struct SimulatedProjectPile {
    std::string folder; // relative
    std::string name;   // "57#桩"
    int tubes = 0;
};

struct SimulatedDamage {
    std::string path; // the file damaged or added
    ProjectDamage kind;
};

struct ProjectSimulation {
    std::vector<SimulatedProjectFile> files; // in writing order
    std::vector<SimulatedProjectPile> piles;
    std::vector<SimulatedDamage> damaged;
};

// Options outside their ranges are held at the nearest valid value.
ProjectSimulation simulateProject(const ProjectSimulationOptions& options = {});
// The same, each file handed to sink as soon as its pile is made instead of kept (a large
// project does not fit in memory); the result's files stay empty. A sink that returns false
// stops the making.
ProjectSimulation simulateProject(const ProjectSimulationOptions& options,
                                  const std::function<bool(SimulatedProjectFile&& file)>& sink);

// "截断", "不是原始数据文件", ... for the user.
const char* projectDamageLabel(ProjectDamage kind);

} // namespace vardex
