/*
 * Records what one correction changes in a CProfile so that it can be undone, redone and merged
 * with the next one. A ProfileSnapshot is taken before the change, and told beforehand about
 * waveforms to be replaced and a point to be inserted or deleted; a ProfileDelta then compares it
 * with the changed profile. The delta holds two byte blobs, one of point fields and one of
 * waveforms, each entry giving a point index, the old bytes and the new ones. Applying, merging
 * and the change notice all decode these blobs, so they depend on the same field table.
 */
#include "ProfileDelta.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>

namespace vardex {

namespace {

// The fields of a point that a correction can change, as byte ranges of the record. The
// waveform is handled apart (only a paste replaces it).
struct Field {
    std::size_t offset;
    std::size_t size;
};

#define VARDEX_FIELD(name)                                                                         \
    Field {                                                                                        \
        offsetof(MeasPoint, name), sizeof(MeasPoint::name)                                         \
    }
// A field's place in this table is its bit in the mask and fixes the order of its bytes in a blob.
// With soundTime at 1 and velocity at 9, a point where both changed has the mask 0x202. A field
// listed here has to lie before wave in the record, because the snapshot copies only that part.
const Field kFields[] = {
    VARDEX_FIELD(label),         VARDEX_FIELD(soundTime),  VARDEX_FIELD(amplitude),
    VARDEX_FIELD(position),      VARDEX_FIELD(frequency),  VARDEX_FIELD(waveExtra),
    VARDEX_FIELD(waveDelay),     VARDEX_FIELD(pointExtra), VARDEX_FIELD(distance),
    VARDEX_FIELD(velocity),      VARDEX_FIELD(psd),        VARDEX_FIELD(pointNote),
    VARDEX_FIELD(arrivalOrigin), VARDEX_FIELD(pickStatus), VARDEX_FIELD(pickQuality),
};
#undef VARDEX_FIELD
constexpr int kFieldCount = int(sizeof kFields / sizeof kFields[0]);
// A seventeenth field needs a wider mask type wherever masks are put, taken or merged.
static_assert(kFieldCount <= 16, "the field mask is 16 bits");

// The change notice's bits of each field above, in the same order.
constexpr std::uint8_t kNoticeBits[] = {
    pointfield::Marks,
    pointfield::SoundTime,
    pointfield::Amplitude,
    pointfield::Wave,
    pointfield::Wave,
    pointfield::Wave,
    pointfield::Wave,
    pointfield::Wave,
    pointfield::Distance,
    0,
    0,
    0,
    pointfield::Marks,
    pointfield::Marks,
    pointfield::Marks,
};
// The entries are one byte each, so sizeof gives their number. Only the number is checked: a field
// moved in kFields has to be moved in kNoticeBits by hand.
static_assert(sizeof kNoticeBits == sizeof kFields / sizeof kFields[0]);

const std::uint8_t* bytesOf(const MeasPoint& p) {
    return reinterpret_cast<const std::uint8_t*>(&p);
}
std::uint8_t* bytesOf(MeasPoint& p) {
    return reinterpret_cast<std::uint8_t*>(&p);
}

// Appends the value in the machine's own byte order and without padding, so entries in a blob can
// start at any address.
template <typename T> void put(std::vector<std::uint8_t>& out, const T& v) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&v);
    out.insert(out.end(), b, b + sizeof v);
}
// Reads one value and moves the cursor past it. The copy through memcpy is needed because the
// position may not be aligned for T. There is no bounds check; the caller stays within the blob by
// following the entry layout.
template <typename T> T take(const std::uint8_t*& at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    at += sizeof v;
    return v;
}

bool sameBytes(const void* a, const void* b, std::size_t n) {
    return std::memcmp(a, b, n) == 0;
}

} // namespace

// --- snapshot ----------------------------------------------------------------------------

ProfileSnapshot::ProfileSnapshot(const CProfile& profile)
    : m_profile(&profile), m_header(profile.m_header), m_stats(profile.m_stats),
      m_currentPoint(profile.m_currentPoint), m_currentIsEndPoint(profile.m_currentIsEndPoint),
      m_hasCurrentPoint(profile.m_hasCurrentPoint) {
    const std::vector<MeasPoint>& points = profile.m_points;
    m_heads.reserve(points.size());
    // Only the bytes before the waveform are copied, which keeps a snapshot small. The waveform in
    // m_heads is therefore not the point's own and must not be read; the ones needed later go to
    // m_waves.
    for (const MeasPoint& p : points) {
        m_heads.emplace_back(MeasPoint::WaveToFill{});
        std::memcpy(bytesOf(m_heads.back()), bytesOf(p), offsetof(MeasPoint, wave));
    }
}

