// CVardexDoc: the engineer's decisions about the pile of the loaded profiles, kept in the
// pile's fields of each profile's analysis file, each one undo step.

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "CVardexDoc.h"
#include "PileDecisionChange.h"
#include "PileGrouping.h"
#include "TextFormat.h"

namespace vardex {

namespace {

// True when the settings or decisions differ from default-constructed ones. Line overrides do not
// count: a profile that has nothing else is still one without pile decisions.
bool hasPileDecisions(const PileSettings& settings, const PileDecisions& decisions) {
    return settings != PileSettings{} || decisions != PileDecisions{};
}

std::string fileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Normalised as text, without asking the disk, so that folders can be compared as strings:
// "a/./b/x" and "a/b/x" both give "a/b". A relative and an absolute path to one folder stay
// different.
std::string folderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().lexically_normal().string();
}

// A binary search, so the list must be sorted by point. It gives the first entry at or after the
// point, which is also where a new one belongs: with points 2, 5 and 9, asking for 6 gives the
// entry of 9. Callers check for the end and for an equal point before they use the entry.
std::vector<LineOverride>::iterator findLine(std::vector<LineOverride>& overrides, int point) {
    return std::lower_bound(overrides.begin(), overrides.end(), point,
                            [](const LineOverride& a, int p) { return a.point < p; });
}

} // namespace

// --- the analysis file's pile fields -------------------------------------------------------------

void CVardexDoc::readPileFields(Slot& slot) {
    const AnalysisRecord& r = slot.extras;
    slot.overrides.clear();
    for (const SeverityOverride& o : r.overrides) {
        const std::optional<LineSeverity> severity = severityFromKey(o.severity);
        // An unknown severity key or a negative index drops that entry alone; the others are still
        // read.
        if (!severity || o.index < 0)
            continue;
        auto at = findLine(slot.overrides, o.index);
        if (at != slot.overrides.end() && at->point == o.index)
            at->severity = *severity; // the later one of a repeated point
        else
            slot.overrides.insert(at, {o.index, *severity});
    }
    // Absent settings mean the defaults, because refreshExtras stores settings only when they
    // differ from them.
    slot.pileSettings = r.pileSettings.value_or(PileSettings{});
    slot.pileDecisions.velocityCritical = r.velocityCriticalByHand;
    slot.pileDecisions.finalClass = classFromKey(r.finalClass);
    slot.hasPileDecisions = hasPileDecisions(slot.pileSettings, slot.pileDecisions);
}

void CVardexDoc::adoptPileDecisions(const Slot& slot, bool replace) {
    // A profile joining a pile without decisions brings its own; a pile that has decisions
    // keeps them.
    if (replace || (slot.hasPileDecisions && !hasPileDecisions(m_pileSettings, m_pileDecisions))) {
        // Both are taken from one slot, never mixed from two, and without a notice, a modified
        // mark or an undo step.
        m_pileSettings = slot.pileSettings;
        m_pileDecisions = slot.pileDecisions;
    }
}

// The reverse of readPileFields: brings the record of slot i up to date from the document. The
// index is not checked here.
void CVardexDoc::refreshExtras(int i) {
    Slot& slot = m_slots[std::size_t(i)];
    AnalysisRecord& r = slot.extras;
    // The pile as loaded: its name, the profile's designation and the pile's files. A file
    // opened alone keeps what its analysis file said of them.
    if (profileCount() > 1) {
        const PileKey key = pileKeyOf(slot.path, slot.profile->memberName());
        r.pileName = pileName();
        r.designation = key.profile;
        r.pileFiles.clear();
        const std::string folder = folderOf(slot.path);
        // Bare file names are stored, which could not tell where a file of another folder lies, so
        // those are left out. The slot's own file is in the list.
        for (const Slot& other : m_slots)
            if (folderOf(other.path) == folder)
                r.pileFiles.push_back(fileNameOf(other.path));
    }
    r.overrides.clear();
    for (const LineOverride& o : slot.overrides)
        r.overrides.push_back({o.point, severityKey(o.severity)});
    // The pile's decisions go into the record of whichever profile is refreshed, so one file alone
    // can bring them back.
    r.velocityCriticalByHand = m_pileDecisions.velocityCritical;
    r.finalClass = m_pileDecisions.finalClass ? classKey(*m_pileDecisions.finalClass) : "";
    // Cleared first, so that settings put back to their defaults do not leave the former ones in
    // the record.
    r.pileSettings.reset();
    if (m_pileSettings != PileSettings{})
        r.pileSettings = m_pileSettings;
}

// --- the decisions -----------------------------------------------------------------------------

const std::vector<LineOverride>& CVardexDoc::lineOverrides(int i) const {
    // Static because a reference is returned: the empty list must outlive the call.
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
    auto at = findLine(overrides, point);
    const bool present = at != overrides.end() && at->point == point;
    // Copied out now, since the edit below overwrites or erases the entry and undo needs the old
    // value.
    const std::optional<LineSeverity> before =
        present ? std::optional<LineSeverity>(at->severity) : std::nullopt;
    // Setting what is already there, or clearing what is not, leaves no mark, notice or step. Past
    // this line a request to clear means the entry exists, so the erase gets a valid iterator.
    if (before == severity)
        return false;
    if (!severity)
        overrides.erase(at);
    else if (present)
        at->severity = *severity;
    else
        overrides.insert(at, {point, *severity});
    const ProfileId id = profileId(i);
    // Undo and redo set the mark from the history; an edit sets it first, as edits do.
    if (!m_replaying)
        p->markModified();
    notify(ChangeNotice::lineDecision(id, point));
    // The step's name counts points from 1: index 4 reads as 测点 5.
    Step step(*this,
              strprintf("修改异常程度 (%s 剖面 测点 %d)", profileName(i).c_str(), point + 1));
    step.addDocumentChange(std::make_shared<LineSeverityChange>(id, point, before, severity));
    return true;
}

