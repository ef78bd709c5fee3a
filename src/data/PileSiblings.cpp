/*
 * Finds the files beside a raw file that hold the other profiles of its pile. The opened file and
 * each candidate get their key from the same pileKeyOf, so the two are compared by one set of
 * naming rules. Candidates are filtered by file name first, since reading a member name means
 * opening the file. A candidate whose name cannot be read is passed over, and the search goes on.
 */
#include "PileSiblings.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "GbkText.h"
#include "PileGrouping.h"
#include "ProfileHeader.h"
#include "RawFile.h"

namespace vardex {

namespace {

// Where the member name lies in the header: after the file tag, the header text, the date
// and the project name.
constexpr std::size_t kMemberNameOffset = 3 + 10 + 21 + 100;
// Follows the struct by itself, while the offset above (134) is a sum of literals that must be
// kept in step with the header's layout.
constexpr std::size_t kMemberNameSize = sizeof(ProfileHeader::memberName);

// Four characters are the least: one for the name and three for the extension.
bool isRawFileName(const std::string& name) {
    if (name.size() < 4 || name.front() == '.')
        return false;
    const std::string tail = name.substr(name.size() - 3);
    return tail[0] == '.' && (tail[1] == 'c' || tail[1] == 'C') &&
           (tail[2] == 's' || tail[2] == 'S');
}

} // namespace

std::optional<std::string> readMemberName(const std::string& path) {
    // Never blocks: a FIFO or a device is not opened for reading beyond a look at its kind.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    // Checked on the open descriptor, so the kind and size belong to the very file that is read
    // below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size < static_cast<off_t>(kHeaderBytes)) {
        ::close(fd);
        return std::nullopt;
    }
    char field[kMemberNameSize];
    std::size_t got = 0;
    // pread may deliver less than asked or be interrupted by a signal, so the loop continues where
    // it stopped. An error or an early end leaves the field short, and the name is then given up.
    while (got < sizeof field) {
        const ssize_t n = ::pread(fd, field + got, sizeof field - got,
                                  static_cast<off_t>(kMemberNameOffset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    if (got < sizeof field)
        return std::nullopt;
    return gbkToUtf8(fieldBytes(field, sizeof field));
}

std::vector<std::string> findPileSiblings(const std::string& path, const std::string& memberName) {
    namespace fs = std::filesystem;
    const PileKey own = pileKeyOf(path, memberName);
    if (!own.hasDesignation())
        return {};
    // Puts the smaller tube first, so 2-1 and 1-2 both become (1, 2).
    auto pairOf = [](const PileKey& k) {
        return std::pair(std::min(k.firstTube, k.secondTube), std::max(k.firstTube, k.secondTube));
    };
    const fs::path self = fs::path(path).lexically_normal();
    // A bare file name has an empty parent path, which cannot be iterated; "." stands for it here
    // only.
    fs::path folder = self.parent_path();
    if (folder.empty())
        folder = ".";
    std::vector<std::string> names;
    std::error_code error;
    // The error_code forms report a failure without throwing. A failure midway ends the loop, and
    // the names gathered so far are still used.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (isRawFileName(name) && it->path().lexically_normal() != self)
            names.push_back(name);
    }
    // Directory order is unspecified; sorting makes the choice between two files of one pair
    // repeatable.
    std::sort(names.begin(), names.end());
    // Tube pair -> the first file of that pair.
    std::map<std::pair<int, int>, std::string> found;
    for (const std::string& name : names) {
        // Built from self's parent and not from folder, so a bare name stays bare and its key's
        // folder can equal own.folder.
        const std::string file = (self.parent_path() / name).string();
        const std::optional<std::string> member = readMemberName(file);
        if (!member)
            continue;
        const PileKey key = pileKeyOf(file, *member);
        if (!key.hasDesignation() || key.pile != own.pile || key.folder != own.folder ||
            pairOf(key) == pairOf(own))
            continue;
        // emplace leaves an existing entry alone, so the first name of a pair wins.
        found.emplace(pairOf(key), file);
    }
    std::vector<std::string> siblings;
    // The map yields the pairs in ascending order, so the cut after five drops the highest ones.
    for (const auto& [pair, file] : found)
        if (int(siblings.size()) < kMaxPileProfiles - 1)
            siblings.push_back(file);
    return siblings;
}

} // namespace vardex
