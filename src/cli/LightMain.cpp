// vardex-cli: the command-line tool as users run it. It serves the commands whose code needs
// no Qt (points, edit, pick, simulate, pile) itself, linked to the data layer alone, so that
// they start without loading Qt and the fifty-odd libraries behind it (about 10 ms of every
// run, more than `points --csv` of the largest file takes). Every other command — the ones
// that draw, export or run a batch, and info with its report page count — the overview
// --help and a name it does not know are handed on, with the same arguments, to
// vardex-cli-all (main.cpp), the program that has every command: beside this one in the build
// tree, in ../libexec/vardex of an installed one. Both run the same command code, so outputs,
// messages and exit codes are the same whichever program serves a command.

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "Command.h"
#include "ResourcePaths.h"
#include "RunCommand.h"

namespace vardex::cli {

namespace {

constexpr const char* kFullProgram = "vardex-cli-all";

// True when the arguments ask for `edit --json`: its JSON is info's, whose members include
// the report's page count, so the full program writes it. A "--json" that is a value or an
// operand sends the run on too, which only costs the time of the start.
bool asksForInfo(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--json")
            return true;
    return false;
}

// The commands served here; handOn, when set, picks the runs that still go to the full
// program.
struct LightCommand {
    const Command& (*command)();
    bool (*handOn)(const std::vector<std::string>& args);
};
const LightCommand kLightCommands[] = {
    {pointsCommand, nullptr},   {editCommand, asksForInfo}, {pickCommand, nullptr},
    {simulateCommand, nullptr}, {pileCommand, nullptr},
};

const Command* servedHere(const std::string& name, const std::vector<std::string>& args) {
    for (const LightCommand& c : kLightCommands)
        if (name == c.command().name)
            return c.handOn && c.handOn(args) ? nullptr : &c.command();
    return nullptr;
}

// Replaces this process with the full program, argv as given; returns only when it could
// not be started, with one line on stderr.
int handOn(char** argv) {
    const std::string folder = programFolder();
    const std::string places[] = {folder + "/" + kFullProgram,
                                  folder + "/../libexec/vardex/" + kFullProgram};
    for (const std::string& path : places) {
        ::execv(path.c_str(), argv);
        if (errno != ENOENT)
            break;
    }
    std::fprintf(
        stderr,
        "vardex-cli: 找不到或无法启动完整的命令行程序 %s（应在 %s/ 或 %s/../libexec/vardex/ "
        "中）；请重新安装 vardex\n",
        kFullProgram, folder.c_str(), folder.c_str());
    return kExitBadFile;
}

} // namespace

int runLight(int argc, char** argv) {
    if (argc >= 2) {
        const std::string first = argv[1];
        if (first == "--version" || first == "-V")
            return writeStdout(versionLine()) ? kExitOk : kExitBadFile;
        const bool helpFor = first == "help" && argc > 2;
        std::vector<std::string> args(argv + 2 + helpFor, argv + argc);
        if (const Command* command = servedHere(helpFor ? argv[2] : first, args))
            return runCommand(*command, std::move(args), helpFor);
    }
    return handOn(argv);
}

} // namespace vardex::cli

int main(int argc, char** argv) {
    return vardex::cli::runLight(argc, argv);
}
