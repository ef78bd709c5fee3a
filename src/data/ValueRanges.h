#pragma once
// The physical range of every number a user can type into a test: a value outside it is a
// typing slip (3.4e38 for a time correction), refused by the window's fields and by the
// command line's edits before it reaches the profile. Files that already hold such values
// still load and show them; the setters themselves keep accepting any value they can store.

#include <string>

namespace vardex {

struct ValueRange {
    double min;
    double max;
    const char* name; // the quantity in the program's words
    const char* unit; // "us", "dB", "km/s", "mm"

    bool contains(double v) const { return v >= min && v <= max; } // false for NaN
    // "声时修正须在 -1000 到 1000 us 之间"
    std::string describe() const;
};

namespace ranges {
inline constexpr ValueRange soundTime{0, 100000, "声时", "us"};
inline constexpr ValueRange timeCorrection{-1000, 1000, "声时修正", "us"};
inline constexpr ValueRange amplitude{-100, 300, "幅度", "dB"};
inline constexpr ValueRange velocity{0, 20, "声速", "km/s"};
inline constexpr ValueRange distance{0, 32767, "测距", "mm"};
// The obvious-abnormal, critical and adjacent-point limits are values of their quantity.
inline constexpr ValueRange velocityLimit{0, 20, "声速判定值", "km/s"};
inline constexpr ValueRange amplitudeLimit{-100, 300, "幅度判定值", "dB"};
} // namespace ranges

} // namespace vardex
