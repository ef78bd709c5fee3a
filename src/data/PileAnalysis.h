#pragma once
// Pile integrity from all profiles of one pile by the sonic transmission method (声波透射法):
// per profile the velocity critical value from an iterative exclusion, the amplitude
// critical value, each measuring line (测线, one point of a profile) judged abnormal or not
// with a severity, continuity down the profile and lateral extent across the profiles, and
// the pile's integrity class I–IV with the zones that gave it.
//
// Plain C++20, no globals: analysePile may run on many threads at once, and the same inputs
// always give the same result.
//
// The rules, per profile j, over its lines with a first arrival:
//  1. Velocities v (km/s, the points' `velocity`) sorted descending. With k low and k'
//     high values removed, over the m = n − k − k' remaining: mean v_m, standard deviation s
//     (divisor m − 1), λ = Φ⁻¹(1 − 1/m) rounded to two decimals, v01 = v_m − λs,
//     v02 = v_m + λs. While more than 5 values remain: the smallest ≤ v01 is removed (k + 1),
//     else the largest ≥ v02 is removed (k' + 1), else stop.
//  2. C_v = s / v_m of the final set; v0 = v_m(1 − 0.015λ) when C_v < 0.015, v01 when
//     0.015 ≤ C_v ≤ 0.045, v_m(1 − 0.045λ) when C_v > 0.045. Fewer than 5 lines with an
//     arrival: no velocity criterion of its own (a warning).
//  3. The velocity critical value v_c: the mean of the profiles' v0 when three or more
//     profiles have one, used for every profile; otherwise each profile its own v0. A v_c
//     entered by hand replaces both. A v0 outside (v_L, v_p), when those are set, is a
//     warning for the engineer to judge.
//  4. A_m = mean amplitude of the lines with an arrival, A_c = A_m − 6 dB.
//  5. A line is velocity-abnormal when v < v_c, amplitude-abnormal when A < A_c; a line
//     without a first arrival is velocity-abnormal and severe. With the PSD criterion on, a
//     line is PSD-abnormal when its PSD is above the threshold.
//  6. Severity: r = v / v_c, r ≥ 0.95 slight, 0.85 ≤ r < 0.95 obvious, r < 0.85 severe, and
//     v < v_L severe; d = A_c − A, d ≤ 6 dB slight, 6 < d ≤ 12 obvious, d > 12 severe; a
//     PSD-abnormal line has the PSD severity of the settings. The line's severity is the
//     worst of its parameters, unless the engineer overrode it.
//  7. A line of severity ≥ s is continuous at level s when it lies in a run of at least
//     `runLines` consecutive lines of its profile that all have severity ≥ s. The lateral
//     share at a line's depth and level s is the number of profiles whose line at that depth
//     has severity ≥ s over the pile's number of profiles.
//  8. Class, from IV down: IV when a line of severity ≥ obvious is continuous at level
//     obvious and its share there is ≥ 50 %, or a line of severity ≥ severe is continuous at
//     level severe or its share there is ≥ 50 %; III when a line ≥ obvious is continuous or
//     has a share ≥ 50 % at level obvious, or a severe line exists; II when a line ≥ slight
//     is continuous or has a share ≥ 50 % at level slight, or an obvious line exists; I
//     otherwise. The engineer may set the final class by hand.
//
// Where the rules leave a choice, this is what a pile-testing engineer expects:
// - A line has a first arrival when its sound time is above 0.0005 us (the program's own
//   test for the statistics) and its velocity is a positive number. Its depth is the
//   point's stored position (位置, m); lines are consecutive in point order.
// - "A line of level s" means every line whose severity is s or worse, judged at level s:
//   a worse line never gives a better class (a severe line in a run of obvious lines makes
//   the run continuous at level obvious).
// - Velocity abnormality is only v < v_c; v < v_L makes an abnormal line severe. A line
//   without an arrival takes no part in the amplitude and PSD tests. A profile with no v_c
//   (fewer than 5 arrivals, fewer than three profiles with a v0) has no velocity test, but
//   its lines without an arrival are still abnormal and severe; its amplitude test stands
//   when it has a line with an arrival.
// - Equalities follow the rules as written: v = v_c and A = A_c are normal; the smallest
//   value equal to v01 is removed.
// - Same depth: positions within half the smallest positive step between consecutive
//   lines of any profile, plus 0.01 mm for the single-precision positions. Of another
//   profile the worst line within that distance counts. Every profile given counts in the
//   share's denominator (one with no lines too). A pile of one profile: share 1.
// - Zones: each profile's runs of consecutive lines with a severity are merged across
//   profiles when their depth ranges overlap (within the same-depth distance). A zone's class
//   is the best rule any of its lines meets; the pile's class is that of its worst zone
//   (the shallowest of equals), 'decidingZone'. Rules are tried in the order listed above
//   (PileRule), so the rule reported is the first that gives the zone's class. Zones whose
//   lines meet no rule (class I: a lone slight line) are listed too, so that every abnormal
//   line belongs to a zone. A line whose position is not a number (a damaged record) counts
//   for continuity but meets no other profile, and its zone is listed last.
// - The PSD criterion (off unless asked) uses the PSD the profile computed for each line
//   (the sound-time step to the line before, squared, over the depth step); 500 us²/m by
//   default marks the abrupt edges of marked and severe zones, well above the scatter of
//   sound concrete; a PSD-abnormal line is slight unless the settings say otherwise.
// - Names: a profile is named by the caller, else by its designation (from the member name
//   or the file name, see PileGrouping.h), else by its member name or file name, else by its
//   number; the pile by the first profile that has a designation, with a warning for a
//   profile that names another pile. A profile input without a profile has no lines.
// - An override replaces the line's severity (to "none" as well: the engineer judged the
//   line sound); the parameter flags stay as computed. Overrides of points outside the
//   profile are ignored with a warning.
// - The class judged by hand is the final class; the suggested class stays as computed.
// - A v_c by hand must be a positive number, else it is ignored with a warning.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CProfile.h"

