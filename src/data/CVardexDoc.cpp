#include "CVardexDoc.h"

#include <algorithm>

#include "FileLock.h"
#include "LenientNumber.h"

namespace vardex {

CVardexDoc::CVardexDoc() = default;

CVardexDoc::~CVardexDoc() {
    // The profiles go without a word: whoever still listens is going too.
    for (Slot& s : m_slots)
        s.profile->setNoticeSink(nullptr, kNoProfile);
}

// --- loading -----------------------------------------------------------------------------------

ReadResult CVardexDoc::readSlot(const std::string& path, Slot& slot) {
    // The file is read into a new profile first, so that a refused file keeps the test
    // that was loaded.
    slot.profile = std::make_unique<CProfile>();
    ReadResult result = readProfile(*slot.profile, path);
    if (result.refused())
        return result;
    slot.profile->recompute(); // not linked yet: no notice
    slot.path = path;
    slot.stamp = stampFile(path);
    slot.id = ++m_lastId;
    slot.profile->setNoticeSink(&m_notifier, slot.id);
    return result;
}

ReadResult CVardexDoc::load(const std::string& path, LoadOrigin origin) {
    Slot slot;
    ReadResult result = readSlot(path, slot);
    if (result.refused())
        return result;
    for (Slot& s : m_slots)
        s.profile->setNoticeSink(nullptr, kNoProfile);
    m_slots.clear();
    m_slots.push_back(std::move(slot));
    m_current = 0;
    notify(ChangeNotice::loaded(m_slots.front().id, origin));
    return result;
}

ReadResult CVardexDoc::OnOpenDocument(const std::string& path) {
    return load(path, LoadOrigin::Open);
}
ReadResult CVardexDoc::loadFromList(const std::string& path) {
    return load(path, LoadOrigin::ListPick);
}

ReadResult CVardexDoc::addProfile(const std::string& path) {
    if (profileCount() >= kMaxProfiles) {
        ReadResult full;
        full.problems.push_back({FileProblem::CannotOpen, "已打开" + std::to_string(kMaxProfiles) +
                                                              "个剖面，无法再打开 " + path});
        return full;
    }
    Slot slot;
    ReadResult result = readSlot(path, slot);
    if (result.refused())
        return result;
    const bool wasEmpty = m_slots.empty();
    m_slots.push_back(std::move(slot));
    const int at = profileCount() - 1;
    notify(ChangeNotice::profileAdded(m_slots.back().id, at));
    if (wasEmpty) {
        m_current = at;
        notify(ChangeNotice::currentProfile(m_slots.back().id));
    }
    return result;
}

bool CVardexDoc::removeProfile(int i) {
    if (i < 0 || i >= profileCount())
        return false;
    const ProfileId gone = m_slots[std::size_t(i)].id;
    const bool wasCurrent = i == m_current;
    m_slots[std::size_t(i)].profile->setNoticeSink(nullptr, kNoProfile);
    m_slots.erase(m_slots.begin() + i);
    if (i < m_current)
        --m_current; // the same profile, one slot up
    else if (wasCurrent)
        m_current = m_slots.empty() ? 0 : std::min(i, profileCount() - 1);
    notify(ChangeNotice::profileRemoved(gone, i));
    if (wasCurrent)
        notify(ChangeNotice::currentProfile(currentProfileId()));
    return true;
}

bool CVardexDoc::selectProfile(int i) {
    if (i < 0 || i >= profileCount())
        return false;
    if (i != m_current) {
        m_current = i;
        notify(ChangeNotice::currentProfile(currentProfileId()));
    }
    return true;
}

void CVardexDoc::releaseProfiles() {
    const bool any = !m_slots.empty();
    for (Slot& s : m_slots)
        s.profile->setNoticeSink(nullptr, kNoProfile);
    m_slots.clear();
    m_current = 0;
    if (any)
        notify(ChangeNotice::released());
}

// --- the slots ---------------------------------------------------------------------------------

CProfile* CVardexDoc::currentProfile() {
    return profileAt(m_current);
}
const CProfile* CVardexDoc::currentProfile() const {
    return profileAt(m_current);
}

CProfile* CVardexDoc::profileAt(int i) {
    if (i < 0 || i >= profileCount())
        return nullptr;
    return m_slots[std::size_t(i)].profile.get();
}
const CProfile* CVardexDoc::profileAt(int i) const {
    return const_cast<CVardexDoc*>(this)->profileAt(i);
}

ProfileId CVardexDoc::profileId(int i) const {
    return i >= 0 && i < profileCount() ? m_slots[std::size_t(i)].id : kNoProfile;
}

int CVardexDoc::indexOfProfile(ProfileId id) const {
    if (id == kNoProfile)
        return -1;
    for (int i = 0; i < profileCount(); ++i)
        if (m_slots[std::size_t(i)].id == id)
            return i;
    return -1;
}

const std::string& CVardexDoc::profilePath(int i) const {
    static const std::string kNone;
    return i >= 0 && i < profileCount() ? m_slots[std::size_t(i)].path : kNone;
}

int CVardexDoc::totalAbnormalCount() const {
    int total = 0;
    for (const Slot& s : m_slots)
        total += s.profile->abnormalPointCount();
    return total;
}

// --- edits -------------------------------------------------------------------------------------

void CVardexDoc::setPointValue(int index, PointField field, float value) {
    CProfile* p = currentProfile();
    if (!p)
        return;
    switch (field) {
    case PointField::Distance:
        p->setPointDistance(index, clampToInt16(value));
        break;
    case PointField::SoundTime:
        p->setPointSoundTime(index, value);
        break;
    case PointField::Amplitude:
        p->setPointAmplitude(index, value);
        break;
    default:
        break;
    }
}

void CVardexDoc::selectPoint(int i) {
    if (CProfile* p = currentProfile())
        p->selectPoint(i);
}

bool CVardexDoc::insertPoint() {
    CProfile* p = currentProfile();
    if (!p)
        return false;
    const int before = p->pointCount();
    p->insertPoint();
    return p->pointCount() != before;
}

bool CVardexDoc::deletePoint() {
    CProfile* p = currentProfile();
    if (!p)
        return false;
    const int before = p->pointCount();
    p->deletePoint();
    return p->pointCount() != before;
}

bool CVardexDoc::pasteWave(const MeasPoint& from) {
    CProfile* p = currentProfile();
    if (!p || !p->currentPointOrNull())
        return false;
    p->pasteWave(p->currentPoint(), from);
    return true;
}

// --- saving ------------------------------------------------------------------------------------

bool CVardexDoc::changedOnDisk(int i) const {
    if (i < 0 || i >= profileCount())
        return false;
    const Slot& s = m_slots[std::size_t(i)];
    if (!s.stamp)
        return false;
    const std::optional<FileStamp> now = stampFile(s.path);
    return !now || *now != *s.stamp;
}

WriteResult CVardexDoc::saveProfile(SaveMode mode) {
    CProfile* p = currentProfile();
    if (!p)
        return WriteResult::done({});
    Slot& slot = m_slots[std::size_t(m_current)];
    // Locked while it is looked at and written, so that a save never lands in the middle of
    // another program's edit of the same file.
    const FileLock lock(slot.path);
    if (!lock.ok())
        return lock.result();
    if (mode == SaveMode::RefuseChangedFile && changedOnDisk(m_current))
        return WriteResult::failed(WriteFailure::ChangedOnDisk, slot.path,
                                   "文件已被其他程序修改：" + slot.path);
    WriteResult saved = writeProfile(*p, slot.path);
    if (!saved.ok())
        return saved;
    slot.stamp = stampFile(slot.path);
    p->clearModified();
    return saved;
}

bool CVardexDoc::isModified() const {
    for (const Slot& s : m_slots)
        if (s.profile->isModified())
            return true;
    return false;
}

} // namespace vardex