// The index is the one the new point will have after the change. It is only an announcement: the
// delta uses it if the number of points really grew by one.
void ProfileSnapshot::expectInsertAt(int index) {
    m_insertAt = index;
}

void ProfileSnapshot::expectDeleteAt(int index) {
    m_deleteAt = index;
    // The deleted point has to be put back whole on undo, and its waveform can no longer be read
    // from the profile once it is gone.
    keepWave(index);
}

// Copies the waveform from the live profile, so it must be called before that waveform changes and
// while the profile still exists. An index out of range is ignored, and a second call for the same
// point keeps the first copy.
void ProfileSnapshot::keepWave(int index) {
    if (index < 0 || index >= int(m_heads.size()))
        return;
    for (const Wave& w : m_waves)
        if (w.index == index)
            return;
    m_waves.push_back({index, {}});
    std::memcpy(m_waves.back().samples, m_profile->m_points[std::size_t(index)].wave, kWaveSamples);
}

// --- delta -------------------------------------------------------------------------------

ProfileDelta::ProfileDelta(const ProfileSnapshot& before, const CProfile& after) {
    // Both states are kept whole, whether or not they differ; the flags below only tell what
    // changed.
    m_before = {before.m_header, before.m_stats, before.m_currentPoint, before.m_currentIsEndPoint,
                before.m_hasCurrentPoint};
    m_after = {after.m_header, after.m_stats, after.m_currentPoint, after.m_currentIsEndPoint,
               after.m_hasCurrentPoint};
    m_headerChanged = !sameBytes(&m_before.header, &m_after.header, sizeof(ProfileHeader));
    m_statsChanged = !sameBytes(&m_before.stats, &m_after.stats, sizeof(ProfileStats));
    m_selectionChanged = m_before.currentPoint != m_after.currentPoint ||
                         m_before.currentIsEndPoint != m_after.currentIsEndPoint ||
                         m_before.hasCurrentPoint != m_after.hasCurrentPoint;

    const std::vector<MeasPoint>& now = after.m_points;
    const int n = int(now.size());
    const int was = int(before.m_heads.size());
    int insertAt = -1, deleteAt = -1;
    // An announced insertion or deletion counts only when the number of points moved by exactly
    // one and the index fits. With 10 points before and 11 after, index 10 is valid: the point was
    // appended.
    if (n == was + 1 && before.m_insertAt >= 0 && before.m_insertAt < n)
        insertAt = before.m_insertAt;
    else if (n == was - 1 && before.m_deleteAt >= 0 && before.m_deleteAt < was)
        deleteAt = before.m_deleteAt;
    m_insertAt = insertAt;
    m_deleteAt = deleteAt;
    if (insertAt >= 0)
        m_point.push_back(now[std::size_t(insertAt)]);
    // The head comes from the snapshot without its waveform, which is filled in from the copy that
    // expectDeleteAt had made.
    if (deleteAt >= 0) {
        m_point.push_back(before.m_heads[std::size_t(deleteAt)]);
        for (const ProfileSnapshot::Wave& w : before.m_waves)
            if (w.index == deleteAt)
                std::memcpy(m_point.back().wave, w.samples, kWaveSamples);
    }
    // The index in the state before of the point at j after; -1 for the inserted one.
    auto beforeIndex = [&](int j) {
        // With an insertion at 3, point 3 after gives -1 and point 4 was point 3. With a deletion
        // at 3, point 3 after was point 4.
        if (insertAt >= 0)
            return j < insertAt ? j : j == insertAt ? -1 : j - 1;
        if (deleteAt >= 0)
            return j < deleteAt ? j : j + 1;
        return j;
    };
    // A count that changed in a way nobody declared: the points are compared as far as
    // both go (a correction that does so is a fault of its caller, not of the history).
    const int common = insertAt >= 0 || deleteAt >= 0 ? n : std::min(n, was);

    int lo = -1, hi = -1;
    for (int j = 0; j < common; ++j) {
        const int i = beforeIndex(j);
        // The inserted point has nothing to be compared with; m_point carries it whole.
        if (i < 0)
            continue;
        const std::uint8_t* a = bytesOf(before.m_heads[std::size_t(i)]);
        const std::uint8_t* b = bytesOf(now[std::size_t(j)]);
        std::uint16_t mask = 0;
        for (int f = 0; f < kFieldCount; ++f)
            if (!sameBytes(a + kFields[f].offset, b + kFields[f].offset, kFields[f].size))
                mask = std::uint16_t(mask | (1u << f));
        if (!mask)
            continue;
        // Index and mask come before the field bytes because a reader needs the mask to know how
        // long the entry is.
        put(m_fields, std::int32_t(j));
        put(m_fields, mask);
        for (int f = 0; f < kFieldCount; ++f) {
            if (!(mask & (1u << f)))
                continue;
            // Old bytes first, then new bytes, in table order; undo and redo differ only in which
            // half they copy.
            m_fields.insert(m_fields.end(), a + kFields[f].offset,
                            a + kFields[f].offset + kFields[f].size);
            m_fields.insert(m_fields.end(), b + kFields[f].offset,
                            b + kFields[f].offset + kFields[f].size);
        }
        // The points are visited in ascending order, so the first changed one is the lowest and
        // the latest the highest.
        lo = lo < 0 ? j : lo;
        hi = j;
    }
    for (const ProfileSnapshot::Wave& w : before.m_waves) {
        // The deleted point has no index in the state after, and its waveform is already in
        // m_point. Without a deletion deleteAt is -1, which no kept waveform has as its index.
        if (w.index == deleteAt)
            continue;
        // Moves the index from the state before to the state after, the reverse of beforeIndex:
        // with a deletion at 3, the waveform of point 5 is stored under 4.
        int j = w.index;
        if (insertAt >= 0 && j >= insertAt)
            ++j;
        if (deleteAt >= 0 && j > deleteAt)
            --j;
        // A waveform kept as a precaution but not changed takes no room in the delta.
        if (j < 0 || j >= n || sameBytes(w.samples, now[std::size_t(j)].wave, kWaveSamples))
            continue;
        put(m_waves, std::int32_t(j));
        m_waves.insert(m_waves.end(), w.samples, w.samples + kWaveSamples);
        m_waves.insert(m_waves.end(), now[std::size_t(j)].wave,
                       now[std::size_t(j)].wave + kWaveSamples);
        // Waveforms come in the order they were kept, not by index, so both ends of the range need
        // a real comparison.
        lo = lo < 0 ? j : std::min(lo, j);
        hi = std::max(hi, j);
    }
    if (lo >= 0)
        m_changed = std::make_pair(lo, hi);
    m_fields.shrink_to_fit();
    m_waves.shrink_to_fit();
}

