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
    std::vector<std::string> warnings;
    CProfile& profile() const { return *doc->currentProfile(); }
};

// A refused file throws CliError(kExitBadFile) with its one-line message; warnings
// (truncated, extra bytes) are printed to stderr and kept for the JSON.
LoadedFile loadFile(const std::string& path);

// Loads path into the document's next slot, as another profile of the same pile; a refused
// file throws as loadFile does, warnings are printed and kept.
void addProfileFile(LoadedFile& file, const std::string& path);

// Writes the profile to path (temporary file and rename); CliError(kExitBadFile) on failure.
void saveFile(const CProfile& profile, const std::string& path);

} // namespace vardex::cli
