// summary.xlsx, driven through the office layer's spreadsheet objects as the window's sheet
// export drives them.

#include <cmath>
#include <memory>

#include "BatchSummary.h"
#include "ExcelAutomation.h"
#include "TextFormat.h"
#include "XlsxExcelApplication.h"

namespace vardex {

namespace {

using office::ExcelApplication;
using office::ExcelRange;

// The cells of one sheet, filled row by row.
class SheetCells {
public:
    explicit SheetCells(std::shared_ptr<ExcelRange> cells) : m_cells(std::move(cells)) {}
    bool ok() const { return m_ok && m_cells; }
    void text(int row, int column, const std::string& value) {
        if (m_ok && m_cells)
            m_ok = m_cells->setItem(row, column, value);
    }
    void number(int row, int column, double value, int decimals) {
        if (!std::isfinite(value))
            return;
        text(row, column, formatFixed(value, decimals));
    }
    void heads(const std::vector<const char*>& names) {
        for (std::size_t c = 0; c < names.size(); ++c)
            text(1, int(c) + 1, names[c]);
    }

private:
    std::shared_ptr<ExcelRange> m_cells;
    bool m_ok = true;
};

WriteResult failed(ExcelApplication& app, const std::string& path) {
    std::string why = app.lastError();
    return WriteResult::failed(WriteFailure::WriteFailed, path,
                               "无法写入 " + path + (why.empty() ? "" : "：" + why));
}

} // namespace

WriteResult writeSummaryXlsx(const std::string& path, const std::vector<BatchPileEntry>& piles,
                             const std::vector<BatchRefused>& refused) {
    auto app = office::createXlsxExcelApplication();
    auto books = app->workbooks();
    auto book = books ? books->add(true) : nullptr;
    auto sheets = app->worksheets();
    auto sheet = sheets ? sheets->item("Sheet1") : nullptr;
    if (!book || !sheet || !sheet->setName("桩"))
        return failed(*app, path);
    SheetCells cells(sheet->cells());
    cells.heads({"文件夹", "桩号", "剖面数", "测线数", "建议类别", "声速临界值(km/s)",
                 "声速临界值取法", "最不利区起始深度(m)", "最不利区终止深度(m)", "判定依据", "剖面",
                 "警告", "报告"});
    int row = 2;
    for (const BatchPileEntry& e : piles) {
        const PileResult& r = e.result;
        const PileRowTexts t = pileRowTexts(e);
        cells.text(row, 1, e.folder);
        cells.text(row, 2, r.pile);
        cells.number(row, 3, double(r.profiles.size()), 0);
        cells.number(row, 4, pileLineCount(r), 0);
        cells.text(row, 5, t.suggestedClass);
        if (r.pileVelocityCritical)
            cells.number(row, 6, *r.pileVelocityCritical, 3);
        cells.text(row, 7, t.velocitySource);
        if (r.decidingZone >= 0 && std::size_t(r.decidingZone) < r.reasons.size()) {
            const PileZone& z = r.reasons[std::size_t(r.decidingZone)];
            cells.number(row, 8, z.depthFrom, 2);
            cells.number(row, 9, z.depthTo, 2);
        }
        cells.text(row, 10, t.basis);
        cells.text(row, 11, t.profiles);
        cells.text(row, 12, t.warnings);
        cells.text(row, 13, e.report);
        ++row;
    }
    if (!cells.ok() || !book->saveAs(path))
        return failed(*app, path);
    (void)refused;
    return WriteResult::done(path);
}

} // namespace vardex