namespace vardex {

enum class LineSeverity : std::uint8_t { None = 0, Slight = 1, Obvious = 2, Severe = 3 };
enum class PileClass { I = 1, II = 2, III = 3, IV = 4 };

// The rules of the class, in the order they are tried (the class falls with the order).
enum class PileRule {
    ObviousContinuousAndWide, // IV: 明显异常连续且横向范围≥50%
    SevereContinuous,         // IV: 严重异常连续
    SevereWide,               // IV: 严重异常横向范围≥50%
    ObviousContinuous,        // III: 明显异常连续
    ObviousWide,              // III: 明显异常横向范围≥50%
    SevereExists,             // III: 存在严重异常
    SlightContinuous,         // II: 轻微异常连续
    SlightWide,               // II: 轻微异常横向范围≥50%
    ObviousExists,            // II: 存在明显异常
    None,                     // I: 轻微异常, 不连续且横向范围<50%
};

// Names for JSON and text.
const char* severityKey(LineSeverity s);   // "none" "slight" "obvious" "severe"
const char* severityLabel(LineSeverity s); // "正常" "轻微" "明显" "严重"
std::optional<LineSeverity> severityFromKey(const std::string& key);
const char* classKey(PileClass c); // "I" .. "IV"
std::optional<PileClass> classFromKey(const std::string& key);
const char* classLabel(PileClass c); // "Ⅰ类桩" .. "Ⅳ类桩"
const char* ruleKey(PileRule r);     // "obviousContinuousAndWide", ...
const char* ruleLabel(PileRule r);   // the Chinese text above
PileClass classOfRule(PileRule r);
// The level a rule is judged at (slight for None).
LineSeverity levelOfRule(PileRule r);

enum class CvBracket {
    Low,    // C_v < 0.015:  v0 = v_m(1 − 0.015λ)
    Middle, // 0.015 ≤ C_v ≤ 0.045: v0 = v01
    High,   // C_v > 0.045:  v0 = v_m(1 − 0.045λ)
};
const char* cvBracketKey(CvBracket b); // "low" "middle" "high"

// The settings of the criteria; every value is printed with the result.
struct PileSettings {
    std::optional<double> lowVelocity;               // v_L 声速低限值, km/s
    std::optional<double> coreVelocity;              // v_p 芯样(试件)平均声速, km/s
    int runLines = 3;                                // a run of this many lines is continuous
    double obviousRatio = 0.95;                      // v / v_c below this: obvious
    double severeRatio = 0.85;                       // v / v_c below this: severe
    double obviousDb = 6;                            // A_c − A above this: obvious
    double severeDb = 12;                            // A_c − A above this: severe
    double amplitudeDropDb = 6;                      // A_c = A_m − this
    bool psdCriterion = false;                       // PSD as a criterion of its own
    double psdThreshold = 500;                       // us²/m: a PSD above it is abnormal
    LineSeverity psdSeverity = LineSeverity::Slight; // severity of a PSD-abnormal line

