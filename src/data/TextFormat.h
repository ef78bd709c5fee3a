#pragma once
// printf-style formatting for the fixed display formats ("%.2f", "%.3f", "%d", ...).
// strprintf follows the process's numeric locale, which the programs keep at "C".
// A stored value that is not a finite number (possible in a damaged file) is shown as
// "--" by formatFixed, so no "nan" or "inf" reaches a screen, a report or an export.

#include <string>

namespace vardex {

std::string strprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatFixed(double value, int decimals);

} // namespace vardex
