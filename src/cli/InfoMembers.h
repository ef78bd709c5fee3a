#pragma once
// The members of `info --json` (and of `edit --json`, which reports the edited file the same
// way), with the keys later layers add to them.

#include <functional>
#include <string>
#include <vector>

#include "JsonWriter.h"
#include "LoadedFile.h"

namespace vardex::cli {

// What `info` shows after its own members. A later layer adds a key (for example the
// report's `reportPageCount`) by registering an InfoExtra in installInfoExtras() of
// main.cpp, before any command runs. `json` writes one or more key/value pairs into the
// info object; `text`, when set, appends lines ("报告页数: 5\n") to the text form.
struct InfoExtra {
    std::function<void(JsonWriter& json, const LoadedFile& file)> json;
    std::function<void(std::string& text, const LoadedFile& file)> text;
};
std::vector<InfoExtra>& infoExtras();

// The body of `info --json` for a loaded file, without the enclosing braces: file, header,
// stats, abnormalPointCount, warnings and the extras.
void writeInfoMembers(JsonWriter& json, const LoadedFile& file);

} // namespace vardex::cli
