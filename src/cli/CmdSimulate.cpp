// vardex-cli simulate -o OUT [--points N] [--columns C] [--seed S] [--distance MM]
//                           [--period-code K] [--defects K] [--pile TUBES] [--noise RMS]
// Writes a synthetic pile test (one column) or grid test (C columns) made by the
// simulator; the same options give the same file. Defaults: 300 points (a grid: C × 10),
// seed 1, 300 mm, sampling-period code 3 (0.4 us), 2 defect zones on a pile and 1 patch
// on a grid, waveform noise of 0.87 counts RMS (--noise: another RMS, for a noisier
// instrument; with --pile for every profile).
//
// --pile TUBES (2 to 4): every profile of one pile, a file per tube pair with defect zones
// shared at common depths. OUT is a folder (an existing one, or a path ending in "/", made
// when missing): the files are named by their member names, "24#桩 1-2剖面.CS"; otherwise
// OUT is a prefix: OUT1-2.CS, OUT1-3.CS, ... --distance is then the spacing of neighbouring
// tubes (default 600 mm). The paths written are printed, one a line.
//
// --project DIR --piles N: a whole project of N piles of two to four tubes in nested folders
// by site area and test date, with a few damaged files among them (ProjectSimulator.h);
// --points and --seed apply. Prints the count of piles and files and the damaged files.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "AtomicFile.h"
#include "Command.h"
#include "LoadedFile.h"
#include "PileSimulator.h"
#include "ProjectSimulator.h"
#include "Simulator.h"
#include "TextFormat.h"

namespace vardex::cli {

namespace {

int writePile(int tubes, const PileSimulationOptions& options, const std::string& out) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool folder = (!out.empty() && out.back() == '/') || fs::is_directory(out, ec);
    if (folder && !fs::is_directory(out, ec) && !fs::create_directories(out, ec))
        fileError("无法创建文件夹 " + out);
    PileSimulation pile = simulatePile(tubes, options);
    for (std::size_t j = 0; j < pile.tests.size(); ++j) {
        const CProfile& profile = pile.tests[j].profile;
        std::string path = folder ? (fs::path(out) / (profile.memberName() + ".CS")).string()
                                  : out + pile.profiles[j] + ".CS";
        saveFile(profile, path);
        std::printf("%s\n", path.c_str());
    }
    if (std::fflush(stdout) != 0)
        stdoutError();
    return kExitOk;
}

int writeProject(const ProjectSimulationOptions& options, const std::string& folder) {
    namespace fs = std::filesystem;
    int files = 0;
    // Each pile's files are written as soon as they are made.
    const ProjectSimulation project = simulateProject(options, [&](SimulatedProjectFile&& f) {
        const fs::path path = fs::path(folder) / f.path;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec)
            fileError("无法创建文件夹 " + path.parent_path().string());
        if (WriteResult w = writeFileAtomically(path.string(), f.bytes.data(), f.bytes.size());
            !w.ok())
            fileError(oneLine(w.message));
        ++files;
        return true;
    });
    std::string text = strprintf("模拟工程 %s：%d 根桩，%d 个文件\n", folder.c_str(),
                                 int(project.piles.size()), files);
    if (!project.damaged.empty()) {
        text += "损坏的文件：\n";
        for (const SimulatedDamage& d : project.damaged)
            text += "  " + d.path + "  " + projectDamageLabel(d.kind) + "\n";
    }
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        stdoutError();
    return kExitOk;
}

