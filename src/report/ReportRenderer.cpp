#include "ReportRenderer.h"

#include <algorithm>

#include "CProfile.h"
#include "CVardexDoc.h"
#include "PageCanvas.h"
#include "PointFields.h"
#include "TextFormat.h"

namespace vardex {

namespace {

constexpr int kRowHeight = 400;
// A row whose top would lie below this moves to the next page.
constexpr int kPageBottom = 15512;
// Abnormal table: the rows of later pages start below the repeated title and header row.
constexpr int kAbnormalContinuationTop = 2120;
constexpr int kAbnormalColumn = 1440;
constexpr int kDataColumn = 1008;

// Rows that fit on a page whose first row starts at start: a page takes rows until the
// next top would pass kPageBottom.
int rowsFitting(int start) {
    return start > kPageBottom ? 1 : (kPageBottom - start) / kRowHeight + 1;
}

int ceilDiv(int a, int b) {
    return a <= 0 ? 0 : (a + b - 1) / b;
}

} // namespace

ReportRenderer::ReportRenderer(CVardexDoc* doc, PrintSettings settings)
    : m_doc(doc), m_settings(std::move(settings)) {}

const CProfile* ReportRenderer::firstProfile() const {
    return m_doc && m_doc->profileCount() > 0 ? m_doc->profileAt(0) : nullptr;
}

std::string ReportRenderer::readSettingText(const std::string& key) const {
    return m_settings.readSettingText(key);
}

int ReportRenderer::readSettingInt(const std::string& key) const {
    return m_settings.readSettingInt(key);
}

int ReportRenderer::dataRowCount() const {
    const CProfile* p = firstProfile();
    return p ? ceilDiv(p->pointCount(), 2) : 0;
}

int ReportRenderer::pageCount() {
    if (!m_doc)
        return 0;
    const int abnormal = m_doc->totalAbnormalCount();
    // The plan counts 23 abnormal rows on page 3 and 33 on each further page, 32 data rows
    // a page; the pages hold more (24, 34, 34 and 36), so every row finds its page.
    const int b = abnormal <= 23 ? 0 : ceilDiv(abnormal - 23, 33);
    m_firstDataPage = b + 4;
    return b + 3 + ceilDiv(dataRowCount(), 32);
}

void ReportRenderer::preparePrinting() {
    m_headerMargin = marginTwips(readSettingText("页眉边距"));
    m_footerMargin = marginTwips(readSettingText("页脚边距"));
}

void ReportRenderer::printPage(PageCanvas& canvas, int page) {
    m_currentPrintPage = page;
    if (!m_doc)
        return;
    pageCount(); // the plan of this page, from the data alone
    if (m_doc->profileCount() > 0) {
        if (page == 1) {
            drawCoverPage(canvas);
        } else if (page == 2) {
            drawReportPage(canvas);
        } else if (page >= 3 && page < m_firstDataPage) {
            int top = kPageTop;
            if (page == 3)
                top = drawStatisticsPage(canvas, kTableLeft, kPageTop);
            drawAbnormalTable(canvas, kTableLeft, top);
        } else if (page == m_firstDataPage) {
            const int top = drawDataTableHeader(canvas, kTableLeft, kPageTop);
            drawDataRows(canvas, kTableLeft, top);
        } else if (page > m_firstDataPage) {
            drawDataRows(canvas, kTableLeft, kPageTop);
        }
    }
    drawPageNumber(canvas);
    drawFooter(canvas);
    drawHeader(canvas);
}

int ReportRenderer::statisticsDepth() const {
    return kPageTop + (firstProfile() ? 4000 : 1600);
}

// --- abnormal points -------------------------------------------------------------------

void ReportRenderer::drawAbnormalTable(PageCanvas& canvas, int x, int top) {
    CanvasStateGuard guard(canvas);
    canvas.font("黑体", 12);
    canvas.textAt(x, top + 200, "异常测点:");
    canvas.font("宋体", 11);
    if (!m_doc)
        return;
    if (m_doc->totalAbnormalCount() <= 0) {
        canvas.textAt(x, top + 600, "无异常测点!");
        return;
    }
    static const char* const kTitles[7] = {"测点数",   "测点序号",   "位置(m)",    "声时(μs)",
                                           "幅值(dB)", "声速(km/s)", "PSD(us^2/m)"};
    const int head = top + 600;
    canvas.line(x, head, kTableRight, head);
    for (int k = 0; k <= 7; ++k)
        canvas.line(x + kAbnormalColumn * k, head, x + kAbnormalColumn * k, head + kRowHeight);
    for (int k = 0; k < 7; ++k)
        canvas.textCentred(x + kAbnormalColumn * k, head, x + kAbnormalColumn * (k + 1),
                           head + kRowHeight, kTitles[k]);
    canvas.line(x, head + kRowHeight, kTableRight, head + kRowHeight);

    // The flow is worked out from the first row: page 3 starts below the statistics block,
    // later pages below their repeated title and header row. Only this page's part is drawn.
    const int page = m_currentPrintPage;
    const int rowsOnFirst = rowsFitting(statisticsDepth() + 1000);
    const int rowsOnLater = rowsFitting(kAbnormalContinuationTop);
    const int pageStart = top + 1000;
    int flowPage = 3;
    int onPage = 0; // rows already on flowPage
    int capacity = rowsOnFirst;
    auto p = [&] { return pageStart + kRowHeight * onPage; };
    for (int i = 0; i < m_doc->profileCount(); ++i) {
        const CProfile* profile = m_doc->profileAt(i);
        if (!profile)
            continue;
        if (flowPage == page)
            canvas.line(x, p(), kTableRight, p()); // opens the profile's block
        int number = 0;
        for (const MeasPoint& point : profile->points()) {
            if (!profile->isAbnormal(point))
                continue;
            ++number;
            if (flowPage > page)
                return;
            if (flowPage == page)
                drawAbnormalRow(canvas, x, p(), number, *profile, point);
            if (++onPage == capacity) {
                ++flowPage;
                onPage = 0;
                capacity = rowsOnLater;
            }
        }
        if (flowPage == page)
            canvas.line(x, p(), kTableRight, p()); // closes the block
    }
}

void ReportRenderer::drawAbnormalRow(PageCanvas& canvas, int x, int p, int number,
                                     const CProfile& profile, const MeasPoint& point) {
    const int bottom = p + kRowHeight;
    canvas.line(x, p, kTableRight, p);
    for (int k = 0; k <= 7; ++k)
        canvas.line(x + kAbnormalColumn * k, p, x + kAbnormalColumn * k, bottom);
    // A value below its critical value carries the mark "* " in front, within its cell.
    auto value = [&](PointField field, bool marked = false) {
        constexpr int kMark = 2;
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
        canvas.textCentred(x + kAbnormalColumn * k, p, x + kAbnormalColumn * (k + 1), bottom,
                           cells[k]);
    canvas.line(x + kAbnormalColumn, bottom, kTableRight, bottom);
}

// --- point table -------------------------------------------------------------------------

int ReportRenderer::drawDataTableHeader(PageCanvas& canvas, int x, int top) {
    if (!m_doc)
        return top;
    CanvasStateGuard guard(canvas);
    canvas.font("宋体", 10);
    canvas.line(x, top, kTableRight, top);
    for (int k = 0; k <= 10; ++k)
        canvas.line(x + kDataColumn * k, top, x + kDataColumn * k, top + 800);
    static const char* const kNames[4] = {"位置", "声速", "幅值", "PSD"};
    static const char* const kUnits[4] = {"(m)", "(km/s)", "(dB)", "(us^2/m)"};
    for (int half = 0; half < 2; ++half) {
        const int first = x + kDataColumn * 5 * half;
        canvas.textCentred(first, top + 100, first + kDataColumn, top + 800, "序号");
        for (int k = 0; k < 4; ++k) {
            const int left = first + kDataColumn * (k + 1);
            canvas.textCentred(left, top + 50, left + kDataColumn, top + 450, kNames[k]);
            canvas.textCentred(left, top + 350, left + kDataColumn, top + 750, kUnits[k]);
        }
    }
    canvas.line(x, top + 800, kTableRight, top + 800);
    return top + 800;
}

void ReportRenderer::drawDataRows(PageCanvas& canvas, int x, int top) {
    const int rows = dataRowCount();
    if (!m_doc || !firstProfile() || rows == 0)
        return;
    const int page = m_currentPrintPage;
    if (page < m_firstDataPage)
        return;
    // The first data page's rows start below the header drawn at the page top, later
    // pages' rows at the page top below an opening rule.
    const int rowsOnFirst = rowsFitting(kPageTop + 800);
    const int rowsOnLater = rowsFitting(kPageTop);
    const int pageIndex = page - m_firstDataPage;
    const long long begin =
        pageIndex == 0 ? 0 : rowsOnFirst + static_cast<long long>(pageIndex - 1) * rowsOnLater;
    if (begin >= rows)
        return;
    const int count = std::min<long long>(rows - begin, pageIndex == 0 ? rowsOnFirst : rowsOnLater);
    CanvasStateGuard guard(canvas);
    canvas.font("宋体", 10);
    if (pageIndex > 0)
        canvas.line(x, top, kTableRight, top);
    for (int i = 0; i < count; ++i)
        drawDataRow(canvas, x, top + kRowHeight * i, static_cast<int>(begin) + i);
}

void ReportRenderer::drawDataRow(PageCanvas& canvas, int x, int p, int row) {
    const CProfile* profile = firstProfile();
    const int n = profile->pointCount();
    const int rows = dataRowCount();
    const int bottom = p + kRowHeight;
    for (int k = 0; k <= 10; ++k)
        canvas.line(x + kDataColumn * k, p, x + kDataColumn * k, bottom);
    const auto& points = profile->points();
    auto half = [&](int index, int firstColumn) {
        if (index < 0 || index >= n || index >= static_cast<int>(points.size()))
            return;
        const MeasPoint& m = points[static_cast<std::size_t>(index)];
        static constexpr PointField kFields[5] = {PointField::Label, PointField::Position,
                                                  PointField::Velocity, PointField::Amplitude,
                                                  PointField::Psd};
        for (int k = 0; k < 5; ++k) {
            const int left = x + kDataColumn * (firstColumn + k);
            canvas.textCentred(left, p, left + kDataColumn, bottom,
                               formatPointField(m, kFields[k], PointOutput::ReportData));
        }
    };
    half(row, 0);
    half(row + rows, 5);
    canvas.line(x, bottom, kTableRight, bottom);
}

} // namespace vardex
