/*
 * Sorts files into piles by a tube pair such as "1-2" read from the end of the member name or,
 * failing that, of the file name. Parsing runs from right to left, and what is left over is the
 * pile's name. The keys are then sorted so that the files of one pile stand side by side and a
 * single pass can cut them into groups. Repeated tube pairs and profiles beyond the limit are
 * refused with a reason. Only paths and names are used, never the files' contents.
 */
#include "PileGrouping.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

namespace vardex {

namespace {

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80"; // U+3000
constexpr std::string_view kFullWidthDash = "\xEF\xBC\x8D";    // U+FF0D －
constexpr std::string_view kProfileWord = "剖面";

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool startsWith(std::string_view s, std::string_view head) {
    return s.size() >= head.size() && s.substr(0, head.size()) == head;
}

// Plain comparisons accept UTF-8 bytes as they are; std::isspace depends on the locale and is
// undefined for negative char values.
bool isAsciiBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// ASCII and ideographic blanks may be mixed in any order. The ideographic one goes as three whole
// bytes, so no UTF-8 character is split.
std::string_view trimBlanksRight(std::string_view s) {
    for (;;) {
        if (!s.empty() && isAsciiBlank(s.back()))
            s.remove_suffix(1);
        else if (endsWith(s, kIdeographicSpace))
            s.remove_suffix(kIdeographicSpace.size());
        else
            return s;
    }
}

std::string_view trimBlanksLeft(std::string_view s) {
    for (;;) {
        if (!s.empty() && isAsciiBlank(s.front()))
            s.remove_prefix(1);
        else if (startsWith(s, kIdeographicSpace))
            s.remove_prefix(kIdeographicSpace.size());
        else
            return s;
    }
}

// The pile's name: blanks on both sides and joiners at the end go.
std::string_view trimPileName(std::string_view s) {
    s = trimBlanksLeft(s);
    // Each round drops trailing blanks and then at most one joiner: "A1 - _" becomes "A1 - ", "A1
    // " and then "A1".
    for (;;) {
        std::string_view t = trimBlanksRight(s);
        if (!t.empty() && (t.back() == '_' || t.back() == '-'))
            t.remove_suffix(1);
        else if (endsWith(t, kFullWidthDash))
            t.remove_suffix(kFullWidthDash.size());
        // t is always a prefix of s, so equal sizes mean that nothing was removed.
        if (t.size() == s.size())
            return s;
        s = t;
    }
}

// The digit at the end of s (ASCII or full-width ０-９): its value and byte length.
bool lastDigit(std::string_view s, int& value, std::size_t& bytes) {
    if (!s.empty() && s.back() >= '0' && s.back() <= '9') {
        value = s.back() - '0';
        bytes = 1;
        return true;
    }
    if (s.size() >= 3) {
        // The casts matter where char is signed: a negative value would never equal 0xEF.
        auto b0 = static_cast<unsigned char>(s[s.size() - 3]);
        auto b1 = static_cast<unsigned char>(s[s.size() - 2]);
        auto b2 = static_cast<unsigned char>(s[s.size() - 1]);
        if (b0 == 0xEF && b1 == 0xBC && b2 >= 0x90 && b2 <= 0x99) {
            value = b2 - 0x90;
            bytes = 3;
            return true;
        }
    }
    return false;
}

// A tube number of one or two digits at the end of s, removed from s; -1 when there is none
// (no digit, or a longer run of digits).
int takeTubeNumber(std::string_view& s) {
    int value = 0, scale = 1, digits = 0, d = 0;
    std::size_t bytes = 0;
    while (lastDigit(s, d, bytes)) {
        // A third digit rejects the whole run, so "2024" is no tube number. By then s has lost two
        // digits, so the caller must give up on s after -1.
        if (++digits > 2)
            return -1;
        // Digits arrive from the right: "12" adds 2 × 1, then 1 × 10.
        value += d * scale;
        scale *= 10;
        s.remove_suffix(bytes);
    }
    return digits == 0 ? -1 : value;
}

// Works on the text alone, without asking the disk. "a.dat" and "./a.dat" both give an empty
// folder, and "a/./b.dat" gives "a" once the trailing slash is gone; a lone "/" is kept.
std::string folderOf(const std::string& path) {
    std::string folder =
        std::filesystem::path(path).parent_path().lexically_normal().generic_string();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder == "." ? std::string() : folder;
}

std::string folderName(const std::string& folder) {
    return std::filesystem::path(folder).filename().generic_string();
}

std::string fileStem(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

} // namespace

// "P3-1-2剖面" gives pile "P3" and profile "1-2". The pile needs a separator before the first tube:
// "P31-2" reads as pile "P" with tubes 31 and 2. Blanks around the dash between the tubes are not
// accepted.
std::optional<ProfileDesignation> parseProfileDesignation(std::string_view text) {
    std::string_view s = trimBlanksRight(text);
    if (endsWith(s, kProfileWord))
        s = trimBlanksRight(s.substr(0, s.size() - kProfileWord.size()));
    int second = takeTubeNumber(s);
    if (second < 0)
        return std::nullopt;
    if (endsWith(s, "-"))
        s.remove_suffix(1);
    else if (endsWith(s, kFullWidthDash))
        s.remove_suffix(kFullWidthDash.size());
    else
        return std::nullopt;
    int first = takeTubeNumber(s);
    // Below 1 covers both the -1 of a failed read and a tube numbered 0.
    if (first < 1 || second < 1 || first == second)
        return std::nullopt;
    ProfileDesignation d;
    d.pile = std::string(trimPileName(s));
    // Rebuilt from the numbers, so "01-02" and full-width digits become "1-2", while "2-1" keeps
    // its order.
    d.profile = std::to_string(first) + "-" + std::to_string(second);
    d.firstTube = first;
    d.secondTube = second;
    return d;
}

PileKey pileKeyOf(const std::string& path, const std::string& memberName) {
    PileKey key;
    key.folder = folderOf(path);
    std::string stem = fileStem(path);
    std::optional<ProfileDesignation> d = parseProfileDesignation(memberName);
    // The member name wins; the file name is tried only when the member name has no designation.
    if (!d)
        d = parseProfileDesignation(stem);
    if (d) {
        // A bare "1-2" names no pile, so the folder stands in: "site/P3/1-2.dat" belongs to "P3".
        key.pile = d->pile.empty() ? folderName(key.folder) : d->pile;
        key.profile = d->profile;
        key.firstTube = d->firstTube;
        key.secondTube = d->secondTube;
    } else {
        std::string_view member = trimBlanksLeft(trimBlanksRight(memberName));
        key.pile = member.empty() ? stem : std::string(member);
    }
    return key;
}

int comparePileNames(std::string_view a, std::string_view b) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            // Digit runs are compared as text, never converted, so a long number cannot overflow.
            // "P9" comes before "P10" because its run is shorter.
            std::size_t ei = i, ej = j;
            while (ei < a.size() && digit(a[ei]))
                ++ei;
            while (ej < b.size() && digit(b[ej]))
                ++ej;
            // By value: skip leading zeros, then the longer run is larger, then digit by digit.
            std::size_t si = i, sj = j;
            // Stopping one short of the end keeps a digit, so "00" still counts as 0.
            while (si + 1 < ei && a[si] == '0')
                ++si;
            while (sj + 1 < ej && b[sj] == '0')
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            if (int c = a.substr(si, ei - si).compare(b.substr(sj, ej - sj)); c != 0)
                return c < 0 ? -1 : 1;
            // The runs may differ in length ("07" and "7"), hence a separate position for each
            // name.
            i = ei;
            j = ej;
            continue;
        }
        // Compared as unsigned, so that bytes of non-ASCII characters sort after ASCII on every
        // platform.
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Equal by value ("07" and "7"): the bytes decide, so that the order is total.
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

PileGroups groupPileFiles(const std::vector<PileFile>& files) {
    struct Entry {
        std::size_t index;
        PileKey key;
    };
    std::vector<Entry> entries;
    entries.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        entries.push_back({i, pileKeyOf(files[i].path, files[i].memberName)});

    // The smaller tube goes first, so "1-2" and "2-1" count as the same profile.
    auto tubePair = [](const PileKey& k) {
        return std::pair(std::min(k.firstTube, k.secondTube), std::max(k.firstTube, k.secondTube));
    };
    // Piles by folder and name; a file without a designation is a pile of its own, which
    // sorts after a pile of the same name that has profiles.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& x, const Entry& y) {
        if (int c = x.key.folder.compare(y.key.folder); c != 0)
            return c < 0;
        // The result is 0 only for identical names, which keeps this order in step with the plain
        // inequality test that ends a group below.
        if (int c = comparePileNames(x.key.pile, y.key.pile); c != 0)
            return c < 0;
        if (x.key.hasDesignation() != y.key.hasDesignation())
            return x.key.hasDesignation();
        if (tubePair(x.key) != tubePair(y.key))
            return tubePair(x.key) < tubePair(y.key);
        // Among files with the same tube pair, the first path in this order is the one kept.
        return files[x.index].path < files[y.index].path;
    });

    PileGroups out;
    for (std::size_t at = 0; at < entries.size();) {
        const PileKey& head = entries[at].key;
        if (!head.hasDesignation()) {
            out.piles.push_back({head.folder, head.pile, {entries[at].index}, {""}});
            ++at;
            continue;
        }
        PileGroup group{head.folder, head.pile, {}, {}};
        std::map<std::pair<int, int>, std::size_t> seen; // tube pair -> file kept
        std::size_t end = at;
        // The head passes its own test, so end moves at least one entry and the outer loop always
        // advances.
        for (; end < entries.size(); ++end) {
            const Entry& e = entries[end];
            if (!e.key.hasDesignation() || e.key.folder != head.folder || e.key.pile != head.pile)
                break;
            auto pair = tubePair(e.key);
            // Tested before the limit, so a repeat of a kept profile is reported as a repeat even
            // when the pile is full.
            if (auto it = seen.find(pair); it != seen.end()) {
                out.refused.push_back(
                    {e.index, "与 " + files[it->second].path + " 是同一剖面 " + e.key.profile});
            } else if (int(group.files.size()) >= kMaxPileProfiles) {
                out.refused.push_back({e.index, "桩 " + head.pile + " 的剖面超过 " +
                                                    std::to_string(kMaxPileProfiles) + " 个"});
            } else {
                seen.emplace(pair, e.index);
                group.files.push_back(e.index);
                group.profiles.push_back(e.key.profile);
            }
        }
        out.piles.push_back(std::move(group));
        at = end;
    }
    // Refusals were collected in pile order; this returns them to the order of the input files.
    std::sort(out.refused.begin(), out.refused.end(),
              [](const RefusedPileFile& a, const RefusedPileFile& b) { return a.file < b.file; });
    return out;
}

} // namespace vardex
