#pragma once
// The spreadsheet's objects as the sheet export drives them: the application, its
// workbooks, the active workbook's worksheets, a sheet and ranges of its cells. The members
// and their arguments are those of Excel's automation objects, so an export reads as the
// call sequence it makes; a backend turns the calls into a file (XlsxExcelApplication) and a
// recorder into a list of calls (the tests').
//
// Objects are reference-counted like automation objects: each getter hands out a shared
// pointer that the caller drops when it is done. A call that fails returns false or a null
// pointer and leaves its reason, in the user's words, in the application's lastError().
// Texts are UTF-8. Rows and columns count from 1.

#include <memory>
#include <string>

#include "WriteResult.h"

namespace vardex::office {

// A rectangle of cells of one sheet.
class ExcelRange {
public:
    virtual ~ExcelRange() = default;
    // Range.Item(row, column) = text: the cell at row, column counted from the range's
    // top-left cell holds text (a text, never read as a number).
    virtual bool setItem(int row, int column, const std::string& text) = 0;
    // Range.Item(row, column) = value: the cell holds a number, which formulas compute with.
    virtual bool setItem(int row, int column, double value) = 0;
    // Range.NumberFormat = format: every cell of the range shows its number in format
    // ("0.00", "0.000", "0", "0.00E+00"), a value set before or after alike.
    virtual bool setNumberFormat(const std::string& format) = 0;
    // Range.Item(row, column): that one cell as a range.
    virtual std::shared_ptr<ExcelRange> item(int row, int column) = 0;
    // Range.Resize(rows, columns): the range of that size with the same top-left cell.
    virtual std::shared_ptr<ExcelRange> resize(int rows, int columns) = 0;
    // Range.Merge(across): the range becomes one merged cell (across: one per row) that
    // shows the top-left cell's value.
    virtual bool merge(bool across) = 0;
};

class ExcelWorksheet {
public:
    virtual ~ExcelWorksheet() = default;
    // Worksheet.Name = name.
    virtual bool setName(const std::string& name) = 0;
    // Worksheet.Cells: every cell of the sheet.
    virtual std::shared_ptr<ExcelRange> cells() = 0;
};

class ExcelWorksheets {
public:
    virtual ~ExcelWorksheets() = default;
    // Worksheets.Item(name), names compared without regard to letter case.
    virtual std::shared_ptr<ExcelWorksheet> item(const std::string& name) = 0;
    // Worksheets.Add(After:=the last sheet): a new empty sheet after every other, named
    // "Sheet<n>" with the first n no sheet has.
    virtual std::shared_ptr<ExcelWorksheet> addLast() = 0;
};

class ExcelWorkbook {
public:
    virtual ~ExcelWorkbook() = default;
    // Workbook.SaveAs: writes the workbook to fileName.
    virtual bool saveAs(const std::string& fileName) = 0;
};

class ExcelWorkbooks {
public:
    virtual ~ExcelWorkbooks() = default;
    // Workbooks.Add(template): a new workbook with one empty sheet "Sheet1", which becomes
    // the active workbook. The export passes the automation boolean true.
    virtual std::shared_ptr<ExcelWorkbook> add(bool templateArgument) = 0;
};

// "Excel.Application".
class ExcelApplication {
public:
    virtual ~ExcelApplication() = default;
    virtual std::shared_ptr<ExcelWorkbooks> workbooks() = 0;
    virtual bool setVisible(bool visible) = 0;
    // The worksheets of the active workbook; null (with lastError) when there is none.
    virtual std::shared_ptr<ExcelWorksheets> worksheets() = 0;
    // Why the last failed call failed.
    virtual std::string lastError() const = 0;
    // What kind of failure it was: a save names why the file could not be written (locked by
    // another program, a full disk, ...); any other call gives CallFailed.
    virtual WriteFailure lastErrorKind() const = 0;
};

} // namespace vardex::office
