#pragma once
// The report's 桩身完整性分析 pages of a pile of several profiles: the title, the depth
// curves of every profile, the per-profile statistics, the verdict, the zones that gave it,
// the settings of the criteria and the warnings, stacked down the pages. A table that does
// not fit goes on over the next page with its heading and header row repeated, so however
// many zones a pile has, every one is printed. Worked out once per print job; each page is
// then drawn from its blocks alone.

#include <vector>

namespace vardex {

struct PileResult;

// The geometry of the pile pages, in twips of the page model.
namespace pilelayout {
inline constexpr int kLeft = 840;
inline constexpr int kRight = 10920;
inline constexpr int kTop = 1120;
// The lowest a block may reach: the bottom of the lowest table row of the other pages.
inline constexpr int kBottom = 15720;
inline constexpr int kTitleHeight = 880;
inline constexpr int kContinuedTitleHeight = 560;
inline constexpr int kCurvesHeight = 8000;
inline constexpr int kHeadingHeight = 400; // a block's heading line
inline constexpr int kRowHeight = 400;     // a table row, the header row too
inline constexpr int kTextRowHeight = 360; // a line of text
inline constexpr int kClassRowHeight = 480;
inline constexpr int kGap = 120; // between two blocks
} // namespace pilelayout

struct PilePageBlock {
    enum Kind {
        Title,          // the pages' title and the pile's name
        ContinuedTitle, // the title of a further page
        Curves,         // the depth-curve picture
        Profiles,       // the per-profile statistics table
        ProfileNotes,   // what the table's symbols mean
        Verdict,        // 建议类别 / 判定类别 and what gave the class
        Zones,          // the table of zones
        Settings,       // the settings of the criteria
        Warnings,       // the result's warnings
    };
    Kind kind = Title;
    int top = 0;            // twips
    int firstRow = 0;       // the block's first row on this page (tables and lines)
    int rows = 0;           // its rows on this page
    bool continued = false; // rows that go on from the page before
};

class PilePagePlan {
public:
    PilePagePlan() = default;
    static PilePagePlan make(const PileResult& result);

    int pageCount() const { return int(m_pages.size()); }
    // The blocks of pile page part (0-based); empty outside the pages.
    const std::vector<PilePageBlock>& blocks(int part) const;

    // Rows of each block, as the plan counted them.
    static int profileRows(const PileResult& result);
    static int zoneRows(const PileResult& result);     // 1 for the line that says there is none
    static int settingsRows(const PileResult& result); // v_c and the settings' lines
    static int profileNoteRows();
    // The verdict's height: one class row more when the class was set by hand.
    static int verdictHeight(const PileResult& result);

private:
    std::vector<std::vector<PilePageBlock>> m_pages;
};

} // namespace vardex
