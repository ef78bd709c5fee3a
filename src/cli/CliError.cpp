/*
 * Turns a command's failures into CliError exceptions carrying the exit code for their kind.
 */
#include "CliError.h"

#include <cerrno>

#include "WriteResult.h"

namespace vardex::cli {

void usageError(const std::string& message) {
    throw CliError(kExitUsage, message);
}

void fileError(const std::string& message) {
    throw CliError(kExitBadFile, message);
}

void stdoutError() {
    // errno is saved first, because building the message could overwrite it.
    const int err = errno;
    fileError("无法写到标准输出：" + errnoText(err));
}

std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace vardex::cli
