/*
 * Turns the pile options of the command line into settings, with two rounds of checks.
 * takePileSetting tests a number alone as it is taken and stores it in the criteria;
 * settingsOrExit then lays the criteria over a base and lets checkPileSettings judge the
 * combination. Both report a mistake through usageError. pileSettingOptions offers the same option
 * names with their help text.
 */
#include "PileOptions.h"

#include <charconv>
#include <cmath>

#include "TextFormat.h"

namespace vardex::cli {

namespace {

std::string formatShortest(double v) {
    return strprintf("%g", v);
}

// A number of the criteria, as typed: the whole text must be the number and lie within
// [min, max]. Kept as a double, so that 0.95 is the 0.95 the rules compare with.
double parseSetting(const std::string& text, const std::string& what, double min, double max,
                    const char* unit) {
    // from_chars accepts no leading plus, so one is dropped: "+0.95" is read as "0.95". A plus
    // before another sign stays, so that "+-5" is refused and not read as -5.
    std::string_view t = text;
    if (t.size() > 1 && t[0] == '+' && t[1] != '-' && t[1] != '+')
        t.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // from_chars also reads "nan" and "inf". They have to stop here, because NaN would pass both
    // comparisons of the range test below.
    if (t.empty() || ec == std::errc::invalid_argument || end != t.data() + t.size() ||
        (ec == std::errc() && !std::isfinite(v)))
        usageError(what + " 需要一个数字，\"" + text + "\" 不是");
    // For "1e999" from_chars reports out of range and leaves v at 0, which is inside a range that
    // starts at 0, so ec is tested as well.
    if (ec == std::errc::result_out_of_range || v < min || v > max)
        usageError(what + " 的取值范围是 " + formatShortest(min) + " 到 " + formatShortest(max) +
                   unit + "，\"" + text + "\" 超出范围");
    return v;
}

} // namespace

std::vector<Option> pileSettingOptions() {
    const PileSettings d;
    return {
        {"--low-velocity", "V",
         "声速低限值 vL，0 到 20 km/s；声速低于它的测线为严重异常；默认不设"},
        {"--core-velocity", "V",
         "芯样（试件）平均声速 vp，0 到 20 km/s；剖面的 v0 不在 (vL, vp) 内时给出警告；默认不设"},
        {"--run-lines", "N",
         strprintf("连续异常：相邻 N 条及以上测线均异常，2 到 32767；默认 %d", d.runLines)},
        {"--obvious-ratio", "R",
         "声速比 v/vc 低于 R 为明显异常，0 到 1；默认 " + formatShortest(d.obviousRatio)},
        {"--severe-ratio", "R",
         "声速比 v/vc 低于 R 为严重异常，0 到 1，须小于明显异常的比值；默认 " +
             formatShortest(d.severeRatio)},
        {"--obvious-db", "D",
         "波幅低于临界值超过 D dB 为明显异常，0 到 100 dB；默认 " + formatShortest(d.obviousDb) +
             " dB"},
        {"--severe-db", "D",
         "波幅低于临界值超过 D dB 为严重异常，0 到 100 dB，须大于明显异常的值；默认 " +
             formatShortest(d.severeDb) + " dB"},
    };
}

// The value is taken from args only after the name has matched; when the result is false, args is
// untouched and the caller can try opt as something else.
bool takePileSetting(const std::string& opt, Args& args, PileCriteria& c) {
    if (opt == "--low-velocity")
        c.lowVelocity = parseSetting(args.value(), opt, 0, 20, " km/s");
    else if (opt == "--core-velocity")
        c.coreVelocity = parseSetting(args.value(), opt, 0, 20, " km/s");
    else if (opt == "--run-lines")
        c.runLines = int(parseInteger(args.value(), opt, 2, 32767));
    else if (opt == "--obvious-ratio")
        c.obviousRatio = parseSetting(args.value(), opt, 0, 1, "");
    else if (opt == "--severe-ratio")
        c.severeRatio = parseSetting(args.value(), opt, 0, 1, "");
    else if (opt == "--obvious-db")
        c.obviousDb = parseSetting(args.value(), opt, 0, 100, " dB");
    else if (opt == "--severe-db")
        c.severeDb = parseSetting(args.value(), opt, 0, 100, " dB");
    else
        return false;
    return true;
}

PileSettings settingsOrExit(const PileCriteria& criteria, const PileSettings& base) {
    const PileSettings s = criteria.over(base);
    if (std::optional<std::string> why = checkPileSettings(s))
        usageError(*why);
    return s;
}

} // namespace vardex::cli
