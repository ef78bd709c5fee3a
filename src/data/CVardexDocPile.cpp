// CVardexDoc: the profiles' analysis files and the engineer's decisions about the pile.

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "CVardexDoc.h"
#include "PileGrouping.h"

namespace vardex {

namespace {

bool hasPileDecisions(const PileSettings& settings, const PileDecisions& decisions) {
    return settings != PileSettings{} || decisions != PileDecisions{};
}

std::string fileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::string folderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().lexically_normal().string();
}

} // namespace

// --- the analysis file -------------------------------------------------------------------------

void CVardexDoc::readAnalysisOf(Slot& slot, ReadResult& result) {
    const std::optional<RawFingerprint> raw = fingerprintOfFile(slot.path);
    if (!raw)
        return; // not a regular file: nothing beside it to read
    const AnalysisLoad load = readAnalysisFile(slot.path, *raw);
    if (!load.applied()) {
        if (!load.warning.empty())
            result.problems.push_back({FileProblem::AnalysisNotUsed, load.warning});
        return;
    }
    const AnalysisRecord& r = load.record;
    applyAnalysis(*slot.profile, r);
    for (const SeverityOverride& o : r.overrides) {
        const std::optional<LineSeverity> severity = severityFromKey(o.severity);
        if (!severity || o.index < 0)
            continue;
        auto at =
            std::lower_bound(slot.overrides.begin(), slot.overrides.end(), o.index,
                             [](const LineOverride& a, int point) { return a.point < point; });
        if (at != slot.overrides.end() && at->point == o.index)
            at->severity = *severity; // the later one of a repeated point
        else
            slot.overrides.insert(at, {o.index, *severity});
    }
    slot.pileSettings = r.pileSettings.value_or(PileSettings{});
    slot.pileDecisions.velocityCritical = r.velocityCriticalByHand;
    slot.pileDecisions.finalClass = classFromKey(r.finalClass);
    slot.hasPileDecisions = hasPileDecisions(slot.pileSettings, slot.pileDecisions);
}

void CVardexDoc::adoptPileDecisions(const Slot& slot, bool replace) {
    if (replace) {
        m_pileSettings = slot.pileSettings;
        m_pileDecisions = slot.pileDecisions;
        return;
    }
    // A profile joining a pile without decisions brings its own; a pile that has decisions
    // keeps them.
    if (slot.hasPileDecisions && !hasPileDecisions(m_pileSettings, m_pileDecisions)) {
        m_pileSettings = slot.pileSettings;
        m_pileDecisions = slot.pileDecisions;
    }
}

AnalysisRecord CVardexDoc::analysisRecordOf(int i) const {
    const Slot& slot = m_slots[std::size_t(i)];
    AnalysisRecord r = captureAnalysis(*slot.profile);
    const bool decided = hasPileDecisions(m_pileSettings, m_pileDecisions);
    // A test that was never part of a pile and has no decision of it stays without pile
    // fields (and without an analysis file when nothing else is to be kept).
    if (profileCount() < 2 && slot.overrides.empty() && !decided)
        return r;
    const PileKey key = pileKeyOf(slot.path, slot.profile->memberName());
    r.pileName = pileName();
    r.designation = key.profile;
    const std::string folder = folderOf(slot.path);
    for (const Slot& other : m_slots)
        if (folderOf(other.path) == folder)
            r.pileFiles.push_back(fileNameOf(other.path));
    for (const LineOverride& o : slot.overrides)
        r.overrides.push_back({o.point, severityKey(o.severity)});
    r.velocityCriticalByHand = m_pileDecisions.velocityCritical;
    if (m_pileDecisions.finalClass)
        r.finalClass = classKey(*m_pileDecisions.finalClass);
    if (m_pileSettings != PileSettings{})
        r.pileSettings = m_pileSettings;
    return r;
}

// --- the decisions -----------------------------------------------------------------------------

const std::vector<LineOverride>& CVardexDoc::lineOverrides(int i) const {
    static const std::vector<LineOverride> kNone;
    return i >= 0 && i < profileCount() ? m_slots[std::size_t(i)].overrides : kNone;
}

