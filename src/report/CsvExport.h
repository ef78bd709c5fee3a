#pragma once
// The point table as CSV for the user's own tools: UTF-8, by default behind a byte-order
// mark (a spreadsheet on Chinese Windows reads a file without one as GBK), one header row,
// one row per point in measuring order, the values in the table's display formats ("%.2f",
// velocity "%.3f"). A value that is not a finite number leaves its field empty. Fields
// holding a comma, a quote or a line break are quoted (RFC 4180). A label that a spreadsheet
// would run as a formula (it starts with =, +, - or @) is written behind an apostrophe, which
// makes it a plain text there.

#include <string>

#include "WriteResult.h"

namespace vardex {

class CProfile;

struct CsvOptions {
    bool byteOrderMark = true;
};

std::string pointTableCsv(const CProfile& profile, const CsvOptions& options = {});

// Writes pointTableCsv to path; the file there is replaced only by the complete table.
WriteResult exportCsv(const CProfile& profile, const std::string& path,
                      const CsvOptions& options = {});

} // namespace vardex
