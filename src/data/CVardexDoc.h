#pragma once
// The single document of the window: up to six profiles of one test object in slots, one of
// them current, each with the path it was read from. Loading one file replaces every slot
// by that file in slot 0. The document loads raw data files, saves the current profile back,
// carries the edits of the table and the wave train (cell values, insert, delete, paste) to
// the current profile, and delivers every change notice of itself and of its profiles to
// its observers (ChangeNotice.h).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CProfile.h"
#include "ChangeNotice.h"
#include "FileStamp.h"
#include "PointFields.h"
#include "RawFile.h"

namespace vardex {

class CVardexDoc {
public:
    static constexpr int kMaxProfiles = 6;

    CVardexDoc();
    ~CVardexDoc();
    CVardexDoc(const CVardexDoc&) = delete;
    CVardexDoc& operator=(const CVardexDoc&) = delete;

    // --- change notices -----------------------------------------------------------------
    // Observers are not owned and unsubscribe before they go (ChangeNotifier).
    void subscribe(ChangeObserver* observer) { m_notifier.subscribe(observer); }
    void unsubscribe(ChangeObserver* observer) { m_notifier.unsubscribe(observer); }
    const ChangeNotifier& notifier() const { return m_notifier; }

    // --- loading ------------------------------------------------------------------------
    // File > Open, the recent-file list, the command line, a drop. A refused file (see
    // ReadResult) leaves the document as it was; otherwise the file replaces every profile,
    // is recomputed and becomes slot 0, current: one Loaded notice (origin Open).
    ReadResult OnOpenDocument(const std::string& path);
    // A pick in the panel's list of raw data files: as OnOpenDocument, with origin ListPick.
    ReadResult loadFromList(const std::string& path);
    // Another profile of the same test object into the next free slot (ProfileAdded); the
    // current profile stays, or the new one becomes current when there was none. Refused
    // when all six slots are taken.
    ReadResult addProfile(const std::string& path);
    // Removes slot i (ProfileRemoved); when it was the current one the profile now at i (else
    // the last one, else none) becomes current (CurrentProfile). False for no such slot.
    bool removeProfile(int i);
    // Makes slot i current (CurrentProfile). False for no such slot.
    bool selectProfile(int i);
    // Every profile goes (Released, when there was any).
    void releaseProfiles();

    // --- the slots ------------------------------------------------------------------------
    CProfile* currentProfile();
    const CProfile* currentProfile() const;
    CProfile* profileAt(int i);
    const CProfile* profileAt(int i) const;
    int profileCount() const { return static_cast<int>(m_slots.size()); }
    // 0 when nothing is loaded.
    int currentProfileIndex() const { return m_current; }
    // The load generation of slot i, kNoProfile outside the slots.
    ProfileId profileId(int i) const;
    ProfileId currentProfileId() const { return profileId(m_current); }
    // The slot of the profile with that id, -1 when it is not in the document.
    int indexOfProfile(ProfileId id) const;
    // The full path slot i was read from (saving writes there); empty outside the slots.
    const std::string& profilePath(int i) const;
    const std::string& currentPath() const { return profilePath(m_current); }
    int totalAbnormalCount() const;

    // --- edits of the current profile ---------------------------------------------------------
    // A finished cell edit of the section data table: the point's 测距 (truncated toward
    // zero), 声时 or 幅值; the other fields are not typed and change nothing.
    void setPointValue(int index, PointField field, float value);
    void selectPoint(int i);
    // "插入测点" / "删除测点" at the current point, for the table and the wave train alike;
    // the views hear PointsInserted / PointsDeleted. False when nothing changed.
    bool insertPoint();
    bool deletePoint();
    // "波形粘贴" into the current point. False without a current point.
    bool pasteWave(const MeasPoint& from);

    // --- saving -------------------------------------------------------------------------------
    enum class SaveMode {
        RefuseChangedFile,    // a file changed on disk since it was read is left alone
        OverwriteChangedFile, // the user said to save anyway
    };
    // File > Save: writes the current profile to its path. Nothing loaded: done, with no
    // path. A file that changed on disk since it was read or last saved gives ChangedOnDisk
    // (nothing written) unless mode says to overwrite it. On a failure the old file is
    // untouched and the corrections stay unsaved.
    WriteResult saveProfile(SaveMode mode = SaveMode::RefuseChangedFile);
    // The file of slot i is no longer what the document read or last wrote: another size,
    // modification time or content, or gone. False when it could not be stamped at load
    // (not a regular file) and outside the slots.
    bool changedOnDisk(int i) const;
    // Unsaved corrections in any profile.
    bool isModified() const;

private:
    struct Slot {
        std::unique_ptr<CProfile> profile;
        ProfileId id = kNoProfile;
        std::string path;
        std::optional<FileStamp> stamp;
    };

    ReadResult load(const std::string& path, LoadOrigin origin);
    // Reads and recomputes the file into a new slot (not yet in the document).
    ReadResult readSlot(const std::string& path, Slot& slot);
    void notify(const ChangeNotice& notice) { m_notifier.changed(notice); }

    std::vector<Slot> m_slots;
    int m_current = 0;
    ProfileId m_lastId = kNoProfile;
    ChangeNotifier m_notifier;
};

} // namespace vardex
