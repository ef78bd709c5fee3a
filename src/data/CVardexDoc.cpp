/*
 * Keeps the loaded test profiles in slots, each with its file path, disk stamp and analysis
 * fields, and is the way they are loaded, edited, undone and saved. A file is read into a detached
 * slot first and enters the document only once it was accepted. Edits open a Step, which snapshots
 * a profile before the change and hands the difference to the history when it goes out of scope;
 * replay applies such differences in either direction with recording switched off. Slot indexes
 * shift when a profile is removed, so history and notices refer to profiles by id. Observers hear
 * the notices of a change first and the history notice last.
 */
#include "CVardexDoc.h"

#include <algorithm>
#include <cstring>

#include "FileLock.h"
#include "LenientNumber.h"
#include "TextFormat.h"

namespace vardex {

CVardexDoc::CVardexDoc() = default;

// Each profile holds a pointer to m_notifier, so the link is cut before the members are destroyed.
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
    // The stamp comes out of the same read as the data, so changedOnDisk later compares against
    // what was really loaded. With m_stampFiles off there is no stamp, and that check then answers
    // false.
    ReadResult result = readProfile(*slot.profile, path, m_stampFiles);
    if (result.refused())
        return result;
    slot.profile->recompute(); // not linked yet: no notice
    // The engineer's decisions kept beside the raw file; one that does not belong to it is
    // left out with its warning, and the raw file loads all the same.
    slot.analysis = loadAnalysisFor(*slot.profile, path, result.stamp);
    // Only the pile's fields are kept for the next save. The record is emptied afterwards, which
    // leaves slot.analysis with the status and warning of the load.
    copyPileFields(slot.analysis.record, slot.extras);
    slot.analysis.record = {};
    readPileFields(slot);
    slot.path = path;
    slot.stamp = result.stamp;
    // Ids only count up and are not reset by a load or a release, so a reloaded file gets a new id
    // and nothing held under the old one can match it. A refused file uses up no id.
    slot.id = ++m_lastId;
    // Linked last, so reading and recomputing reach no observer. The sink is attached to the
    // heap-allocated profile, so moving the Slot into m_slots, or m_slots growing, does not
    // disturb the link.
    slot.profile->setNoticeSink(&m_notifier, slot.id);
    return result;
}

// Everything that can refuse happens on the local slot; from there on the old profiles are dropped
// without notices of their own, and observers get one Loaded notice once slot, decisions and
// history are all in place.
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
    adoptPileDecisions(m_slots.front(), true);
    // The old steps name ids that have just gone, so the history starts empty. markSaved must
    // follow the reset, since it makes the state as loaded the one that later edits are compared
    // with.
    resetHistory();
    m_history.markSaved(m_slots.front().id);
    notify(ChangeNotice::loaded(m_slots.front().id, origin));
    tellHistory();
    return result;
}

ReadResult CVardexDoc::OnOpenDocument(const std::string& path) {
    return load(path, LoadOrigin::Open);
}
ReadResult CVardexDoc::loadFromList(const std::string& path) {
    return load(path, LoadOrigin::ListPick);
}

ReadResult CVardexDoc::addProfile(const std::string& path) {
    // The limit is checked before the file is touched; the caller gets the reason as a problem in
    // the result, just as for a file that cannot be read.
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
    // Taken before the push: it tells adoptPileDecisions whether to replace the pile's decisions,
    // and decides below whether the newcomer also becomes current. Unlike load, the history is
    // kept, so earlier steps can still be undone.
    const bool wasEmpty = m_slots.empty();
    adoptPileDecisions(slot, wasEmpty);
    m_history.markSaved(slot.id);
    m_slots.push_back(std::move(slot));
    const int at = profileCount() - 1;
    notify(ChangeNotice::profileAdded(m_slots.back().id, at));
    if (wasEmpty) {
        m_current = at;
        notify(ChangeNotice::currentProfile(m_slots.back().id));
    }
    return result;
}

