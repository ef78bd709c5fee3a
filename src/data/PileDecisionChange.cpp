/*
 * Puts the engineer's earlier or later decision back into the document when an undo step runs.
 * Each undo and redo pair passes its before or after value through one route of document setters,
 * so both directions act alike. Profiles are held by id, and the index is looked up afresh at each
 * call.
 */
#include "PileDecisionChange.h"

#include "CVardexDoc.h"

namespace vardex {

LineSeverityChange::LineSeverityChange(ProfileId profile, int point,
                                       std::optional<LineSeverity> before,
                                       std::optional<LineSeverity> after)
    : m_profile(profile), m_point(point), m_before(before), m_after(after) {}

void LineSeverityChange::set(CVardexDoc& doc, std::optional<LineSeverity> severity) const {
    // When the lookup gives a negative index, nothing is set.
    const int slot = doc.indexOfProfile(m_profile);
    if (slot >= 0)
        doc.setLineOverride(slot, m_point, severity);
}

void LineSeverityChange::undo(CVardexDoc& doc) const {
    set(doc, m_before);
}
void LineSeverityChange::redo(CVardexDoc& doc) const {
    set(doc, m_after);
}

PileDecisionsChange::PileDecisionsChange(std::vector<ProfileId> profiles, State before, State after)
    : m_profiles(std::move(profiles)), m_before(before), m_after(after) {}

void PileDecisionsChange::set(CVardexDoc& doc, const State& state) {
    // All three values are set even if only one differs, so each State must be complete.
    doc.setPileSettings(state.settings);
    doc.setPileVelocityCritical(state.decisions.velocityCritical);
    doc.setPileFinalClass(state.decisions.finalClass);
}

void PileDecisionsChange::undo(CVardexDoc& doc) const {
    set(doc, m_before);
}
void PileDecisionsChange::redo(CVardexDoc& doc) const {
    set(doc, m_after);
}

std::size_t PileDecisionsChange::byteSize() const {
    // PileSettings and PileDecisions own no heap memory, so sizeof covers both states and only the
    // id list adds to it.
    return sizeof *this + m_profiles.capacity() * sizeof(ProfileId);
}

std::vector<std::uint64_t> PileDecisionsChange::savedWith() const {
    // The braces hold an iterator pair, so this copies the whole range of ids.
    return {m_profiles.begin(), m_profiles.end()};
}

LineOverridesMove::LineOverridesMove(ProfileId profile, std::vector<LineOverride> before,
                                     std::vector<LineOverride> after)
    : m_profile(profile), m_before(std::move(before)), m_after(std::move(after)) {}

void LineOverridesMove::undo(CVardexDoc& doc) const {
    doc.replaceLineOverrides(doc.indexOfProfile(m_profile), m_before);
}
void LineOverridesMove::redo(CVardexDoc& doc) const {
    doc.replaceLineOverrides(doc.indexOfProfile(m_profile), m_after);
}

std::size_t LineOverridesMove::byteSize() const {
    return sizeof *this + (m_before.capacity() + m_after.capacity()) * sizeof(LineOverride);
}

} // namespace vardex
