#pragma once
// Change notices: every change of the document and of its profiles is told once, as what
// changed, to whoever listens. The data layer never names a view; each view subscribes to
// the document and decides from the notice what to redo (the table refills a range of rows,
// the single-wave area redraws when its point is in the range, ...). The window's panes and
// a test's recorder subscribe; the command-line tool subscribes nothing.
//
// Delivery is synchronous, on the thread that made the change, after the change is complete:
// an observer may read the document from inside its handler and sees the new state. A
// handler may change the document again; the notices of that change are delivered at once
// (depth first), before the remaining observers hear of the first one.

#include <cstdint>
#include <string>
#include <vector>

namespace vardex {

// A profile's identity in the document: the load generation it got when it entered its slot
// (1, 2, ... in the order of loads and adds, never given twice by one document). A view
// keeps this, never a pointer: a new profile may sit at the address of an old one.
using ProfileId = std::uint64_t;
constexpr ProfileId kNoProfile = 0;

enum class ChangeKind : std::uint8_t {
    // --- the document's set of profiles; profile is the one concerned -------------------
    Loaded,         // a load replaced every profile by this one, which is current (origin)
    Released,       // every profile was released; none is current (profile: kNoProfile)
    ProfileAdded,   // this profile joined the slots at index first; the current one stays
    ProfileRemoved, // this profile left slot first; the slots after it moved up by one
    CurrentProfile, // this profile (kNoProfile: none) is now the current one
    // --- the content of one profile --------------------------------------------------------
    Header,         // one header field (field) changed
    PointValues,    // stored values of points first .. first + count - 1 changed
    Statistics,     // velocities, PSD and statistics recomputed, or a critical or
                    // adjacent-point value typed; the abnormal marks of any point may differ
    PointsInserted, // count points inserted at index first (first = the old count: appended)
    PointsDeleted,  // count points deleted from index first on
    Selection,      // the current point (currentPoint, hasCurrentPoint) changed
    Modified,       // the modified state changed; modified holds the new state
    // --- the pile ------------------------------------------------------------------------
    PileDecisions, // the engineer's decisions about the pile changed: the severity of line
                   // first of this profile (count 1), or, with profile kNoProfile and count
                   // 0, the pile's settings, velocity critical value or class by hand
};

// The header field of a Header notice.
enum class HeaderField : std::uint8_t {
    None,
    ProjectName,
    MemberName,
    TestDate,
    Distance,
    TimeCorrection,
    JudgeMode,
    VelocityObviousAbnormal,
    AmplitudeObviousAbnormal,
};

// Which stored values of the points a PointValues notice changed (bits of
// ChangeNotice::fields): a view that shows none of them has nothing to redo.
namespace pointfield {
constexpr std::uint8_t SoundTime = 1; // 声时
constexpr std::uint8_t Amplitude = 2; // 幅值
constexpr std::uint8_t Distance = 4;  // 测距
// The waveform with what travels with it: its delay, frequency, kept bytes, and the
// velocity and PSD a paste carries.
constexpr std::uint8_t Wave = 8;
constexpr std::uint8_t All = SoundTime | Amplitude | Distance | Wave;
// Where the sound time came from (a hand pick, the automatic picker's verdict and quality)
// and the 测点序号 label: what the table's label cell and the wave train's labels show.
constexpr std::uint8_t Marks = 16;
} // namespace pointfield

// How a Loaded profile came in: File > Open (the recent list, the command line, a drop),
// or a pick in the panel's list of the folder's raw data files (the list stays as it is).
enum class LoadOrigin : std::uint8_t { Open, ListPick };

struct ChangeNotice {
    ChangeKind kind = ChangeKind::Loaded;
    ProfileId profile = kNoProfile;
    int first = 0; // PointValues, PointsInserted, PointsDeleted; the slot of Added / Removed
    int count = 0; // PointValues, PointsInserted, PointsDeleted
    std::uint8_t fields = 0;               // PointValues: pointfield bits
    HeaderField field = HeaderField::None; // Header
    LoadOrigin origin = LoadOrigin::Open;  // Loaded
    bool modified = false;                 // Modified

    int last() const { return first + count - 1; }
    // A PointValues notice whose range holds point index (and that changed one of the
    // given fields).
    bool coversPoint(int index, std::uint8_t ofFields = pointfield::All) const {
        return kind == ChangeKind::PointValues && index >= first && index <= last() &&
               (fields & ofFields) != 0;
    }
    // The profile set or the current profile changed: whatever shows the current profile
    // shows it afresh.
    bool replacesCurrent() const {
        return kind == ChangeKind::Loaded || kind == ChangeKind::Released ||
               kind == ChangeKind::CurrentProfile;
    }

    static ChangeNotice loaded(ProfileId id, LoadOrigin origin);
    static ChangeNotice released();
    static ChangeNotice profileAdded(ProfileId id, int slot);
    static ChangeNotice profileRemoved(ProfileId id, int slot);
    static ChangeNotice currentProfile(ProfileId id);
    static ChangeNotice header(HeaderField field);
    static ChangeNotice pointValues(int first, int count, std::uint8_t fields);
    static ChangeNotice statistics();
    static ChangeNotice pointsInserted(int first, int count);
    static ChangeNotice pointsDeleted(int first, int count);
    static ChangeNotice selection();
    static ChangeNotice modifiedState(bool modified);
    // A line's severity (profile, point), or the pile's own decisions (pileDecisions()).
    static ChangeNotice lineDecision(ProfileId id, int point);
    static ChangeNotice pileDecisions();
};

bool operator==(const ChangeNotice& a, const ChangeNotice& b);

// One line for tests and diagnostics, without the profile: "PointValues 3+1 SoundTime",
// "Header TimeCorrection", "Loaded Open", "Modified true", "Selection", "PileDecisions 4+1".
std::string describe(const ChangeNotice& notice);
const char* changeName(ChangeKind kind);
const char* headerFieldName(HeaderField field);

class ChangeObserver {
public:
    virtual ~ChangeObserver() = default;
    virtual void changed(const ChangeNotice& notice) = 0;
};

// The observers of one document, in the order they subscribed. An observer may subscribe or
// unsubscribe (itself or another) while a notice is being delivered: one that left hears
// nothing more, one that joined hears from the next notice on.
class ChangeNotifier : public ChangeObserver {
public:
    ChangeNotifier() = default;
    ChangeNotifier(const ChangeNotifier&) = delete;
    ChangeNotifier& operator=(const ChangeNotifier&) = delete;

    // Not owned; an observer unsubscribes before it is destroyed. Subscribing twice is once.
    void subscribe(ChangeObserver* observer);
    void unsubscribe(ChangeObserver* observer);
    bool isSubscribed(const ChangeObserver* observer) const;
    int observerCount() const;

    void changed(const ChangeNotice& notice) override;

private:
    std::vector<ChangeObserver*> m_observers; // null: left during a delivery
    int m_delivering = 0;
};

} // namespace vardex