// Removes the slot, repairs m_current and only then notifies, so an observer that asks for the
// current profile gets a valid answer. With slots 0 to 2 and 2 current, removing 0 makes m_current
// 1, the same profile; removing 2 gives min(2, 1) = 1, the new last one. After the last profile
// goes, the CurrentProfile notice carries kNoProfile.
bool CVardexDoc::removeProfile(int i) {
    if (i < 0 || i >= profileCount())
        return false;
    // The id is read before the erase because the history and the notice need it once the slot no
    // longer exists.
    const ProfileId gone = m_slots[std::size_t(i)].id;
    const bool wasCurrent = i == m_current;
    m_slots[std::size_t(i)].profile->setNoticeSink(nullptr, kNoProfile);
    m_slots.erase(m_slots.begin() + i);
    // Forgetting a profile may or may not drop steps; comparing the count before and after keeps
    // the history observers quiet when none went.
    const std::size_t steps = m_history.stepCount();
    m_history.forgetProfile(gone);
    if (i < m_current)
        --m_current; // the same profile, one slot up
    else if (wasCurrent)
        m_current = m_slots.empty() ? 0 : std::min(i, profileCount() - 1);
    notify(ChangeNotice::profileRemoved(gone, i));
    if (wasCurrent)
        notify(ChangeNotice::currentProfile(currentProfileId()));
    if (m_history.stepCount() != steps)
        tellHistory();
    return true;
}

bool CVardexDoc::selectProfile(int i) {
    if (i < 0 || i >= profileCount())
        return false;
    // Selecting the slot that is already current succeeds without a notice.
    if (i != m_current) {
        m_current = i;
        notify(ChangeNotice::currentProfile(currentProfileId()));
    }
    return true;
}

// Puts the document back to empty, including the pile's settings and decisions. On a document that
// is already empty neither the Released notice nor, without steps, the history notice is sent.
void CVardexDoc::releaseProfiles() {
    const bool any = !m_slots.empty();
    for (Slot& s : m_slots)
        s.profile->setNoticeSink(nullptr, kNoProfile);
    m_slots.clear();
    m_current = 0;
    m_pileSettings = {};
    m_pileDecisions = {};
    const bool hadSteps = m_history.stepCount() > 0;
    resetHistory();
    if (any)
        notify(ChangeNotice::released());
    if (hadSteps)
        tellHistory();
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
    // The cast is harmless because the non-const overload changes nothing; it keeps the range
    // check in one place.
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
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::string kNone;
    return i >= 0 && i < profileCount() ? m_slots[std::size_t(i)].path : kNone;
}

int CVardexDoc::totalAbnormalCount() const {
    int total = 0;
    for (const Slot& s : m_slots)
        total += s.profile->abnormalPointCount();
    return total;
}

// --- undo steps --------------------------------------------------------------------------------

CVardexDoc::Step::Step(CVardexDoc& doc, std::string name, std::string mergeKey)
    : m_doc(doc), m_name(std::move(name)), m_mergeKey(std::move(mergeKey)) {
    // Replay is tested first: a setter reused by a DocumentChange must not record a new step while
    // an old one is being applied. A joining step takes the open one as its target, and its own
    // name and merge key go unused. Since only the outermost step sits in m_openStep, joins are
    // one level deep.
    if (doc.m_replaying)
        m_inert = true;
    else if (doc.m_openStep)
        m_joins = doc.m_openStep;
    else
        doc.m_openStep = this;
}

