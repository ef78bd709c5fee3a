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
    if (source.result)
        return source.result->profiles.size() >= 2 ? source.result : nullptr;
    std::vector<PileProfileInput> inputs = source.profiles;
    if (inputs.empty() && doc) {
        for (int i = 0; i < doc->profileCount(); ++i) {
            const CProfile* profile = doc->profileAt(i);
            if (!profile)
                continue;
            PileProfileInput in;
            in.profile = profile;
            in.file = doc->profilePath(i);
            inputs.push_back(std::move(in));
        }
    }
    if (inputs.size() < 2)
        return nullptr;
    return std::make_shared<const PileResult>(
        analysePile(inputs, source.settings, source.decisions));
}

} // namespace vardex
