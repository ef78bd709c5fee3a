#pragma once
// The pile a print job prints its 桩身完整性分析 pages for. A report of a pile of several
// profiles gains those pages after the statistics and the abnormal points; a report of one
// profile stays as it always was.
//
// The job is told the pile in one of three ways, so that every caller can hand over what it
// has: nothing (the document's own profiles with the decisions it keeps from their analysis
// files: the window and `vardex-cli report FILE...`), the profiles with
// their files and the settings to analyse them with, or an analysis already made (the
// window's page, with the engineer's overrides and decisions in it).

#include <memory>
#include <vector>

#include "PileAnalysis.h"

namespace vardex {

class CVardexDoc;

struct ReportPileSource {
    // The profiles in pile order, each with its file, name and overrides; empty: the
    // document's pile (CVardexDoc::analysePile: its profiles with their files, the
    // engineer's severities, settings and decisions), and settings and decisions here are
    // not looked at.
    std::vector<PileProfileInput> profiles;
    PileSettings settings;
    PileDecisions decisions;
    // An analysis of the pile made already; when set it is printed as it is, and profiles,
    // settings and decisions are not looked at.
    std::shared_ptr<const PileResult> result;
    // No pile pages, whatever the document holds.
    bool off = false;

    static ReportPileSource none();
    static ReportPileSource of(std::shared_ptr<const PileResult> result);
    static ReportPileSource of(std::vector<PileProfileInput> profiles, PileSettings settings = {},
                               PileDecisions decisions = {});
};

// The pile of the job: null unless it has two profiles or more. doc may be null.
std::shared_ptr<const PileResult> reportPileOf(const CVardexDoc* doc,
                                               const ReportPileSource& source);

} // namespace vardex