CProfile* CVardexDoc::Step::profile(int slot, const StepPlan& plan) {
    if (m_joins)
        return m_joins->profile(slot, plan);
    CProfile* p = m_doc.profileAt(slot);
    if (!p || m_inert)
        return p;
    // Touched profiles are remembered by id, so the destructor still finds the right one if slots
    // shift while the step is open.
    const ProfileId id = m_doc.profileId(slot);
    for (const Touched& t : m_touched)
        if (t.id == id)
            return p; // taken already (a joined step's plan cannot widen it)
    // The snapshot must be taken before the caller changes anything, which is why profiles are to
    // be fetched through the step. The plan announces what is coming: an insertion, a deletion, or
    // waveforms to be kept for undo.
    auto before = std::make_unique<ProfileSnapshot>(*p);
    if (plan.insertAt >= 0)
        before->expectInsertAt(plan.insertAt);
    if (plan.deleteAt >= 0)
        before->expectDeleteAt(plan.deleteAt);
    for (int w : plan.waves)
        before->keepWave(w);
    m_touched.push_back({id, std::move(before)});
    return p;
}

CProfile* CVardexDoc::Step::currentProfile(const StepPlan& plan) {
    return profile(m_doc.currentProfileIndex(), plan);
}

void CVardexDoc::Step::addDocumentChange(std::shared_ptr<const DocumentChange> change) {
    if (m_joins)
        m_joins->addDocumentChange(std::move(change));
    else if (!m_inert && change)
        m_documentChanges.push_back(std::move(change));
}

// Compares each snapshot with the profile as it now stands and records the differences as one
// step. Joined and inert steps leave this to the outer step or to nobody.
CVardexDoc::Step::~Step() {
    if (m_joins || m_inert)
        return;
    // Cleared before recording, because recordStep calls the history observers: while m_openStep
    // is set, replay refuses and any new Step would join one that is being destroyed.
    m_doc.m_openStep = nullptr;
    EditStep step;
    step.name = std::move(m_name);
    step.mergeKey = std::move(m_mergeKey);
    for (const Touched& t : m_touched) {
        const int slot = m_doc.indexOfProfile(t.id);
        if (slot < 0)
            continue; // left the document meanwhile
        step.changes.push_back({t.id, ProfileDelta(*t.before, *m_doc.profileAt(slot))});
    }
    step.documentChanges = std::move(m_documentChanges);
    m_doc.recordStep(std::move(step));
}

void CVardexDoc::recordStep(EditStep step) {
    // An edit that changed nothing ends here, so callers may open a step and return early without
    // leaving an entry behind.
    if (step.empty())
        return;
    // Collected before the step is moved into the history.
    const std::vector<ProfileId> touched = profilesOf(step);
    m_history.record(std::move(step));
    // A run of one field's keystrokes that came back to where it began is no step, and
    // no longer an unsaved correction.
    for (ProfileId id : touched)
        if (CProfile* p = profileAt(indexOfProfile(id)))
            syncModified(*p, id);
    tellHistory();
}

