#pragma once
// The spreadsheet of this platform: Excel's automation objects (ExcelAutomation.h) over a
// workbook held in memory and written as an Office Open XML workbook (.xlsx) with
// libxlsxwriter.
//
// Workbooks.Add makes a workbook with one sheet "Sheet1", Worksheets.Add puts another after
// the last. Cells set through Item hold texts (written as text cells, never turned into
// numbers) or numbers, each shown in the number format its range was given; Merge keeps the
// top-left cell's value and drops the others', as Excel does. Workbook.SaveAs writes the
// whole workbook (row by row, in the library's constant-memory mode, when every merged area
// lies in one row) through a temporary file, names this program and its version as the
// application and the user as the creator, and refuses a target that an office program
// holds open. Columns are made wide enough for the values outside merged cells.

#include <memory>

#include "ExcelAutomation.h"

namespace vardex::office {

std::unique_ptr<ExcelApplication> createXlsxExcelApplication();

} // namespace vardex::office