// Gathers one index range and the union of the notice bits over all entries. The result is empty
// when no entry has a bit to show, for example when only velocity and psd changed. Header,
// statistics, selection and the point list are not part of it.
std::optional<ProfileDelta::ShownChange> ProfileDelta::shownChange() const {
    std::optional<ShownChange> out;
    auto add = [&](int j, std::uint8_t bits) {
        if (!bits)
            return;
        if (!out)
            out = ShownChange{j, j, bits};
        out->first = std::min(out->first, j);
        out->last = std::max(out->last, j);
        out->fields = std::uint8_t(out->fields | bits);
    };
    const std::uint8_t* at = m_fields.data();
    const std::uint8_t* end = at + m_fields.size();
    while (at < end) {
        const int j = take<std::int32_t>(at);
        const std::uint16_t mask = take<std::uint16_t>(at);
        std::uint8_t bits = 0;
        for (int f = 0; f < kFieldCount; ++f)
            if (mask & (1u << f)) {
                bits = std::uint8_t(bits | kNoticeBits[f]);
                // The cursor has to pass the old and new bytes of fields without notice bits too,
                // or the next entry would be read from the wrong place.
                at += 2 * kFields[f].size;
            }
        add(j, bits);
    }
    at = m_waves.data();
    end = at + m_waves.size();
    while (at < end) {
        add(take<std::int32_t>(at), pointfield::Wave);
        at += 2 * kWaveSamples;
    }
    return out;
}

bool ProfileDelta::empty() const {
    return !m_headerChanged && !m_statsChanged && !m_selectionChanged && m_fields.empty() &&
           m_waves.empty() && m_insertAt < 0 && m_deleteAt < 0;
}

// Counts the capacity of the vectors, the memory they really hold, rather than their size.
std::size_t ProfileDelta::byteSize() const {
    return sizeof *this + m_fields.capacity() + m_waves.capacity() +
           m_point.capacity() * sizeof(MeasPoint);
}

