#pragma once
// What both programs of the command line do with a command once its name is known: its
// --help, or its run with a CliError turned into the one line on stderr and its exit code.
// The commands themselves stay in Cmd<Name>.cpp; the two mains differ only in which they hold.

#include <string>
#include <vector>

#include "Command.h"

namespace vardex::cli {

// Runs command on the arguments after its name: its help when helpFor (`help NAME`) or when
// they ask for it, else beforeRun (when given) and the command's run function. Returns the
// exit code; every failure is one line "vardex-cli NAME: ..." on stderr.
int runCommand(const Command& command, std::vector<std::string> args, bool helpFor,
               void (*beforeRun)() = nullptr);

// Writes text to stdout and flushes it; false when stdout did not take it.
bool writeStdout(const std::string& text);

// The line of `vardex-cli --version`.
std::string versionLine();

} // namespace vardex::cli
