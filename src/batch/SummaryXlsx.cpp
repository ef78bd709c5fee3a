// summary.xlsx, driven through the office layer's spreadsheet objects as the window's sheet
// export drives them: sheet 桩 a row per pile, 缺陷区 a row per zone, 未分析的文件 the
// refused files. Counts, velocities, depths and shares are number cells in the display
// formats; a value a pile does not have leaves its cell empty.

#include <cmath>
#include <memory>
#include <vector>

#include "BatchSummary.h"
#include "ExcelAutomation.h"
#include "PileTexts.h"
#include "XlsxExcelApplication.h"

namespace vardex {

namespace {

using office::ExcelApplication;
using office::ExcelRange;
using office::ExcelWorksheet;

// The cells of one sheet, filled row by row; the first failure stops the filling.
class SheetCells {
public:
    // A null sheet gives a null cell range, so ok() is false from the start and the filling
    // functions write nothing.
    explicit SheetCells(std::shared_ptr<ExcelWorksheet> sheet)
        : m_cells(sheet ? sheet->cells() : nullptr) {}
    // The writers below test this before they touch m_ok, so once a write has failed no later one
    // can set it back to true. That is why the filling loops need no checks of their own.
    bool ok() const { return m_ok && m_cells; }

    void text(int row, int column, const std::string& value) {
        // An empty text is no failure: the cell is left alone and m_ok keeps its value.
        if (ok() && !value.empty())
            m_ok = m_cells->setItem(row, column, value);
    }
    void number(int row, int column, double value) {
        // NaN and infinity are skipped in the same way, so they never reach the sheet as a number.
        if (ok() && std::isfinite(value))
            m_ok = m_cells->setItem(row, column, value);
    }
    void heads(const std::vector<const char*>& names) {
        // Columns count from 1 and the vector from 0. The order of the names must match the column
        // numbers used in the filling loops and the format() calls.
        for (std::size_t c = 0; c < names.size(); ++c)
            text(1, int(c) + 1, names[c]);
    }
    // The number format of a column's rows 2 .. last.
    void format(int column, int last, const char* format) {
        // With no data rows last is 1, and the range would have no rows. Returning here keeps a
        // sheet with only its heads a success.
        if (!ok() || last < 2)
            return;
        auto top = m_cells->item(2, column);
        // The range starts at row 2, so last = 4 gives 3 rows: 2, 3 and 4.
        auto range = top ? top->resize(last - 1, 1) : nullptr;
        m_ok = range && range->setNumberFormat(format);
    }

private:
    std::shared_ptr<ExcelRange> m_cells;
    bool m_ok = true;
};

// Gives null when the index is negative or past the end of the reasons. The pointer refers into r
// and must not outlive it.
const PileZone* decidingZone(const PileResult& r) {
    if (r.decidingZone < 0 || std::size_t(r.decidingZone) >= r.reasons.size())
        return nullptr;
    return &r.reasons[std::size_t(r.decidingZone)];
}

bool pileSheet(SheetCells& cells, const std::vector<BatchPileEntry>& piles) {
    cells.heads({"文件夹", "桩号", "剖面数", "测线数", "建议类别", "声速临界值(km/s)",
                 "声速临界值取法", "最不利区起始深度(m)", "最不利区终止深度(m)", "判定依据", "剖面",
                 "警告", "报告", "自动判读"});
    int row = 2;
    for (const BatchPileEntry& e : piles) {
        const PileResult& r = e.result;
        const PileRowTexts t = pileRowTexts(e);
        cells.text(row, 1, e.folder);
        cells.text(row, 2, r.pile);
        cells.number(row, 3, double(r.profiles.size()));
        cells.number(row, 4, pileLineCount(r));
        cells.text(row, 5, t.suggestedClass);
        // A pile without a critical velocity leaves column 6 empty instead of showing a zero.
        if (r.pileVelocityCritical)
            cells.number(row, 6, *r.pileVelocityCritical);
        cells.text(row, 7, t.velocitySource);
        // Without a deciding zone both depth cells stay empty.
        if (const PileZone* z = decidingZone(r)) {
            cells.number(row, 8, z->depthFrom);
            cells.number(row, 9, z->depthTo);
        }
        cells.text(row, 10, t.basis);
        cells.text(row, 11, t.profiles);
        cells.text(row, 12, t.warnings);
        cells.text(row, 13, e.report);
        cells.text(row, 14, t.picks);
        ++row;
    }
    // The loop leaves row one past the last line written. With no piles row is still 2, last is 1
    // and format() does nothing.
    const int last = row - 1;
    cells.format(3, last, "0");
    cells.format(4, last, "0");
    cells.format(6, last, "0.000");
    cells.format(8, last, "0.00");
    cells.format(9, last, "0.00");
    // One check at the end is enough, because a failure anywhere above stays recorded in cells.
    return cells.ok();
}

bool zoneSheet(SheetCells& cells, const std::vector<BatchPileEntry>& piles) {
    cells.heads({"文件夹", "桩号", "异常区", "起始深度(m)", "终止深度(m)", "测线数", "剖面",
                 "异常参数", "程度", "连续", "横向范围", "类别", "判定依据", "决定类别"});
    // The row runs on across the piles: if the first has three zones and the second two, they fill
    // rows 2 to 4 and 5 to 6. A pile without zones gets no row here.
    int row = 2;
    for (const BatchPileEntry& e : piles) {
        const PileResult& r = e.result;
        for (std::size_t z = 0; z < r.reasons.size(); ++z) {
            const PileZone& zone = r.reasons[z];
            cells.text(row, 1, e.folder);
            cells.text(row, 2, r.pile);
            // Zones are shown from 1, while z and decidingZone count from 0.
            cells.number(row, 3, double(z + 1));
            cells.number(row, 4, zone.depthFrom);
            cells.number(row, 5, zone.depthTo);
            cells.number(row, 6, zone.lineCount);
            cells.text(row, 7, zoneProfilesText(r, zone));
            cells.text(row, 8, zoneParametersText(zone));
            cells.text(row, 9, severityLabel(zone.severity));
            cells.text(row, 10, zoneContinuityText(zone));
            cells.number(row, 11, zone.share);
            cells.text(row, 12, classLabel(zone.zoneClass));
            cells.text(row, 13, ruleLabel(zone.rule));
            // A negative decidingZone matches no z, so such a pile has no zone marked.
            cells.text(row, 14, int(z) == r.decidingZone ? "是" : "");
            ++row;
        }
    }
    const int last = row - 1;
    cells.format(3, last, "0");
    cells.format(4, last, "0.00");
    cells.format(5, last, "0.00");
    cells.format(6, last, "0");
    // The percent format multiplies by 100 for display, so a share of 0.25 reads 25%.
    cells.format(11, last, "0%");
    return cells.ok();
}

bool refusedSheet(SheetCells& cells, const std::vector<BatchRefused>& refused) {
    cells.heads({"文件", "原因"});
    int row = 2;
    for (const BatchRefused& f : refused) {
        cells.text(row, 1, f.file);
        cells.text(row, 2, f.reason);
        ++row;
    }
    return cells.ok();
}

WriteResult failed(ExcelApplication& app, const std::string& path) {
    const std::string why = app.lastError();
    const WriteFailure kind = app.lastErrorKind();
    // When the application recorded no kind of failure, CallFailed stands in, so the result never
    // carries None. The colon and reason are left off when there is no error text.
    return WriteResult::failed(kind == WriteFailure::None ? WriteFailure::CallFailed : kind, path,
                               "无法写入 " + path + (why.empty() ? "" : "：" + why));
}

} // namespace

// Builds the three sheets in the order they appear in the book and stops at the first failure.
// Saving comes last, so a failure while filling returns before saveAs() is called.
WriteResult writeSummaryXlsx(const std::string& path, const std::vector<BatchPileEntry>& piles,
                             const std::vector<BatchRefused>& refused) {
    auto app = office::createXlsxExcelApplication();
    auto books = app->workbooks();
    auto book = books ? books->add(true) : nullptr;
    auto sheets = app->worksheets();
    if (!book || !sheets)
        return failed(*app, path);
    // The new book's first sheet is looked up by this name and renamed; the other two sheets are
    // added behind it.
    auto first = sheets->item("Sheet1");
    if (!first || !first->setName("桩"))
        return failed(*app, path);
    SheetCells pileCells(first);
    if (!pileSheet(pileCells, piles))
        return failed(*app, path);
    auto second = sheets->addLast();
    if (!second || !second->setName("缺陷区"))
        return failed(*app, path);
    SheetCells zoneCells(second);
    if (!zoneSheet(zoneCells, piles))
        return failed(*app, path);
    auto third = sheets->addLast();
    if (!third || !third->setName("未分析的文件"))
        return failed(*app, path);
    SheetCells refusedCells(third);
    // The order of the two tests matters: saveAs() runs only when the last sheet was filled
    // without a failure.
    if (!refusedSheet(refusedCells, refused) || !book->saveAs(path))
        return failed(*app, path);
    return WriteResult::done(path);
}

} // namespace vardex
