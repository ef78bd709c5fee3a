// vardex-cli-all: the whole command line of Vardex, every command. Users run vardex-cli
// (LightMain.cpp), which serves the commands that need no Qt itself and hands every other
// command, and the overview --help, on to this program with the same arguments.
//
// Exit status: 0 success, 1 an input file is missing or not a valid raw file (or an
// output could not be written), 2 a usage error; batch also 3 (some files refused) and 130
// (interrupted). Messages go to stderr, one line each.
//
// To add a command: write Cmd<Name>.cpp with its Command (name, options, help lines,
// examples and run function), declare its function in Command.h and add one row to
// kCommands (and to LightMain.cpp's table too when its code needs no Qt). A command that
// draws starts its own DrawingSession (Drawing.h); main starts none, so the others start
// fast and run anywhere.

#include <cstdio>
#include <string>
#include <vector>

#include "Command.h"
#include "Drawing.h"
#include "InfoMembers.h"
#include "RunCommand.h"

namespace vardex::cli {

void registerReportInfo(); // CmdReport.cpp
void registerPileInfo();   // CmdPile.cpp

namespace {

// The command table: one row per command, in the order `--help` lists them.
const Command& (*const kCommands[])() = {
    infoCommand,      pointsCommand, editCommand,   pickCommand,   simulateCommand, waveCommand,
    waveTrainCommand, reportCommand, curvesCommand, exportCommand, pileCommand,     batchCommand,
};

// Keys that later layers add to `info` (see InfoExtra in InfoMembers.h) are registered here.
void installInfoExtras() {
    registerReportInfo();
    registerPileInfo();
}

const Command* findCommand(const std::string& name) {
    for (auto command : kCommands)
        if (name == command().name)
            return &command();
    return nullptr;
}

std::string commandNames() {
    std::string names;
    for (auto command : kCommands)
        names += (names.empty() ? "" : "、") + std::string(command().name);
    return names;
}

std::string overview() {
    std::string out = "用法: vardex-cli COMMAND [选项...] [--] [文件...]\n"
                      "      vardex-cli COMMAND --help   一个命令的选项（单位、默认值）和示例\n"
                      "      vardex-cli --version        程序的版本\n\n命令:\n";
    for (auto command : kCommands) {
        const Command& c = command();
        out += std::string("  vardex-cli ") + c.name + " " + c.synopsis + "\n      " + c.summary +
               "\n";
    }
    out += "\n测点号 N 从 1 起，与测点表的“测点数”和测点序号一致：--point 98 是序号 098 的测点。\n"
           "“--” 结束选项，其后的参数都是文件（用于以“-”开头的文件名）。\n"
           "\nedit 的修改项（按命令行顺序执行，vardex-cli edit --help 说明每一项）:\n ";
    std::size_t column = 1;
    for (const Option& o : editCommand().options) {
        if (std::string(o.name) == "--output" || std::string(o.name) == "--json")
            continue;
        std::string item = std::string(" ") + o.name + (o.value ? std::string(" ") + o.value : "");
        if (column + item.size() > 78) {
            out += "\n ";
            column = 1;
        }
        out += item;
        column += item.size();
    }
    out += "\n\n退出码: 0 成功，1 输入文件不存在或不是有效的原始数据文件（或无法写出），"
           "2 用法错误，3 batch 有文件未分析，130 batch 被中断\n";
    return out;
}

} // namespace

int runMain(int argc, char** argv) {
    installQuietQt();
    if (argc < 2) {
        std::fprintf(stderr, "vardex-cli: 缺少命令，可用的命令: %s（vardex-cli --help 看用法）\n",
                     commandNames().c_str());
        return kExitUsage;
    }
    std::string name = argv[1];
    if (name == "--help" || name == "-h" || (name == "help" && argc == 2))
        return writeStdout(overview()) ? kExitOk : kExitBadFile;
    if (name == "--version" || name == "-V")
        return writeStdout(versionLine()) ? kExitOk : kExitBadFile;
    bool helpFor = name == "help";
    if (helpFor)
        name = argv[2];
    const Command* command = findCommand(name);
    if (!command) {
        std::fprintf(stderr, "vardex-cli: 未知的命令 \"%s\"，可用的命令: %s\n", name.c_str(),
                     commandNames().c_str());
        return kExitUsage;
    }
    return runCommand(*command, std::vector<std::string>(argv + 2 + helpFor, argv + argc), helpFor,
                      installInfoExtras);
}

} // namespace vardex::cli

int main(int argc, char** argv) {
    return vardex::cli::runMain(argc, argv);
}
