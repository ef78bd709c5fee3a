#include "PilePagePlan.h"

#include <algorithm>

#include "PileAnalysis.h"
#include "PileTexts.h"

namespace vardex {

using namespace pilelayout;

namespace {

// One block of the flow: a heading part (repeated above continued rows) and rows.
struct FlowBlock {
    PilePageBlock::Kind kind;
    int head = 0;      // twips
    int rowHeight = 0; // twips
    int rows = 0;      // 0: the block is its heading part alone
    // Lines of text are kept together on one page when a page can hold them all; tables
    // run on over the pages.
    bool keepTogether = false;
};

} // namespace

int PilePagePlan::profileRows(const PileResult& result) {
    return int(result.profiles.size());
}

int PilePagePlan::zoneRows(const PileResult& result) {
    return std::max(1, int(result.reasons.size()));
}

int PilePagePlan::settingsRows(const PileResult& result) {
    return 1 + int(pileSettingsLines(result.settings).size());
}

int PilePagePlan::profileNoteRows() {
    return 2;
}

int PilePagePlan::verdictHeight(const PileResult& result) {
    return kHeadingHeight + kClassRowHeight * (result.classSetByHand ? 2 : 1) + kRowHeight;
}

const std::vector<PilePageBlock>& PilePagePlan::blocks(int part) const {
    static const std::vector<PilePageBlock> kNone;
    if (part < 0 || part >= pageCount())
        return kNone;
    return m_pages[std::size_t(part)];
}

PilePagePlan PilePagePlan::make(const PileResult& result) {
    const std::vector<FlowBlock> flow = {
        {PilePageBlock::Title, kTitleHeight, 0, 0},
        {PilePageBlock::Curves, kCurvesHeight, 0, 0},
        {PilePageBlock::Profiles, kHeadingHeight + kRowHeight, kRowHeight, profileRows(result)},
        {PilePageBlock::ProfileNotes, 0, kTextRowHeight, profileNoteRows(), true},
        {PilePageBlock::Verdict, verdictHeight(result), 0, 0},
        {PilePageBlock::Zones, kHeadingHeight + kRowHeight, kRowHeight, zoneRows(result)},
        {PilePageBlock::Settings, kHeadingHeight, kTextRowHeight, settingsRows(result), true},
        {PilePageBlock::Warnings, kHeadingHeight, kTextRowHeight, int(result.warnings.size()),
         true},
    };

    PilePagePlan plan;
    int top = kTop;
    auto newPage = [&](bool first) {
        plan.m_pages.emplace_back();
        top = kTop;
        if (!first) {
            plan.m_pages.back().push_back({PilePageBlock::ContinuedTitle, top, 0, 0, true});
            top += kContinuedTitleHeight;
        }
    };
    // Whether the page holds anything below its title, so that moving on gains room.
    auto pageHasContent = [&]() {
        const auto& page = plan.m_pages.back();
        return std::any_of(page.begin(), page.end(), [](const PilePageBlock& b) {
            return b.kind != PilePageBlock::ContinuedTitle;
        });
    };
    newPage(true);
    for (const FlowBlock& b : flow) {
        if (b.kind == PilePageBlock::Warnings && b.rows == 0)
            continue;
        if (b.rows == 0) {
            if (top + b.head > kBottom && pageHasContent())
                newPage(false);
            plan.m_pages.back().push_back({b.kind, top, 0, 0, false});
            top += b.head + kGap;
            continue;
        }
        const int whole = b.head + b.rows * b.rowHeight;
        if (b.keepTogether && top + whole > kBottom &&
            kTop + kContinuedTitleHeight + whole <= kBottom && pageHasContent())
            newPage(false);
        int row = 0;
        bool continued = false;
        while (row < b.rows) {
            int fit = (kBottom - top - b.head) / b.rowHeight;
            if (fit < 1 && pageHasContent()) {
                newPage(false);
                continued = row > 0;
                continue;
            }
            const int n = std::clamp(fit, 1, b.rows - row);
            plan.m_pages.back().push_back({b.kind, top, row, n, continued});
            top += b.head + n * b.rowHeight + kGap;
            row += n;
            if (row < b.rows) {
                newPage(false);
                continued = true;
            }
        }
    }
    return plan;
}

} // namespace vardex
