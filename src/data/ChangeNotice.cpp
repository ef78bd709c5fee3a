/*
 * Builds change notices, turns them into text and delivers them to the subscribed observers. Each
 * factory function sets the kind and the members that kind uses; the rest keep their defaults, so
 * a reader must look at the kind before the other members. ChangeNotifier is itself an observer: a
 * notice handed to its changed() goes on to its list in order of subscription. The list may be
 * altered by the handlers it is calling, so entries are emptied during a delivery and removed when
 * the outermost one ends.
 */
#include "ChangeNotice.h"

#include <algorithm>

namespace vardex {

namespace {

ChangeNotice make(ChangeKind kind) {
    ChangeNotice n;
    n.kind = kind;
    return n;
}

} // namespace

ChangeNotice ChangeNotice::loaded(ProfileId id, LoadOrigin origin) {
    ChangeNotice n = make(ChangeKind::Loaded);
    n.profile = id;
    n.origin = origin;
    return n;
}
ChangeNotice ChangeNotice::released() {
    return make(ChangeKind::Released);
}
ChangeNotice ChangeNotice::profileAdded(ProfileId id, int slot) {
    ChangeNotice n = make(ChangeKind::ProfileAdded);
    n.profile = id;
    n.first = slot;
    return n;
}
// The slot is the one the profile had before it left; by now another profile may sit at that
// index.
ChangeNotice ChangeNotice::profileRemoved(ProfileId id, int slot) {
    ChangeNotice n = make(ChangeKind::ProfileRemoved);
    n.profile = id;
    n.first = slot;
    return n;
}
ChangeNotice ChangeNotice::currentProfile(ProfileId id) {
    ChangeNotice n = make(ChangeKind::CurrentProfile);
    n.profile = id;
    return n;
}
ChangeNotice ChangeNotice::header(HeaderField field) {
    ChangeNotice n = make(ChangeKind::Header);
    n.field = field;
    return n;
}
ChangeNotice ChangeNotice::pointValues(int first, int count, std::uint8_t fields) {
    ChangeNotice n = make(ChangeKind::PointValues);
    n.first = first;
    n.count = count;
    n.fields = fields;
    return n;
}
ChangeNotice ChangeNotice::statistics() {
    return make(ChangeKind::Statistics);
}
ChangeNotice ChangeNotice::pointsInserted(int first, int count) {
    ChangeNotice n = make(ChangeKind::PointsInserted);
    n.first = first;
    n.count = count;
    return n;
}
ChangeNotice ChangeNotice::pointsDeleted(int first, int count) {
    ChangeNotice n = make(ChangeKind::PointsDeleted);
    n.first = first;
    n.count = count;
    return n;
}
ChangeNotice ChangeNotice::selection() {
    return make(ChangeKind::Selection);
}
ChangeNotice ChangeNotice::modifiedState(bool modified) {
    ChangeNotice n = make(ChangeKind::Modified);
    n.modified = modified;
    return n;
}
// Shares its kind with pileDecisions(). The count of 1 tells the two apart, as the pile's own
// notice keeps count 0 and no profile.
ChangeNotice ChangeNotice::lineDecision(ProfileId id, int point) {
    ChangeNotice n = make(ChangeKind::PileDecisions);
    n.profile = id;
    n.first = point;
    n.count = 1;
    return n;
}
ChangeNotice ChangeNotice::pileDecisions() {
    return make(ChangeKind::PileDecisions);
}

bool operator==(const ChangeNotice& a, const ChangeNotice& b) {
    return a.kind == b.kind && a.profile == b.profile && a.first == b.first && a.count == b.count &&
           a.field == b.field && a.origin == b.origin && a.modified == b.modified;
}

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// without a name. The "?" is for a value outside the enum.
const char* changeName(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::Loaded:
        return "Loaded";
    case ChangeKind::Released:
        return "Released";
    case ChangeKind::ProfileAdded:
        return "ProfileAdded";
    case ChangeKind::ProfileRemoved:
        return "ProfileRemoved";
    case ChangeKind::CurrentProfile:
        return "CurrentProfile";
    case ChangeKind::Header:
        return "Header";
    case ChangeKind::PointValues:
        return "PointValues";
    case ChangeKind::Statistics:
        return "Statistics";
    case ChangeKind::PointsInserted:
        return "PointsInserted";
    case ChangeKind::PointsDeleted:
        return "PointsDeleted";
    case ChangeKind::Selection:
        return "Selection";
    case ChangeKind::Modified:
        return "Modified";
    case ChangeKind::PileDecisions:
        return "PileDecisions";
    }
    return "?";
}

