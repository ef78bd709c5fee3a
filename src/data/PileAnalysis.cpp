#include "PileAnalysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "PileGrouping.h"

namespace vardex {

namespace {

// A first arrival, as the profile's statistics take it.
constexpr float kMinArrivalTime = 0.0005f;
// Fewer lines with an arrival give no velocity criterion.
constexpr int kMinVelocityLines = 5;
// Positions are single-precision floats: 0.01 mm absorbs their rounding to depths of
// well over 100 m, and is far below any measuring resolution.
constexpr double kSameDepthSlack = 1e-5;
// Points fetched ahead of the walk over a profile's points.
constexpr std::size_t kPrefetchAhead = 48;

// The code counts on None, Slight, Obvious and Severe being 0 to 3: the result indexes
// LineLevels::count, and the continuity step casts the numbers 1 to 3 back to LineSeverity.
int rank(LineSeverity s) {
    return static_cast<int>(s);
}

// Rules in the order they are tried: a smaller order gives the same or a better class.
int order(PileRule r) {
    // The enumerators have to stand in the sequence in which ruleOfLine tests them, with None
    // last, because analysePile starts each zone at None and keeps the rule of smallest order.
    return static_cast<int>(r);
}

LineSeverity worst(LineSeverity a, LineSeverity b) {
    return rank(a) >= rank(b) ? a : b;
}

// Three decimals, for the velocities quoted in warnings. snprintf cuts a longer text at 63
// characters instead of running past the buffer.
std::string format3(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// Positive finite floats, largest first. Their bit patterns order as the numbers do, so an
// LSD radix sort over three 11-bit digits does it in linear time (on a 32 767-line profile
// about five times faster than a comparison sort).
void sortDescending(std::vector<float>& values) {
    // Sign bits are not handled, so a negative value would land in the wrong place; the caller
    // passes only velocities that are finite and above zero.
    const std::size_t n = values.size();
    std::vector<std::uint32_t> keys(n), scratch(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        keys[i] = ~bits; // ascending keys: descending values
    }
    // Shifts 0, 11 and 22 cover all 32 bits, the last digit holding just the top 10. The lowest
    // digit goes first, and each later pass keeps the order of the earlier ones among equal
    // digits.
    for (int shift = 0; shift < 33; shift += 11) {
        // One entry more than the 2048 digit values: each count is stored one place up, so that
        // after the running sum start[d] is the first output position for digit d.
        std::array<std::size_t, 2049> start{};
        for (std::uint32_t k : keys)
            ++start[((k >> shift) & 2047u) + 1];
        // For example, two keys with digit 0 and three with digit 1 give start[1] = 2 and start[2]
        // = 3, which become 2 and 5: digit 0 starts at 0, digit 1 at 2, digit 2 at 5.
        for (std::size_t b = 1; b < start.size(); ++b)
            start[b] += start[b - 1];
        // Keys must be taken in their present order; taking them in another would break the
        // stability that the later passes depend on.
        for (std::uint32_t k : keys)
            scratch[start[(k >> shift) & 2047u]++] = k;
        keys.swap(scratch);
    }
    // The complement is undone before the bits go back into floats. The copy is bytewise because
    // reading a float through an integer pointer is undefined behaviour.
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t bits = ~keys[i];
        std::memcpy(&values[i], &bits, sizeof bits);
    }
}

// The iterative exclusion over velocities sorted descending.
struct Exclusion {
    // Statistics of the values left after the last exclusion; low and high are the mean less and
    // plus lambda times the standard deviation.
    double mean = 0, stdDev = 0, lambda = 0, low = 0, high = 0;
    // Number of values dropped at the slow end and at the fast end.
    int excludedLow = 0, excludedHigh = 0;
};

// Drops at most one value per round and then works out mean, deviation and lambda afresh, so a
// gross outlier that widened the bounds no longer hides a milder one. The input must be sorted
// descending and must not be empty; analysePile calls it with at least kMinVelocityLines values.
Exclusion excludeOutliers(const std::vector<float>& v) {
    const int n = int(v.size());
    // Sums over any remaining range [lo, hi] of the sorted values come from prefix sums of
    // the values less a central one: no drift however many values leave, and no loss of
    // precision to the large common part of the values.
    const double c = v[std::size_t(n / 2)];
    // s1[i] and s2[i] are the sums of the first i differences and of their squares, so the range
    // from lo to hi is the entry at hi + 1 less the entry at lo.
    std::vector<double> s1(std::size_t(n) + 1, 0.0), s2(std::size_t(n) + 1, 0.0);
    for (int i = 0; i < n; ++i) {
        double x = double(v[std::size_t(i)]) - c;
        s1[std::size_t(i) + 1] = s1[std::size_t(i)] + x;
        s2[std::size_t(i) + 1] = s2[std::size_t(i)] + x * x;
    }
    Exclusion e;
    // The values descend, so lo points at the fastest remaining one and hi at the slowest.
    int lo = 0, hi = n - 1;
    for (;;) {
        const int m = hi - lo + 1;
        double sum = s1[std::size_t(hi) + 1] - s1[std::size_t(lo)];
        double sumSq = s2[std::size_t(hi) + 1] - s2[std::size_t(lo)];
        // Sample variance, divided by m - 1. Taking off the central value does not change it; only
        // the mean needs that value added back.
        double var = (sumSq - sum * sum / m) / (m - 1);
        e.mean = c + sum / m;
        // Rounding can leave a tiny negative variance when the values are almost equal, and its
        // square root would be NaN.
        e.stdDev = var > 0 ? std::sqrt(var) : 0.0;
        // Lambda depends on how many values remain, so it shrinks as values leave: 1.64 for 20 of
        // them, 0.84 for 5.
        e.lambda = exclusionLambda(m);
        e.low = e.mean - e.lambda * e.stdDev;
        e.high = e.mean + e.lambda * e.stdDev;
        // Tested after the statistics are stored, so the result describes exactly the values that
        // remain, and the exclusion stops at five of them.
        if (m <= kMinVelocityLines)
            break;
        // The slow end is tried first. A value at the fast end is looked at only in a round where
        // the slowest value passes, and then against freshly computed bounds.
        if (double(v[std::size_t(hi)]) <= e.low) {
            --hi;
            ++e.excludedLow;
        } else if (double(v[std::size_t(lo)]) >= e.high) {
            ++lo;
            ++e.excludedHigh;
        } else {
            break;
        }
    }
    return e;
}

// What the class rules need of one line with a severity, beyond PileLine.
struct LineLevels {
    // Number of profiles (this one included) whose line at this depth has severity ≥ s,
    // for s = slight, obvious, severe (index 1..3); only filled up to the line's severity.
    std::array<int, 4> count{};
};

// The first rule a line meets.
PileRule ruleOfLine(const PileLine& line, const LineLevels& levels, int profileCount) {
    // The tests run from the gravest rule to the mildest and the first hit is returned, so their
    // sequence is part of the result: a line that is both severe and continuous at the obvious
    // level never gets as far as ObviousContinuous if an earlier test holds.
    const int sev = rank(line.severity);
    const int cont = rank(line.continuousLevel);
    auto continuous = [&](int s) { return sev >= s && cont >= s; };
    // At least half of the profiles, in whole numbers: with 3 profiles, 2 are enough (4 >= 3) and
    // 1 is not (2 < 3); with 2 profiles, the line's own is already enough.
    auto wide = [&](int s) { return sev >= s && 2 * levels.count[std::size_t(s)] >= profileCount; };
    constexpr int slight = 1, obvious = 2, severe = 3;
    if (continuous(obvious) && wide(obvious))
        return PileRule::ObviousContinuousAndWide;
    if (continuous(severe))
        return PileRule::SevereContinuous;
    if (wide(severe))
        return PileRule::SevereWide;
    if (continuous(obvious))
        return PileRule::ObviousContinuous;
    if (wide(obvious))
        return PileRule::ObviousWide;
    if (sev >= severe)
        return PileRule::SevereExists;
    if (continuous(slight))
        return PileRule::SlightContinuous;
    if (wide(slight))
        return PileRule::SlightWide;
    if (sev >= obvious)
        return PileRule::ObviousExists;
    // Reached only by a line of at most slight severity that is neither continuous nor wide, since
    // any obvious or severe line has met a rule above.
    return PileRule::None;
}

std::string profileLabel(const PileProfileResult& p) {
    return "剖面 " + p.name;
}

// The profile's name when the caller gave none: its designation, else its member name,
// else its file name, else its number.
std::string defaultProfileName(const PileProfileInput& in, int j) {
    // A missing profile counts as an empty member name, which leaves the file name to pileKeyOf.
    const std::string member = in.profile ? in.profile->memberName() : std::string();
    PileKey key = pileKeyOf(in.file, member);
    if (key.hasDesignation())
        return key.profile;
    if (!key.pile.empty())
        return key.pile;
    // j counts from 0 and the name from 1, so the third profile becomes 3.
    return std::to_string(j + 1);
}

} // namespace

// --- names ---------------------------------------------------------------------------------

const char* severityKey(LineSeverity s) {
    // Leaving out a default lets compilers warn when a new enumerator has no case. A value outside
    // the enumeration falls through to none.
    switch (s) {
    case LineSeverity::Slight:
        return "slight";
    case LineSeverity::Obvious:
        return "obvious";
    case LineSeverity::Severe:
        return "severe";
    case LineSeverity::None:
        break;
    }
    return "none";
}

const char* severityLabel(LineSeverity s) {
    switch (s) {
    case LineSeverity::Slight:
        return "轻微";
    case LineSeverity::Obvious:
        return "明显";
    case LineSeverity::Severe:
        return "严重";
    case LineSeverity::None:
        break;
    }
    return "正常";
}

// Tries each severity's own key, so reading and writing cannot drift apart. The match is exact and
// case-sensitive: Severe or an empty text gives no value, which differs from the key none.
std::optional<LineSeverity> severityFromKey(const std::string& key) {
    for (LineSeverity s :
         {LineSeverity::None, LineSeverity::Slight, LineSeverity::Obvious, LineSeverity::Severe})
        if (key == severityKey(s))
            return s;
    return std::nullopt;
}

const char* classKey(PileClass c) {
    switch (c) {
    case PileClass::II:
        return "II";
    case PileClass::III:
        return "III";
    case PileClass::IV:
        return "IV";
    case PileClass::I:
        break;
    }
    return "I";
}

// The inverse of classKey, by comparing against its output. An unknown text gives no value and is
// not taken as class I, though classKey itself falls back to I.
std::optional<PileClass> classFromKey(const std::string& key) {
    for (PileClass c : {PileClass::I, PileClass::II, PileClass::III, PileClass::IV})
        if (key == classKey(c))
            return c;
    return std::nullopt;
}

const char* classLabel(PileClass c) {
    switch (c) {
    case PileClass::II:
        return "Ⅱ类桩";
    case PileClass::III:
        return "Ⅲ类桩";
    case PileClass::IV:
        return "Ⅳ类桩";
    case PileClass::I:
        break;
    }
    return "Ⅰ类桩";
}

const char* ruleKey(PileRule r) {
    switch (r) {
    case PileRule::ObviousContinuousAndWide:
        return "obviousContinuousAndWide";
    case PileRule::SevereContinuous:
        return "severeContinuous";
    case PileRule::SevereWide:
        return "severeWide";
    case PileRule::ObviousContinuous:
        return "obviousContinuous";
    case PileRule::ObviousWide:
        return "obviousWide";
    case PileRule::SevereExists:
        return "severeExists";
    case PileRule::SlightContinuous:
        return "slightContinuous";
    case PileRule::SlightWide:
        return "slightWide";
    case PileRule::ObviousExists:
        return "obviousExists";
    case PileRule::None:
        break;
    }
    return "none";
}

// Text for people to read, whereas ruleKey gives the plain identifier of the same rule.
const char* ruleLabel(PileRule r) {
    switch (r) {
    case PileRule::ObviousContinuousAndWide:
        return "明显异常连续且横向范围≥50%";
    case PileRule::SevereContinuous:
        return "严重异常连续";
    case PileRule::SevereWide:
        return "严重异常横向范围≥50%";
    case PileRule::ObviousContinuous:
        return "明显异常连续";
    case PileRule::ObviousWide:
        return "明显异常横向范围≥50%";
    case PileRule::SevereExists:
        return "存在严重异常";
    case PileRule::SlightContinuous:
        return "轻微异常连续";
    case PileRule::SlightWide:
        return "轻微异常横向范围≥50%";
    case PileRule::ObviousExists:
        return "存在明显异常";
    case PileRule::None:
        break;
    }
    // None on a zone does not mean sound concrete: a zone consists of abnormal lines, and the ones
    // that meet no rule are slight, neither continuous nor wide.
    return "轻微异常, 不连续且横向范围<50%";
}

// The groups follow the rule order, three each for IV, III and II. That is why analysePile may
// keep just the rule of smallest order in a zone and still get the gravest class among its lines.
PileClass classOfRule(PileRule r) {
    switch (r) {
    case PileRule::ObviousContinuousAndWide:
    case PileRule::SevereContinuous:
    case PileRule::SevereWide:
        return PileClass::IV;
    case PileRule::ObviousContinuous:
    case PileRule::ObviousWide:
    case PileRule::SevereExists:
        return PileClass::III;
    case PileRule::SlightContinuous:
    case PileRule::SlightWide:
    case PileRule::ObviousExists:
        return PileClass::II;
    case PileRule::None:
        break;
    }
    return PileClass::I;
}

// The severity at which the rule judged continuity and extent. analysePile measures a zone's
// continuity and share at this level, which can lie below the zone's worst severity: a severe line
// may meet an obvious rule.
LineSeverity levelOfRule(PileRule r) {
    switch (r) {
    case PileRule::ObviousContinuousAndWide:
    case PileRule::ObviousContinuous:
    case PileRule::ObviousWide:
    case PileRule::ObviousExists:
        return LineSeverity::Obvious;
    case PileRule::SevereContinuous:
    case PileRule::SevereWide:
    case PileRule::SevereExists:
        return LineSeverity::Severe;
    case PileRule::SlightContinuous:
    case PileRule::SlightWide:
    case PileRule::None:
        break;
    }
    return LineSeverity::Slight;
}

const char* cvBracketKey(CvBracket b) {
    switch (b) {
    case CvBracket::Low:
        return "low";
    case CvBracket::High:
        return "high";
    case CvBracket::Middle:
        break;
    }
    return "middle";
}

const char* velocityCriticalSourceKey(VelocityCriticalSource s) {
    switch (s) {
    case VelocityCriticalSource::PileMean:
        return "pileMean";
    case VelocityCriticalSource::Hand:
        return "hand";
    case VelocityCriticalSource::PerProfile:
        break;
    }
    return "perProfile";
}

// Returns the message of the first condition that fails, or no value when all hold. Call it before
// analysePile, which does not check its settings itself.
std::optional<std::string> checkPileSettings(const PileSettings& s) {
    auto positive = [](double v) { return std::isfinite(v) && v > 0; };
    // Written as the negation of what must hold, so that a NaN, for which every comparison is
    // false, is rejected too. Equal ratios fail as well, since the obvious band between them would
    // be empty.
    if (!(positive(s.severeRatio) && s.severeRatio < s.obviousRatio && s.obviousRatio <= 1.0))
        return std::string("声速比值须满足 0 < 严重异常比值 < 明显异常比值 ≤ 1");
    if (!(std::isfinite(s.obviousDb) && std::isfinite(s.severeDb) && s.obviousDb >= 0 &&
          s.obviousDb < s.severeDb))
        return std::string("波幅下降值须满足 0 ≤ 明显异常dB < 严重异常dB");
    if (!(std::isfinite(s.amplitudeDropDb) && s.amplitudeDropDb >= 0))
        return std::string("波幅临界值的下降值不能为负");
    if (s.runLines < 2)
        return std::string("连续异常的测线数至少为 2");
    // An unset limit passes, as the analysis then leaves out the tests that use it; a limit that
    // is set must be positive and finite.
    if (s.lowVelocity && !positive(*s.lowVelocity))
        return std::string("声速低限值须为正数");
    if (s.coreVelocity && !positive(*s.coreVelocity))
        return std::string("芯样(试件)平均声速须为正数");
    // The two limits can be compared only when both are set.
    if (s.lowVelocity && s.coreVelocity && *s.lowVelocity >= *s.coreVelocity)
        return std::string("声速低限值须小于芯样(试件)平均声速");
    // Checked even when the PSD criterion is switched off.
    if (!positive(s.psdThreshold))
        return std::string("PSD 判据的临界值须为正数");
    return std::nullopt;
}

// Names the same fields as PileCriteria::over; a criterion added to one has to be added to the
// other, or a set value would be reported as absent.
bool PileCriteria::empty() const {
    return !lowVelocity && !coreVelocity && !runLines && !obviousRatio && !severeRatio &&
           !obviousDb && !severeDb;
}

// Fields that are set replace the base, the rest are inherited. An unset velocity limit therefore
// cannot remove one that the base has, and the amplitude drop and the PSD settings come from the
// base in any case. The combination is not checked here: a single replaced ratio can clash with an
// inherited one, so checkPileSettings belongs after this call.
PileSettings PileCriteria::over(const PileSettings& base) const {
    PileSettings s = base;
    if (lowVelocity)
        s.lowVelocity = lowVelocity;
    if (coreVelocity)
        s.coreVelocity = coreVelocity;
    if (runLines)
        s.runLines = *runLines;
    if (obviousRatio)
        s.obviousRatio = *obviousRatio;
    if (severeRatio)
        s.severeRatio = *severeRatio;
    if (obviousDb)
        s.obviousDb = *obviousDb;
    if (severeDb)
        s.severeDb = *severeDb;
    return s;
}

// --- λ ---------------------------------------------------------------------------------------

double normalQuantile(double p) {
    // The negated comparison also catches NaN, which gives minus infinity.
    if (!(p > 0.0))
        return -std::numeric_limits<double>::infinity();
    if (!(p < 1.0))
        return std::numeric_limits<double>::infinity();
    // Wichura, Algorithm AS 241 (PPND16), Applied Statistics 37 (1988) 477–484.
    const double q = p - 0.5;
    // The middle, p from 0.075 to 0.925, uses one rational function in r. The constant 0.180625 is
    // 0.425 squared, so r falls from 0.180625 at the median to 0 at the edge.
    if (std::fabs(q) <= 0.425) {
        const double r = 0.180625 - q * q;
        return q *
               (((((((2.5090809287301226727e+3 * r + 3.3430575583588128105e+4) * r +
                     6.7265770927008700853e+4) *
                        r +
                    4.5921953931549871457e+4) *
                       r +
                   1.3731693765509461125e+4) *
                      r +
                  1.9715909503065514427e+3) *
                     r +
                 1.3314166789178437745e+2) *
                    r +
                3.3871328727963666080e+0) /
               (((((((5.2264952788528545610e+3 * r + 2.8729085735721942674e+4) * r +
                     3.9307895800092710610e+4) *
                        r +
                    2.1213794301586595867e+4) *
                       r +
                   5.3941960214247511077e+3) *
                      r +
                  6.8718700749205790830e+2) *
                     r +
                 4.2313330701600911252e+1) *
                    r +
                1.0);
    }
    // Both tails are worked out from the smaller of p and 1 - p, so r is real and grows into the
    // tail; the sign is put back at the end by symmetry.
    double r = std::sqrt(-std::log(q < 0 ? p : 1.0 - p));
    double x;
    // r = 5 corresponds to a tail probability of exp(-25), about 1.4e-11; beyond that a second set
    // of coefficients takes over, each set with its own shift of r.
    if (r <= 5.0) {
        r -= 1.6;
        x = (((((((7.74545014278341407640e-4 * r + 2.27238449892691845833e-2) * r +
                  2.41780725177450611770e-1) *
                     r +
                 1.27045825245236838258e+0) *
                    r +
                3.64784832476320460504e+0) *
                   r +
               5.76949722146069140550e+0) *
                  r +
              4.63033784615654529590e+0) *
                 r +
             1.42343711074968357734e+0) /
            (((((((1.05075007164441684324e-9 * r + 5.47593808499534494600e-4) * r +
                  1.51986665636164571966e-2) *
                     r +
                 1.48103976427480074590e-1) *
                    r +
                6.89767334985100004550e-1) *
                   r +
               1.67638483018380384940e+0) *
                  r +
              2.05319162663775882187e+0) *
                 r +
             1.0);
    } else {
        r -= 5.0;
        x = (((((((2.01033439929228813265e-7 * r + 2.71155556874348757815e-5) * r +
                  1.24266094738807843860e-3) *
                     r +
                 2.65321895265761230930e-2) *
                    r +
                2.96560571828504891230e-1) *
                   r +
               1.78482653991729133580e+0) *
                  r +
              5.46378491116411436990e+0) *
                 r +
             6.65790464350110377720e+0) /
            (((((((2.04426310338993978564e-15 * r + 1.42151175831644588870e-7) * r +
                  1.84631831751005468180e-5) *
                     r +
                 7.86869131145613259100e-4) *
                    r +
                1.48753612908506148525e-2) *
                   r +
               1.36929880922735805310e-1) *
                  r +
              5.99832206555887937690e-1) *
                 r +
             1.0);
    }
    return q < 0 ? -x : x;
}

// The normal deviate exceeded with probability 1/m, rounded to two decimals. For m = 5 the
// quantile of 0.8 is 0.8416, giving 0.84; for m = 100 the quantile of 0.99 is 2.3263, giving 2.33.
// Below two values it is 0, since m = 1 would ask for the quantile of 0 and give minus infinity.
double exclusionLambda(int m) {
    if (m < 2)
        return 0.0;
    return std::round(normalQuantile(1.0 - 1.0 / double(m)) * 100.0) / 100.0;
}

// --- the analysis ----------------------------------------------------------------------------

PileResult analysePile(const std::vector<PileProfileInput>& inputs, const PileSettings& settings,
                       const PileDecisions& decisions) {
    // The result keeps the settings and decisions exactly as passed in, even a hand value that is
    // later turned down.
    PileResult result;
    result.settings = settings;
    result.decisions = decisions;
    const int profileCount = int(inputs.size());
    // The profile is an index into inputs, or -1 for a warning about the whole pile. Warnings do
    // not stop the analysis.
    auto warn = [&](PileWarningKind kind, int profile, std::string text) {
        result.warnings.push_back({kind, profile, std::move(text)});
    };

    // Names: the pile from the first profile that names one.
    std::string firstPileName;
    bool pileNamed = false;
    result.profiles.resize(inputs.size());
    for (int j = 0; j < profileCount; ++j) {
        const PileProfileInput& in = inputs[std::size_t(j)];
        PileProfileResult& pr = result.profiles[std::size_t(j)];
        pr.file = in.file;
        pr.name = in.name.empty() ? defaultProfileName(in, j) : in.name;
        PileKey key = pileKeyOf(in.file, in.profile ? in.profile->memberName() : std::string());
        // Kept as a fallback in case no profile has a designation.
        if (j == 0)
            firstPileName = key.pile;
        // A profile without a designation neither names the pile nor counts as belonging to
        // another one.
        if (!key.hasDesignation())
            continue;
        if (!pileNamed) {
            result.pile = key.pile;
            pileNamed = true;
        } else if (key.pile != result.pile) {
            warn(PileWarningKind::PileNameDiffers, j,
                 profileLabel(pr) + " 属于桩 " + key.pile + ", 与桩 " + result.pile + " 不同");
        }
    }
    if (!pileNamed)
        result.pile = firstPileName;
    if (profileCount > kMaxPileProfiles)
        warn(PileWarningKind::TooManyProfiles, -1,
             "一根桩最多 " + std::to_string(kMaxPileProfiles) + " 个剖面, 这里有 " +
                 std::to_string(profileCount) + " 个");

    // 1–2 and 4: per profile the lines, the exclusion, v0, A_m and A_c.
    int withV0 = 0;
    double sumV0 = 0;
    // Declared outside the loop so that its memory is reused from profile to profile.
    std::vector<float> velocities;
    for (int j = 0; j < profileCount; ++j) {
        const PileProfileInput& in = inputs[std::size_t(j)];
        PileProfileResult& pr = result.profiles[std::size_t(j)];
        // A missing profile is treated as one without points: it keeps its place in the result, so
        // indices still match inputs, and gets the NoLines warning.
        static const std::vector<MeasPoint> kNoPoints;
        const std::vector<MeasPoint>& points = in.profile ? in.profile->points() : kNoPoints;
        pr.lineCount = int(points.size());
        pr.lines.reserve(points.size());
        velocities.clear();
        double ampSum = 0, freqSum = 0;
        int ampCount = 0, freqCount = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // A point is 580 bytes, mostly its waveform: the values read here lie in one or
            // two cache lines of it, fetched ahead so that the walk is not one memory latency
            // per point (it is three times faster so on the largest pile).
            if (i + kPrefetchAhead < points.size()) {
                __builtin_prefetch(&points[i + kPrefetchAhead].soundTime);
                __builtin_prefetch(&points[i + kPrefetchAhead].psd);
            }
            const MeasPoint& p = points[i];
            PileLine& line = pr.lines.emplace_back();
            // Line numbers in the result start at 1, while LineOverride::point starts at 0.
            line.point = int(i) + 1;
            line.depth = p.position;
            line.velocity = p.velocity;
            line.amplitude = p.amplitude;
            line.psd = p.psd;
            line.frequency = p.frequency;
            // These conditions also keep the precondition of sortDescending: only positive, finite
            // velocities get into the list.
            line.hasArrival = p.soundTime > kMinArrivalTime && std::isfinite(p.soundTime) &&
                              std::isfinite(p.velocity) && p.velocity > 0;
            // A line without an arrival stays in the profile, to be graded severe later, but adds
            // nothing to the velocity, amplitude or frequency statistics.
            if (!line.hasArrival)
                continue;
            velocities.push_back(p.velocity);
            // Amplitude and frequency have counts of their own, so one unusable value does not
            // spoil a mean or shift its divisor.
            if (std::isfinite(p.amplitude)) {
                ampSum += p.amplitude;
                ++ampCount;
            }
            if (std::isfinite(p.frequency)) {
                freqSum += p.frequency;
                ++freqCount;
            }
        }
        pr.arrivalCount = int(velocities.size());
        if (pr.lineCount == 0)
            warn(PileWarningKind::NoLines, j, profileLabel(pr) + " 没有测线");
        else if (pr.arrivalCount < kMinVelocityLines)
            warn(PileWarningKind::FewArrivals, j,
                 profileLabel(pr) + " 有首波的测线少于 " + std::to_string(kMinVelocityLines) +
                     " 条, 没有声速判据");
        if (in.profile && in.profile->columnCount() > 1)
            warn(PileWarningKind::GridTest, j, profileLabel(pr) + " 是网格测试, 不是桩的剖面");
        // The critical amplitude lies a fixed number of dB below the mean: a mean of 100 with a
        // drop of 6 gives 94. Without any usable amplitude both stay unset and the amplitude test
        // is skipped.
        if (ampCount > 0) {
            pr.amplitudeMean = ampSum / ampCount;
            pr.amplitudeCritical = *pr.amplitudeMean - settings.amplitudeDropDb;
        }
        if (freqCount > 0)
            pr.frequencyMean = freqSum / freqCount;
        // Such a profile has no v0 of its own, but may still receive the pile's critical value
        // further down.
        if (pr.arrivalCount < kMinVelocityLines)
            continue;

        sortDescending(velocities);
        Exclusion e = excludeOutliers(velocities);
        pr.hasVelocityCriterion = true;
        pr.velocityMean = e.mean;
        pr.velocityStdDev = e.stdDev;
        pr.velocityCv = e.mean != 0 ? e.stdDev / e.mean : 0.0;
        pr.lambda = e.lambda;
        pr.velocityLowBound = e.low;
        pr.velocityHighBound = e.high;
        pr.excludedLow = e.excludedLow;
        pr.excludedHigh = e.excludedHigh;
        const double cv = *pr.velocityCv;
        double v0;
        // In effect v0 = mean * (1 - cv * lambda), with cv held between 0.015 and 0.045. With mean
        // 4.0 and lambda 2.0, a cv of 0.01 counts as 0.015 and gives 3.88 instead of 3.92; a cv of
        // 0.06 counts as 0.045 and gives 3.64 instead of 3.52.
        if (cv < 0.015) {
            pr.cvBracket = CvBracket::Low;
            v0 = e.mean * (1.0 - 0.015 * e.lambda);
        } else if (cv <= 0.045) {
            pr.cvBracket = CvBracket::Middle;
            // The low bound is already mean - lambda * stdDev, the same formula with the measured
            // cv.
            v0 = e.low;
        } else {
            pr.cvBracket = CvBracket::High;
            v0 = e.mean * (1.0 - 0.045 * e.lambda);
        }
        pr.velocityProfileCritical = v0;
        ++withV0;
        sumV0 += v0;
        // A v0 outside the two limits is only reported; it still goes into the pile mean and is
        // still used.
        if (settings.lowVelocity && v0 <= *settings.lowVelocity)
            warn(PileWarningKind::BelowLowVelocity, j,
                 profileLabel(pr) + " 的 v0 = " + format3(v0) + " km/s 不高于声速低限值 " +
                     format3(*settings.lowVelocity) + " km/s, 声速临界值需由工程师判断");
        if (settings.coreVelocity && v0 >= *settings.coreVelocity)
            warn(PileWarningKind::AboveCoreVelocity, j,
                 profileLabel(pr) + " 的 v0 = " + format3(v0) + " km/s 不低于芯样(试件)平均声速 " +
                     format3(*settings.coreVelocity) + " km/s, 声速临界值需由工程师判断");
    }