    bool operator==(const PileSettings&) const = default;
};

// A Chinese message when the settings cannot be used (ratios not 0 < severe < obvious ≤ 1,
// dB not 0 ≤ obvious < severe, runLines below 2, a limit not positive, v_L ≥ v_p, a PSD
// threshold not positive), else none.
std::optional<std::string> checkPileSettings(const PileSettings& settings);

// Criteria given for every pile, laid over each pile's own settings (the engineer's from its
// analysis files, else the defaults): a criterion not given leaves the pile's as it is.
struct PileCriteria {
    std::optional<double> lowVelocity, coreVelocity; // km/s
    std::optional<int> runLines;
    std::optional<double> obviousRatio, severeRatio, obviousDb, severeDb;
    bool empty() const;
    PileSettings over(const PileSettings& base) const;
};

// The engineer's severity of one line, replacing the computed one.
struct LineOverride {
    int point = 0; // 0-based index of the point in its profile
    LineSeverity severity = LineSeverity::None;

    bool operator==(const LineOverride&) const = default;
};

struct PileProfileInput {
    const CProfile* profile = nullptr; // not owned; must outlive the call
    std::string file;                  // shown in the result (the path as given)
    std::string name; // the designation ("1-2"); empty: from the member name or file name
    std::vector<LineOverride> overrides;
};

// What the engineer decided for the pile as a whole.
struct PileDecisions {
    std::optional<double> velocityCritical; // v_c by hand, km/s, for every profile
    std::optional<PileClass> finalClass;    // 判定类别 by hand

