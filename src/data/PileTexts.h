#pragma once
// The words of a pile's verdict, in one place for the depth-curve picture, the report's
// 桩身完整性分析 pages and whatever else shows a PileResult: zones, the class and the rule
// that gave it, the critical values and the settings the criteria ran with. UTF-8.

#include <optional>
#include <string>
#include <vector>

#include "PileAnalysis.h"

namespace vardex {

// A value with decimals, or "—" when there is none.
std::string pileValueText(const std::optional<double>& value, int decimals);

// "5.20～6.00" (m, two decimals; one depth alone when the zone is one line deep).
std::string zoneDepthText(const PileZone& zone);
// The zone's profiles by name, separated by blanks ("1-2 1-3"); "全部剖面" when the zone
// crosses every profile of a pile of more than one.
std::string zoneProfilesText(const PileResult& result, const PileZone& zone);
// The abnormal parameters: "声速、波幅、PSD、无首波" as far as they apply.
std::string zoneParametersText(const PileZone& zone);
// "连续" or "不连续", at the level the zone's rule is judged at.
std::string zoneContinuityText(const PileZone& zone);
// The lateral share as a percentage, "50%".
std::string shareText(double share);
// One line for a zone: "5.20～6.00 m  1-2 1-3  严重  连续  横向 33%".
std::string zoneSummaryText(const PileResult& result, const PileZone& zone);
// What gave the suggested class: "第 2 处（深度 5.20～6.00 m）：严重异常连续"; for a pile of
// class I without an abnormal line "各剖面均无异常测线", with slight lines only the rule's text.
std::string verdictBasisText(const PileResult& result);

// "4.123 km/s，取各剖面 v0 的平均值" and its like: the velocity critical value and where it
// comes from.
std::string velocityCriticalText(const PileResult& result);
// The settings of the criteria, one short line each, as the result carries them.
std::vector<std::string> pileSettingsLines(const PileSettings& settings);

} // namespace vardex