    // 3: the velocity critical value of each profile.
    std::optional<double> hand = decisions.velocityCritical;
    // A hand value that is NaN, infinite, zero or negative is dropped here, so that the choice
    // below goes on as if none had been given.
    if (hand && !(std::isfinite(*hand) && *hand > 0)) {
        warn(PileWarningKind::BadHandCritical, -1, "手工输入的声速临界值不是正数, 未采用");
        hand.reset();
    }
    if (hand) {
        result.velocityCriticalSource = VelocityCriticalSource::Hand;
        result.pileVelocityCritical = *hand;
    } else if (withV0 >= 3) {
        // From three profiles with a v0 on, their mean serves the whole pile: 3.8, 3.9 and 4.0
        // give 3.9. With fewer, each profile keeps its own value.
        result.velocityCriticalSource = VelocityCriticalSource::PileMean;
        result.pileVelocityCritical = sumV0 / withV0;
    } else {
        result.velocityCriticalSource = VelocityCriticalSource::PerProfile;
    }
    // A value for the pile replaces each profile's own and also reaches profiles with too few
    // arrivals. Without one, such a profile stays without a critical velocity, and only its lines
    // without an arrival are abnormal in velocity.
    for (PileProfileResult& pr : result.profiles)
        pr.velocityCritical =
            result.pileVelocityCritical ? result.pileVelocityCritical : pr.velocityProfileCritical;