const char* headerFieldName(HeaderField field) {
    switch (field) {
    case HeaderField::None:
        return "None";
    case HeaderField::ProjectName:
        return "ProjectName";
    case HeaderField::MemberName:
        return "MemberName";
    case HeaderField::TestDate:
        return "TestDate";
    case HeaderField::Distance:
        return "Distance";
    case HeaderField::TimeCorrection:
        return "TimeCorrection";
    case HeaderField::JudgeMode:
        return "JudgeMode";
    case HeaderField::VelocityObviousAbnormal:
        return "VelocityObviousAbnormal";
    case HeaderField::AmplitudeObviousAbnormal:
        return "AmplitudeObviousAbnormal";
    }
    return "?";
}

std::string describe(const ChangeNotice& n) {
    std::string text = changeName(n.kind);
    // Writes first and count, not first and last: points 3 to 5 read " 3+3".
    auto range = [&] {
        text.append(" ").append(std::to_string(n.first));
        text.append("+").append(std::to_string(n.count));
    };
    switch (n.kind) {
    case ChangeKind::Loaded:
        text += n.origin == LoadOrigin::ListPick ? " ListPick" : " Open";
        break;
    case ChangeKind::ProfileAdded:
    case ChangeKind::ProfileRemoved:
        text.append(" slot ").append(std::to_string(n.first));
        break;
    case ChangeKind::Header:
        text.append(" ").append(headerFieldName(n.field));
        break;
    case ChangeKind::PointValues: {
        range();
        // The order must follow the bits in pointfield: bit 0 is SoundTime (1), bit 1 Amplitude
        // (2), up to bit 4, Marks (16). A new bit needs a name here and a higher loop limit.
        const char* names[] = {"SoundTime", "Amplitude", "Distance", "Wave", "Marks"};
        // A space before the first name and a bar before later ones: fields 5 gives "
        // SoundTime|Distance", and fields 0 adds nothing.
        const char* separator = " ";
        for (int bit = 0; bit < 5; ++bit)
            if (n.fields & (1u << bit)) {
                text.append(separator).append(names[bit]);
                separator = "|";
            }
        break;
    }
    case ChangeKind::PointsInserted:
    case ChangeKind::PointsDeleted:
        range();
        break;
    case ChangeKind::PileDecisions:
        // A line's decision shows its point, as in "PileDecisions 4+1"; the pile's own has count 0
        // and stays a bare name.
        if (n.count > 0)
            range();
        break;
    case ChangeKind::Modified:
        text += n.modified ? " true" : " false";
        break;
    default:
        break;
    }
    return text;
}

// --- ChangeNotifier ----------------------------------------------------------------------

void ChangeNotifier::subscribe(ChangeObserver* observer) {
    // An observer that left during a delivery no longer counts as subscribed, since its entry is
    // null. If it subscribes again it goes to the end of the list.
    if (!observer || isSubscribed(observer))
        return;
    m_observers.push_back(observer);
}

void ChangeNotifier::unsubscribe(ChangeObserver* observer) {
    auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it == m_observers.end())
        return;
    // Erasing here would move later observers down by one, and the running loop would skip the
    // next of them.
    if (m_delivering > 0)
        *it = nullptr; // the delivery in progress walks by index; compacted when it ends
    else
        m_observers.erase(it);
}

bool ChangeNotifier::isSubscribed(const ChangeObserver* observer) const {
    // The null test matters: during a delivery the list may hold null entries, and a search for
    // null would find one.
    return observer &&
           std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end();
}

int ChangeNotifier::observerCount() const {
    // Counts the entries that are not null, so the number is right even when asked from inside a
    // handler.
    return static_cast<int>(
        std::count_if(m_observers.begin(), m_observers.end(), [](auto* o) { return o; }));
}

void ChangeNotifier::changed(const ChangeNotice& notice) {
    // Those who subscribe while this notice is out hear from the next one on.
    const std::size_t count = m_observers.size();
    // A counter, not a flag, because a handler may change the document and so enter this function
    // again. The inner call then ends at 1 and leaves the list alone, which the outer loop is
    // still walking by index.
    ++m_delivering;
    for (std::size_t i = 0; i < count && i < m_observers.size(); ++i)
        if (ChangeObserver* o = m_observers[i])
            o->changed(notice);
    // Only the outermost delivery gets here with 0 and drops the null entries; the remaining
    // observers keep their order.
    if (--m_delivering == 0)
        m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), nullptr),
                          m_observers.end());
}

} // namespace vardex
