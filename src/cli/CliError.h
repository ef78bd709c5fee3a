#pragma once
// The exit codes of vardex-cli and the exception a command throws to stop with one.
//
// A command throws CliError to end with an exit code and one line of message; main prints
// "vardex-cli <command>: <message>" on stderr (a usage error with a pointer to the
// command's --help on the same line).

#include <stdexcept>
#include <string>

namespace vardex::cli {

enum ExitCode {
    kExitOk = 0,
    kExitBadFile = 1, // an input file is missing or not a valid raw file; an output failed
    kExitUsage = 2,
    kExitRefused = 3, // batch: every pile was analysed that could be, but some files were refused
};

class CliError : public std::runtime_error {
public:
    CliError(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

[[noreturn]] void usageError(const std::string& message);
[[noreturn]] void fileError(const std::string& message);
// Standard output could not take the result (a full disk, a closed pipe): exit 1 with the
// reason of errno.
[[noreturn]] void stdoutError();

// The text with its line breaks turned into blanks: every message is one line.
std::string oneLine(std::string text);

} // namespace vardex::cli