void CVardexDoc::replaceLineOverrides(int i, std::vector<LineOverride> overrides) {
    if (i < 0 || i >= profileCount())
        return;
    // Stored as given, with no sorting, notice, mark or undo step. The caller must pass a list
    // sorted by point with one entry per point, or findLine will miss entries.
    m_slots[std::size_t(i)].overrides = std::move(overrides);
}

void CVardexDoc::pileDecisionsChanged(const PileSettings& settingsBefore,
                                      const PileDecisions& decisionsBefore, const char* stepName) {
    // The setters store the new values before they call this: the state after is read from the
    // members, and just the state before is passed in.
    std::vector<ProfileId> ids;
    for (Slot& s : m_slots) {
        ids.push_back(s.id);
        if (!m_replaying)
            s.profile->markModified();
    }
    notify(ChangeNotice::pileDecisions());
    Step step(*this, stepName);
    step.addDocumentChange(std::make_shared<PileDecisionsChange>(
        std::move(ids), PileDecisionsChange::State{settingsBefore, decisionsBefore},
        PileDecisionsChange::State{m_pileSettings, m_pileDecisions}));
}

bool CVardexDoc::setPileSettings(const PileSettings& settings) {
    if (m_slots.empty() || checkPileSettings(settings) || settings == m_pileSettings)
        return false;
    const PileSettings before = m_pileSettings;
    m_pileSettings = settings;
    pileDecisionsChanged(before, m_pileDecisions, "修改桩身完整性分析设置");
    return true;
}

bool CVardexDoc::setPileVelocityCritical(std::optional<double> velocity) {
    // No value clears the one set by hand. Zero, negative, infinite and NaN velocities are
    // refused.
    if (m_slots.empty() || (velocity && !(std::isfinite(*velocity) && *velocity > 0)))
        return false;
    if (velocity == m_pileDecisions.velocityCritical)
        return false;
    const PileDecisions before = m_pileDecisions;
    m_pileDecisions.velocityCritical = velocity;
    pileDecisionsChanged(m_pileSettings, before, "修改声速临界值");
    return true;
}

bool CVardexDoc::setPileFinalClass(std::optional<PileClass> finalClass) {
    if (m_slots.empty() || finalClass == m_pileDecisions.finalClass)
        return false;
    const PileDecisions before = m_pileDecisions;
    m_pileDecisions.finalClass = finalClass;
    pileDecisionsChanged(m_pileSettings, before, "修改判定类别");
    return true;
}

// Keeps overrides with their points when points are inserted (delta above 0) or deleted (below 0)
// at index at. With at 5 and delta 2, an override of 5 moves to 7. With delta -2, those of 5 and 6
// go and 7 becomes 5. The list stays sorted, since everything from at on shifts equally.
void CVardexDoc::moveOverrides(int i, int at, int delta, Step& step) {
    if (i < 0 || i >= profileCount())
        return;
    std::vector<LineOverride>& overrides = m_slots[std::size_t(i)].overrides;
    if (overrides.empty())
        return;
    std::vector<LineOverride> before = overrides;
    // Must come before the shift: with at 5 and delta -2, the entries of 5 and 6 would otherwise
    // land on 3 and 4, which were not deleted.
    if (delta < 0)
        std::erase_if(overrides,
                      [&](const LineOverride& o) { return o.point >= at && o.point < at - delta; });
    for (LineOverride& o : overrides)
        if (o.point >= at)
            o.point += delta;
    // Nothing is recorded when all overrides lie before at. Otherwise the change joins the
    // caller's step and is undone together with it.
    if (overrides != before)
        step.addDocumentChange(
            std::make_shared<LineOverridesMove>(profileId(i), std::move(before), overrides));
}

// --- the pile ----------------------------------------------------------------------------------

std::vector<PileProfileInput> CVardexDoc::pileInputs() const {
    std::vector<PileProfileInput> inputs;
    for (const Slot& s : m_slots) {
        PileProfileInput in;
        // Borrowed from the slot: the inputs are good only while the slot keeps this profile.
        in.profile = s.profile.get();
        in.file = s.path;
        in.overrides = s.overrides;
        inputs.push_back(std::move(in));
    }
    return inputs;
}

PileResult CVardexDoc::analysePile() const {
    // The namespace is needed, as the member function of the same name hides the free one.
    return vardex::analysePile(pileInputs(), m_pileSettings, m_pileDecisions);
}

// Tries the designation, then the pile's name, then the file name, so a loaded profile without a
// usable key can still be told apart.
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
    // The first profile in slot order with both a designation and a pile name decides. If there is
    // none, the first profile gives its pile name or, failing that, its file name.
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