std::vector<ProfileId> CVardexDoc::profilesOf(const EditStep& step) {
    std::vector<ProfileId> ids;
    for (const EditStep::Change& c : step.changes)
        ids.push_back(c.profile);
    for (const auto& d : step.documentChanges)
        for (ProfileId id : d->savedWith())
            ids.push_back(id);
    // A profile may be named both by its own change and by a document change; sorting and removing
    // repeats turns 3, 1, 3 into 1, 3, so each is synchronised once.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Acts only where the mark and the history disagree, so a mark that is already right is not set
// again.
void CVardexDoc::syncModified(CProfile& profile, ProfileId id) {
    const bool modified = m_history.isModified(id);
    if (modified && !profile.isModified())
        profile.markModified();
    else if (!modified && profile.isModified())
        profile.clearModified();
}

void CVardexDoc::resetHistory() {
    m_history = EditHistory();
}

void CVardexDoc::subscribeHistory(HistoryObserver* observer) {
    // Null and repeated subscriptions are ignored, so an observer is told once per change and one
    // unsubscribe removes it.
    if (observer && std::find(m_historyObservers.begin(), m_historyObservers.end(), observer) ==
                        m_historyObservers.end())
        m_historyObservers.push_back(observer);
}

void CVardexDoc::unsubscribeHistory(HistoryObserver* observer) {
    std::erase(m_historyObservers, observer);
}

void CVardexDoc::tellHistory() {
    // Iterates over a copy because an observer may subscribe or unsubscribe from inside
    // historyChanged. The second lookup skips one that left during this round, whose pointer may
    // already be dangling; one that joined during it is first told next time.
    const std::vector<HistoryObserver*> observers = m_historyObservers;
    for (HistoryObserver* o : observers)
        if (std::find(m_historyObservers.begin(), m_historyObservers.end(), o) !=
            m_historyObservers.end())
            o->historyChanged();
}

// --- undo and redo -------------------------------------------------------------------------------

std::string CVardexDoc::undoName() const {
    const EditStep* step = m_history.undoStep();
    return step ? step->name : std::string();
}

std::string CVardexDoc::redoName() const {
    const EditStep* step = m_history.redoStep();
    return step ? step->name : std::string();
}

bool CVardexDoc::undo() {
    return replay(false);
}

bool CVardexDoc::redo() {
    return replay(true);
}

// Shared by undo and redo. The history hands out the step, its bytes are written back with
// m_replaying set, and the notices are built from a before-and-after comparison of each profile.
bool CVardexDoc::replay(bool forward) {
    if (m_openStep || m_replaying)
        return false; // not from inside an edit
    const EditStep* step = forward ? m_history.redo() : m_history.undo();
    if (!step)
        return false;
    // While this is set, steps opened by document changes or by observers are inert, and a nested
    // undo or redo is refused.
    m_replaying = true;
    auto replayDocument = [&] {
        if (forward)
            for (const auto& change : step->documentChanges)
                change->redo(*this);
        else
            for (auto it = step->documentChanges.rbegin(); it != step->documentChanges.rend(); ++it)
                (*it)->undo(*this);
    };
    auto replayProfile = [&](const EditStep::Change& c) {
        CProfile* p = profileAt(indexOfProfile(c.profile));
        if (!p)
            return;
        // Header and statistics are copied, not referenced, because the delta is about to
        // overwrite them and tellReplayed needs the old values to see what changed.
        const ProfileHeader header = p->header();
        const ProfileStats stats = p->stats();
        int selection[3] = {p->currentPoint(), p->currentIsEndPoint(), p->hasCurrentPoint()};
        const int count = p->pointCount();
        if (forward)
            c.delta.redo(*p);
        else
            c.delta.undo(*p);
        tellReplayed(*p, c.profile, c.delta, header, stats, selection, count);
    };
    // Undo is the exact mirror of redo. insertPoint, for instance, moves the line overrides after
    // the point is in, so redo inserts the point first and undo puts the overrides back before the
    // point goes.
    if (forward) {
        for (const EditStep::Change& c : step->changes)
            replayProfile(c);
        replayDocument();
    } else {
        replayDocument();
        for (auto it = step->changes.rbegin(); it != step->changes.rend(); ++it)
            replayProfile(*it);
    }
    // The marks of the profiles that keep a document change (the others followed their
    // own bytes above).
    for (ProfileId id : profilesOf(*step))
        if (CProfile* p = profileAt(indexOfProfile(id)))
            syncModified(*p, id);
    // Cleared before the history observers are told, so that an edit one of them starts is
    // recorded normally.
    m_replaying = false;
    tellHistory();
    return true;
}

namespace {

// Compares raw bytes, in line with undo restoring exact bytes: a float that differs only in the
// sign of zero counts as changed.
template <typename T> bool differs(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) != 0;
}

} // namespace

