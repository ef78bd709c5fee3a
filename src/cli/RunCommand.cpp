/*
 * Runs a command that has already been looked up and turns its outcome into an exit code. A
 * request for help is answered before beforeRun and the command's run function, so neither happens
 * then. Exceptions derived from std::exception that leave beforeRun's successor, the run itself,
 * end here as one line on stderr.
 */
#include "RunCommand.h"

#include <cstdio>
#include <exception>
#include <new>

#ifndef VARDEX_VERSION
#define VARDEX_VERSION "?"
#endif

namespace vardex::cli {

int runCommand(const Command& command, std::vector<std::string> argv, bool helpFor,
               void (*beforeRun)()) {
    Args args(std::move(argv), command.options);
    if (helpFor || args.wantsHelp())
        return writeStdout(commandHelp(command)) ? kExitOk : kExitBadFile;
    if (beforeRun)
        beforeRun();
    try {
        return command.run(args);
    } catch (const CliError& e) {
        std::string line = oneLine(e.what());
        if (e.code() == kExitUsage)
            line += std::string("；详见 vardex-cli ") + command.name + " --help";
        std::fprintf(stderr, "vardex-cli %s: %s\n", command.name, line.c_str());
        return e.code();
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "vardex-cli %s: 内存不足\n", command.name);
        return kExitBadFile;
    } catch (const std::exception&) {
        std::fprintf(stderr, "vardex-cli %s: 内部错误，命令没有完成\n", command.name);
        return kExitBadFile;
    }
}

bool writeStdout(const std::string& text) {
    // fwrite may only have filled the buffer; a full disk or closed pipe can show up as late as
    // the flush, so both must succeed.
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

std::string versionLine() {
    return "vardex-cli " VARDEX_VERSION "\n";
}

} // namespace vardex::cli
