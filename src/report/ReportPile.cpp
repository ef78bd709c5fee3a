/*
 * Decides which pile analysis a report prints; a null pointer means none. The factories each fill
 * one kind of source, and reportPileOf tries them in a fixed order: switched off, a ready result,
 * given profiles, then the document. Every analysis it returns needs at least two profiles.
 */
#include "ReportPile.h"

#include "CVardexDoc.h"

namespace vardex {

ReportPileSource ReportPileSource::none() {
    ReportPileSource s;
    s.off = true;
    return s;
}

ReportPileSource ReportPileSource::of(std::shared_ptr<const PileResult> result) {
    ReportPileSource s;
    s.result = std::move(result);
    return s;
}

ReportPileSource ReportPileSource::of(std::vector<PileProfileInput> profiles, PileSettings settings,
                                      PileDecisions decisions) {
    ReportPileSource s;
    s.profiles = std::move(profiles);
    s.settings = settings;
    s.decisions = decisions;
    return s;
}

std::shared_ptr<const PileResult> reportPileOf(const CVardexDoc* doc,
                                               const ReportPileSource& source) {
    if (source.off)
        return nullptr;
    // A ready result with too few profiles ends the search with null instead of falling back to
    // the document. A null result or an empty profile list does fall through to it.
    if (source.result)
        return source.result->profiles.size() >= 2 ? source.result : nullptr;
    if (source.profiles.empty()) {
        // The document's pile with the engineer's decisions, as the window's page shows it.
        if (!doc || doc->profileCount() < 2)
            return nullptr;
        return std::make_shared<const PileResult>(doc->analysePile());
    }
    if (source.profiles.size() < 2)
        return nullptr;
    return std::make_shared<const PileResult>(
        analysePile(source.profiles, source.settings, source.decisions));
}

} // namespace vardex