std::optional<LineSeverity> CVardexDoc::lineOverride(int i, int point) const {
    for (const LineOverride& o : lineOverrides(i))
        if (o.point == point)
            return o.severity;
    return std::nullopt;
}

bool CVardexDoc::setLineOverride(int i, int point, std::optional<LineSeverity> severity) {
    CProfile* p = profileAt(i);
    if (!p || point < 0 || point >= p->pointCount())
        return false;
    std::vector<LineOverride>& overrides = m_slots[std::size_t(i)].overrides;
    auto at = std::lower_bound(overrides.begin(), overrides.end(), point,
                               [](const LineOverride& a, int pt) { return a.point < pt; });
    const bool present = at != overrides.end() && at->point == point;
    if (!severity) {
        if (!present)
            return false;
        overrides.erase(at);
    } else if (present) {
        if (at->severity == *severity)
            return false;
        at->severity = *severity;
    } else {
        overrides.insert(at, {point, *severity});
    }
    p->markModified();
    notify(ChangeNotice::lineDecision(profileId(i), point));
    return true;
}

void CVardexDoc::pileDecisionChanged() {
    for (Slot& s : m_slots)
        s.profile->markModified();
    notify(ChangeNotice::pileDecisions());
}

bool CVardexDoc::setPileSettings(const PileSettings& settings) {
    if (checkPileSettings(settings) || settings == m_pileSettings)
        return false;
    m_pileSettings = settings;
    pileDecisionChanged();
    return true;
}

bool CVardexDoc::setPileVelocityCritical(std::optional<double> velocity) {
    if (velocity && !(std::isfinite(*velocity) && *velocity > 0))
        return false;
    if (velocity == m_pileDecisions.velocityCritical)
        return false;
    m_pileDecisions.velocityCritical = velocity;
    pileDecisionChanged();
    return true;
}

bool CVardexDoc::setPileFinalClass(std::optional<PileClass> finalClass) {
    if (finalClass == m_pileDecisions.finalClass)
        return false;
    m_pileDecisions.finalClass = finalClass;
    pileDecisionChanged();
    return true;
}

void CVardexDoc::moveOverrides(int i, int at, int delta) {
    if (i < 0 || i >= profileCount())
        return;
    std::vector<LineOverride>& overrides = m_slots[std::size_t(i)].overrides;
    if (delta < 0)
        overrides.erase(std::remove_if(overrides.begin(), overrides.end(),
                                       [&](const LineOverride& o) {
                                           return o.point >= at && o.point < at - delta;
                                       }),
                        overrides.end());
    for (LineOverride& o : overrides)
        if (o.point >= at)
            o.point += delta;
}

// --- the pile ----------------------------------------------------------------------------------

std::vector<PileProfileInput> CVardexDoc::pileInputs() const {
    std::vector<PileProfileInput> inputs;
    for (const Slot& s : m_slots) {
        PileProfileInput in;
        in.profile = s.profile.get();
        in.file = s.path;
        in.overrides = s.overrides;
        inputs.push_back(std::move(in));
    }
    return inputs;
}

PileResult CVardexDoc::analysePile() const {
    return vardex::analysePile(pileInputs(), m_pileSettings, m_pileDecisions);
}

std::string CVardexDoc::profileName(int i) const {
    const CProfile* p = profileAt(i);
    if (!p)
        return {};
    const PileKey key = pileKeyOf(profilePath(i), p->memberName());
    if (key.hasDesignation())
        return key.profile;
    if (!key.pile.empty())
        return key.pile;
    return fileNameOf(profilePath(i));
}

std::string CVardexDoc::pileName() const {
    for (int i = 0; i < profileCount(); ++i) {
        const PileKey key = pileKeyOf(profilePath(i), profileAt(i)->memberName());
        if (key.hasDesignation() && !key.pile.empty())
            return key.pile;
    }
    if (const CProfile* p = profileAt(0)) {
        const PileKey key = pileKeyOf(profilePath(0), p->memberName());
        return key.pile.empty() ? fileNameOf(profilePath(0)) : key.pile;
    }
    return {};
}

} // namespace vardex
