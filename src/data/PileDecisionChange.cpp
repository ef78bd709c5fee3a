#include "PileDecisionChange.h"

#include <algorithm>

#include "CVardexDoc.h"

namespace vardex {

LineSeverityChange::LineSeverityChange(ProfileId profile, int point,
                                       std::optional<LineSeverity> before,
                                       std::optional<LineSeverity> after)
    : m_profile(profile), m_point(point), m_before(before), m_after(after) {}

void LineSeverityChange::set(CVardexDoc& doc, std::optional<LineSeverity> severity) const {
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
    return sizeof *this + m_profiles.capacity() * sizeof(ProfileId);
}

bool PileDecisionsChange::touches(std::uint64_t profile) const {
    return std::find(m_profiles.begin(), m_profiles.end(), profile) != m_profiles.end();
}

} // namespace vardex
