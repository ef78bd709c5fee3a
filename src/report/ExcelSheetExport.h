#pragma once
// 数据导入Excel: the test's parameters and points as a worksheet. exportExcelSheet makes a
// workbook, renames its first sheet, writes eight merged parameter lines, a title row and
// one row per point of the document's first profile (the current one), then saves the
// workbook. The label is a text; the other values are numbers that formulas compute with,
// shown with the decimals the table shows them with (the cell's number format), a value too
// long for its column in a short exponent form, and a value that is not a finite number as the
// text "--". The user's keyboard and mouse input stays blocked while the cells are filled. It
// is one sequence of calls on the Excel-shaped objects, so the window, the command-line tool
// and the tests run the same steps against the .xlsx backend or a recorder.

#include <string>

#include "WriteResult.h"

namespace vardex {

class CVardexDoc;
namespace office {
class ExcelApplication;
}

inline constexpr const char* kExcelSheetName = "非金属超声波探伤仪数据分析结果";

// The temporary folder + the sheet's name + ".xlsx".
std::string defaultExcelSheetPath();

// excel: the application, null when it could not be created (NoService, "创建Excel服务失败!").
// Without a profile the workbook holds the renamed, empty sheet. A failed call gives
// CallFailed with the call's name, a failed save why the file could not be written.
WriteResult exportExcelSheet(CVardexDoc& doc, office::ExcelApplication* excel,
                             const std::string& targetPath);

} // namespace vardex