    bool operator==(const PileDecisions&) const = default;
};

// One measuring line. The measured values are the point's, as stored (single precision).
struct PileLine {
    double depth = 0;    // m, the point's position
    double share = 0;    // lateral share at the line's own severity (0 for a normal line)
    float velocity = 0;  // km/s
    float amplitude = 0; // dB
    float psd = 0;       // us²/m
    float frequency = 0; // kHz
    int point = 0;       // 1-based
    int zone = -1;       // index into PileResult::reasons
    bool hasArrival = false;
    bool velocityAbnormal = false;
    bool amplitudeAbnormal = false;
    bool psdAbnormal = false;
    bool overridden = false; // severity is the engineer's
    LineSeverity velocitySeverity = LineSeverity::None;
    LineSeverity amplitudeSeverity = LineSeverity::None;
    LineSeverity psdSeverity = LineSeverity::None;
    LineSeverity computedSeverity = LineSeverity::None; // the worst of the three
    LineSeverity severity = LineSeverity::None;         // after the engineer's override
    // The worst level at which the line is continuous (None: at no level).
    LineSeverity continuousLevel = LineSeverity::None;
};

struct PileProfileResult {
    std::string file;
    std::string name;
    int lineCount = 0;
    int arrivalCount = 0;
    bool hasVelocityCriterion = false; // 5 or more lines with an arrival
    // The final set of the exclusion (none without a velocity criterion).
    std::optional<double> velocityMean;
    std::optional<double> velocityStdDev;
    std::optional<double> velocityCv;
    std::optional<double> lambda;
    std::optional<double> velocityLowBound;  // v01
    std::optional<double> velocityHighBound; // v02
    std::optional<CvBracket> cvBracket;
    int excludedLow = 0;                           // k
    int excludedHigh = 0;                          // k'
    std::optional<double> velocityProfileCritical; // v0
    std::optional<double> velocityCritical;        // v_c used for this profile's lines
    std::optional<double> amplitudeMean;           // A_m
    std::optional<double> amplitudeCritical;       // A_c
    std::optional<double> frequencyMean;           // 主频 mean over the lines with an arrival
    std::vector<PileLine> lines;
};

struct PileZone {
    double depthFrom = 0;      // m, the shallowest line of the zone
    double depthTo = 0;        // m, the deepest
    std::vector<int> profiles; // indices into PileResult::profiles, ascending
    int lineCount = 0;
    // Which parameters are abnormal on some line of the zone.
    bool velocity = false;
    bool amplitude = false;
    bool psd = false;
    bool noArrival = false;
    bool overridden = false;                    // some line's severity is the engineer's
    LineSeverity severity = LineSeverity::None; // the worst line
    PileRule rule = PileRule::None;             // the rule that gave the zone's class
    PileClass zoneClass = PileClass::I;
    LineSeverity level = LineSeverity::Slight; // the level the rule is judged at
    bool continuous = false;                   // at that level
    double share = 0;                          // the widest lateral share at that level
};

enum class PileWarningKind {
    NoLines,           // a profile without lines
    FewArrivals,       // fewer than 5 lines with an arrival: no velocity criterion
    GridTest,          // a grid test given as a profile
    BelowLowVelocity,  // v0 ≤ v_L
    AboveCoreVelocity, // v0 ≥ v_p
    BadHandCritical,   // v_c by hand not a positive number: ignored
    OverrideOutside,   // an override of a point the profile does not have: ignored
    PileNameDiffers,   // a profile names another pile
    TooManyProfiles,   // more than six profiles
};

struct PileWarning {
    PileWarningKind kind;
    int profile = -1; // index into PileResult::profiles, -1 for the pile
    std::string text; // Chinese, for the user
};

enum class VelocityCriticalSource {
    PileMean,   // mean of three or more profiles' v0, for every profile
    PerProfile, // each profile its own v0
    Hand,       // entered by the engineer
};
const char* velocityCriticalSourceKey(VelocityCriticalSource s); // "pileMean" "perProfile" "hand"

struct PileResult {
    std::string pile; // the pile's name (from the first profile that names one)
    PileClass suggestedClass = PileClass::I; // 建议类别
    PileClass finalClass = PileClass::I;     // 判定类别: by hand, else the suggested one
    bool classSetByHand = false;
    VelocityCriticalSource velocityCriticalSource = VelocityCriticalSource::PerProfile;
    std::optional<double> pileVelocityCritical; // the common v_c (mean or hand), else none
    double depthTolerance = 0;                  // m: lines this close are at the same depth
    std::vector<PileProfileResult> profiles;
    std::vector<PileZone> reasons; // zones by depth
    int decidingZone = -1;         // the zone that gave the suggested class; -1: class I, no zone
    PileSettings settings;
    PileDecisions decisions;
    std::vector<PileWarning> warnings;
};

// The pile of the given profiles, in the order given.
PileResult analysePile(const std::vector<PileProfileInput>& profiles,
                       const PileSettings& settings = {}, const PileDecisions& decisions = {});

// λ = Φ⁻¹(1 − 1/m) rounded to two decimals (m ≥ 2).
double exclusionLambda(int m);
// Φ⁻¹(p), the standard normal quantile, for 0 < p < 1 (Wichura's AS 241, about 16 digits);
// −∞ for p ≤ 0, +∞ for p ≥ 1.
double normalQuantile(double p);

} // namespace vardex