void CVardexDoc::tellReplayed(CProfile& p, ProfileId id, const ProfileDelta& delta,
                              const ProfileHeader& was, const ProfileStats& stats, int selection[3],
                              int pointCount) {
    // The order of an edit's own notices: the mark, what was edited, the recomputation.
    syncModified(p, id);
    // These notices come from the document rather than through the profile's sink, so the id has
    // to be filled in here.
    auto tell = [&](ChangeNotice n) {
        n.profile = id;
        notify(n);
    };
    const ProfileHeader& now = p.header();
    const struct {
        bool changed;
        HeaderField field;
    } header[] = {
        {differs(was.projectName, now.projectName), HeaderField::ProjectName},
        {differs(was.memberName, now.memberName), HeaderField::MemberName},
        {differs(was.testDate, now.testDate), HeaderField::TestDate},
        {differs(was.distance, now.distance), HeaderField::Distance},
        {differs(was.timeCorrection, now.timeCorrection), HeaderField::TimeCorrection},
        {differs(was.judgeMode, now.judgeMode), HeaderField::JudgeMode},
        {differs(was.velocityObviousAbnormal, now.velocityObviousAbnormal),
         HeaderField::VelocityObviousAbnormal},
        {differs(was.amplitudeObviousAbnormal, now.amplitudeObviousAbnormal),
         HeaderField::AmplitudeObviousAbnormal},
    };
    for (const auto& h : header)
        if (h.changed)
            tell(ChangeNotice::header(h.field));
    // The change in count shows what happened in either direction: undoing an insertion lowers it
    // and is told as a deletion. A step that keeps the count gives a range instead, where first 4
    // and last 6 make 6 - 4 + 1 = 3 points.
    if (p.pointCount() > pointCount) {
        tell(ChangeNotice::pointsInserted(delta.pointListIndex(), 1));
    } else if (p.pointCount() < pointCount) {
        tell(ChangeNotice::pointsDeleted(delta.pointListIndex(), 1));
    } else if (const auto shown = delta.shownChange()) {
        // (The rows of a changed point list are shown afresh whole.)
        tell(
            ChangeNotice::pointValues(shown->first, shown->last - shown->first + 1, shown->fields));
    }
    if (differs(stats, p.stats()))
        tell(ChangeNotice::statistics());
    if (selection[0] != p.currentPoint() || selection[1] != p.currentIsEndPoint() ||
        selection[2] != p.hasCurrentPoint())
        tell(ChangeNotice::selection());
}

// --- edits ---------------------------------------------------------------------------------------

namespace {

// Indexes count from 0 but users see points from 1, so index 11 reads 测点 12.
std::string pointName(const char* what, int index) {
    return strprintf("%s (测点 %d)", what, index + 1);
}

} // namespace

void CVardexDoc::setPointValue(int index, PointField field, float value) {
    if (!currentProfile())
        return;
    // Every field other than distance and sound time gets the amplitude's name here, but those
    // that cannot be typed fall to the default case below, change nothing and so leave no step.
    const char* what = field == PointField::Distance    ? "修改测距"
                       : field == PointField::SoundTime ? "修改声时"
                                                        : "修改幅值";
    Step step(*this, pointName(what, index));
    CProfile* p = step.currentProfile();
    switch (field) {
    case PointField::Distance:
        p->setPointDistance(index, clampToInt16(value));
        break;
    case PointField::SoundTime:
        p->setPointSoundTimeByHand(index, value);
        break;
    case PointField::Amplitude:
        p->setPointAmplitude(index, value);
        break;
    default:
        break;
    }
}

void CVardexDoc::pickArrivalByHand(int index, float soundTime) {
    if (!currentProfile())
        return;
    Step step(*this, pointName("判读首波", index));
    step.currentProfile()->setPointSoundTimeByHand(index, soundTime);
}

// A non-empty mergeKey lets successive calls for the same field grow into one step until
// closeEditRun. The step is open while change runs, so document edits made inside it join, and
// undo called from it is refused.
void CVardexDoc::editCurrent(const std::string& name, const std::string& mergeKey,
                             const std::function<void(CProfile&)>& change) {
    if (!currentProfile())
        return;
    Step step(*this, name, mergeKey);
    change(*step.currentProfile());
}

// Moving the selection opens no step, so it is not undoable by itself.
void CVardexDoc::selectPoint(int i) {
    if (CProfile* p = currentProfile())
        p->selectPoint(i);
}

