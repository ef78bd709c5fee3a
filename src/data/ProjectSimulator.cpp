/*
 * Builds a whole synthetic project pile by pile from one seeded generator. The damage kinds are
 * first spread over the piles; then each pile gets a dated folder, a tube count and simulated
 * profiles, which are serialized in memory, damaged if the pile was chosen, and handed to the
 * sink. The overload that returns the files is a collecting sink around the streaming one. Every
 * random draw shares one sequence, so adding, removing or reordering a draw changes what the same
 * seed produces after it.
 */
#include "ProjectSimulator.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "PileRandom.h"
#include "PileSimulator.h"
#include "RawFile.h"

namespace vardex {

namespace {

using pilesim::mix;
using pilesim::Random;

const char* const kAreas[] = {"A区", "B区", "C区", "D区", "E区", "F区", "G区", "H区"};

// The date `days` after 2026-10-08, as the folder names it.
std::string dateText(int days) {
    // The day number runs past the month's end and is carried over month by month: days = 30 gives
    // October 38, less 31 is November 7, so "2026-11-07".
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int year = 2026, month = 10, day = 8 + days;
    for (;;) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        const int inMonth = kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0);
        if (day <= inMonth)
            break;
        day -= inMonth;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

std::vector<std::uint8_t> textBytes(std::string_view text) {
    return {text.begin(), text.end()};
}

} // namespace

const char* projectDamageLabel(ProjectDamage kind) {
    switch (kind) {
    case ProjectDamage::CutShort:
        return "截断";
    case ProjectDamage::NotRawFile:
        return "不是原始数据文件";
    case ProjectDamage::Empty:
        return "空文件";
    case ProjectDamage::SeventhProfile:
        return "第七个剖面";
    case ProjectDamage::SecondOfPair:
        return "同一对声测管的第二个文件";
    }
    return "";
}

ProjectSimulation simulateProject(const ProjectSimulationOptions& options) {
    ProjectSimulation project;
    std::vector<SimulatedProjectFile> files;
    // The assignment replaces the whole project, so the files are gathered in a separate vector
    // and moved in afterwards.
    project = simulateProject(options, [&files](SimulatedProjectFile&& f) {
        files.push_back(std::move(f));
        return true;
    });
    project.files = std::move(files);
    return project;
}

ProjectSimulation simulateProject(const ProjectSimulationOptions& options,
                                  const std::function<bool(SimulatedProjectFile&& file)>& sink) {
    const int piles = std::clamp(options.piles, 1, 10000);
    const int points = std::clamp(options.points, 3, 32767);
    Random rnd(mix(options.seed) ^ 0x50524F4Aull);

    // Which piles carry a damage, and of which kind: the kinds in turn.
    int damaged = options.damaged < 0 ? std::max(1, (piles + 20) / 40) : options.damaged;
    // The search below looks for a pile without damage; with more damages than piles it would
    // never end.
    damaged = std::min(damaged, piles);
    std::vector<int> damageOf(std::size_t(piles), -1);
    for (int d = 0; d < damaged; ++d) {
        int at = rnd.integer(0, piles - 1);
        while (damageOf[std::size_t(at)] >= 0)
            at = (at + 1) % piles;
        // The number is later cast to ProjectDamage, so 5 must match the count of its kinds and
        // their order: d = 7 gives 2, Empty.
        damageOf[std::size_t(at)] = d % 5;
    }

    ProjectSimulation project;
    int area = 0, day = 0, leftInDay = 0, daysLeftInArea = rnd.integer(2, 5);
    std::string folder;
    for (int i = 0; i < piles; ++i) {
        // Each test day's piles in a folder of their own, the days under their site area.
        if (leftInDay == 0) {
            if (daysLeftInArea == 0) {
                area = (area + 1) % int(std::size(kAreas));
                daysLeftInArea = rnd.integer(2, 5);
            }
            --daysLeftInArea;
            day += rnd.integer(1, 3);
            leftInDay = rnd.integer(4, 12);
            folder = std::string(kAreas[area]) + "/" + dateText(day);
        }
        --leftInDay;

        const int damage = damageOf[std::size_t(i)];
        // An undamaged pile (-1) also gets the first kind here, so kind means something only where
        // damage >= 0 is tested too.
        const ProjectDamage kind = ProjectDamage(std::max(damage, 0));
        int tubes = rnd.integer(2, 4);
        // Four tubes make six pairs, so the added file is the seventh.
        if (damage >= 0 && kind == ProjectDamage::SeventhProfile)
            tubes = 4;
        if (damage >= 0 && kind != ProjectDamage::SeventhProfile && tubes == 2)
            tubes = 3; // the pile keeps profiles beside the damaged one
        PileSimulationOptions o;
        o.points = points;
        // Depends only on the project seed and the pile's index, not on the draws made before it;
        // the unsigned arithmetic may wrap.
        o.seed = mix(options.seed * 0x100000001B3ull + std::uint64_t(i) + 1);
        o.defects = rnd.integer(0, 3);
        o.tubeSpacingMm = 500 + 50 * rnd.integer(0, 6);
        PileSimulation sim = simulatePile(tubes, o);
        const std::string name = std::to_string(i + 1) + "#桩";
        const char* extension = rnd.integer(0, 16) == 0 ? ".cs" : ".CS";
        project.piles.push_back({folder, name, tubes});

        std::vector<SimulatedProjectFile> files; // this pile's
        for (std::size_t j = 0; j < sim.tests.size(); ++j) {
            CProfile& p = sim.tests[j].profile;
            p.setMemberName(name + " " + sim.profiles[j] + "剖面");
            p.setProjectName("模拟工程");
            p.setTestDate(dateText(day));
            // Serialized only after the names and date are set, since the bytes are final here.
            // Files stand in the order of sim.tests, so one victim index below serves both.
            files.push_back({folder + "/" + p.memberName() + extension, serializeProfile(p)});
        }
        if (damage >= 0) {
            const std::size_t victim = std::size_t(rnd.integer(0, int(sim.tests.size()) - 1));
            switch (kind) {
            case ProjectDamage::CutShort: {
                std::vector<std::uint8_t>& bytes = files[victim].bytes;
                // Keeps half the records and a third of the next: 300 points leave 150 whole
                // records and part of the 151st. The header still states the full count, which is
                // how the reader notices the loss.
                const std::size_t keep =
                    kHeaderBytes + kRecordBytes * std::size_t(points / 2) + kRecordBytes / 3;
                bytes.resize(std::min(bytes.size(), keep));
                project.damaged.push_back({files[victim].path, kind});
                break;
            }
            case ProjectDamage::NotRawFile:
                files[victim].bytes = textBytes("检测记录\n桩号: " + name + "\n备注: 第二天复测\n");
                project.damaged.push_back({files[victim].path, kind});
                break;
            case ProjectDamage::Empty:
                files[victim].bytes.clear();
                project.damaged.push_back({files[victim].path, kind});
                break;
            case ProjectDamage::SeventhProfile:
            case ProjectDamage::SecondOfPair: {
                // A copy of the victim's measurements under another tube pair; the victim's own
                // file stays as it is.
                CProfile extra = sim.tests[victim].profile;
                const std::string designation =
                    kind == ProjectDamage::SeventhProfile ? std::string("4-5") : [&] {
                        const std::string& d = sim.profiles[victim];
                        const std::size_t dash = d.find('-');
                        // Swaps the two tube numbers: "1-3" becomes "3-1".
                        return d.substr(dash + 1) + "-" + d.substr(0, dash);
                    }();
                extra.setMemberName(name + " " + designation + "剖面");
                files.push_back(
                    {folder + "/" + extra.memberName() + extension, serializeProfile(extra)});
                project.damaged.push_back({files.back().path, kind});
                break;
            }
            }
        }
        // Files go out only once the pile's damage is done. If the sink stops here, the result
        // already lists this pile and its damage, though not all its files were taken.
        for (SimulatedProjectFile& f : files)
            if (!sink(std::move(f)))
                return project;
    }
    return project;
}

} // namespace vardex
