#pragma once
// The page plan of one print job: which page shows what, worked out once from the profiles
// of the document (and, for page kinds a setting switches on, from the print settings).
// Every page is then drawn from the plan alone, whatever was drawn before it, so any page
// range prints the same pages.
//
// The pages in order: 1 the cover, 2 the report page, 3 the statistics block with the
// start of the abnormal points (24 rows below it), further pages of abnormal points (34
// rows each) when they do not fit, for a pile of several profiles the 桩身完整性分析 pages
// (when "打印桩身完整性分析" is on), then the point table (34 rows below its header on its
// first page, 36 on each further one). The plan counts exactly the rows the pages draw,
// so no page is left with only a title and a header row. The abnormal points are found
// once here, not once a page.

#include <memory>
#include <vector>

#include "PilePagePlan.h"
#include "ReportPile.h"

namespace vardex {

class CProfile;
class CVardexDoc;
struct ReportSettings;

// The page geometry, in twips of the page model.
namespace reportlayout {
inline constexpr int kTableLeft = 840;
inline constexpr int kTableRight = 10920;
// Where the content of pages 3 and later starts.
inline constexpr int kPageTop = 1120;
inline constexpr int kRowHeight = 400;
// A table row whose top would lie below this moves to the next page.
inline constexpr int kPageBottom = 15512;
// The statistics block on page 3, and the abnormal table below it.
inline constexpr int kStatisticsBottom = kPageTop + 4000;
inline constexpr int kAbnormalFirstRowTop = kStatisticsBottom + 1000;
// Later abnormal pages repeat the title and header row above their rows.
inline constexpr int kAbnormalLaterRowTop = kPageTop + 1000;
// The point table: its header on the first data page, an opening rule on later ones.
inline constexpr int kDataHeaderDepth = 800;
inline constexpr int kDataFirstRowTop = kPageTop + kDataHeaderDepth;
inline constexpr int kDataLaterRowTop = kPageTop;

// Rows a page takes when its first row starts at start.
constexpr int rowsFitting(int start) {
    return start > kPageBottom ? 1 : (kPageBottom - start) / kRowHeight + 1;
}
// The bottom of the lowest row a table draws on a page whose first row starts at start.
constexpr int lowestRowBottom(int start) {
    return start + rowsFitting(start) * kRowHeight;
}
// The bottom of the lowest row of any table on any page: the page number stays below it.
inline constexpr int kTablesBottom = lowestRowBottom(kAbnormalFirstRowTop) >
                                             lowestRowBottom(kAbnormalLaterRowTop)
                                         ? lowestRowBottom(kAbnormalFirstRowTop)
                                         : lowestRowBottom(kAbnormalLaterRowTop);
static_assert(kTablesBottom >= lowestRowBottom(kDataFirstRowTop) &&
              kTablesBottom >= lowestRowBottom(kDataLaterRowTop));
} // namespace reportlayout

enum class ReportPageKind {
    Cover,      // page 1
    ReportPage, // page 2
    Statistics, // the statistics block and the first abnormal rows
    Abnormal,   // a further page of abnormal points
    Data,       // a page of the point table
    Pile,       // a page of the 桩身完整性分析 of a pile of several profiles
};

struct PlannedPage {
    ReportPageKind kind = ReportPageKind::Cover;
    // The page's place among the pages of its table: 0 for the statistics page and the
    // first data page, 1 for the next, ...
    int part = 0;
};

class ReportPlan {
public:
    // The plan of no document: no pages.
    ReportPlan() = default;
    // doc may be null (no pages); its profiles must outlive the plan unchanged. pile tells
    // which pile the 桩身完整性分析 pages show (by default the document's profiles).
    static ReportPlan make(const CVardexDoc* doc, const ReportSettings& settings,
                           const ReportPileSource& pile = {});

    int pageCount() const { return static_cast<int>(m_pages.size()); }
    // Page n (1-based); null outside 1 .. pageCount().
    const PlannedPage* page(int n) const;
    // The page on which the point table starts (the page after the abnormal pages, also
    // when the table has no rows); 0 without a document.
    int firstDataPage() const { return m_firstDataPage; }

    bool hasDocument() const { return m_hasDocument; }
    // Every profile of the document; the first one's values fill the report.
    const std::vector<const CProfile*>& profiles() const { return m_profiles; }
    const CProfile* firstProfile() const { return m_profiles.empty() ? nullptr : m_profiles[0]; }

    // --- the abnormal-point table ---------------------------------------------------------
    // One profile's part: its abnormal points (indexes, in order) and the place of its first
    // row in the table's flow of rows over the pages.
    struct AbnormalBlock {
        const CProfile* profile = nullptr;
        std::vector<int> points;
        long long firstSlot = 0;
    };
    int abnormalCount() const { return m_abnormalCount; }
    const std::vector<AbnormalBlock>& abnormalBlocks() const { return m_abnormalBlocks; }
    int abnormalRowsOnFirstPage() const { return m_abnormalRowsFirst; }
    int abnormalRowsPerPage() const { return m_abnormalRowsLater; }
    // The first place in the flow of rows that belongs to abnormal page part (0 the
    // statistics page); part + 1 gives the end of the page's places.
    long long abnormalSlotBegin(int part) const;

    // --- the 桩身完整性分析 pages ------------------------------------------------------
    // The pile they show; null when the report has none (one profile, or the setting off).
    const PileResult* pile() const { return m_pile.get(); }
    const PilePagePlan& pilePages() const { return m_pilePages; }
    // The first of those pages; 0 without them.
    int firstPilePage() const { return m_firstPilePage; }

    // --- the point table --------------------------------------------------------------
    // Rows: half the first profile's points, rounded up (left and right halves).
    int dataRowCount() const { return m_dataRowCount; }
    int dataRowsOnFirstPage() const { return m_dataRowsFirst; }
    int dataRowsPerPage() const { return m_dataRowsLater; }
    // The first row and the number of rows of data page part.
    int dataRowBegin(int part) const;
    int dataRowsOn(int part) const;

private:
    bool m_hasDocument = false;
    std::vector<const CProfile*> m_profiles;
    std::vector<PlannedPage> m_pages;
    int m_firstDataPage = 0;
    std::shared_ptr<const PileResult> m_pile;
    PilePagePlan m_pilePages;
    int m_firstPilePage = 0;
    int m_abnormalCount = 0;
    std::vector<AbnormalBlock> m_abnormalBlocks;
    int m_abnormalRowsFirst = reportlayout::rowsFitting(reportlayout::kAbnormalFirstRowTop);
    int m_abnormalRowsLater = reportlayout::rowsFitting(reportlayout::kAbnormalLaterRowTop);
    int m_dataRowCount = 0;
    int m_dataRowsFirst = reportlayout::rowsFitting(reportlayout::kDataFirstRowTop);
    int m_dataRowsLater = reportlayout::rowsFitting(reportlayout::kDataLaterRowTop);
};

} // namespace vardex
