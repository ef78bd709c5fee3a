#pragma once
// The analysis file beside a raw test file: NAME.CS.vardex, JSON in UTF-8. The raw format
// has no room for what the engineer decides, so that goes here and the raw file stays
// byte-compatible with the instrument: the 引入 mode's typed critical and adjacent-point
// values, where each point's sound time came from (the instrument, a hand pick, the
// automatic picker with its status and quality), and for a pile the profile's designation,
// the engineer's severity overrides, a hand-entered velocity critical value and the final
// class.
//
// The file records the size and hash of the raw file it was written with. A missing
// analysis file is normal; a damaged one, one of another format version, or one whose raw
// file changed underneath it is not applied, and the load says why (the raw file always
// loads).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FileStamp.h"
#include "MeasPoint.h"
#include "PileAnalysis.h"
#include "WriteResult.h"

namespace vardex {

class CProfile;

constexpr int kAnalysisFormatVersion = 1;

// The raw file an analysis belongs to: its size and a 64-bit hash of its bytes.
struct RawFingerprint {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
    bool operator==(const RawFingerprint&) const = default;
};
// Of a raw file's bytes in memory, or of its stamp (the same size and hash).
RawFingerprint fingerprintOf(const void* data, std::size_t size);
RawFingerprint fingerprintOf(const FileStamp& stamp);
// The fingerprint of the file at path; nullopt when it cannot be read.
std::optional<RawFingerprint> fingerprintOfFile(const std::string& path);

// A point whose sound time did not come from the instrument.
struct PointArrivalRecord {
    int index = 0; // 0-based point index
    ArrivalOrigin origin = ArrivalOrigin::Instrument;
    PickStatus status = PickStatus::None;
    float quality = 0;
    bool operator==(const PointArrivalRecord&) const = default;
};

// The engineer's severity of one line of a pile profile, replacing the computed one.
struct SeverityOverride {
    int index = 0;        // 0-based point index
    std::string severity; // "none", "slight", "obvious", "severe"
    bool operator==(const SeverityOverride&) const = default;
};

struct AnalysisRecord {
    // 引入 mode: the critical and adjacent-point values the engineer typed.
    bool hasImportedLimits = false;
    float velocityCritical = 0;
    float amplitudeCritical = 0;
    float velocityAdjacent = 0;
    float amplitudeAdjacent = 0;

    std::vector<PointArrivalRecord> arrivals; // ascending index, instrument points left out

    // Pile analysis (empty when the test was never analysed as part of a pile).
    std::string pileName;
    std::string designation;            // "1-2"
    std::vector<std::string> pileFiles; // the pile's raw files, names in the same folder
    std::vector<SeverityOverride> overrides;
    std::optional<double> velocityCriticalByHand; // km/s
    std::string finalClass;                       // "I".."IV", empty: the suggested class
    // The settings the pile's criteria ran with, when the engineer changed any of them.
    std::optional<PileSettings> pileSettings;

    bool empty() const;
    bool operator==(const AnalysisRecord&) const = default;
};

// NAME.CS -> NAME.CS.vardex
std::string analysisPathFor(const std::string& rawPath);

// The record of a profile as it stands: its 引入 values (when judged so) and the origin of
// each point's sound time. Pile fields are left for the caller.
AnalysisRecord captureAnalysis(const CProfile& profile);
// Puts a record's 引入 values and point origins into a freshly loaded profile (after its
// recompute). Points outside the profile are ignored; the modified state is left alone.
void applyAnalysis(CProfile& profile, const AnalysisRecord& record);

enum class AnalysisStatus {
    Missing, // no analysis file: normal
    Loaded,  // read and matching its raw file
    Damaged, // not JSON, or not the analysis file's shape
    Foreign, // another format or version
    Stale,   // the raw file changed since the analysis was written
    Unreadable,
};

struct AnalysisLoad {
    AnalysisStatus status = AnalysisStatus::Missing;
    AnalysisRecord record;
    std::string warning; // one line for the user when the file was not applied
    bool applied() const { return status == AnalysisStatus::Loaded; }
};

std::string serializeAnalysis(const AnalysisRecord& record, const RawFingerprint& raw);
AnalysisLoad parseAnalysis(const std::string& text, const RawFingerprint& raw,
                           const std::string& displayPath = {});
// Reads the analysis file of the raw file at rawPath, checked against raw.
AnalysisLoad readAnalysisFile(const std::string& rawPath, const RawFingerprint& raw);
// Writes (atomically) the analysis file of rawPath; an empty record removes a stale one
// instead, so a test with nothing to record leaves no file behind.
WriteResult writeAnalysisFile(const std::string& rawPath, const AnalysisRecord& record,
                              const RawFingerprint& raw);

// --- with the raw file ------------------------------------------------------------------------
// Reads the analysis file of the raw file at rawPath, just loaded into profile (after its
// recompute), and applies it when it matches the raw file. The load says how it went; its
// record is the whole file's (the pile's fields for the caller to keep).
// stamp: the raw file's as the load read it (else it is read again, should an analysis file
// be there).
AnalysisLoad loadAnalysisFor(CProfile& profile, const std::string& rawPath,
                             const std::optional<FileStamp>& stamp = std::nullopt);

// The pile's fields of from (name, designation, files, overrides, hand v_c, final class,
// settings) in to.
void copyPileFields(const AnalysisRecord& from, AnalysisRecord& to);

struct ProfileSaveResult {
    WriteResult result;      // done, or the first failure
    bool rawWritten = false; // the raw file holds the profile now (even if the analysis failed)
    std::optional<FileStamp> stamp; // of the raw file written (a regular file)
};
// Saves the profile to rawPath and, beside it, its analysis file (its arrival marks and 引入
// values with the pile's fields of extras) with the fingerprint of the bytes just written:
// both files are complete before either replaces what was there, and the raw file goes
// first. A profile with nothing to record removes a stale analysis file; a raw file
// written to a stream (standard output, a device) gets none.
ProfileSaveResult writeProfileWithAnalysis(const CProfile& profile, const std::string& rawPath,
                                           const AnalysisRecord& extras = {});

const char* arrivalOriginName(ArrivalOrigin origin); // "instrument", "hand", "automatic"
const char* pickStatusName(PickStatus status);       // "none", "picked", "unreliable", "noSignal"

} // namespace vardex
