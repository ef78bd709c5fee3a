#pragma once
// The single document of the window: it owns the loaded test (one profile after a load),
// loads raw data files, saves the profile back, forwards the table's cell edits to the
// profile's setters and hands refresh requests to the views through its ViewRefresher.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "CProfile.h"
#include "PointFields.h"
#include "RawFile.h"

namespace vardex {

class ViewRefresher;

class CVardexDoc {
public:
    CVardexDoc();
    explicit CVardexDoc(ViewRefresher* views);
    ~CVardexDoc();
    CVardexDoc(const CVardexDoc&) = delete;
    CVardexDoc& operator=(const CVardexDoc&) = delete;

    // The sink for refresh requests; not owned, must outlive the document or be reset to
    // null first. Null: requests are dropped.
    void setViewRefresher(ViewRefresher* views);
    ViewRefresher& views() const;

    // File > Open, the recent-file list and the command line. A refused file (see
    // ReadResult) leaves the document as it was; otherwise the file replaces the loaded
    // test, is recomputed, the table is rebuilt and the panel lists the file's folder.
    ReadResult OnOpenDocument(const std::string& path);
    // A pick in the panel's list of raw data files: as OnOpenDocument, but the panel only
    // refreshes its fields (its list stays) and the waveform page repaints.
    ReadResult loadFromList(const std::string& path);
    void releaseProfiles();

    CProfile* currentProfile();
    const CProfile* currentProfile() const;
    CProfile* profileAt(int i);
    const CProfile* profileAt(int i) const;
    int profileCount() const { return static_cast<int>(m_profiles.size()); }
    int currentProfileIndex() const { return m_currentProfileIndex; }
    int totalAbnormalCount() const;

    // A finished cell edit of the section data table: the point's 测距 (truncated toward
    // zero), 声时 or 幅值; the other fields are not typed and change nothing.
    void setPointValue(int index, PointField field, float value);
    // After a point was selected: the waveform page repaints when it is shown.
    void notifyPointSelected();

    // File > Save: writes the profile to dataPaths()[0]. True when saved, or when nothing
    // is loaded; false with error set when the file could not be written (the old file
    // is then untouched).
    bool saveProfile(std::string* error = nullptr);

    const std::array<std::string, 6>& dataPaths() const { return m_dataPaths; }
    // Unsaved corrections in the loaded test.
    bool isModified() const;

private:
    ReadResult load(const std::string& path, bool fromList);

    std::vector<std::unique_ptr<CProfile>> m_profiles;
    int m_currentProfileIndex = 0;
    std::array<std::string, 6> m_dataPaths;
    ViewRefresher* m_views = nullptr;
};

} // namespace vardex
