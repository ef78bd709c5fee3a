#pragma once
// A command of vardex-cli as main.cpp's table holds it: its name, its options, the lines of
// its --help, and the function that runs it. Each command lives in Cmd<Name>.cpp and gives
// its Command through one function declared here.

#include <string>
#include <vector>

#include "Args.h"

namespace vardex::cli {

struct Command {
    const char* name;
    const char* synopsis; // the arguments after the name, on one line
    const char* summary;  // one line for the list of commands
    std::vector<Option> options;
    std::vector<const char*> notes;    // lines of --help after the options
    std::vector<const char*> examples; // whole command lines that run as written from the clone
    int (*run)(Args& args);
};

// The text of `vardex-cli NAME --help`: usage, summary, one line per option with its
// unit and default, the notes and the examples.
std::string commandHelp(const Command& command);

// The commands, one function each (Cmd<Name>.cpp).
const Command& infoCommand();
const Command& pointsCommand();
const Command& editCommand();
const Command& pickCommand();
const Command& simulateCommand();
const Command& waveCommand();
const Command& waveTrainCommand();
const Command& reportCommand();
const Command& curvesCommand();
const Command& exportCommand();
const Command& pileCommand();
const Command& batchCommand();

} // namespace vardex::cli
