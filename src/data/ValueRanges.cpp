/*
 * Words a range's bounds and unit as one message line.
 */
#include "ValueRanges.h"

#include "TextFormat.h"

namespace vardex {

std::string ValueRange::describe() const {
    return strprintf("%s须在 %g 到 %g %s 之间", name, min, max, unit);
}

} // namespace vardex
