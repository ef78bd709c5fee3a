// vardex-cli simulate -o OUT [--points N] [--columns C] [--seed S] [--distance MM]
//                           [--period-code K] [--defects K]
// Writes a synthetic pile test (one column) or grid test (C columns) made by the
// simulator; the same options give the same file. Defaults: 300 points (a grid: C × 10),
// seed 1, 300 mm, the sampling period that holds every first arrival, 2 defect zones on a
// pile and 1 patch on a grid.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "Command.h"
#include "LoadedFile.h"
#include "Simulator.h"

namespace vardex::cli {

namespace {

int runSimulate(Args& args) {
    std::optional<std::string> out;
    std::optional<int> points;
    SimulationOptions options;
    while (!args.done()) {
        std::string opt = args.take();
        if (opt == "--output") {
            if (out)
                usageError("只能给出一个 -o");
            out = args.value();
        } else if (opt == "--points") {
            points = int(parseInteger(args.value(), opt, 1, kMaxPoints));
        } else if (opt == "--columns") {
            options.columns = int(parseInteger(args.value(), opt, 1, kMaxPoints));
        } else if (opt == "--seed") {
            options.seed = std::uint64_t(
                parseInteger(args.value(), opt, 0, std::numeric_limits<long long>::max()));
        } else if (opt == "--distance") {
            options.distanceMm = int(parseInteger(args.value(), opt, 1, 32767));
        } else if (opt == "--period-code") {
            options.periodCode = int(parseInteger(args.value(), opt, 0, 7));
        } else if (opt == "--defects") {
            options.defects = int(parseInteger(args.value(), opt, 0, 100));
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

} // namespace

const Command& simulateCommand() {
    static const Command command{
        "simulate",
        "-o OUT [--points N] [--columns C] [--seed S] [--distance MM] [--period-code K] "
        "[--defects K]",
        "生成一个模拟的桩或构件测试文件",
        {
            {"--output", "OUT", "写出的原始数据文件；必需", "-o"},
            {"--points", "N", "测点数，1 到 32767；默认 300（网格测试默认 C × 10）"},
            {"--columns", "C", "列数：1 为单列（桩），大于 1 为网格（构件）；默认 1"},
            {"--seed", "S", "随机数种子，非负整数；默认 1（相同的选项得到相同的文件）"},
            {"--distance", "MM", "测距，1 到 32767 mm；默认 300 mm"},
            {"--period-code", "K", "采样周期代码 0 到 7（0.05 … 6.4 us）；默认 3（0.4 us）"},
            {"--defects", "K",
             "缺陷区（桩）或缺陷块（网格）的个数，0 到 100；默认桩 2 个、网格 1 个"},
        },
        {},
        {"vardex-cli simulate -o out/pile.CS --points 300 --seed 7",
         "vardex-cli simulate -o out/member.CS --columns 8 --points 80 --defects 2"},
        runSimulate,
    };
    return command;
}

} // namespace vardex::cli
