#pragma once
// The undo history of the loaded test: one step per correction the engineer made (a cell
// edit, a first-arrival click, a finished edit of a panel field, a run of 声时修正 shifts,
// an insertion, a deletion, a paste, an automatic pick, a pile decision), each holding the
// exact changes of the profiles it touched. The history only keeps and orders the steps; the
// document applies them to its profiles and tells the views.
//
// Steps of one field in a row merge into one while that field's edit is open (every
// keystroke of a panel field is applied at once, but undone as one step); closeMerge() ends
// the run when the edit finishes.
//
// Modified state: a profile is modified when a step between its saved position and the
// present touches it, so undoing back to the state of the last save clears the mark and a
// save keeps the history. Memory stays bounded: the oldest steps go when the history holds
// more than its limits.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ProfileDelta.h"

namespace vardex {

class CVardexDoc;

// A change outside any profile (the pile's decisions), undone and redone by itself.
class DocumentChange {
public:
    virtual ~DocumentChange() = default;
    virtual void undo(CVardexDoc& doc) const = 0;
    virtual void redo(CVardexDoc& doc) const = 0;
    virtual std::size_t byteSize() const = 0;
    // The profiles whose files keep this change (in their analysis files): a step holding it
    // makes them modified, as a change of their own bytes would.
    virtual std::vector<std::uint64_t> savedWith() const { return {}; }
};

struct EditStep {
    std::string name;     // "修改声时 (测点 12)"
    std::string mergeKey; // steps with the same non-empty key merge while the run is open
    struct Change {
        std::uint64_t profile; // the profile's id in the document
        ProfileDelta delta;
    };
    std::vector<Change> changes;
    std::vector<std::shared_ptr<const DocumentChange>> documentChanges;

    bool empty() const;
    std::size_t byteSize() const;
    bool touches(std::uint64_t profile) const;
};

class EditHistory {
public:
    static constexpr std::size_t kDefaultMaxSteps = 1000;
    static constexpr std::size_t kDefaultMaxBytes = std::size_t(256) << 20;

    EditHistory(std::size_t maxSteps = kDefaultMaxSteps, std::size_t maxBytes = kDefaultMaxBytes);

    // A new step: drops the steps that were undone; an empty step is not kept. When it has
    // the merge key of the step before it, and that run is still open, the two become one.
    void record(EditStep step);
    // The present edit of a field finished: the next step starts a step of its own.
    void closeMerge() { m_mergeOpen = false; }

    bool canUndo() const { return m_present > 0; }
    bool canRedo() const { return m_present < m_steps.size(); }
    // The step undo would undo / redo would redo (nullptr when none).
    const EditStep* undoStep() const;
    const EditStep* redoStep() const;
    // Moves the present one step back / forward and returns the step to apply backwards /
    // forwards (nullptr when none). Ends a merge run.
    const EditStep* undo();
    const EditStep* redo();

    // The profile was saved (or loaded) in the present state.
    void markSaved(std::uint64_t profile);
    // Whether the present state of the profile differs from its saved state.
    bool isModified(std::uint64_t profile) const;

    // Forgets every step (another file was loaded). A profile with unsaved changes stays
    // modified until it is saved.
    void clear();
    // A profile is no longer loaded: when steps touch it, the history starts again.
    void forgetProfile(std::uint64_t profile);

    std::size_t stepCount() const { return m_steps.size(); }
    std::size_t byteSize() const { return m_bytes; }

private:
    void trim();

    std::size_t m_maxSteps, m_maxBytes;
    std::vector<EditStep> m_steps;
    std::size_t m_present = 0;   // steps [0, m_present) are applied
    std::uint64_t m_dropped = 0; // steps dropped from the front (their positions are gone)
    std::size_t m_bytes = 0;
    bool m_mergeOpen = false;
    // Per profile: the absolute position (m_dropped + index) of its saved state, or -1 when
    // that state can no longer be reached.
    std::map<std::uint64_t, std::int64_t> m_saved;
    // Profiles touched by a dropped step, with the latest such absolute position.
    std::map<std::uint64_t, std::int64_t> m_droppedTouch;
};

} // namespace vardex