bool CVardexDoc::insertPoint() {
    CProfile* p = currentProfile();
    if (!p)
        return false;
    const int before = p->pointCount();
    // A copy of the first point goes before it, of the last one after it.
    const int at = p->currentPoint() == 0 ? 0 : before;
    Step step(*this, pointName("插入测点", at));
    StepPlan plan;
    plan.insertAt = at;
    step.currentProfile(plan)->insertPoint();
    // An unchanged count means the profile declined. Returning here ends the step with nothing to
    // record and leaves the overrides where they are.
    if (p->pointCount() == before)
        return false;
    moveOverrides(m_current, at, +1, step);
    return true;
}

bool CVardexDoc::deletePoint() {
    CProfile* p = currentProfile();
    if (!p)
        return false;
    const int before = p->pointCount();
    // Read before the deletion, since the current point may be another one afterwards; the plan,
    // the step's name and the moved overrides all need the index of the point that went.
    const int at = p->currentPoint();
    Step step(*this, pointName("删除测点", at));
    StepPlan plan;
    plan.deleteAt = at;
    step.currentProfile(plan)->deletePoint();
    if (p->pointCount() == before)
        return false;
    moveOverrides(m_current, at, -1, step);
    return true;
}

bool CVardexDoc::pasteWave(const MeasPoint& from) {
    CProfile* p = currentProfile();
    if (!p || !p->currentPointOrNull())
        return false;
    const int at = p->currentPoint();
    Step step(*this, pointName("波形粘贴", at));
    StepPlan plan;
    // The waveform about to be replaced is announced, so that the snapshot keeps it for undo.
    plan.waves = {at};
    step.currentProfile(plan)->pasteWave(at, from);
    return true;
}

// Filters the requested points, runs the picker on them, then stores all results through one
// setter call inside one step. Nothing is opened or changed when no point is left to pick or the
// picker returns none.
CVardexDoc::AutoPickOutcome CVardexDoc::autoPick(const AutoPickRequest& request) {
    AutoPickOutcome out;
    CProfile* p = currentProfile();
    if (!p || p->pointCount() == 0)
        return out;
    const std::vector<MeasPoint>& points = p->points();
    const int n = p->pointCount();
    std::vector<int> wanted;
    auto consider = [&](int i) {
        // Indexes outside the profile are dropped silently and are not counted as skipped.
        if (i < 0 || i >= n)
            return;
        if (!request.includeHandPicked &&
            points[std::size_t(i)].arrivalOrigin == ArrivalOrigin::Hand)
            ++out.skippedByHand;
        else
            wanted.push_back(i);
    };
    if (request.points.empty()) {
        wanted.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i)
            consider(i);
    } else {
        // Repeats are removed first; otherwise a hand-picked point listed twice would count twice
        // in skippedByHand.
        std::vector<int> listed = request.points;
        std::sort(listed.begin(), listed.end());
        listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
        for (int i : listed)
            consider(i);
    }
    if (wanted.empty())
        return out;
    out.picks = pickPoints(*p, wanted, request.settings);
    if (out.picks.points.empty())
        return out;

    // One stretch from the first to the last point picked; the points between that were not
    // asked for keep what they have.
    int lo = n, hi = -1;
    // The setter takes one contiguous range. Picks at 3, 5 and 7 give lo 3 and hi 7, hence 5
    // entries, with point 5 at k = 2; entries 1 and 3 are filled below with the present values of
    // points 4 and 6, so writing them changes nothing.
    for (const PointPick& pick : out.picks.points) {
        lo = std::min(lo, pick.point);
        hi = std::max(hi, pick.point);
    }
    std::vector<float> times(std::size_t(hi - lo + 1));
    std::vector<CProfile::ArrivalMark> marks(times.size());
    for (int i = lo; i <= hi; ++i) {
        const MeasPoint& m = points[std::size_t(i)];
        times[std::size_t(i - lo)] = m.soundTime;
        marks[std::size_t(i - lo)] = {m.arrivalOrigin, m.pickStatus, m.pickQuality};
    }
    for (const PointPick& pick : out.picks.points) {
        const std::size_t k = std::size_t(pick.point - lo);
        CProfile::ArrivalMark& mark = marks[k];
        // No arrival found: the sound time stays, and so does where it came from.
        if (pick.status != PickStatus::NoSignal) {
            times[k] = pick.soundTime;
            mark.origin = ArrivalOrigin::Automatic;
        }
        mark.status = pick.status;
        mark.quality = float(pick.quality);
    }
    Step step(*this, strprintf("自动判读首波 (%d 个测点)", int(out.picks.points.size())));
    step.currentProfile()->setPointPicks(lo, times, marks);
    return out;
}

