#pragma once
// The single document of the window: up to six profiles of one test object in slots, one of
// them current, each with the path it was read from. Loading one file replaces every slot
// by that file in slot 0. The document loads raw data files with their analysis files, saves
// the profiles back with their analysis files, carries every correction of the loaded test to
// its profile as one step of the undo history (Step), undoes and redoes those steps, keeps
// the engineer's decisions about the pile of its profiles, and delivers every change notice
// of itself and of its profiles to its observers (ChangeNotice.h).
//
// The undo path: every change to a loaded profile is made inside a Step. The step takes the
// state of each profile it touches before the change (ProfileSnapshot), the change runs
// through the profile's setters (which tell the views as they always do), and when the step
// ends what changed is recorded in the history (EditHistory) as one named step. Undo and redo
// write the exact bytes back and tell the views with the same notices an edit sends. A
// change outside the profiles (the pile's decisions) joins a step as a DocumentChange.

// Told whenever the undo history changed: a step recorded, undone or redone, the history
// cleared. (The change notices of the edit itself come before the step is recorded.)
class HistoryObserver {
public:
    virtual ~HistoryObserver() = default;
    virtual void historyChanged() = 0;
};

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AnalysisFile.h"
#include "AutoPicker.h"
#include "CProfile.h"
#include "ChangeNotice.h"
#include "EditHistory.h"
#include "FileStamp.h"
#include "PileAnalysis.h"
#include "PointFields.h"
#include "RawFile.h"

namespace vardex {

// What a step's change of a profile does that the state taken before it cannot see by itself.
struct StepPlan {
    int insertAt = -1;      // a point is inserted to stand at this index
    int deleteAt = -1;      // the point at this index is deleted
    std::vector<int> waves; // points whose waveform may be replaced
};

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
    // Not owned; unsubscribed before it goes.
    void subscribeHistory(HistoryObserver* observer);
    void unsubscribeHistory(HistoryObserver* observer);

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

    // --- undo steps ------------------------------------------------------------------------
    // One step of the undo history in the making: open it, ask it for each profile before
    // changing it, change the profiles through their setters, let it go. When it goes, what
    // changed becomes one step named `name` ("修改声时 (测点 12)"); nothing changed, no step.
    // Steps with the same non-empty mergeKey in a row become one until closeEditRun() (the
    // keystrokes of one field). A step opened while another is open joins it. During undo
    // and redo a step records nothing (a DocumentChange may reuse the setters it records
    // with). A step cannot be copied and lives on the stack.
    class Step {
    public:
        Step(CVardexDoc& doc, std::string name, std::string mergeKey = {});
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

        // The profile of slot i, ready to be changed: its state is taken the first time
        // (plan says what that state cannot see). Null outside the slots.
        CProfile* profile(int slot, const StepPlan& plan = {});
        CProfile* currentProfile(const StepPlan& plan = {});
        // A change outside the profiles, already made. Undo undoes a step's document
        // changes (last first) before its profiles' changes; redo redoes them after.
        void addDocumentChange(std::shared_ptr<const DocumentChange> change);

    private:
        struct Touched {
            ProfileId id;
            std::unique_ptr<ProfileSnapshot> before;
        };
        CVardexDoc& m_doc;
        Step* m_joins = nullptr; // the open step this one joins
        bool m_inert = false;    // opened during undo or redo
        std::string m_name, m_mergeKey;
        std::vector<Touched> m_touched;
        std::vector<std::shared_ptr<const DocumentChange>> m_documentChanges;
    };

    // --- undo and redo ----------------------------------------------------------------------
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    // The name of the step undo / redo would apply; empty when there is none.
    std::string undoName() const;
    std::string redoName() const;
    // Puts back the state before the last step (after the next one) and tells the views what
    // changed: Modified when the mark changed (undoing back to the saved state clears it),
    // then Header, PointsInserted / PointsDeleted, PointValues, Statistics, Selection as they
    // apply. False when there was nothing to undo (redo).
    bool undo();
    bool redo();
    // The present edit of a field finished: its next keystroke starts a step of its own.
    void closeEditRun() { m_history.closeMerge(); }
    // True while undo or redo are writing the profiles back and telling the views.
    bool isReplaying() const { return m_replaying; }
    const EditHistory& history() const { return m_history; }

    // --- edits of the current profile, each one step -----------------------------------------
    // A finished cell edit of the section data table: the point's 测距 (truncated toward
    // zero), 声时 (a hand pick: the point's origin becomes Hand) or 幅值; the other fields
    // are not typed and change nothing.
    void setPointValue(int index, PointField field, float value);
    // A first arrival set by hand in the single-wave area.
    void pickArrivalByHand(int index, float soundTime);
    // A correction of the current profile that no typed edit above covers (the panel's
    // fields, the judgment mode): change runs on the current profile inside one step.
    void editCurrent(const std::string& name, const std::string& mergeKey,
                     const std::function<void(CProfile&)>& change);
    void selectPoint(int i);
    // "插入测点" / "删除测点" at the current point, for the table and the wave train alike;
    // the views hear PointsInserted / PointsDeleted. False when nothing changed.
    bool insertPoint();
    bool deletePoint();
    // "波形粘贴" into the current point. False without a current point.
    bool pasteWave(const MeasPoint& from);

    // "自动判读首波": picks the first arrivals of the listed points of the current profile
    // (all of them when the list is empty), each stored as a click would store it, all in
    // one step. A point whose sound time was set by hand is left out unless asked for.
    struct AutoPickRequest {
        std::vector<int> points; // point indexes; empty: every point
        bool includeHandPicked = false;
        PickerSettings settings;
    };
    struct AutoPickOutcome {
        ProfilePicks picks;    // the points picked, in order
        int skippedByHand = 0; // hand-picked points left out
    };
    AutoPickOutcome autoPick(const AutoPickRequest& request);

