#include "EditHistory.h"

#include <algorithm>

namespace vardex {

bool EditStep::empty() const {
    for (const Change& c : changes)
        if (!c.delta.empty())
            return false;
    return documentChanges.empty();
}

std::size_t EditStep::byteSize() const {
    std::size_t n = sizeof *this + name.capacity() + mergeKey.capacity();
    for (const Change& c : changes)
        n += c.delta.byteSize();
    for (const auto& d : documentChanges)
        n += d->byteSize();
    return n;
}

bool EditStep::touches(std::uint64_t profile) const {
    for (const Change& c : changes)
        if (c.profile == profile && !c.delta.empty())
            return true;
    for (const auto& d : documentChanges)
        for (std::uint64_t id : d->savedWith())
            if (id == profile)
                return true;
    return false;
}

EditHistory::EditHistory(std::size_t maxSteps, std::size_t maxBytes)
    : m_maxSteps(std::max<std::size_t>(1, maxSteps)), m_maxBytes(maxBytes) {}

void EditHistory::record(EditStep step) {
    // Drop the empty changes; a step that changed nothing is no step.
    step.changes.erase(std::remove_if(step.changes.begin(), step.changes.end(),
                                      [](const EditStep::Change& c) { return c.delta.empty(); }),
                       step.changes.end());
    if (step.empty())
        return;

    const std::int64_t present = std::int64_t(m_dropped + m_present);
    // The undone steps go; a saved state among them can no longer be reached.
    for (std::size_t k = m_present; k < m_steps.size(); ++k)
        m_bytes -= m_steps[k].byteSize();
    m_steps.resize(m_present);
    for (auto& [profile, saved] : m_saved)
        if (saved > present)
            saved = -1;

    // One run of edits of one field becomes one step, unless the test was saved inside it
    // (the saved state must stay a step boundary).
    if (m_mergeOpen && !step.mergeKey.empty() && !m_steps.empty() &&
        m_steps.back().mergeKey == step.mergeKey && step.documentChanges.empty() &&
        m_steps.back().documentChanges.empty() && step.changes.size() == 1 &&
        m_steps.back().changes.size() == 1 &&
        m_steps.back().changes[0].profile == step.changes[0].profile) {
        const std::uint64_t profile = step.changes[0].profile;
        auto saved = m_saved.find(profile);
        const bool savedHere = saved != m_saved.end() && saved->second == present;
        ProfileDelta& last = m_steps.back().changes[0].delta;
        if (!savedHere && last.canMergeWith(step.changes[0].delta)) {
            m_bytes -= m_steps.back().byteSize();
            last.mergeWith(step.changes[0].delta);
            m_steps.back().name = std::move(step.name);
            if (m_steps.back().empty()) {
                // The run ended where it began.
                m_steps.pop_back();
                m_present = m_steps.size();
                m_mergeOpen = false;
                return;
            }
            m_bytes += m_steps.back().byteSize();
            trim();
            return;
        }
    }
    m_mergeOpen = !step.mergeKey.empty();
    m_bytes += step.byteSize();
    m_steps.push_back(std::move(step));
    m_present = m_steps.size();
    trim();
}

void EditHistory::trim() {
    std::size_t drop = 0;
    std::size_t bytes = m_bytes;
    // Keep at least the newest step, whatever its size.
    while (m_steps.size() - drop > 1 &&
           (m_steps.size() - drop > m_maxSteps || bytes > m_maxBytes)) {
        bytes -= m_steps[drop].byteSize();
        ++drop;
    }
    if (!drop)
        return;
    for (std::size_t k = 0; k < drop; ++k) {
        for (const EditStep::Change& c : m_steps[k].changes)
            m_droppedTouch[c.profile] = std::int64_t(m_dropped + k + 1);
        for (const auto& d : m_steps[k].documentChanges)
            for (std::uint64_t id : d->savedWith())
                m_droppedTouch[id] = std::int64_t(m_dropped + k + 1);
    }
    m_steps.erase(m_steps.begin(), m_steps.begin() + std::ptrdiff_t(drop));
    m_dropped += drop;
    m_present -= std::min(m_present, drop);
    m_bytes = bytes;
}

const EditStep* EditHistory::undoStep() const {
    return canUndo() ? &m_steps[m_present - 1] : nullptr;
}

const EditStep* EditHistory::redoStep() const {
    return canRedo() ? &m_steps[m_present] : nullptr;
}

const EditStep* EditHistory::undo() {
    m_mergeOpen = false;
    if (!canUndo())
        return nullptr;
    return &m_steps[--m_present];
}

const EditStep* EditHistory::redo() {
    m_mergeOpen = false;
    if (!canRedo())
        return nullptr;
    return &m_steps[m_present++];
}

void EditHistory::markSaved(std::uint64_t profile) {
    m_saved[profile] = std::int64_t(m_dropped + m_present);
    // A save inside a run of one field's edits ends the run.
    m_mergeOpen = false;
}

bool EditHistory::isModified(std::uint64_t profile) const {
    const std::int64_t present = std::int64_t(m_dropped + m_present);
    auto it = m_saved.find(profile);
    // A profile never marked counts from the oldest step still held.
    const std::int64_t saved = it == m_saved.end() ? std::int64_t(m_dropped) : it->second;
    if (saved < 0)
        return true;
    if (saved == present)
        return false;
    const std::int64_t from = std::min(saved, present), to = std::max(saved, present);
    // Steps numbered from+1 .. to lie between the two states.
    if (from < std::int64_t(m_dropped)) {
        auto dropped = m_droppedTouch.find(profile);
        if (dropped != m_droppedTouch.end() && dropped->second > from)
            return true;
    }
    for (std::int64_t a = std::max(from, std::int64_t(m_dropped)) + 1; a <= to; ++a)
        if (m_steps[std::size_t(a - std::int64_t(m_dropped) - 1)].touches(profile))
            return true;
    return false;
}

void EditHistory::clear() {
    // Profiles with unsaved changes stay modified: their saved state is no longer reachable.
    std::map<std::uint64_t, std::int64_t> saved;
    for (const auto& [profile, at] : m_saved)
        saved[profile] = isModified(profile) ? -1 : std::int64_t(m_dropped + m_steps.size());
    m_dropped += m_steps.size();
    m_steps.clear();
    m_present = 0;
    m_bytes = 0;
    m_mergeOpen = false;
    m_saved = std::move(saved);
    m_droppedTouch.clear();
}

void EditHistory::forgetProfile(std::uint64_t profile) {
    // The steps of a profile no longer loaded cannot be undone without it, and the steps
    // around them not without those: the history starts again.
    bool touched = false;
    for (const EditStep& step : m_steps)
        touched = touched || step.touches(profile);
    if (touched)
        clear();
    m_saved.erase(profile);
}

} // namespace vardex
