#pragma once
// The engineer's decisions about a pile as changes of an undo step (DocumentChange): the
// severity of one line of one profile, or the pile's own decisions (the criteria's settings,
// the velocity critical value and the class by hand), each with its value before and after.
// Undo and redo set the value again through the document's setters, which tell the views
// with the same PileDecisions notice the decision did. The profiles whose analysis files
// keep a decision are those it touches: undoing back to their saved state leaves them
// unmodified.

#include <optional>
#include <vector>

#include "ChangeNotice.h"
#include "EditHistory.h"
#include "PileAnalysis.h"

namespace vardex {

class LineSeverityChange : public DocumentChange {
public:
    LineSeverityChange(ProfileId profile, int point, std::optional<LineSeverity> before,
                       std::optional<LineSeverity> after);
    void undo(CVardexDoc& doc) const override;
    void redo(CVardexDoc& doc) const override;
    std::size_t byteSize() const override { return sizeof *this; }
    std::vector<std::uint64_t> savedWith() const override { return {m_profile}; }

private:
    void set(CVardexDoc& doc, std::optional<LineSeverity> severity) const;
    ProfileId m_profile;
    int m_point;
    std::optional<LineSeverity> m_before, m_after;
};

class PileDecisionsChange : public DocumentChange {
public:
    struct State {
        PileSettings settings;
        PileDecisions decisions;
    };
    // profiles: the profiles loaded when the decision was made (their files keep it).
    PileDecisionsChange(std::vector<ProfileId> profiles, State before, State after);
    void undo(CVardexDoc& doc) const override;
    void redo(CVardexDoc& doc) const override;
    std::size_t byteSize() const override;
    std::vector<std::uint64_t> savedWith() const override;

private:
    static void set(CVardexDoc& doc, const State& state);
    std::vector<ProfileId> m_profiles;
    State m_before, m_after;
};

// The overrides of one profile as an insertion or a deletion of a point moved them (a
// line's override goes with it), joined to that step's change of the profile's points.
class LineOverridesMove : public DocumentChange {
public:
    LineOverridesMove(ProfileId profile, std::vector<LineOverride> before,
                      std::vector<LineOverride> after);
    void undo(CVardexDoc& doc) const override;
    void redo(CVardexDoc& doc) const override;
    std::size_t byteSize() const override;
    std::vector<std::uint64_t> savedWith() const override { return {m_profile}; }

private:
    ProfileId m_profile;
    std::vector<LineOverride> m_before, m_after;
};

} // namespace vardex
