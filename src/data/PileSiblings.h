#pragma once
// The other profiles of a pile beside one raw file: when the engineer opens "24#桩 1-2剖面",
// the folder's other raw files of pile "24#桩" (PileGrouping.h) are the ones to offer.

#include <optional>
#include <string>
#include <vector>

namespace vardex {

// The 试块名称 of the raw file at path, as UTF-8, from its header alone; none when the file
// is not a regular file or is shorter than a header.
std::optional<std::string> readMemberName(const std::string& path);

// The raw data files (*.CS in any letter case, not hidden) of path's folder that are other
// profiles of the pile path belongs to (memberName: its 试块名称, UTF-8): same pile name, a
// profile designation of another tube pair. Ordered by tube pair; of two files of one pair
// the first by name; at most five (a pile has six profiles). Empty when path has no
// designation or its folder cannot be read.
std::vector<std::string> findPileSiblings(const std::string& path, const std::string& memberName);

} // namespace vardex
