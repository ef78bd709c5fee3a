// vardex-cli simulate -o OUT [--points N] [--columns C] [--seed S] [--distance MM]
//                           [--period-code K] [--defects K] [--noise RMS]
// Writes a synthetic pile test (one column) or grid test (C columns) made by the
// simulator; the same options give the same file. Defaults: 300 points (a grid: C × 10),
// seed 1, 300 mm, the sampling period that holds every first arrival, 2 defect zones on a
// pile and 1 patch on a grid, waveform noise of 0.87 counts RMS.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "CliSupport.h"
#include "Simulator.h"

namespace vardex::cli {

int runSimulate(Args& args) {
    std::optional<std::string> out;
    std::optional<int> points;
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
        } else if (opt == "--seed") {
            options.seed = std::uint64_t(
                parseInteger(args.value(opt), opt, 0, std::numeric_limits<long long>::max()));
        } else if (opt == "--distance") {
            options.distanceMm = int(parseInteger(args.value(opt), opt, 1, 32767));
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
        } else {
            usageError("未知的选项 " + opt);
        }
    }
    if (!out)
        usageError("缺少 -o OUT");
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
