#pragma once
// The raw data file (*.CS) of the flaw detector: a 302-byte header and one 569-byte record
// per point, little-endian, no magic number. A load followed by a save gives back every
// header byte; only each record's 20 reserved bytes come back as zeros and each point's
// distance as the header's.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FileStamp.h"
#include "ProfileHeader.h"
#include "WriteResult.h"

namespace vardex {

class CProfile;

constexpr std::size_t kHeaderBytes = 302;
constexpr std::size_t kRecordBytes = 569;
// Where the header's point count (int16) stands: behind the fields that precede it in the
// file, which stores them without gaps.
constexpr std::size_t kPointCountOffset =
    sizeof(ProfileHeader::fileTag) + sizeof(ProfileHeader::headerText1) +
    sizeof(ProfileHeader::testDate) + sizeof(ProfileHeader::projectName) +
    sizeof(ProfileHeader::memberName) + sizeof(ProfileHeader::distance) +
    sizeof(ProfileHeader::startPosition) + sizeof(ProfileHeader::pointSpacing) +
    sizeof(ProfileHeader::columnCount) + sizeof(ProfileHeader::reserved1) +
    sizeof(ProfileHeader::samplingChannel) + sizeof(ProfileHeader::samplingPeriodCode) +
    sizeof(ProfileHeader::transmitVoltage) + sizeof(ProfileHeader::timeCorrection) +
    sizeof(ProfileHeader::reserved3);

enum class FileProblem {
    CannotOpen,         // refused: the file cannot be opened or read (or is a folder)
    NotRawFile,         // refused: a device or socket, or plainly a file of another kind
    TooShort,           // refused: shorter than the header
    NegativePointCount, // refused: the header's point count is below 0
    Truncated,          // loaded: fewer bytes than the point count needs; the rest is zero
    ExtraBytes,         // loaded: bytes after the last record, ignored
};

struct FileIssue {
    FileProblem kind;
    std::string message; // one line, for the user
};

struct ReadResult {
    bool loaded = false; // the profile was filled (possibly with warnings)
    std::vector<FileIssue> problems;
    // A regular file read whole: its size, time and hash as read (see FileStamp.h).
    std::optional<FileStamp> stamp;

    bool refused() const { return !loaded; }
    bool has(FileProblem kind) const;
    // All messages, one per line.
    std::string message() const;
};

// Fills an empty profile from the file at path. A refused file leaves the profile as it
// was. The caller recomputes afterwards.
//
// No more is read than the header announces (and, after it, a bounded look for bytes
// beyond the last record), so no input keeps the reader: a device or a socket is refused
// without being read, and a FIFO is read without blocking, its end being where the
// writer closes it or sends nothing for a couple of seconds.
//
// A file that has no raw data file's header is refused with "不是原始数据文件: …". No
// single sign decides, since a damaged raw file may show any one of them: known
// beginnings of other formats, a header that reads as text, text fields without their
// NUL, numbers no instrument writes (a sampling-period code far outside 0..7, a column
// count beyond the point count, positions and limits far out of any range), and a point
// count the file's size cannot hold. A file that merely ends early, runs on after its
// last record or announces more points than it holds still loads with its warning.
// stamp: make the file's stamp from the bytes read (ReadResult::stamp); a reader that never
// saves back (a command-line report) can spare the hash.
ReadResult readProfile(CProfile& profile, const std::string& path, bool stamp = true);
// The same from bytes already in memory.
ReadResult parseProfile(CProfile& profile, const std::uint8_t* data, std::size_t size);

// The file image of a profile.
std::vector<std::uint8_t> serializeProfile(const CProfile& profile);

// Writes the profile to path without ever destroying an existing file on failure.
// Done, or the failure with its kind and message.
WriteResult writeProfile(const CProfile& profile, const std::string& path);

} // namespace vardex
