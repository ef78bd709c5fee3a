#pragma once
// What one correction changed in one profile, exactly and nothing more: the header, the
// statistics and the selection before and after, the bytes of every point field that
// differ, a point inserted or deleted, and the waveforms a paste replaced. Undo writes the
// old bytes back, redo the new ones, so both give the profile's bytes as they were, whether
// or not the correction recomputed (insertion and deletion do not).
//
// Capture: take a ProfileSnapshot before the correction (it copies every point without its
// waveform: about 90 bytes a point), declare what the snapshot cannot see (a point to be
// inserted or deleted, a waveform to be replaced), let the correction run, then make the
// delta from the snapshot and the profile. The delta keeps only what changed: a pick of
// 32 767 points keeps their sound times, velocities and pick marks, not the file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "CProfile.h"

namespace vardex {

class ProfileSnapshot {
public:
    explicit ProfileSnapshot(const CProfile& profile);

    // The correction inserts a point that will stand at index (the points from index on
    // move up by one), or deletes the point at index.
    void expectInsertAt(int index);
    void expectDeleteAt(int index);
    // The correction may replace the waveform of the point at index (before any insertion
    // or deletion it makes). Call it before the correction runs.
    void keepWave(int index);

private:
    friend class ProfileDelta;
    struct Wave {
        int index;
        std::uint8_t samples[kWaveSamples];
    };
    const CProfile* m_profile; // not owned; unchanged until the correction runs
    ProfileHeader m_header;
    ProfileStats m_stats;
    int m_currentPoint, m_currentIsEndPoint, m_hasCurrentPoint;
    std::vector<MeasPoint> m_heads; // waveforms not copied (left unset)
    std::vector<Wave> m_waves;
    int m_insertAt = -1;
    int m_deleteAt = -1;
};

class ProfileDelta {
public:
    ProfileDelta() = default;
    // The difference between the snapshot and the profile as it is now.
    ProfileDelta(const ProfileSnapshot& before, const CProfile& after);

    // Nothing at all changed (the correction stored what was there).
    bool empty() const;
    // Bytes held, for the history's bound.
    std::size_t byteSize() const;

    // Puts the profile back as it was before (undo) or after (redo). The profile must be in
    // the state the delta leaves (undo) or starts from (redo).
    void undo(CProfile& profile) const;
    void redo(CProfile& profile) const;

    // This delta followed by next, as one: the state before this one to the state after
    // next. Both must be of the same profile, next starting where this one ends, and
    // neither may insert or delete a point.
    bool canMergeWith(const ProfileDelta& next) const;
    void mergeWith(const ProfileDelta& next);

    // The range of point indexes whose values differ (in the state after), for the change
    // notice; nullopt when no point value changed.
    std::optional<std::pair<int, int>> changedPoints() const { return m_changed; }
    // The points whose shown values differ (first .. last, in the state after) and which
    // values, as ChangeNotice pointfield bits: what a PointValues notice of undo or redo
    // names. The derived velocity and PSD are left to the statistics' notice, as an edit
    // leaves them. Nullopt when no shown value changed.
    struct ShownChange {
        int first = 0, last = 0;
        std::uint8_t fields = 0;
    };
    std::optional<ShownChange> shownChange() const;
    bool changesPointList() const { return m_insertAt >= 0 || m_deleteAt >= 0; }
    // Where the point list changes: the index of the point inserted or deleted, −1 when it
    // does not change.
    int pointListIndex() const { return m_insertAt >= 0 ? m_insertAt : m_deleteAt; }
    bool changesHeader() const { return m_headerChanged; }
    bool changesStats() const { return m_statsChanged; }
    bool changesSelection() const { return m_selectionChanged; }

private:
    struct State {
        ProfileHeader header;
        ProfileStats stats;
        int currentPoint = 0, currentIsEndPoint = 0, hasCurrentPoint = 0;
    };
    void apply(CProfile& profile, bool forward) const;

    State m_before, m_after;
    bool m_headerChanged = false, m_statsChanged = false, m_selectionChanged = false;
    // Changed point fields, one entry after another: int32 index (in the state after),
    // uint16 field mask, then for each field in the mask its old bytes and its new bytes.
    std::vector<std::uint8_t> m_fields;
    // Replaced waveforms: index (state after), old samples, new samples.
    std::vector<std::uint8_t> m_waves;
    int m_insertAt = -1, m_deleteAt = -1;
    std::vector<MeasPoint> m_point; // the inserted or deleted point, whole
    std::optional<std::pair<int, int>> m_changed;
};

} // namespace vardex