// The profile must be in the state before for redo and in the state after for undo, since the
// stored indices are used without a check. Take a deletion at 3 that also changed old point 5,
// stored as 4: redo erases 3 and then writes to 4; undo writes to 4 and then inserts at 3, which
// moves that point back to 5.
void ProfileDelta::apply(CProfile& profile, bool forward) const {
    std::vector<MeasPoint>& points = profile.m_points;
    // Field and waveform entries are numbered as in the state after: redo first makes the
    // point list of that state, undo restores the list last.
    if (forward) {
        if (m_insertAt >= 0)
            points.insert(points.begin() + m_insertAt, m_point.front());
        if (m_deleteAt >= 0)
            points.erase(points.begin() + m_deleteAt);
    }
    const std::uint8_t* at = m_fields.data();
    const std::uint8_t* end = at + m_fields.size();
    while (at < end) {
        const int j = take<std::int32_t>(at);
        const std::uint16_t mask = take<std::uint16_t>(at);
        std::uint8_t* p = bytesOf(points[std::size_t(j)]);
        for (int f = 0; f < kFieldCount; ++f) {
            if (!(mask & (1u << f)))
                continue;
            const std::size_t size = kFields[f].size;
            std::memcpy(p + kFields[f].offset, forward ? at + size : at, size);
            at += 2 * size;
        }
    }
    at = m_waves.data();
    end = at + m_waves.size();
    while (at < end) {
        const int j = take<std::int32_t>(at);
        std::memcpy(points[std::size_t(j)].wave, forward ? at + kWaveSamples : at, kWaveSamples);
        at += 2 * kWaveSamples;
    }
    if (!forward) {
        if (m_insertAt >= 0)
            points.erase(points.begin() + m_insertAt);
        if (m_deleteAt >= 0)
            points.insert(points.begin() + m_deleteAt, m_point.front());
    }
    // Header, statistics and selection are replaced whole, whatever the change flags say.
    const State& s = forward ? m_after : m_before;
    profile.m_header = s.header;
    profile.m_stats = s.stats;
    profile.m_currentPoint = s.currentPoint;
    profile.m_currentIsEndPoint = s.currentIsEndPoint;
    profile.m_hasCurrentPoint = s.hasCurrentPoint;
}

void ProfileDelta::undo(CProfile& profile) const {
    apply(profile, false);
}
void ProfileDelta::redo(CProfile& profile) const {
    apply(profile, true);
}

// Steps that insert or delete are kept apart, because merging matches entries by index and both
// must number the points alike. The header and statistics must join without a gap. The selection
// is not compared, so moving it between two steps does not prevent a merge.
bool ProfileDelta::canMergeWith(const ProfileDelta& next) const {
    return !changesPointList() && !next.changesPointList() &&
           sameBytes(&m_after.header, &next.m_before.header, sizeof(ProfileHeader)) &&
           sameBytes(&m_after.stats, &next.m_before.stats, sizeof(ProfileStats));
}

namespace {

// One changed point of an encoded blob: its index, its mask and where its bytes start.
struct Entry {
    int index;
    std::uint16_t mask;
    const std::uint8_t* bytes; // for each field in the mask: old bytes, then new bytes
};

// Splits a blob into its entries without copying the field bytes. The entries point into the blob,
// which must stay alive and unchanged while they are used.
std::vector<Entry> entriesOf(const std::vector<std::uint8_t>& blob) {
    std::vector<Entry> out;
    const std::uint8_t* at = blob.data();
    const std::uint8_t* end = at + blob.size();
    while (at < end) {
        Entry e;
        e.index = take<std::int32_t>(at);
        e.mask = take<std::uint16_t>(at);
        e.bytes = at;
        for (int f = 0; f < kFieldCount; ++f)
            if (e.mask & (1u << f))
                at += 2 * kFields[f].size;
        out.push_back(e);
    }
    return out;
}

// The old (which 0) or new (1) bytes of field f in an entry whose mask holds it.
const std::uint8_t* fieldBytes(const Entry& e, int f, int which) {
    // The fields have different sizes and only changed ones are stored, so the place of f is found
    // by stepping over the stored fields before it.
    const std::uint8_t* at = e.bytes;
    for (int g = 0; g < f; ++g)
        if (e.mask & (1u << g))
            at += 2 * kFields[g].size;
    return at + which * kFields[f].size;
}

// Entries a, then b over the same points: per field the first old bytes and the last new
// ones; fields that end where they began are left out. Both blobs ascend by index.
std::vector<std::uint8_t> mergeFields(const std::vector<std::uint8_t>& first,
                                      const std::vector<std::uint8_t>& second) {
    const std::vector<Entry> a = entriesOf(first), b = entriesOf(second);
    std::vector<std::uint8_t> out;
    out.reserve(std::max(first.size(), second.size()));
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        const Entry* ea = i < a.size() ? &a[i] : nullptr;
        const Entry* eb = j < b.size() ? &b[j] : nullptr;
        // When the two indices differ, only the lower one is handled in this round and the other
        // waits, so the output ascends by index as well.
        if (ea && eb && ea->index != eb->index) {
            if (ea->index < eb->index)
                eb = nullptr;
            else
                ea = nullptr;
        }
        const int index = ea ? ea->index : eb->index;
        const std::uint16_t ma = ea ? ea->mask : 0, mb = eb ? eb->mask : 0;
        // The mask is known only after the fields have been compared, so a zero is written first
        // and replaced below. The start is kept as an offset because out may reallocate while it
        // grows.
        const std::size_t start = out.size();
        put(out, std::int32_t(index));
        put(out, std::uint16_t(0));
        std::uint16_t mask = 0;
        for (int f = 0; f < kFieldCount; ++f) {
            const std::uint16_t bit = std::uint16_t(1u << f);
            if (!((ma | mb) & bit))
                continue;
            // If the first step did not touch the field, the second step's old bytes are still the
            // original value. A soundTime going from 10 to 12 and then from 12 to 15 becomes 10 to
            // 15; going back to 10 removes the field.
            const std::uint8_t* oldBytes = ma & bit ? fieldBytes(*ea, f, 0) : fieldBytes(*eb, f, 0);
            const std::uint8_t* newBytes = mb & bit ? fieldBytes(*eb, f, 1) : fieldBytes(*ea, f, 1);
            if (sameBytes(oldBytes, newBytes, kFields[f].size))
                continue;
            mask = std::uint16_t(mask | bit);
            out.insert(out.end(), oldBytes, oldBytes + kFields[f].size);
            out.insert(out.end(), newBytes, newBytes + kFields[f].size);
        }
        // A point whose fields all returned to their old values loses its index and mask again.
        if (mask)
            std::memcpy(out.data() + start + sizeof(std::int32_t), &mask, sizeof mask);
        else
            out.resize(start);
        i += ea ? 1 : 0;
        j += eb ? 1 : 0;
    }
    return out;
}

} // namespace

