#pragma once
// The options of the pile criteria, shared by `pile` and `batch`: the low-limit velocity,
// the cores' velocity, the run length of a continuous zone and the severity thresholds.
// They are laid over the settings the pile already has (the engineer's, from the analysis
// files, else the defaults): an option not given leaves its setting as it is.

#include <string>
#include <vector>

#include "Args.h"
#include "PileAnalysis.h"

namespace vardex::cli {

// The options, a line of help each with its unit and default.
std::vector<Option> pileSettingOptions();

// When opt is one of those options, takes its value into criteria and returns true.
bool takePileSetting(const std::string& opt, Args& args, PileCriteria& criteria);

// The criteria over base; settings that cannot be used together are a usage error. Called
// with the defaults before any file is read, so that a plain mistake stops at once.
PileSettings settingsOrExit(const PileCriteria& criteria, const PileSettings& base = {});

} // namespace vardex::cli
