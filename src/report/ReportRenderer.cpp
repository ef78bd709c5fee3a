/*
 * Turns a page plan into drawing calls on a canvas. A renderer settles settings and plan when it
 * is constructed; each printed page then gets its own short-lived ReportPage, which looks its
 * number up in the plan, draws the content for that kind and adds the decorations. The tables hang
 * together by their tops: a block returns its bottom, and the next one starts there. Which rows
 * fall on a page comes from the plan's slot and row arithmetic, so the offsets used here have to
 * agree with the layout constants the plan counted with.
 */
#include "ReportRenderer.h"

#include <algorithm>

#include "CProfile.h"
#include "PageCanvas.h"
#include "PointFields.h"
#include "PrintSettings.h"
#include "TextFormat.h"

namespace vardex {

namespace {

using namespace reportlayout;

// Seven columns of 1440 and ten of 1008 both make 10080 twips, exactly the span from kTableLeft
// (840) to kTableRight (10920). A width or a column count changed alone would part the last
// vertical rule from the ends of the horizontal ones.
constexpr int kAbnormalColumn = 1440;
constexpr int kDataColumn = 1008;

} // namespace

ReportRenderer::ReportRenderer(const CVardexDoc* doc, const PrintSettings& file,
                               const ReportPileSource& pile)
    : ReportRenderer(doc, ReportSettings::read(file), pile) {}

// m_settings is declared before m_plan and so is filled first. The plan has to be made from the
// member, because the parameter has already been moved from.
ReportRenderer::ReportRenderer(const CVardexDoc* doc, ReportSettings settings,
                               const ReportPileSource& pile)
    : m_settings(std::move(settings)), m_plan(ReportPlan::make(doc, m_settings, pile)) {}

void ReportRenderer::printPage(PageCanvas& canvas, int page) const {
    printReportPage(m_plan, m_settings, canvas, page);
}

void printReportPage(const ReportPlan& plan, const ReportSettings& settings, PageCanvas& canvas,
                     int page) {
    ReportPage(plan, settings, canvas, page).print();
}

// Plan, settings and canvas are held by reference, so all three must outlive the object.
ReportPage::ReportPage(const ReportPlan& plan, const ReportSettings& settings, PageCanvas& canvas,
                       int page)
    : m_plan(plan), m_settings(settings), m_canvas(canvas), m_page(page) {}

void ReportPage::print() {
    // A number outside the plan stops here, before the decorations, so such a page stays blank.
    const PlannedPage* planned = m_plan.page(m_page);
    if (!planned)
        return;
    // Without a profile the pages carry their decorations only.
    if (!m_plan.profiles().empty()) {
        switch (planned->kind) {
        case ReportPageKind::Cover:
            drawCoverPage();
            break;
        case ReportPageKind::ReportPage:
            drawReportPage();
            break;
        case ReportPageKind::Statistics:
            // The plan counted 24 rows for a first row at 6120, which is 1000 below the table's
            // top. The statistics block therefore has to end at 5120, or the rows run past the
            // planned page bottom.
            drawAbnormalTable(kTableLeft, drawStatisticsPage(kTableLeft, kPageTop));
            break;
        case ReportPageKind::Abnormal:
            drawAbnormalTable(kTableLeft, kPageTop);
            break;
        case ReportPageKind::Data:
            // Only part 0 has the header, whose returned bottom is the top of the rows: 1920
            // instead of 1120, hence 34 rows there and 36 on later parts.
            if (planned->part == 0)
                drawDataRows(kTableLeft, drawDataTableHeader(kTableLeft, kPageTop));
            else
                drawDataRows(kTableLeft, kPageTop);
            break;
        case ReportPageKind::Pile:
            drawPilePage();
            break;
        }
    }
    drawPageNumber();
    drawFooter();
    drawHeader();
}

// --- abnormal points -------------------------------------------------------------------

void ReportPage::drawAbnormalTable(int x, int top) {
    CanvasStateGuard guard(m_canvas);
    m_canvas.font("黑体", 12);
    m_canvas.textAt(x, top + 200, "异常测点:");
    m_canvas.font("宋体", 11);
    if (!m_plan.hasDocument())
        return;
    if (m_plan.abnormalCount() <= 0) {
        m_canvas.textAt(x, top + 600, "无异常测点!");
        return;
    }
    static const char* const kTitles[7] = {"测点数",   "测点序号",   "位置(m)",    "声时(μs)",
                                           "幅值(dB)", "声速(km/s)", "PSD(us^2/m)"};
    // The header row spans top + 600 to top + 1000, where rowTop puts the page's first row.
    const int head = top + 600;
    m_canvas.line(x, head, kTableRight, head);
    for (int k = 0; k <= 7; ++k)
        m_canvas.line(x + kAbnormalColumn * k, head, x + kAbnormalColumn * k, head + kRowHeight);
    for (int k = 0; k < 7; ++k)
        m_canvas.textCentred(x + kAbnormalColumn * k, head, x + kAbnormalColumn * (k + 1),
                             head + kRowHeight, kTitles[k]);
    m_canvas.line(x, head + kRowHeight, kTableRight, head + kRowHeight);

    // The rows flow over the pages from the first row on: each profile's block opens with
    // a rule, holds its abnormal points numbered from 1 and closes with a rule. Only what
    // falls on this page is drawn.
    const PlannedPage* planned = m_plan.page(m_page);
    if (!planned)
        return;
    // The page owns the half-open range of slots from pageBegin to pageEnd: 0 to 24 on the
    // statistics page, 24 to 58 on the next. A slot equal to pageEnd belongs to the following
    // page.
    const long long pageBegin = m_plan.abnormalSlotBegin(planned->part);
    const long long pageEnd = m_plan.abnormalSlotBegin(planned->part + 1);
    auto onThisPage = [&](long long slot) { return slot >= pageBegin && slot < pageEnd; };
    auto rowTop = [&](long long slot) {
        return top + 1000 + kRowHeight * static_cast<int>(slot - pageBegin);
    };
    for (const ReportPlan::AbnormalBlock& block : m_plan.abnormalBlocks()) {
        const long long first = block.firstSlot;
        const long long end = first + static_cast<long long>(block.points.size());
        // Blocks are stored in slot order, so no later one can reach this page either.
        if (first >= pageEnd)
            break;
        if (onThisPage(first))
            m_canvas.line(x, rowTop(first), kTableRight, rowTop(first)); // opens the block
        const auto& points = block.profile->points();
        // The block is clipped to the page, but the row number counts from the block's start. A
        // block in slots 10 to 29 prints numbers 1 to 14 on the statistics page and goes on with
        // 15 to 20 on the next.
        for (long long slot = std::max(first, pageBegin); slot < std::min(end, pageEnd); ++slot) {
            const std::size_t i = static_cast<std::size_t>(slot - first);
            drawAbnormalRow(x, rowTop(slot), static_cast<int>(i) + 1, *block.profile,
                            points[static_cast<std::size_t>(block.points[i])], slot + 1 == pageEnd);
        }
        // A block that ends with the page's last row has end == pageEnd and gets no rule here;
        // that row's full-width bottom rule closes it.
        if (onThisPage(end))
            m_canvas.line(x, rowTop(end), kTableRight, rowTop(end)); // closes the block
    }
}

void ReportPage::drawAbnormalRow(int x, int p, int number, const CProfile& profile,
                                 const MeasPoint& point, bool lastOnPage) {
    const int bottom = p + kRowHeight;
    m_canvas.line(x, p, kTableRight, p);
    for (int k = 0; k <= 7; ++k)
        m_canvas.line(x + kAbnormalColumn * k, p, x + kAbnormalColumn * k, bottom);
    // A value below its critical value carries the mark "* " in front, within its cell.
    auto value = [&](PointField field, bool marked = false) {
        constexpr int kMark = 2;
        // The formatter is told of the two characters the mark adds in front of the text.
        const std::string text =
            formatPointField(point, field, PointOutput::ReportAbnormal, marked ? kMark : 0);
        return marked ? "* " + text : text;
    };
    const std::string cells[7] = {strprintf("%d", number),
                                  value(PointField::Label),
                                  value(PointField::Position),
                                  value(PointField::SoundTime),
                                  value(PointField::Amplitude, profile.isAmplitudeAbnormal(point)),
                                  value(PointField::Velocity, profile.isVelocityAbnormal(point)),
                                  value(PointField::Psd)};
    for (int k = 0; k < 7; ++k)
        m_canvas.textCentred(x + kAbnormalColumn * k, p, x + kAbnormalColumn * (k + 1), bottom,
                             cells[k]);
    // Within a page the 测点数 column is closed by the next row's top rule; the last row
    // before a page break closes it itself.
    m_canvas.line(lastOnPage ? x : x + kAbnormalColumn, bottom, kTableRight, bottom);
}

// --- point table -------------------------------------------------------------------------

int ReportPage::drawDataTableHeader(int x, int top) {
    if (!m_plan.hasDocument())
        return top;
    CanvasStateGuard guard(m_canvas);
    m_canvas.font("宋体", 10);
    m_canvas.line(x, top, kTableRight, top);
    for (int k = 0; k <= 10; ++k)
        m_canvas.line(x + kDataColumn * k, top, x + kDataColumn * k, top + kDataHeaderDepth);
    static const char* const kNames[4] = {"位置", "声速", "幅值", "PSD"};
    static const char* const kUnits[4] = {"(m)", "(km/s)", "(dB)", "(us^2/m)"};
    // Both halves carry the same five columns; the right one starts 5 * 1008 = 5040 twips further
    // on.
    for (int half = 0; half < 2; ++half) {
        const int first = x + kDataColumn * 5 * half;
        // 序号 has no unit, so it is centred over both levels, at top + 450, while names centre at
        // top + 250 and units at top + 550.
        m_canvas.textCentred(first, top + 100, first + kDataColumn, top + 800, "序号");
        for (int k = 0; k < 4; ++k) {
            const int left = first + kDataColumn * (k + 1);
            m_canvas.textCentred(left, top + 50, left + kDataColumn, top + 450, kNames[k]);
            m_canvas.textCentred(left, top + 350, left + kDataColumn, top + 750, kUnits[k]);
        }
    }
    m_canvas.line(x, top + kDataHeaderDepth, kTableRight, top + kDataHeaderDepth);
    return top + kDataHeaderDepth;
}

void ReportPage::drawDataRows(int x, int top) {
    const PlannedPage* planned = m_plan.page(m_page);
    if (!m_plan.firstProfile() || m_plan.dataRowCount() == 0 || !planned ||
        planned->kind != ReportPageKind::Data)
        return;
    const int begin = m_plan.dataRowBegin(planned->part);
    const int count = m_plan.dataRowsOn(planned->part);
    if (count == 0)
        return;
    CanvasStateGuard guard(m_canvas);
    m_canvas.font("宋体", 10);
    // Later pages' rows start at the page top below an opening rule.
    if (planned->part > 0)
        m_canvas.line(x, top, kTableRight, top);
    // Each row draws its own bottom rule but no top one, so the first relies on the rule above it:
    // the header's on part 0, the opening rule on later parts.
    for (int i = 0; i < count; ++i)
        drawDataRow(x, top + kRowHeight * i, begin + i);
}

// The points run down the left half and continue in the right, over the whole table and not page
// by page. Seven points make 4 rows: row 0 shows indexes 0 and 4, row 3 shows index 3 and an empty
// right half.
void ReportPage::drawDataRow(int x, int p, int row) {
    const CProfile* profile = m_plan.firstProfile();
    const int n = profile->pointCount();
    const int rows = m_plan.dataRowCount();
    const int bottom = p + kRowHeight;
    for (int k = 0; k <= 10; ++k)
        m_canvas.line(x + kDataColumn * k, p, x + kDataColumn * k, bottom);
    const auto& points = profile->points();
    auto half = [&](int index, int firstColumn) {
        // An index past the last point leaves its five cells blank; the vertical rules are already
        // drawn, so the grid stays whole.
        if (index < 0 || index >= n || index >= static_cast<int>(points.size()))
            return;
        const MeasPoint& m = points[static_cast<std::size_t>(index)];
        static constexpr PointField kFields[5] = {PointField::Label, PointField::Position,
                                                  PointField::Velocity, PointField::Amplitude,
                                                  PointField::Psd};
        for (int k = 0; k < 5; ++k) {
            const int left = x + kDataColumn * (firstColumn + k);
            m_canvas.textCentred(left, p, left + kDataColumn, bottom,
                                 formatPointField(m, kFields[k], PointOutput::ReportData));
        }
    };
    half(row, 0);
    half(row + rows, 5);
    m_canvas.line(x, bottom, kTableRight, bottom);
}

} // namespace vardex
