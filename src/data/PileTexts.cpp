/*
 * Words a pile's analysis and its settings for the user, in Chinese. Small functions format one
 * value or one aspect of a zone, and the summary and verdict lines are put together from them, so
 * a change to one wording carries through. The functions only read their arguments and keep no
 * state. Profile and zone indices are checked before use, and values that are absent or not finite
 * appear as a dash where the helpers expect them.
 */
#include "PileTexts.h"

#include <cmath>

#include "TextFormat.h"

namespace vardex {

// The finite check keeps "nan" and "inf" out of the text.
std::string pileValueText(const std::optional<double>& value, int decimals) {
    if (!value || !std::isfinite(*value))
        return "—";
    return formatFixed(*value, decimals);
}

std::string zoneDepthText(const PileZone& zone) {
    const std::string from = formatFixed(zone.depthFrom, 2);
    const std::string to = formatFixed(zone.depthTo, 2);
    // Compares the rounded texts, not the numbers: 3.001 and 3.004 both read "3.00" and give a
    // single depth, not a range.
    return from == to ? from : from + "～" + to;
}

std::string zoneProfilesText(const PileResult& result, const PileZone& zone) {
    const std::size_t all = result.profiles.size();
    // Decided by count alone, so it relies on zone.profiles holding no index twice. A pile with
    // one profile gets that profile's name.
    if (all > 1 && zone.profiles.size() == all)
        return "全部剖面";
    std::string out;
    for (int j : zone.profiles) {
        if (j < 0 || std::size_t(j) >= all)
            continue;
        if (!out.empty())
            out += ' ';
        out += result.profiles[std::size_t(j)].name;
    }
    return out;
}

std::string zoneParametersText(const PileZone& zone) {
    std::string out;
    auto add = [&out](bool on, const char* word) {
        if (!on)
            return;
        if (!out.empty())
            out += "、";
        out += word;
    };
    // Velocity gives way to the missing arrival, so a zone never shows both.
    add(zone.velocity && !zone.noArrival, "声速");
    add(zone.amplitude, "波幅");
    add(zone.psd, "PSD");
    add(zone.noArrival, "无首波");
    // A zone with no abnormal parameter can still exist through a manual judgement, and is then
    // labelled as such.
    if (out.empty())
        out = zone.overridden ? "人工判定" : "—";
    return out;
}

std::string zoneContinuityText(const PileZone& zone) {
    return zone.continuous ? "连续" : "不连续";
}

std::string shareText(double share) {
    if (!std::isfinite(share))
        return "—";
    // The share is a fraction: 0.5 reads "50%".
    return strprintf("%.0f%%", share * 100.0);
}

std::string zoneSummaryText(const PileResult& result, const PileZone& zone) {
    return zoneDepthText(zone) + " m  " + zoneProfilesText(result, zone) + "  " +
           severityLabel(zone.severity) + "  " + zoneContinuityText(zone) + "  横向 " +
           shareText(zone.share);
}

// Three outcomes: the deciding zone with its rule, no abnormal lines when there are no zones, or
// the label of PileRule::None when zones exist but none decided.
std::string verdictBasisText(const PileResult& result) {
    const int z = result.decidingZone;
    if (z >= 0 && std::size_t(z) < result.reasons.size()) {
        const PileZone& zone = result.reasons[std::size_t(z)];
        // Zones are counted from 1 for the reader, so decidingZone 0 is shown as the first.
        return strprintf("第 %d 处（深度 %s m）：", z + 1, zoneDepthText(zone).c_str()) +
               ruleLabel(zone.rule);
    }
    if (result.reasons.empty())
        return "各剖面均无异常测线";
    return ruleLabel(PileRule::None);
}

// Only the first two sources have one value for the whole pile; the per-profile case leaves the
// switch and names no number.
std::string velocityCriticalText(const PileResult& result) {
    switch (result.velocityCriticalSource) {
    case VelocityCriticalSource::Hand:
        return pileValueText(result.pileVelocityCritical, 3) + " km/s，人工输入";
    case VelocityCriticalSource::PileMean:
        return pileValueText(result.pileVelocityCritical, 3) + " km/s，取各剖面 v0 的平均值";
    case VelocityCriticalSource::PerProfile:
        break;
    }
    return "各剖面取本剖面的 v0";
}

std::vector<std::string> pileSettingsLines(const PileSettings& s) {
    const std::string obvious = formatFixed(s.obviousRatio, 2);
    const std::string severe = formatFixed(s.severeRatio, 2);
    const std::string obviousDb = formatFixed(s.obviousDb, 1);
    const std::string severeDb = formatFixed(s.severeDb, 1);
    std::vector<std::string> lines;
    // The limits are worded without overlap: a ratio equal to the severe limit is still 明显, and
    // one equal to the obvious limit is 轻微.
    lines.push_back("声速比 v/vc：≥ " + obvious + " 轻微，" + severe + "～" + obvious +
                    " 明显，< " + severe + " 严重");
    lines.push_back("波幅差 Ac−A：≤ " + obviousDb + " dB 轻微，" + obviousDb + "～" + severeDb +
                    " dB 明显，> " + severeDb + " dB 严重");
    lines.push_back("波幅临界值 Ac = Am − " + formatFixed(s.amplitudeDropDb, 1) +
                    " dB；连续：相邻 " + strprintf("%d", s.runLines) + " 条及以上测线");
    // Both values are optional inputs, and an unset one is stated as 未设 so that the line keeps its
    // form.
    lines.push_back(std::string("声速低限值 vL：") +
                    (s.lowVelocity ? formatFixed(*s.lowVelocity, 3) + " km/s" : "未设") +
                    "；芯样平均声速 vp：" +
                    (s.coreVelocity ? formatFixed(*s.coreVelocity, 3) + " km/s" : "未设"));
    // Threshold and severity are given only when the criterion is in use; otherwise the line says
    // that PSD is merely displayed.
    if (s.psdCriterion)
        lines.push_back("PSD 判据：PSD > " + formatFixed(s.psdThreshold, 0) + " us²/m 为" +
                        severityLabel(s.psdSeverity) + "异常");
    else
        lines.push_back("PSD 判据：未采用（仅显示）");
    return lines;
}

} // namespace vardex
