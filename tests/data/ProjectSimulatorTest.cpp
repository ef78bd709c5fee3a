// The simulated project: the same options give the same files; piles of two to four tubes
// in folders by site area and date; each kind of damage where it says.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "CProfile.h"
#include "PileGrouping.h"
#include "ProjectSimulator.h"
#include "RawFile.h"

using namespace vardex;

TEST(ProjectSimulator, TheSameOptionsGiveTheSameFiles) {
    ProjectSimulationOptions o;
    o.piles = 12;
    o.points = 30;
    o.seed = 9;
    const ProjectSimulation a = simulateProject(o), b = simulateProject(o);
    ASSERT_EQ(a.files.size(), b.files.size());
    for (std::size_t i = 0; i < a.files.size(); ++i) {
        EXPECT_EQ(a.files[i].path, b.files[i].path);
        EXPECT_TRUE(a.files[i].bytes == b.files[i].bytes) << a.files[i].path;
    }
    o.seed = 10;
    const ProjectSimulation c = simulateProject(o);
    EXPECT_FALSE(c.files.size() == a.files.size() && c.files[0].bytes == a.files[0].bytes);
}

TEST(ProjectSimulator, PilesOfTwoToFourTubesInFoldersByAreaAndDate) {
    ProjectSimulationOptions o;
    o.piles = 200;
    o.points = 20;
    const ProjectSimulation project = simulateProject(o);
    ASSERT_EQ(project.piles.size(), 200u);

    std::map<std::string, ProjectDamage> damaged;
    for (const SimulatedDamage& d : project.damaged)
        damaged.emplace(d.path, d.kind);
    // One damage in about forty piles, every kind among them.
    EXPECT_EQ(damaged.size(), 5u);
    std::set<ProjectDamage> kinds;
    for (const auto& [path, kind] : damaged)
        kinds.insert(kind);
    EXPECT_EQ(kinds.size(), 5u);

    std::set<std::string> areas, names;
    std::map<int, int> tubes;
    for (const SimulatedProjectPile& p : project.piles) {
        const std::size_t slash = p.folder.find('/');
        ASSERT_NE(slash, std::string::npos) << p.folder;
        areas.insert(p.folder.substr(0, slash));
        EXPECT_EQ(p.folder.size() - slash - 1, 10u) << p.folder; // 2026-10-09
        EXPECT_TRUE(names.insert(p.name).second) << p.name;
        ++tubes[p.tubes];
    }
    EXPECT_GE(areas.size(), 3u);
    EXPECT_EQ(tubes.size(), 3u);
    EXPECT_EQ(tubes.begin()->first, 2);
    EXPECT_EQ(tubes.rbegin()->first, 4);

    // Every file reads as the raw file it should be, or fails the way its damage says; the
    // grouping refuses exactly the added files.
    std::vector<PileFile> readable;
    for (const SimulatedProjectFile& f : project.files) {
        CProfile p;
        const ReadResult r = parseProfile(p, f.bytes.data(), f.bytes.size());
        auto d = damaged.find(f.path);
        if (d == damaged.end()) {
            EXPECT_TRUE(r.loaded && r.problems.empty()) << f.path;
        } else if (d->second == ProjectDamage::CutShort) {
            EXPECT_TRUE(r.loaded && !r.problems.empty()) << f.path;
        } else if (d->second == ProjectDamage::NotRawFile || d->second == ProjectDamage::Empty) {
            EXPECT_TRUE(r.refused()) << f.path;
        }
        if (r.loaded)
            readable.push_back({f.path, p.memberName()});
    }
    const PileGroups groups = groupPileFiles(readable);
    EXPECT_EQ(groups.piles.size(), 200u);
    std::set<std::string> refused;
    for (const RefusedPileFile& r : groups.refused)
        refused.insert(readable[r.file].path);
    std::set<std::string> added;
    for (const auto& [path, kind] : damaged)
        if (kind == ProjectDamage::SeventhProfile || kind == ProjectDamage::SecondOfPair)
            added.insert(path);
    EXPECT_EQ(refused, added);
}
