#pragma once
// The point table as CSV for the user's own tools: UTF-8 without a byte-order mark, one
// header row, one row per point in measuring order, the values in the table's display
// formats ("%.2f", velocity "%.3f"). A value that is not a finite number leaves its field
// empty. Fields holding a comma, a quote or a line break are quoted (RFC 4180).

#include <string>

namespace vardex {

class CProfile;

std::string pointTableCsv(const CProfile& profile);

// Writes pointTableCsv to path through a temporary file. False with the reason (for the
// user) in error.
bool exportCsv(const CProfile& profile, const std::string& path, std::string* error = nullptr);

} // namespace vardex
