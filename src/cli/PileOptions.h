#pragma once
// The options of the pile criteria, shared by `pile` and `batch`: the low-limit velocity,
// the cores' velocity, the run length of a continuous zone and the severity thresholds.

#include <string>
#include <vector>

#include "Args.h"
#include "PileAnalysis.h"

namespace vardex::cli {

// The options, a line of help each with its unit and default.
std::vector<Option> pileSettingOptions();

// When opt is one of those options, takes its value into settings and returns true.
bool takePileSetting(const std::string& opt, Args& args, PileSettings& settings);

// After every option is taken: settings that cannot be used together are a usage error.
void checkPileSettingsOrExit(const PileSettings& settings);

} // namespace vardex::cli
