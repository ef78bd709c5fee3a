// vardex-cli: the headless front end of Vardex, for batch use, scripts and checks.
//
// Exit status: 0 success, 1 an input file is missing or not a valid raw file (or an
// output could not be written), 2 a usage error. Messages go to stderr, one line each.
//
// To add a command: write Cmd<Name>.cpp with `int run<Name>(Args&)`, declare it below and
// add one row to kCommands. A command that draws creates its own QGuiApplication
// (offscreen when no display is set); main creates none, so the others start fast and run
// anywhere.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "CliSupport.h"

namespace vardex::cli {

int runInfo(Args& args);
int runPoints(Args& args);
int runEdit(Args& args);
int runSimulate(Args& args);
int runWave(Args& args);
int runWaveTrain(Args& args);
int runReport(Args& args);
int runExport(Args& args);
void registerReportInfo();

namespace {

struct Command {
    const char* name;
    const char* usage; // the arguments after the name, on one line
    const char* summary;
    int (*run)(Args& args);
};

// The command table: one row per command, in the order `--help` lists them.
const Command kCommands[] = {
    {"info", "FILE [--json]", "文件头、统计结果和异常测点数", runInfo},
    {"points", "FILE [--json|--csv] [--waves]", "每个测点一行（--waves 带 512 个波形采样）",
     runPoints},
    {"edit", "FILE -o OUT [--json] EDITS...", "按命令行顺序修改参数和测点，然后保存到 OUT",
     runEdit},
    {"simulate",
     "-o OUT [--points N] [--columns C] [--seed S] [--distance MM] [--period-code K] "
     "[--defects K]",
     "生成一个模拟的桩或构件测试文件", runSimulate},
    {"wave", "FILE --point I (--text OUT.txt | --bmp OUT.bmp|OUT.png) [--depth N]",
     "一个测点的波形数据或波形图片（名字以 .png 结尾为 PNG，否则为 BMP）", runWave},
    {"wavetrain",
     "FILE -o OUT.bmp|OUT.png [--fill positive|negative|none] [--delay-normalise] [--depth N]",
     "所有测点的波列图片（名字以 .png 结尾为 PNG，否则为 BMP）", runWaveTrain},
    {"report", "FILE -o OUT.pdf [--settings INI]",
     "检测报告（封面、报告页、统计、异常测点、测点表）的PDF", runReport},
    {"export", "docx|xlsx|csv FILE -o OUT [--template T.docx] [--no-bom]",
     "参数和测点表的Word文档、Excel数据表或CSV（UTF-8，带字节顺序标记，除非 --no-bom）", runExport},
};

// Keys that later layers add to `info` (see InfoExtra in CliSupport.h) are registered here.
void installInfoExtras() {
    registerReportInfo();
}

const Command* findCommand(const std::string& name) {
    for (const Command& c : kCommands)
        if (name == c.name)
            return &c;
    return nullptr;
}

void printUsage(std::FILE* out) {
    std::fprintf(out, "用法: vardex-cli COMMAND [ARGS...]\n\n");
    for (const Command& c : kCommands)
        std::fprintf(out, "  vardex-cli %s %s\n      %s\n", c.name, c.usage, c.summary);
    std::fprintf(out, "\nedit 的修改项（按顺序执行，测点序号 I 从 0 起）:\n"
                      "  --distance MM  --time-correction US  --judge-mode N\n"
                      "  --velocity-obvious V  --amplitude-obvious V\n"
                      "  --velocity-critical V  --amplitude-critical V\n"
                      "  --velocity-adjacent V  --amplitude-adjacent V\n"
                      "  --project TEXT  --member TEXT  --test-date TEXT\n"
                      "  --select I  --insert  --delete\n"
                      "  --point-distance I=MM  --sound-time I=US  --amplitude I=DB\n"
                      "\n退出码: 0 成功，1 输入文件不存在或不是有效的原始数据文件（或无法写出），"
                      "2 用法错误\n");
}

} // namespace

int runMain(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return kExitUsage;
    }
    std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(stdout);
        return kExitOk;
    }
    const Command* command = findCommand(name);
    if (!command) {
        std::fprintf(stderr, "vardex-cli: 未知的命令 \"%s\"（vardex-cli --help 列出所有命令）\n",
                     name.c_str());
        return kExitUsage;
    }
    Args args(std::vector<std::string>(argv + 2, argv + argc));
    if (args.wantsHelp()) {
        std::printf("用法: vardex-cli %s %s\n    %s\n", command->name, command->usage,
                    command->summary);
        return kExitOk;
    }
    installInfoExtras();
    try {
        return command->run(args);
    } catch (const CliError& e) {
        std::fprintf(stderr, "vardex-cli %s: %s\n", command->name, e.what());
        if (e.code() == kExitUsage)
            std::fprintf(stderr, "用法: vardex-cli %s %s\n", command->name, command->usage);
        return e.code();
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "vardex-cli %s: 内存不足\n", command->name);
        return kExitBadFile;
    }
}

} // namespace vardex::cli

int main(int argc, char** argv) {
    return vardex::cli::runMain(argc, argv);
}
