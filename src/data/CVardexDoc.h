#pragma once
// The single document of the window: up to six profiles of one test object in slots, one of
// them current, each with the path it was read from. Loading one file replaces every slot
// by that file in slot 0. The document loads raw data files, saves the profiles back,
// carries the edits of the table and the wave train (cell values, insert, delete, paste) to
// the current profile, keeps the engineer's decisions about the pile of its profiles, and
// delivers every change notice of itself and of its profiles to its observers
// (ChangeNotice.h).
//
// Each profile's analysis file (NAME.CS.vardex, AnalysisFile.h) is read with it and written
// with every save of it: the 引入 values, the origin of each sound time and the pile's
// decisions.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AnalysisFile.h"
#include "CProfile.h"
#include "ChangeNotice.h"
#include "FileStamp.h"
#include "PileAnalysis.h"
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

    // --- the pile's decisions ----------------------------------------------------------------
    // What the engineer decided about the pile of the loaded profiles (PileAnalysis.h): per
    // line a severity that replaces the computed one, and for the whole pile the settings of
    // the criteria, a velocity critical value and a class by hand. Every profile's analysis
    // file keeps the pile's decisions and its own lines' severities; a load takes the
    // pile's decisions from the first file that has any. Each change that changes something
    // is one PileDecisions notice (after Modified of the profiles whose files keep it: the
    // line's profile, or every profile for a decision about the pile). False when nothing
    // changed or the value cannot be used.
    const PileSettings& pileSettings() const { return m_pileSettings; }
    const PileDecisions& pileDecisions() const { return m_pileDecisions; }
    // The overrides of slot i, by point (0-based), empty outside the slots.
    const std::vector<LineOverride>& lineOverrides(int i) const;
    std::optional<LineSeverity> lineOverride(int i, int point) const;
    // severity none: the engineer's verdict leaves the line (取消人工判定).
    bool setLineOverride(int i, int point, std::optional<LineSeverity> severity);
    // Settings that checkPileSettings refuses are not taken.
    bool setPileSettings(const PileSettings& settings);
    // A velocity critical value by hand must be a positive number of km/s; none: computed.
    bool setPileVelocityCritical(std::optional<double> velocity);
    bool setPileFinalClass(std::optional<PileClass> finalClass);

    // The pile of the loaded profiles, in slot order, with their files and overrides.
    std::vector<PileProfileInput> pileInputs() const;
    PileResult analysePile() const;
    // The name slot i has in the pile (its designation "1-2", else its member name or file
    // name), empty outside the slots.
    std::string profileName(int i) const;
    // The pile's name, from the first profile whose member name or file name has one; empty
    // when nothing is loaded.
    std::string pileName() const;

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
    // The same for the profile of slot i (done, with no path, outside the slots). The raw
    // file is written first, then its analysis file; a failure of either keeps the profile
    // modified.
    WriteResult saveProfileAt(int i, SaveMode mode = SaveMode::RefuseChangedFile);
    // Whether the profile of slot i has unsaved corrections.
    bool isProfileModified(int i) const;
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
        std::vector<LineOverride> overrides; // by point
        bool hasPileDecisions = false;       // its analysis file held decisions of the pile
        PileSettings pileSettings;           // those decisions, as read
        PileDecisions pileDecisions;
    };

    ReadResult load(const std::string& path, LoadOrigin origin);
    // Reads and recomputes the file into a new slot (not yet in the document).
    ReadResult readSlot(const std::string& path, Slot& slot);
    void notify(const ChangeNotice& notice) { m_notifier.changed(notice); }
    // The analysis file of a new slot: applied to its profile, its pile fields kept in the
    // slot; a file that cannot be used is a warning of the load.
    void readAnalysisOf(Slot& slot, ReadResult& result);
    // The pile's decisions after a load or an add: those of the first profile that has any.
    void adoptPileDecisions(const Slot& slot, bool replace);
    // The record an analysis file of slot i is written from.
    AnalysisRecord analysisRecordOf(int i) const;
    // A decision about the whole pile changed: every profile is modified, then the notice.
    void pileDecisionChanged();
    // Points were inserted at / deleted from index at of slot i: its overrides move with
    // their lines (the overrides of a deleted line go).
    void moveOverrides(int i, int at, int delta);

    std::vector<Slot> m_slots;
    int m_current = 0;
    ProfileId m_lastId = kNoProfile;
    PileSettings m_pileSettings;
    PileDecisions m_pileDecisions;
    ChangeNotifier m_notifier;
};

} // namespace vardex
