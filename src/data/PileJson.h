#pragma once
// The JSON of a pile's analysis: what `vardex-cli pile --json` prints, what `info --json`
// carries under "pile" and what every pile of the batch summary holds. One writer, so the
// three never drift apart.
//
// {"pile", "class", "pileVelocityCritical", "profiles": [{"file", "name", "velocityMean",
//  "velocityStdDev", "velocityCv", "lambda", "excludedLow", "excludedHigh",
//  "velocityProfileCritical", "velocityCritical", "amplitudeMean", "amplitudeCritical",
//  "lines": [{"point", "depth", "velocity", "amplitude", "psd", "frequency",
//  "velocityAbnormal", "amplitudeAbnormal", "severity"}]}], "reasons": [...],
//  "settings": {...}, "warnings": [...]}
//
// "class" is the final class (the engineer's when set, else the suggested one). Values that
// a profile does not have (no velocity criterion) are null. "reasons" lists every zone by
// depth: its depths (m), the profiles it crosses by name, the abnormal parameters, its
// worst severity, the rule that gave its class and whether the zone decided the pile's
// class. "warnings" are the analysis' texts for the user, then the caller's (a file read
// with a warning).

#include <string>
#include <vector>

#include "JsonWriter.h"
#include "PileAnalysis.h"

namespace vardex {

// The members of the pile's object, without its braces; extraWarnings follow the
// analysis' own warnings.
void writePileMembers(JsonWriter& json, const PileResult& pile,
                      const std::vector<std::string>& extraWarnings = {});
// The pile as one object.
void writePileJson(JsonWriter& json, const PileResult& pile,
                   const std::vector<std::string>& extraWarnings = {});

} // namespace vardex
