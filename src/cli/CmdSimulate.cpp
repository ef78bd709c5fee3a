// vardex-cli simulate -o OUT [--points N] [--columns C] [--seed S] [--distance MM]
//                           [--period-code K] [--defects K] [--pile TUBES] [--noise RMS]
// Writes a synthetic pile test (one column) or grid test (C columns) made by the
// simulator; the same options give the same file. Defaults: 300 points (a grid: C × 10),
// seed 1, 300 mm, the sampling period that holds every first arrival, 2 defect zones on a
// pile and 1 patch on a grid, waveform noise of 0.87 counts RMS (--noise: another RMS, for a
// noisier instrument; not with --pile).
//
// --pile TUBES (2 to 4): every profile of one pile, a file per tube pair with defect zones
// shared at common depths. OUT is a folder (an existing one, or a path ending in "/", made
// when missing): the files are named by their member names, "24#桩 1-2剖面.CS"; otherwise
// OUT is a prefix: OUT1-2.CS, OUT1-3.CS, ... --distance is then the spacing of neighbouring
// tubes (default 600 mm). The paths written are printed, one a line.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "CliSupport.h"
#include "PileSimulator.h"
#include "Simulator.h"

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
    return std::fflush(stdout) == 0 ? kExitOk : kExitBadFile;
}

} // namespace

int runSimulate(Args& args) {
    std::optional<std::string> out;
    std::optional<int> points, tubes, distance;
    bool columns = false, noise = false;
    SimulationOptions options;
    while (!args.done()) {
        if (!args.nextIsOption())
            usageError("多余的参数 " + args.peek());
        std::string opt = args.take();
        if (opt == "-o" || opt == "--output") {
            if (out)
                usageError("只能给出一个 -o");
            out = args.value(opt);
        } else if (opt == "--points") {
            points = int(parseInteger(args.value(opt), opt, 1, kMaxPoints));
        } else if (opt == "--columns") {
            options.columns = int(parseInteger(args.value(opt), opt, 1, kMaxPoints));
            columns = true;
        } else if (opt == "--seed") {
            options.seed = std::uint64_t(
                parseInteger(args.value(opt), opt, 0, std::numeric_limits<long long>::max()));
        } else if (opt == "--distance") {
            options.distanceMm = int(parseInteger(args.value(opt), opt, 1, 32767));
            distance = options.distanceMm;
        } else if (opt == "--period-code") {
            options.periodCode = int(parseInteger(args.value(opt), opt, 0, 7));
        } else if (opt == "--defects") {
            options.defects = int(parseInteger(args.value(opt), opt, 0, 100));
        } else if (opt == "--noise") {
            // RMS in counts; the simulator's noise is uniform, ±√3 times the RMS.
            float rms = parseFloat(args.value(opt), opt);
            if (rms < 0 || rms > 50)
                usageError("--noise 须在 0 到 50 之间");
            options.noise = double(rms) * std::sqrt(3.0);
            noise = true;
        } else if (opt == "--pile") {
            tubes = int(parseInteger(args.value(opt), opt, 2, 4));
        } else {
            usageError("未知的选项 " + opt);
        }
    }
    if (!out)
        usageError("缺少 -o OUT");
    if (tubes) {
        if (columns)
            usageError("--pile 不能与 --columns 同用");
        if (noise)
            usageError("--pile 不能与 --noise 同用");
        PileSimulationOptions pile;
        pile.points = points.value_or(pile.points);
        pile.seed = options.seed;
        pile.tubeSpacingMm = distance.value_or(pile.tubeSpacingMm);
        pile.periodCode = options.periodCode;
        pile.defects = options.defects < 0 ? pile.defects : options.defects;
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

} // namespace vardex::cli