    // 5–6: abnormal lines and their severity, then the engineer's overrides.
    const std::optional<double> vL = settings.lowVelocity;
    for (int j = 0; j < profileCount; ++j) {
        PileProfileResult& pr = result.profiles[std::size_t(j)];
        for (PileLine& line : pr.lines) {
            // No arrival is graded severe through the velocity severity alone; amplitude and PSD
            // of such a line are not judged.
            if (!line.hasArrival) {
                line.velocityAbnormal = true;
                line.velocitySeverity = LineSeverity::Severe;
            } else {
                if (pr.velocityCritical && line.velocity < *pr.velocityCritical) {
                    line.velocityAbnormal = true;
                    // With a critical value of 4.0, a line at 3.4 has r = 0.85: obvious for ratios
                    // of 0.8 and 0.9, but severe if the low limit is 3.5. The low limit counts
                    // only for lines already below the critical value.
                    double r = line.velocity / *pr.velocityCritical;
                    line.velocitySeverity = (vL && line.velocity < *vL) || r < settings.severeRatio
                                                ? LineSeverity::Severe
                                            : r < settings.obviousRatio ? LineSeverity::Obvious
                                                                        : LineSeverity::Slight;
                }
                // A NaN amplitude compares false and so leaves the line normal in amplitude. The
                // shortfall d is positive here: critical 90 and amplitude 80 give 10, severe if
                // severeDb is 8.
                if (pr.amplitudeCritical && line.amplitude < *pr.amplitudeCritical) {
                    line.amplitudeAbnormal = true;
                    double d = *pr.amplitudeCritical - line.amplitude;
                    line.amplitudeSeverity = d > settings.severeDb    ? LineSeverity::Severe
                                             : d > settings.obviousDb ? LineSeverity::Obvious
                                                                      : LineSeverity::Slight;
                }
                // The PSD has one fixed severity from the settings, however far the threshold is
                // exceeded.
                if (settings.psdCriterion && line.psd > settings.psdThreshold) {
                    line.psdAbnormal = true;
                    line.psdSeverity = settings.psdSeverity;
                }
            }
            line.computedSeverity =
                worst(line.velocitySeverity, worst(line.amplitudeSeverity, line.psdSeverity));
            // computedSeverity keeps the graded value when an override changes severity; the steps
            // below read severity only.
            line.severity = line.computedSeverity;
        }
        // Applied in the order given, so the last of several for one point wins. An override can
        // also lower a line to None, which takes it out of runs and zones while its abnormal flags
        // stay set.
        for (const LineOverride& o : inputs[std::size_t(j)].overrides) {
            // The index is checked before use; an override outside the profile is reported with
            // its number counted from 1 and skipped.
            if (o.point < 0 || o.point >= pr.lineCount) {
                warn(PileWarningKind::OverrideOutside, j,
                     profileLabel(pr) + " 没有测点 " + std::to_string(o.point + 1) +
                         ", 该测点的异常程度修改未采用");
                continue;
            }
            PileLine& line = pr.lines[std::size_t(o.point)];
            line.severity = o.severity;
            line.overridden = true;
        }
    }