    // --- the pile's decisions ----------------------------------------------------------------
    // What the engineer decided about the pile of the loaded profiles (PileAnalysis.h): per
    // line a severity that replaces the computed one, and for the whole pile the settings of
    // the criteria, a velocity critical value and a class by hand. Every profile's analysis
    // file keeps the pile's decisions and its own lines' severities; a load takes the
    // pile's decisions from the first file that has any. Each change that changes something
    // is one undo step and one PileDecisions notice (after Modified of the profiles whose
    // files keep it: the line's profile, or every profile for a decision about the pile).
    // False when nothing changed or the value cannot be used.
    const PileSettings& pileSettings() const { return m_pileSettings; }
    const PileDecisions& pileDecisions() const { return m_pileDecisions; }
    // The overrides of slot i, by point (0-based), empty outside the slots.
    const std::vector<LineOverride>& lineOverrides(int i) const;
    std::optional<LineSeverity> lineOverride(int i, int point) const;
    // severity none: the engineer's verdict leaves the line (取消人工判定). Step
    // "修改异常程度 (1-2 剖面 测点 12)".
    bool setLineOverride(int i, int point, std::optional<LineSeverity> severity);
    // Settings that checkPileSettings refuses are not taken. Step "修改桩身完整性分析设置".
    bool setPileSettings(const PileSettings& settings);
    // A velocity critical value by hand must be a positive number of km/s; none: computed.
    // Step "修改声速临界值".
    bool setPileVelocityCritical(std::optional<double> velocity);
    // Step "修改判定类别".
    bool setPileFinalClass(std::optional<PileClass> finalClass);
    // Every override of slot i at once, as undo and redo put them back (no step of its own).
    void replaceLineOverrides(int i, std::vector<LineOverride> overrides);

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
    // The same for the profile of slot i (done, with no path, outside the slots).
    WriteResult saveProfileAt(int i, SaveMode mode = SaveMode::RefuseChangedFile);
    // Whether the profile of slot i has unsaved corrections.
    bool isProfileModified(int i) const;
    // The file of slot i is no longer what the document read or last wrote: another size,
    // modification time or content, or gone. False when it could not be stamped at load
    // (not a regular file) and outside the slots.
    bool changedOnDisk(int i) const;
    // Whether loads stamp their files (on by default). A document that never saves through
    // saveProfile (the command-line tool's) spares the hash; changedOnDisk is then false.
    void setStampFiles(bool stamp) { m_stampFiles = stamp; }
    // Unsaved corrections in any profile.
    bool isModified() const;

    // --- the analysis file beside each raw file ------------------------------------------------
    // How the analysis file of slot i was found at its load (Missing outside the slots); a
    // file not applied carries its warning.
    const AnalysisLoad& analysisLoad(int i) const;
    // What slot i's analysis file holds beyond its profile (the pile's fields as the
    // document's decisions stand), written back with every save of that slot; null outside
    // the slots. The decisions change through their setters above.
    const AnalysisRecord* analysisExtras(int i);

private:
    struct Slot {
        std::unique_ptr<CProfile> profile;
        ProfileId id = kNoProfile;
        std::string path;
        std::optional<FileStamp> stamp;
        AnalysisLoad analysis;               // status and warning of the load (its record not kept)
        AnalysisRecord extras;               // the pile's fields of the analysis file
        std::vector<LineOverride> overrides; // by point, from extras and the engineer
        bool hasPileDecisions = false;       // its analysis file held decisions of the pile
        PileSettings pileSettings;           // those decisions, as read
        PileDecisions pileDecisions;
    };
    friend class Step;

    ReadResult load(const std::string& path, LoadOrigin origin);
    // Reads and recomputes the file into a new slot (not yet in the document).
    ReadResult readSlot(const std::string& path, Slot& slot);
    void notify(const ChangeNotice& notice) { m_notifier.changed(notice); }
    void recordStep(EditStep step);
    bool replay(bool forward);
    void tellReplayed(CProfile& profile, ProfileId id, const ProfileDelta& delta,
                      const ProfileHeader& header, const ProfileStats& stats, int selection[3],
                      int pointCount);
    // The profile's modified mark as the history has it.
    void syncModified(CProfile& profile, ProfileId id);
    // The profiles a step changes or whose files keep its document changes.
    static std::vector<ProfileId> profilesOf(const EditStep& step);
    void resetHistory();
    void tellHistory();
    // The pile's fields of a new slot's analysis file as the document keeps them.
    static void readPileFields(Slot& slot);
    // The pile's decisions after a load or an add: those of the first profile that has any.
    void adoptPileDecisions(const Slot& slot, bool replace);
    // Slot i's pile fields of its analysis file as they stand, before it is written.
    void refreshExtras(int i);
    // A decision about the whole pile: the profiles modified, the notice, the undo step.
    void pileDecisionsChanged(const PileSettings& settingsBefore,
                              const PileDecisions& decisionsBefore, const char* stepName);
    // Points were inserted at / deleted from index at of slot i (in the open step): its
    // overrides move with their lines, those of a deleted line go.
    void moveOverrides(int i, int at, int delta, Step& step);

    std::vector<Slot> m_slots;
    int m_current = 0;
    ProfileId m_lastId = kNoProfile;
    bool m_stampFiles = true;
    PileSettings m_pileSettings;
    PileDecisions m_pileDecisions;
    ChangeNotifier m_notifier;
    EditHistory m_history;
    Step* m_openStep = nullptr;
    bool m_replaying = false;
    std::vector<HistoryObserver*> m_historyObservers;
};

} // namespace vardex
