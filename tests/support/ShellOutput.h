#pragma once
// The standard output of a shell command (poppler's pdfinfo / pdftotext in the report tests).

#include <cstdio>
#include <string>

namespace vardex::fixtures {

inline std::string shellOutput(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

} // namespace vardex::fixtures
