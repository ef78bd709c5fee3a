#pragma once
// The lenient text-to-number rule of the window's fields and cells: leading blanks are
// skipped, the longest valid decimal prefix is taken ("12a" gives 12), and a text with no
// number gives 0 ("abc"). The result is always finite: a number beyond the target's range
// is held at the range's end. Decimal point is always "."; no hex, no "inf" or "nan".

#include <string_view>

namespace vardex {

double lenientToDouble(std::string_view text);
float lenientToFloat(std::string_view text);
// The integer rule: optional sign and digits only ("2abc" gives 2, "2.9" gives 2).
int lenientToInt(std::string_view text);

// Helpers for values that arrive as numbers: non-finite becomes 0, then the value is held
// inside the target's range (a float field, an int16 field).
inline float finiteFloat(double value) {
    if (value != value)
        return 0.0f;
    if (value > 3.40282346638528859812e+38)
        return 3.40282346638528859812e+38f;
    if (value < -3.40282346638528859812e+38)
        return -3.40282346638528859812e+38f;
    return static_cast<float>(value);
}
int clampToInt16(double value);

} // namespace vardex