// Takes in the step that directly follows this one; canMergeWith must have held. The state before
// stays, the state after becomes that of next, and m_point is left alone because neither step
// changes the point list.
void ProfileDelta::mergeWith(const ProfileDelta& next) {
    m_fields = mergeFields(m_fields, next.m_fields);
    // Waveforms: the first old and the last new of each point.
    std::map<int, std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>> waves;
    const std::vector<std::uint8_t>* blobs[] = {&m_waves, &next.m_waves};
    for (const std::vector<std::uint8_t>* blob : blobs) {
        const std::uint8_t* at = blob->data();
        const std::uint8_t* end = at + blob->size();
        while (at < end) {
            const int j = take<std::int32_t>(at);
            // This delta's blob is read first, so a point's first entry supplies the old samples,
            // and each later one replaces only the new samples.
            auto [it, fresh] = waves.try_emplace(j);
            if (fresh)
                it->second.first.assign(at, at + kWaveSamples);
            it->second.second.assign(at + kWaveSamples, at + 2 * kWaveSamples);
            at += 2 * kWaveSamples;
        }
    }
    m_waves.clear();
    for (const auto& [j, w] : waves) {
        if (w.first == w.second)
            continue;
        put(m_waves, std::int32_t(j));
        m_waves.insert(m_waves.end(), w.first.begin(), w.first.end());
        m_waves.insert(m_waves.end(), w.second.begin(), w.second.end());
    }
    m_after = next.m_after;
    // The flags are worked out again from the outer two states, since the second step may have
    // reversed what the first one did.
    m_headerChanged = !sameBytes(&m_before.header, &m_after.header, sizeof(ProfileHeader));
    m_statsChanged = !sameBytes(&m_before.stats, &m_after.stats, sizeof(ProfileStats));
    m_selectionChanged = m_before.currentPoint != m_after.currentPoint ||
                         m_before.currentIsEndPoint != m_after.currentIsEndPoint ||
                         m_before.hasCurrentPoint != m_after.hasCurrentPoint;
    // The changed range of both.
    m_changed.reset();
    // The range is rebuilt from what is left rather than joined from the two old ranges, because
    // points whose changes cancelled out no longer belong to it.
    for (const Entry& e : entriesOf(m_fields))
        m_changed = m_changed ? std::make_pair(std::min(m_changed->first, e.index),
                                               std::max(m_changed->second, e.index))
                              : std::make_pair(e.index, e.index);
    for (const auto& [j, w] : waves) {
        if (w.first == w.second)
            continue;
        m_changed = m_changed ? std::make_pair(std::min(m_changed->first, j),
                                               std::max(m_changed->second, j))
                              : std::make_pair(j, j);
    }
}

} // namespace vardex
