/*
 * Builds a command's --help text from its table entry: usage and summary, the options in two
 * aligned columns, then notes and examples if it has them.
 */
#include "Command.h"

#include <algorithm>

#include "TextTable.h"

namespace vardex::cli {

namespace {

// The alias comes first: "--output" with value "OUT.pdf" and alias "-o" gives "-o, --output
// OUT.pdf".
std::string optionHead(const Option& o) {
    std::string head = o.alias ? std::string(o.alias) + ", " + o.name : std::string(o.name);
    if (o.value)
        head += std::string(" ") + o.value;
    return head;
}

} // namespace

std::string commandHelp(const Command& c) {
    std::string out =
        std::string("用法: vardex-cli ") + c.name + " " + c.synopsis + "\n" + c.summary + "\n";
    std::vector<Option> options = c.options;
    // Goes into a copy, so the command's own table stays unchanged and this row counts towards the
    // column width.
    options.push_back({"--help", nullptr, "显示本帮助", "-h"});
    int width = 0;
    for (const Option& o : options)
        width = std::max(width, displayWidth(optionHead(o)));
    out += "\n选项:\n";
    for (const Option& o : options)
        out += "  " + padRight(optionHead(o), width + 2) + o.help + "\n";
    if (!c.notes.empty()) {
        out += "\n";
        for (const char* line : c.notes)
            out += std::string(line) + "\n";
    }
    if (!c.examples.empty()) {
        out += "\n示例:\n";
        for (const char* line : c.examples)
            out += std::string("  ") + line + "\n";
    }
    return out;
}

} // namespace vardex::cli
