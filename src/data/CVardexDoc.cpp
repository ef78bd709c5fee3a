#include "CVardexDoc.h"

#include <cmath>

#include "FileLock.h"
#include "LenientNumber.h"
#include "ViewRefresher.h"

namespace vardex {

CVardexDoc::CVardexDoc() = default;
CVardexDoc::CVardexDoc(ViewRefresher* views) : m_views(views) {}
CVardexDoc::~CVardexDoc() = default;

void CVardexDoc::setViewRefresher(ViewRefresher* views) {
    m_views = views;
    for (auto& p : m_profiles)
        p->setViewRefresher(views);
}

ViewRefresher& CVardexDoc::views() const {
    return m_views ? *m_views : noViewRefresher();
}

ReadResult CVardexDoc::load(const std::string& path, bool fromList) {
    // The file is read into a new profile first, so that a refused file keeps the test
    // that was loaded.
    auto profile = std::make_unique<CProfile>();
    ReadResult result = readProfile(*profile, path);
    if (result.refused())
        return result;

    releaseProfiles();
    profile->setViewRefresher(m_views);
    m_profiles.push_back(std::move(profile));
    m_dataPaths[0] = path;
    m_profiles.front()->recompute();
    views().rebuildTable();
    if (fromList) {
        views().refreshFields();
        views().repaintWavePage();
    } else {
        views().listDataFiles(path);
    }
    views().modifiedChanged(false);
    return result;
}

ReadResult CVardexDoc::OnOpenDocument(const std::string& path) {
    return load(path, false);
}
ReadResult CVardexDoc::loadFromList(const std::string& path) {
    return load(path, true);
}

void CVardexDoc::releaseProfiles() {
    m_profiles.clear();
    m_currentProfileIndex = 0;
}

CProfile* CVardexDoc::currentProfile() {
    return profileAt(m_currentProfileIndex);
}
const CProfile* CVardexDoc::currentProfile() const {
    return const_cast<CVardexDoc*>(this)->profileAt(m_currentProfileIndex);
}

CProfile* CVardexDoc::profileAt(int i) {
    if (i < 0 || i >= profileCount())
        return nullptr;
    return m_profiles[i].get();
}

const CProfile* CVardexDoc::profileAt(int i) const {
    if (i < 0 || i >= profileCount())
        return nullptr;
    return m_profiles[i].get();
}

int CVardexDoc::totalAbnormalCount() const {
    int total = 0;
    for (const auto& p : m_profiles)
        total += p->abnormalPointCount();
    return total;
}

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

void CVardexDoc::notifyPointSelected() {
    views().repaintWavePage();
}

bool CVardexDoc::saveProfile(std::string* error) {
    CProfile* p = profileAt(0);
    if (!p)
        return true;
    // Locked while it is written, so that a save never lands in the middle of another
    // program's edit of the same file.
    const FileLock lock(m_dataPaths[0]);
    if (WriteResult saved = lock.ok() ? writeProfile(*p, m_dataPaths[0]) : lock.result();
        !saved.ok()) {
        if (error)
            *error = saved.message;
        return false;
    }
    p->clearModified();
    return true;
}

bool CVardexDoc::isModified() const {
    for (const auto& p : m_profiles)
        if (p->isModified())
            return true;
    return false;
}

} // namespace vardex
