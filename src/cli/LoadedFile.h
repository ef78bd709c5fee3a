#pragma once
// Loading a raw data file as the window loads it, and saving one, for the commands of
// vardex-cli.

#include <memory>
#include <string>
#include <vector>

#include "CVardexDoc.h"

namespace vardex::cli {

// A raw data file loaded as the window loads it (the document reads it and recomputes).
struct LoadedFile {
    std::string path;
    std::unique_ptr<CVardexDoc> doc;
    std::vector<std::string> warnings; // the analysis file's, when it was not used, among them
    CProfile& profile() const { return *doc->currentProfile(); }
    const AnalysisLoad& analysis() const { return doc->analysisLoad(0); }
};

// A refused file throws CliError(kExitBadFile) with its one-line message; warnings
// (truncated, extra bytes) are printed to stderr and kept for the JSON.
LoadedFile loadFile(const std::string& path);

// Raw data files loaded as the profiles of one pile, in the order given, as the window
// loads several files: the first replaces, the others join (with the engineer's decisions
// from their analysis files). More than six files is a usage error, a refused file throws as
// loadFile does. path is the first file's.
LoadedFile loadPile(const std::vector<std::string>& paths);

// Writes the profile to path (temporary file and rename) with its analysis file beside it
// (PATH.vardex: the arrival marks, the 引入 values and the pile's fields of extras; a stale
// one goes when there is nothing to keep); CliError(kExitBadFile) on failure.
void saveFile(const CProfile& profile, const std::string& path, const AnalysisRecord& extras = {});
// The loaded file's profile to path, the pile's fields of its analysis file kept.
void saveFile(const LoadedFile& file, const std::string& path);

// Whether saving to path writes to where standard output goes: "-", or a stream that is
// standard output itself (/dev/stdout, the pipe or terminal it is). A command whose OUT is
// there prints nothing else on standard output, or the test would not be readable.
bool writesToStandardOutput(const std::string& path);

} // namespace vardex::cli
