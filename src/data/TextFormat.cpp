/*
 * Formats text and numbers into std::string, and hands fixed decimals to the printf-style routine
 * when the local buffer is too small.
 */
#include "TextFormat.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace vardex {

std::string strprintf(const char* format, ...) {
    char small[128];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0)
        return {};
    if (static_cast<std::size_t>(n) < sizeof small)
        return std::string(small, n);
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    // The first call used up args, so the list is started again; the extra byte holds the
    // terminating null, which resize then cuts off.
    va_start(args, format);
    std::vsnprintf(out.data(), out.size(), format, args);
    va_end(args);
    out.resize(n);
    return out;
}

std::string formatFixed(double value, int decimals) {
    if (!std::isfinite(value))
        return "--";
    // to_chars gives printf's "%.*f" in the C locale, whatever the process locale is.
    char buffer[400];
    // Minus the largest double takes 310 characters before the point, which leaves room for 89
    // decimals.
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return strprintf("%.*f", decimals, value);
    return std::string(buffer, end);
}

} // namespace vardex
