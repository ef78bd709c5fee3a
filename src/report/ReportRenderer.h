#pragma once
// The printed test report: its page plan and the drawing of every page on the twips page
// canvas. The window's print, preview and PDF export and the command line's report all
// draw through this one class, so every output shows the same pages.
//
// Page plan: 1 cover, 2 report page, 3 the statistics block and the start of the abnormal
// points, further pages of abnormal points when needed, then the point table (32 rows a
// page in the plan). Every page is drawn from the data and the settings alone, whatever
// was drawn before it, so any page range prints the same pages. Measured values come from
// the document's first profile, the abnormal points from every profile; the texts typed
// by the user come from the print settings file, read when they are drawn.

#include <string>

#include "PrintSettings.h"

namespace vardex {

class CVardexDoc;
class CProfile;
struct MeasPoint;
class PageCanvas;

class ReportRenderer {
public:
    // Table edges of every page.
    static constexpr int kTableLeft = 840;
    static constexpr int kTableRight = 10920;
    // Where the content of pages 3 and later starts.
    static constexpr int kPageTop = 1120;

    // doc may be null (no document: no pages); it must outlive the renderer.
    ReportRenderer(CVardexDoc* doc, PrintSettings settings);

    // Number of report pages; also sets firstDataPage.
    int pageCount();
    // Rows of the point table: half the first profile's points, rounded up.
    int dataRowCount() const;
    int firstDataPage() const { return m_firstDataPage; }

    // Print preparation: the header and footer margins from "页眉边距" / "页脚边距".
    void preparePrinting();
    int headerMargin() const { return m_headerMargin; }
    int footerMargin() const { return m_footerMargin; }

    // Draws page (1-based) with its decorations.
    void printPage(PageCanvas& canvas, int page);
    int currentPrintPage() const { return m_currentPrintPage; }
    void setCurrentPrintPage(int page) { m_currentPrintPage = page; }

    // --- the pieces of a page -----------------------------------------------------------
    void drawCoverPage(PageCanvas& canvas);
    void drawReportPage(PageCanvas& canvas);
    // The block at the top of page 3; returns its bottom (5120 from top 1120).
    int drawStatisticsPage(PageCanvas& canvas, int x, int top);
    // The abnormal-point rows of the page being printed, below the title and header row.
    void drawAbnormalTable(PageCanvas& canvas, int x, int top);
    // The two-level header of the point table; returns its bottom.
    int drawDataTableHeader(PageCanvas& canvas, int x, int top);
    // The point-table rows of the page being printed.
    void drawDataRows(PageCanvas& canvas, int x, int top);
    void drawHeader(PageCanvas& canvas);
    void drawFooter(PageCanvas& canvas);
    void drawPageNumber(PageCanvas& canvas);

    // The text of the page number of the page being printed ("" when none is printed).
    std::string pageNumberText();

    std::string readSettingText(const std::string& key) const;
    int readSettingInt(const std::string& key) const;
    const PrintSettings& settings() const { return m_settings; }

private:
    struct Span {
        int left = 0, right = 0, top = 0, bottom = 0;
    };
    const CProfile* firstProfile() const;
    int statisticsDepth() const;
    void drawAbnormalRow(PageCanvas& canvas, int x, int p, int number, const CProfile& profile,
                         const MeasPoint& point);
    void drawDataRow(PageCanvas& canvas, int x, int p, int row);
    // The box a text of width and height takes in the band left..right, top..bottom
    // (centred vertically) by an alignment index: 0 centred, 1 right, 2 left.
    static Span alignedBox(int left, int right, int width, int top, int bottom, int height,
                           int align);
    // Draws text in the band by an alignment index, one line centred vertically.
    void drawAlignedLine(PageCanvas& canvas, int left, int right, int top, int bottom, int align,
                         const std::string& text);

    CVardexDoc* m_doc;
    PrintSettings m_settings;
    int m_currentPrintPage = 0;
    int m_headerMargin = 1;
    int m_footerMargin = 1;
    int m_firstDataPage = 0;
};

} // namespace vardex
