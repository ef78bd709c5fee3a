#pragma once
// Which raw files are the profiles (剖面) of one pile. A pile with three or four access tubes
// is tested as three or six profiles, one raw file each, named after the tube pair: the
// member name (试块名称) or the file name ends in a profile designation, two tube numbers
// joined by a dash, optionally followed by "剖面" ("24#桩 2-3剖面" is pile "24#桩", profile
// "2-3"). Files of one folder with the same pile name are one pile.
//
// Decisions of this module, as a testing engineer expects them:
// - The designation is looked for in the member name first; when the member name has none
//   (empty, or a name such as "24#桩" alone) the file name without its extension is tried.
// - Tube numbers are one or two digits (ASCII or full-width), the dash is "-" or "－",
//   trailing blanks (ASCII or the ideographic space) are ignored. A longer digit run
//   ("2023-12") or the same tube twice ("1-1") is no designation.
// - The pile's name is the text before the designation with blanks and trailing joiners
//   ("_", "-", "－") trimmed: "24#桩_1-2" is pile "24#桩". When nothing stands before the
//   designation ("1-2.CS" in a folder "24#桩"), the folder's own name is the pile's name.
// - A file without a designation is a pile of its own, named by its member name or, when
//   that is empty, by its file name.
// - Profiles 1-2 and 2-1 are the same tube pair: a second file of a pair is refused, and so
//   is every file beyond the sixth of a pile (profiles ordered by their tube pair, then by
//   path; the first six are kept).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardex {

// At most this many profiles make one pile (four tubes give six).
constexpr int kMaxPileProfiles = 6;

struct ProfileDesignation {
    std::string pile;    // the text before the designation, trimmed (UTF-8); may be empty
    std::string profile; // "2-3": the tube numbers in ASCII digits, in the order written
    int firstTube = 0;
    int secondTube = 0;
};

// The designation at the end of a UTF-8 text, or none.
std::optional<ProfileDesignation> parseProfileDesignation(std::string_view text);

// Which pile a raw file belongs to.
struct PileKey {
    std::string folder;  // the file's folder, lexically normalised ("" for a bare file name)
    std::string pile;    // the pile's name (see the decisions above)
    std::string profile; // the designation, or "" for a file that is a pile of its own
    int firstTube = 0, secondTube = 0;
    bool hasDesignation() const { return !profile.empty(); }
};
// path: the file's path; memberName: its 试块名称 as UTF-8.
PileKey pileKeyOf(const std::string& path, const std::string& memberName);

struct PileFile {
    std::string path;
    std::string memberName; // UTF-8
};

struct PileGroup {
    std::string folder;
    std::string pile;
    std::vector<std::size_t> files;    // indices into the input list, in profile order
    std::vector<std::string> profiles; // the designation of each file ("" for a lone file)
};

struct RefusedPileFile {
    std::size_t file = 0; // index into the input list
    std::string reason;   // Chinese, for the user
};

struct PileGroups {
    std::vector<PileGroup> piles; // by folder, then by pile name (numbers in names by value)
    std::vector<RefusedPileFile> refused;
};

// Groups files into piles: same folder and same pile name; see the decisions above.
PileGroups groupPileFiles(const std::vector<PileFile>& files);

// Orders pile names as a person reads them: digit runs by value ("2#桩" before "10#桩"),
// everything else byte by byte. Negative, zero or positive.
int comparePileNames(std::string_view a, std::string_view b);

} // namespace vardex