int runSimulate(Args& args) {
    std::optional<std::string> out, project;
    std::optional<int> points, tubes, distance, piles;
    bool columns = false, noise = false;
    SimulationOptions options;
    while (!args.done()) {
        std::string opt = args.take();
        if (opt == "--output") {
            args.outputValue(out);
        } else if (opt == "--points") {
            points = int(parseInteger(args.value(), opt, 1, kMaxPoints));
        } else if (opt == "--columns") {
            options.columns = int(parseInteger(args.value(), opt, 1, kMaxPoints));
            columns = true;
        } else if (opt == "--seed") {
            options.seed = std::uint64_t(
                parseInteger(args.value(), opt, 0, std::numeric_limits<long long>::max()));
        } else if (opt == "--distance") {
            options.distanceMm = int(parseInteger(args.value(), opt, 1, 32767));
            distance = options.distanceMm;
        } else if (opt == "--period-code") {
            options.periodCode = int(parseInteger(args.value(), opt, 0, 7));
        } else if (opt == "--defects") {
            options.defects = int(parseInteger(args.value(), opt, 0, 100));
        } else if (opt == "--pile") {
            tubes = int(parseInteger(args.value(), opt, 2, 4));
        } else if (opt == "--project") {
            project = args.value();
            if (project->empty())
                usageError("--project 需要一个文件夹");
        } else if (opt == "--piles") {
            piles = int(parseInteger(args.value(), opt, 1, 10000));
        } else if (opt == "--noise") {
            // RMS in counts; the simulator's noise is uniform, ±√3 times the RMS.
            const float rms = parseFloat(args.value(), opt);
            if (rms < 0 || rms > 50)
                usageError("--noise 须在 0 到 50 之间");
            options.noise = double(rms) * std::sqrt(3.0);
            noise = true;
        }
    }
    if (project) {
        if (out || tubes || columns || distance || noise)
            usageError("--project 不能与 -o、--pile、--columns、--distance、--noise 同用");
        if (!piles)
            usageError("--project 需要 --piles N");
        ProjectSimulationOptions o;
        o.piles = *piles;
        o.points = points.value_or(o.points);
        o.seed = options.seed;
        if (o.points < 3)
            usageError("--project 的每个剖面至少 3 个测点");
        return writeProject(o, *project);
    }
    if (piles)
        usageError("--piles 只用于 --project");
    if (!out)
        usageError("缺少 -o OUT");
    if (tubes) {
        if (columns)
            usageError("--pile 不能与 --columns 同用");
        if (*out == "-")
            usageError("--pile 写出几个文件：-o 是文件夹或文件名的前缀，不能是标准输出（-）");
        PileSimulationOptions pile;
        pile.points = points.value_or(pile.points);
        pile.seed = options.seed;
        pile.tubeSpacingMm = distance.value_or(pile.tubeSpacingMm);
        pile.periodCode = options.periodCode;
        pile.defects = options.defects < 0 ? pile.defects : options.defects;
        if (noise)
            pile.noise = options.noise;
        return writePile(*tubes, pile, *out);
    }
    // A grid test has ten rows unless told otherwise.
    options.points = points ? *points : options.columns > 1 ? options.columns * 10 : 300;
    if (options.columns > options.points)
        usageError("--columns 不能大于测点数");
    if (options.points > kMaxPoints)
        usageError(std::string("测点数不能超过 ") + std::to_string(kMaxPoints));

    saveFile(simulateProfile(options), *out);
    return kExitOk;
}

} // namespace

const Command& simulateCommand() {
    static const Command command{
        "simulate",
        "-o OUT [--points N] [--columns C] [--seed S] [--distance MM] [--period-code K] "
        "[--defects K] [--pile TUBES] [--noise RMS] | --project DIR --piles N [--points N] "
        "[--seed S]",
        "生成一个模拟的桩或构件测试文件（--pile: 一根桩的全部剖面, 每个剖面一个文件）",
        {
            {"--output", "OUT", "写出的原始数据文件；必需（--pile 时是文件夹，或文件名的前缀）",
             "-o"},
            {"--points", "N",
             "测点数（--pile 时每个剖面的），1 到 32767；默认 300"
             "（网格测试默认 C × 10）"},
            {"--columns", "C", "列数：1 为单列（桩），大于 1 为网格（构件）；默认 1"},
            {"--seed", "S", "随机数种子，非负整数；默认 1（相同的选项得到相同的文件）"},
            {"--distance", "MM",
             "测距，1 到 32767 mm；默认 300 mm（--pile 时是相邻声测管的间距，默认 600 mm）"},
            {"--period-code", "K", "采样周期代码 0 到 7（0.05 … 6.4 us）；默认 3（0.4 us）"},
            {"--defects", "K",
             "缺陷区（桩）或缺陷块（网格）的个数，0 到 100；默认桩 2 个、网格 1 个"},
            {"--pile", "TUBES",
             "一根桩的全部剖面，声测管 2 到 4 根，每对声测管一个文件，写出的路径逐行输出"},
            {"--noise", "RMS",
             "波形噪声的均方根，0 到 50 个计数；默认 0.87（噪声较大的仪器，可用来试自动判读首波；"
             "--pile 时用于每个剖面）"},
            {"--project", "DIR",
             "一个模拟工程：按工区和检测日期分文件夹的多根桩（每根 2 到 4 根声测管），"
             "其中有少数损坏的文件；与 --piles 同用"},
            {"--piles", "N", "--project 的桩数，1 到 10000"},
        },
        {"--project 的损坏文件：截断、不是原始数据文件、空文件、第七个剖面、同一对声测管的第二个"
         "文件，约每 40 根桩一个，依次轮换；相同的选项得到相同的文件。"},
        {"vardex-cli simulate -o out/pile.CS --points 300 --seed 7",
         "vardex-cli simulate -o out/member.CS --columns 8 --points 80 --defects 2",
         "vardex-cli simulate --pile 4 -o out/pile24/ --points 80",
         "vardex-cli simulate --project out/project --piles 12 --points 60"},
        runSimulate,
    };
    return command;
}

} // namespace vardex::cli
