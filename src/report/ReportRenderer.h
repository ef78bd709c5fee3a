#pragma once
// The printed test report. One ReportRenderer is one print job: it reads the print
// settings once and works out the page plan once, from the document's profiles seen
// through a const view; every page is then drawn from the plan, the settings and the page
// canvas alone (printReportPage), so any page range prints the same pages. The window's
// print, preview and PDF export and the command line's report all draw through it.
//
// Measured values come from the document's first profile, the abnormal points from every
// profile; the texts typed by the user come from the print settings. A pile of several
// profiles (ReportPile.h) adds its 桩身完整性分析 pages.

#include <string>
#include <vector>

#include "PrintSettings.h"
#include "ReportPlan.h"
#include "ReportSettings.h"

namespace vardex {

class CVardexDoc;
class CProfile;
class PageCanvas;
struct MeasPoint;

// Draws page (1-based) of plan with its decorations; a page outside the plan draws nothing.
void printReportPage(const ReportPlan& plan, const ReportSettings& settings, PageCanvas& canvas,
                     int page);

class ReportRenderer {
public:
    // Table edges of every page.
    static constexpr int kTableLeft = reportlayout::kTableLeft;
    static constexpr int kTableRight = reportlayout::kTableRight;
    // Where the content of pages 3 and later starts.
    static constexpr int kPageTop = reportlayout::kPageTop;

    // doc may be null (no document: no pages); its profiles must stay as they are while
    // the job runs. The settings file is read here, once. pile: which pile the
    // 桩身完整性分析 pages show; by default the document's profiles when it has several.
    ReportRenderer(const CVardexDoc* doc, const PrintSettings& file,
                   const ReportPileSource& pile = {});
    ReportRenderer(const CVardexDoc* doc, ReportSettings settings,
                   const ReportPileSource& pile = {});

    const ReportPlan& plan() const { return m_plan; }
    const ReportSettings& settings() const { return m_settings; }
    int pageCount() const { return m_plan.pageCount(); }
    int firstDataPage() const { return m_plan.firstDataPage(); }
    int dataRowCount() const { return m_plan.dataRowCount(); }

    void printPage(PageCanvas& canvas, int page) const;

private:
    ReportSettings m_settings;
    ReportPlan m_plan;
};

// The drawing of one page of a plan: the pieces the page is made of. It holds the plan, the
// settings and the canvas for the time of one page and keeps nothing else.
class ReportPage {
public:
    ReportPage(const ReportPlan& plan, const ReportSettings& settings, PageCanvas& canvas,
               int page);

    // The page's content for its kind, then the page number, the footer and the header.
    void print();

    void drawCoverPage();
    void drawReportPage();
    // The block at the top of page 3; returns its bottom (5120 from top 1120).
    int drawStatisticsPage(int x, int top);
    // The title, header row and abnormal-point rows of this page.
    void drawAbnormalTable(int x, int top);
    // The two-level header of the point table; returns its bottom.
    int drawDataTableHeader(int x, int top);
    // The point-table rows of this page.
    void drawDataRows(int x, int top);
    void drawHeader();
    void drawFooter();
    void drawPageNumber();
    // A page of the 桩身完整性分析 (PilePages.cpp).
    void drawPilePage();

    // The text of this page's number ("" when none is printed).
    std::string pageNumberText() const;

private:
    struct Span {
        int left = 0, right = 0, top = 0, bottom = 0;
    };
    void drawAbnormalRow(int x, int p, int number, const CProfile& profile, const MeasPoint& point,
                         bool lastOnPage);
    void drawDataRow(int x, int p, int row);
    // The box a text of width and height takes in the band left..right, top..bottom
    // (centred vertically) by an alignment index: 0 centred, 1 right, 2 left.
    static Span alignedBox(int left, int right, int width, int top, int bottom, int height,
                           int align);
    // Draws text in the band by an alignment index, one line centred vertically.
    void drawAlignedLine(int left, int right, int top, int bottom, int align,
                         const std::string& text);
    // The centre line of a page number at the bottom of the page.
    int bottomNumberLine(const Span& number, int align, int natural);
    // The blocks of a pile page.
    void drawPileTitle(int top, bool continued);
    void drawPileProfiles(int top, int first, int rows, bool continued);
    void drawPileProfileNotes(int top, int first, int rows);
    void drawPileVerdict(int top);
    void drawPileZones(int top, int first, int rows, bool continued);
    void drawPileLines(int top, const char* heading, const std::vector<std::string>& lines,
                       int first, int rows, bool continued);
    // Text cut to width (twips) in the current font, "…" marking the cut.
    std::string fitted(const std::string& text, int width);

    const ReportPlan& m_plan;
    const ReportSettings& m_settings;
    PageCanvas& m_canvas;
    int m_page;
};

} // namespace vardex
