#pragma once
// The summary of a batch: one entry per pile analysed, and the files that were refused.
// Written as summary.json (every pile as `pile --json` gives it, with its folder and files),
// summary.csv and summary.xlsx (one row per pile; the workbook also a row per zone and the
// refused files).
//
// The row of a pile: folder, pile, profiles, lines, suggested class, v_c, and the worst
// zone — the one that gave the class — with its depths and its reasons. Numbers in the CSV
// in the display formats (v_c three decimals, depths two); the workbook holds number cells.

#include <string>
#include <vector>

#include "PileAnalysis.h"
#include "WriteResult.h"

namespace vardex {

struct BatchRefused {
    std::string file;   // the path as found
    std::string reason; // Chinese, for the user
};

struct BatchPileEntry {
    std::string folder;                // relative to the project's folder; "." for it itself
    std::vector<std::string> files;    // the profiles' files, in pile order
    PileResult result;                 // the lines may be dropped: the rows do not use them
    std::vector<std::string> warnings; // a file read with a warning (cut short, ...)
    std::string report;                // the report written, relative to the output folder
    // With picking: the picked file of each profile loaded, with the picker's counts.
    struct Picked {
        std::string file; // the picked file written, relative to the output folder (empty:
                          // it could not be written)
        int picked = 0, unreliable = 0, noSignal = 0, keptByHand = 0;
    };
    std::vector<Picked> picked;
};

// The JSON of one pile in summary.json ("folder", "files", then the members of `pile
// --json`, then "report" and "picked" when there are), indented for its place in the
// summary's "piles" array, appended to text. entry.result must still hold its lines.
void appendSummaryPileJson(std::string& text, const BatchPileEntry& entry);

// summary.json around the piles' texts (summaryPileJson, in order) and the refused files.
std::string summaryJsonHead();
std::string summaryJsonTail(std::size_t pileCount, const std::vector<BatchRefused>& refused);

// summary.csv: UTF-8 behind a byte-order mark, one header row and a row per pile, then an
// empty line and the refused files with their reasons under a header of their own. Fields
// holding a comma, a quote or a line break are quoted; a text a spreadsheet would run as a
// formula (=, +, -, @ first) is written behind an apostrophe.
std::string summaryCsv(const std::vector<BatchPileEntry>& piles,
                       const std::vector<BatchRefused>& refused);

// summary.xlsx through the office layer: sheet 桩 a row per pile, sheet 缺陷区 a row per
// zone, sheet 未分析的文件 the refused files; numbers are number cells.
WriteResult writeSummaryXlsx(const std::string& path, const std::vector<BatchPileEntry>& piles,
                             const std::vector<BatchRefused>& refused);

// The texts of a pile's row, shared by the CSV and the workbook.
struct PileRowTexts {
    std::string suggestedClass; // "Ⅲ类桩"
    std::string velocitySource; // how v_c was found
    std::string profiles;       // "1-2 1-3 2-3"
    std::string basis;          // the rule that gave the class, with the zone
    std::string warnings;       // joined by "；"
    std::string picks;          // with picking: how many points to look at again
};
PileRowTexts pileRowTexts(const BatchPileEntry& entry);
int pileLineCount(const PileResult& result);

} // namespace vardex