// --- saving ------------------------------------------------------------------------------------

bool CVardexDoc::changedOnDisk(int i) const {
    if (i < 0 || i >= profileCount())
        return false;
    const Slot& s = m_slots[std::size_t(i)];
    // Without a stamp there is nothing to compare with, so the file counts as unchanged. With one,
    // a file that can no longer be stamped, because it is gone for example, counts as changed.
    if (!s.stamp)
        return false;
    const std::optional<FileStamp> now = stampFile(s.path);
    return !now || *now != *s.stamp;
}

WriteResult CVardexDoc::saveProfile(SaveMode mode) {
    return saveProfileAt(m_current, mode);
}

WriteResult CVardexDoc::saveProfileAt(int i, SaveMode mode) {
    CProfile* p = profileAt(i);
    if (!p)
        return WriteResult::done({});
    // The pile's decisions may have changed since the load, so the slot's analysis fields are
    // brought up to date before they are written.
    refreshExtras(i);
    Slot& slot = m_slots[std::size_t(i)];
    // Locked while it is looked at and written, so that a save never lands in the middle of
    // another program's edit of the same file.
    const FileLock lock(slot.path);
    if (!lock.ok())
        return lock.result();
    // Checked under the lock, so the file cannot change between this comparison and the write by a
    // program that honours the same lock.
    if (mode == SaveMode::RefuseChangedFile && changedOnDisk(i))
        return WriteResult::failed(WriteFailure::ChangedOnDisk, slot.path,
                                   "文件已被其他程序修改：" + slot.path);
    const ProfileSaveResult saved = writeProfileWithAnalysis(*p, slot.path, slot.extras);
    // Tested before the overall result: if the raw file was written but the analysis file failed,
    // the disk already holds our own bytes, and an old stamp would make the next save take them
    // for a foreign change. The corrections still count as unsaved in that case.
    if (saved.rawWritten)
        slot.stamp = saved.stamp ? saved.stamp : stampFile(slot.path);
    if (!saved.result.ok())
        return saved.result;
    // The history stays: undoing past this point makes the test modified again.
    m_history.markSaved(slot.id);
    p->clearModified();
    tellHistory();
    return saved.result;
}

const AnalysisLoad& CVardexDoc::analysisLoad(int i) const {
    static const AnalysisLoad kNone;
    return i >= 0 && i < profileCount() ? m_slots[std::size_t(i)].analysis : kNone;
}

const AnalysisRecord* CVardexDoc::analysisExtras(int i) {
    if (i < 0 || i >= profileCount())
        return nullptr;
    // Refreshed on each call, so the caller sees the decisions as they stand now rather than as
    // they were loaded or last saved.
    refreshExtras(i);
    return &m_slots[std::size_t(i)].extras;
}

bool CVardexDoc::isProfileModified(int i) const {
    const CProfile* p = profileAt(i);
    return p && p->isModified();
}

bool CVardexDoc::isModified() const {
    for (const Slot& s : m_slots)
        if (s.profile->isModified())
            return true;
    return false;
}

} // namespace vardex
