// Fuzz target of the lenient number rule of the window's fields and cells: for any text the
// numbers are finite; where the text starts as a plain decimal (not hex, "inf" or "nan",
// which the rule does not know) they agree with strtod in the C locale within a float's
// rounding, a number beyond the range being held at its end; the integer rule agrees with
// strtoll held in the int range; finiteFloat and clampToInt16 hold any double in range.

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "LenientNumber.h"

using namespace vardex;
using vardex::fuzz::check;

namespace {

locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

bool isCBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether strtod would read the text in a form the rule does not have: a hexadecimal
// number, an infinity or a NaN.
bool strtodReadsOtherForms(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && isCBlank(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i >= text.size())
        return false;
    const char c = text[i];
    if (c == 'i' || c == 'I' || c == 'n' || c == 'N')
        return true;
    return c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X');
}

// a and b agree within the rounding of a float: relatively, or both about as small as the
// smallest normal float.
bool closeAsFloats(double a, double b) {
    const double scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= scale * FLT_EPSILON || std::fabs(a - b) <= FLT_MIN;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The text as a field hands it over; strtod reads the same bytes up to the first NUL,
    // which the rule stops at too (a NUL is neither a blank nor part of a number).
    const std::string text(reinterpret_cast<const char*>(data), size);

    const double d = lenientToDouble(text);
    const float f = lenientToFloat(text);
    check(std::isfinite(d), "lenientToDouble gave a value that is not finite");
    check(std::isfinite(f), "lenientToFloat gave a value that is not finite");

    if (!strtodReadsOtherForms(text)) {
        double expected = strtod_l(text.c_str(), nullptr, cLocale());
        if (std::isinf(expected))
            expected = expected > 0 ? DBL_MAX : -DBL_MAX;
        check(closeAsFloats(d, expected), "lenientToDouble differs from strtod");
        check(closeAsFloats(f, finiteFloat(expected)), "lenientToFloat differs from strtod");
    }

    // The integer rule: blanks, an optional sign and digits, exactly strtoll's base-10 form.
    errno = 0;
    const long long wide = strtoll_l(text.c_str(), nullptr, 10, cLocale());
    const long long held = wide > INT_MAX ? INT_MAX : wide < INT_MIN ? INT_MIN : wide;
    check(lenientToInt(text) == int(held), "lenientToInt differs from strtoll");

    // The helpers for values that arrive as numbers, on the input's first bytes as a double.
    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        const float asFloat = finiteFloat(raw);
        check(std::isfinite(asFloat), "finiteFloat gave a value that is not finite");
        if (std::isfinite(raw))
            check(closeAsFloats(asFloat, std::clamp(raw, double(-FLT_MAX), double(FLT_MAX))),
                  "finiteFloat changed a value inside the float range");
        const int small = clampToInt16(raw);
        check(small >= INT16_MIN && small <= INT16_MAX, "clampToInt16 left the int16 range");
        if (std::isfinite(raw) && std::fabs(raw) < 32767.0)
            check(small == int(std::trunc(raw)), "clampToInt16 changed a value in range");
    }
    return 0;
}