    // 7: continuity down each profile.
    const int runLines = std::max(1, settings.runLines);
    for (PileProfileResult& pr : result.profiles) {
        // Levels must rise, since a higher one overwrites a lower. With runLines = 3, the
        // severities slight, obvious, obvious, obvious form a run of four at level 1 and of three
        // at level 2: the first line ends as Slight, the others as Obvious. The level never
        // exceeds the line's own severity.
        for (int s = 1; s <= 3; ++s) {
            const std::size_t n = pr.lines.size();
            for (std::size_t i = 0; i < n;) {
                if (rank(pr.lines[i].severity) < s) {
                    ++i;
                    continue;
                }
                // A run is counted in neighbouring points, whatever their depths, and ends at the
                // first line below level s.
                std::size_t end = i;
                while (end < n && rank(pr.lines[end].severity) >= s)
                    ++end;
                if (int(end - i) >= runLines)
                    for (std::size_t k = i; k < end; ++k)
                        pr.lines[k].continuousLevel = static_cast<LineSeverity>(s);
                i = end;
            }
        }
    }

    // 7: lateral extent across the profiles at the same depth.
    double smallestStep = std::numeric_limits<double>::infinity();
    for (const PileProfileResult& pr : result.profiles)
        for (std::size_t i = 1; i < pr.lines.size(); ++i) {
            double step = std::fabs(pr.lines[i].depth - pr.lines[i - 1].depth);
            // Repeated depths and non-finite ones give no step, as a zero step would shrink the
            // tolerance to the rounding slack.
            if (std::isfinite(step) && step > 0)
                smallestStep = std::min(smallestStep, step);
        }
    // Half the finest spacing of any profile: steps of 0.10 and 0.25 give 0.05 plus the slack. If
    // there is no usable step at all, only the slack remains.
    const double tol = (std::isfinite(smallestStep) ? smallestStep / 2 : 0.0) + kSameDepthSlack;
    result.depthTolerance = tol;
    // Each profile's lines with a finite depth in depth order (the point order, unless the
    // profile was measured upwards or its positions are out of order), with their severity.
    struct DepthOrder {
        // Three parallel arrays with one entry per line of finite depth; line leads back to the
        // index in the profile.
        std::vector<double> depth;
        std::vector<int> line;
        std::vector<std::uint8_t> severity;
    };
    std::vector<DepthOrder> orders(inputs.size());
    for (int j = 0; j < profileCount; ++j) {
        const std::vector<PileLine>& lines = result.profiles[std::size_t(j)].lines;
        DepthOrder& o = orders[std::size_t(j)];
        o.line.reserve(lines.size());
        // Non-finite depths must stay out: a NaN would break the ordering that the sort needs and
        // the cursors below rely on.
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (std::isfinite(lines[i].depth))
                o.line.push_back(int(i));
        auto deeper = [&](int a, int b) {
            const double da = lines[std::size_t(a)].depth, db = lines[std::size_t(b)].depth;
            // Equal depths are ordered by index, which makes the result independent of the sort's
            // internals.
            return da < db || (da == db && a < b);
        };
        if (!std::is_sorted(o.line.begin(), o.line.end(), deeper))
            std::sort(o.line.begin(), o.line.end(), deeper);
        o.depth.reserve(o.line.size());
        o.severity.reserve(o.line.size());
        for (int i : o.line) {
            o.depth.push_back(lines[std::size_t(i)].depth);
            o.severity.push_back(std::uint8_t(rank(lines[std::size_t(i)].severity)));
        }
    }
    std::vector<std::vector<LineLevels>> levels(inputs.size());
    std::vector<std::size_t> cursor(inputs.size());
    for (int j = 0; j < profileCount; ++j) {
        const std::vector<PileLine>& lines = result.profiles[std::size_t(j)].lines;
        std::vector<LineLevels>& lv = levels[std::size_t(j)];
        lv.resize(lines.size());
        // Each line counts its own profile at every level up to its severity, so a line without a
        // finite depth, which is not compared with other profiles, still has a count of 1.
        for (std::size_t i = 0; i < lines.size(); ++i)
            for (int s = 1; s <= rank(lines[i].severity); ++s)
                lv[i].count[std::size_t(s)] = 1;
        // Down the profile in depth order; in each other profile a cursor that only moves
        // down as well finds the lines within tol of the depth.
        std::fill(cursor.begin(), cursor.end(), 0);
        const DepthOrder& own = orders[std::size_t(j)];
        for (std::size_t t = 0; t < own.line.size(); ++t) {
            const int sev = own.severity[t];
            if (sev == 0)
                continue;
            const double depth = own.depth[t];
            std::array<int, 4>& count = lv[std::size_t(own.line[t])].count;
            for (int q = 0; q < profileCount; ++q) {
                if (q == j)
                    continue;
                const DepthOrder& other = orders[std::size_t(q)];
                std::size_t& c = cursor[std::size_t(q)];
                // Lines above the window can be passed for good, because the depths of this
                // profile do not decrease.
                while (c < other.depth.size() && other.depth[c] < depth - tol)
                    ++c;
                int worstNear = 0;
                // The scan uses its own index and leaves the cursor alone, as the window of the
                // next line may overlap this one.
                for (std::size_t k = c; k < other.depth.size() && other.depth[k] <= depth + tol;
                     ++k)
                    worstNear = std::max(worstNear, int(other.severity[k]));
                // Another profile counts once per level, through its worst line nearby. A severe
                // line next to an obvious one raises the counts for slight and obvious but not for
                // severe; with three profiles and nothing in the third, its severe share stays
                // 1/3.
                for (int s = 1; s <= std::min(sev, worstNear); ++s)
                    ++count[std::size_t(s)];
            }
        }
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].severity != LineSeverity::None)
                result.profiles[std::size_t(j)].lines[i].share =
                    double(lv[i].count[std::size_t(rank(lines[i].severity))]) /
                    double(profileCount);
    }

    // 8–9: zones, their rules, the class.
    struct Segment {
        // An unbroken run of lines with any severity in one profile, in point order. Its depth
        // range comes from the minimum and maximum, so it also holds for a profile measured
        // upwards.
        int profile;
        std::size_t first, last; // line indices, inclusive
        double from, to;         // depth range of its lines with a finite depth; NaN: none
    };
    std::vector<Segment> segments;
    for (int j = 0; j < profileCount; ++j) {
        const std::vector<PileLine>& lines = result.profiles[std::size_t(j)].lines;
        for (std::size_t i = 0; i < lines.size();) {
            if (lines[i].severity == LineSeverity::None) {
                ++i;
                continue;
            }
            Segment seg{j, i, i, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::quiet_NaN()};
            // Lines with a non-finite depth still belong to the run; they only leave its depth
            // range unchanged.
            for (; i < lines.size() && lines[i].severity != LineSeverity::None; ++i) {
                seg.last = i;
                double d = lines[i].depth;
                if (!std::isfinite(d))
                    continue;
                seg.from = std::isnan(seg.from) ? d : std::min(seg.from, d);
                seg.to = std::isnan(seg.to) ? d : std::max(seg.to, d);
            }
            segments.push_back(seg);
        }
    }
    // By depth (segments without a depth last), then by profile and line.
    std::sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) {
        // NaN has to be handled before the depths are compared, since it compares false with
        // everything and would leave the sort without a valid ordering.
        bool an = std::isnan(a.from), bn = std::isnan(b.from);
        if (an != bn)
            return bn;
        if (!an && a.from != b.from)
            return a.from < b.from;
        if (a.profile != b.profile)
            return a.profile < b.profile;
        return a.first < b.first;
    });
    // Holds pointers into segments, so that vector must not grow or be reordered from here on.
    std::vector<std::vector<const Segment*>> zoneSegments;
    double zoneTo = 0;
    for (const Segment& seg : segments) {
        // A segment joins when it starts no deeper than the zone's end plus the tolerance. With
        // tol 0.05, segments 2.0 to 3.0, 2.5 to 2.6 and 3.04 to 3.5 form one zone. A segment
        // without a depth always forms a zone of its own.
        bool joins = !zoneSegments.empty() && !std::isnan(seg.from) &&
                     !std::isnan(zoneSegments.back().front()->from) && seg.from <= zoneTo + tol;
        if (joins) {
            zoneSegments.back().push_back(&seg);
            // The deepest end so far must be kept: taking 2.6 from the second segment in that
            // example would split off the third.
            zoneTo = std::max(zoneTo, seg.to);
        } else {
            zoneSegments.push_back({&seg});
            zoneTo = seg.to;
        }
    }

    result.reasons.reserve(zoneSegments.size());
    for (const auto& members : zoneSegments) {
        // The index this zone will have in result.reasons once it is pushed at the end of the
        // pass; the lines refer to it.
        const int z = int(result.reasons.size());
        PileZone zone;
        zone.depthFrom = members.front()->from;
        zone.depthTo = members.front()->to;
        zone.rule = PileRule::None;
        for (const Segment* seg : members) {
            if (!std::isnan(seg->from)) {
                zone.depthFrom = std::min(zone.depthFrom, seg->from);
                zone.depthTo = std::max(zone.depthTo, seg->to);
            }
            if (std::find(zone.profiles.begin(), zone.profiles.end(), seg->profile) ==
                zone.profiles.end())
                zone.profiles.push_back(seg->profile);
            for (std::size_t i = seg->first; i <= seg->last; ++i) {
                PileLine& line = result.profiles[std::size_t(seg->profile)].lines[std::size_t(i)];
                line.zone = z;
                ++zone.lineCount;
                // A line without an arrival is also marked abnormal in velocity, but is shown on
                // the zone under noArrival only.
                zone.velocity |= line.velocityAbnormal && line.hasArrival;
                zone.noArrival |= !line.hasArrival;
                zone.amplitude |= line.amplitudeAbnormal;
                zone.psd |= line.psdAbnormal;
                zone.overridden |= line.overridden;
                zone.severity = worst(zone.severity, line.severity);
                // The zone takes the gravest rule met by any one of its lines; conditions met by
                // different lines are not combined.
                PileRule r = ruleOfLine(line, levels[std::size_t(seg->profile)][i], profileCount);
                if (order(r) < order(zone.rule))
                    zone.rule = r;
            }
        }
        std::sort(zone.profiles.begin(), zone.profiles.end());
        zone.zoneClass = classOfRule(zone.rule);
        zone.level = levelOfRule(zone.rule);
        const int level = rank(zone.level);
        // A second pass is needed because the level follows from the zone's rule, which is known
        // only after all lines have been seen. Lines below that level are passed over, as their
        // counts there were not filled.
        for (const Segment* seg : members)
            for (std::size_t i = seg->first; i <= seg->last; ++i) {
                const PileLine& line = result.profiles[std::size_t(seg->profile)].lines[i];
                if (rank(line.severity) < level)
                    continue;
                zone.continuous |= rank(line.continuousLevel) >= level;
                zone.share = std::max(
                    zone.share,
                    double(levels[std::size_t(seg->profile)][i].count[std::size_t(level)]) /
                        double(profileCount));
            }
        // Zones come in order of depth and the comparison is strict, so among zones with the same
        // rule the shallowest decides. A zone whose rule is None is listed but cannot decide.
        if (zone.rule != PileRule::None &&
            (result.decidingZone < 0 ||
             order(zone.rule) < order(result.reasons[std::size_t(result.decidingZone)].rule)))
            result.decidingZone = z;
        result.reasons.push_back(std::move(zone));
    }
    // Without a deciding zone the pile is class I, even if it has slight zones.
    result.suggestedClass = result.decidingZone >= 0
                                ? result.reasons[std::size_t(result.decidingZone)].zoneClass
                                : PileClass::I;
    // A class set by hand takes precedence and is flagged as such even when it equals the
    // suggestion, which is kept beside it.
    result.classSetByHand = decisions.finalClass.has_value();
    result.finalClass = decisions.finalClass.value_or(result.suggestedClass);
    return result;
}

} // namespace vardex
