/*
 * Keeps what the raw format is not used for here (arrival marks, imported limits, pile decisions)
 * in a JSON file beside the raw file, tied to it by size and hash. Saving captures a record from
 * the profile, adds the pile fields and serializes it with the fingerprint of the raw bytes.
 * Loading compares that fingerprint first and applies the record only when it matches, so marks
 * never land on changed data. A damaged, foreign or stale file yields a warning and an empty
 * record, and the raw data loads without it.
 */
#include "AnalysisFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "AtomicFile.h"
#include "CProfile.h"
#include "RawFile.h"
#include "TextFormat.h"

namespace vardex {

using json = nlohmann::ordered_json;

namespace {

constexpr const char* kFormatName = "vardex-analysis";

// Fixed at 16 lowercase digits with leading zeros, the one form parseHash accepts: 255 becomes
// "00000000000000ff".
std::string hashText(std::uint64_t hash) {
    return strprintf("%016llx", (unsigned long long)hash);
}

// Sixteen digits of four bits fill the 64 bits exactly, so the shift cannot lose any. Uppercase
// digits are refused. On failure out may hold a partial value and must not be used.
bool parseHash(const std::string& text, std::uint64_t& out) {
    if (text.size() != 16)
        return false;
    out = 0;
    for (char c : text) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0)
            return false;
        out = out << 4 | std::uint64_t(d);
    }
    return true;
}

// Both tables are indexed by the enumerator's value, for writing and for reading. Their order must
// follow the enums, and a new enumerator needs its name here, or the name functions read past the
// end.
const char* const kOriginNames[] = {"instrument", "hand", "automatic"};
const char* const kStatusNames[] = {"none", "picked", "unreliable", "noSignal"};

template <typename E, std::size_t N>
std::optional<E> enumFromName(const std::string& name, const char* const (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (name == names[i])
            return static_cast<E>(i);
    return std::nullopt;
}

bool isSeverityName(const std::string& s) {
    return s == "none" || s == "slight" || s == "obvious" || s == "severe";
}

// The empty text is valid because serializeAnalysis writes finalClass even when no class was
// chosen.
bool isClassName(const std::string& s) {
    return s.empty() || s == "I" || s == "II" || s == "III" || s == "IV";
}

// A float stored in JSON: finite values only (the file never holds NaN or infinity).
bool readFloat(const json& j, const char* key, float& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number())
        return false;
    double v = it->get<double>();
    // The bound lies just under the largest float, so the narrowing below cannot overflow to
    // infinity. On false, out keeps its old value.
    if (!std::isfinite(v) || std::fabs(v) > 3.4e38)
        return false;
    out = static_cast<float>(v);
    return true;
}

// A stored float as the JSON number with the fewest digits that reads back to it ("3.85",
// not "3.8499999046325684").
double shortest(float v) {
    char text[32];
    // Given a float, to_chars yields the shortest digits that identify it as a float; passing a
    // double would bring the long tail back. It writes no terminator, which strtod needs.
    auto end = std::to_chars(text, text + sizeof text, v).ptr;
    *end = '\0';
    return std::strtod(text, nullptr);
}

// Throws std::runtime_error on a shape the file may not have.
[[noreturn]] void bad(const std::string& what) {
    throw std::runtime_error(what);
}

// A number of the pile's settings: finite, else the file is damaged.
double settingNumber(const json& settings, const char* key, double fallback) {
    // A missing key keeps the fallback, so a file without it still loads. A null is not a number
    // and counts as damage; settingLimit handles null itself before calling this.
    auto it = settings.find(key);
    if (it == settings.end())
        return fallback;
    if (!it->is_number() || !std::isfinite(it->get<double>()))
        bad(std::string("pile.settings.") + key);
    return it->get<double>();
}

// Null and a missing key both mean that no limit is set, which differs from a limit of 0.
std::optional<double> settingLimit(const json& settings, const char* key) {
    auto it = settings.find(key);
    if (it == settings.end() || it->is_null())
        return std::nullopt;
    return settingNumber(settings, key, 0);
}

// The settings as they are stored; settings the criteria cannot run with count as damage.
PileSettings settingsFromJson(const json& j) {
    if (!j.is_object())
        bad("pile.settings");
    PileSettings s;
    s.lowVelocity = settingLimit(j, "lowVelocity");
    s.coreVelocity = settingLimit(j, "coreVelocity");
    // Read as a double so that a fraction can be noticed: 3.0 passes, 3.5 is damage. The range is
    // tested before the cast, since converting a double that does not fit an int is undefined.
    const double run = settingNumber(j, "runLines", s.runLines);
    if (run != std::floor(run) || run < 2 || run > kMaxPoints)
        bad("pile.settings.runLines");
    s.runLines = int(run);
    s.obviousRatio = settingNumber(j, "obviousRatio", s.obviousRatio);
    s.severeRatio = settingNumber(j, "severeRatio", s.severeRatio);
    s.obviousDb = settingNumber(j, "obviousDb", s.obviousDb);
    s.severeDb = settingNumber(j, "severeDb", s.severeDb);
    s.amplitudeDropDb = settingNumber(j, "amplitudeDropDb", s.amplitudeDropDb);
    if (auto it = j.find("psdCriterion"); it != j.end()) {
        if (!it->is_boolean())
            bad("pile.settings.psdCriterion");
        s.psdCriterion = it->get<bool>();
    }
    s.psdThreshold = settingNumber(j, "psdThreshold", s.psdThreshold);
    if (auto it = j.find("psdSeverity"); it != j.end()) {
        // A value that is not text, an unknown key and the None severity are all refused alike.
        const std::optional<LineSeverity> severity =
            it->is_string() ? severityFromKey(it->get<std::string>()) : std::nullopt;
        if (!severity || *severity == LineSeverity::None)
            bad("pile.settings.psdSeverity");
        s.psdSeverity = *severity;
    }
    // The tests above look at one value at a time; this one finds values that do not work
    // together. A returned reason means failure.
    if (checkPileSettings(s))
        bad("pile.settings");
    return s;
}

json settingsToJson(const PileSettings& s) {
    // An unset limit is written as null, which settingLimit reads back as unset.
    auto limit = [](const std::optional<double>& v) { return v ? json(*v) : json(nullptr); };
    return {{"lowVelocity", limit(s.lowVelocity)},
            {"coreVelocity", limit(s.coreVelocity)},
            {"runLines", s.runLines},
            {"obviousRatio", s.obviousRatio},
            {"severeRatio", s.severeRatio},
            {"obviousDb", s.obviousDb},
            {"severeDb", s.severeDb},
            {"amplitudeDropDb", s.amplitudeDropDb},
            {"psdCriterion", s.psdCriterion},
            {"psdThreshold", s.psdThreshold},
            {"psdSeverity", severityKey(s.psdSeverity)}};
}

// Builds the whole record or throws; value() also throws when a key holds another type. The caller
// receives nothing half filled. Points are numbered from 1 in the file and from 0 in the record.
AnalysisRecord recordFromJson(const json& root) {
    AnalysisRecord r;
    if (auto it = root.find("importedLimits"); it != root.end() && !it->is_null()) {
        if (!it->is_object())
            bad("importedLimits");
        r.hasImportedLimits = true;
        if (!readFloat(*it, "velocityCritical", r.velocityCritical) ||
            !readFloat(*it, "amplitudeCritical", r.amplitudeCritical) ||
            !readFloat(*it, "velocityAdjacent", r.velocityAdjacent) ||
            !readFloat(*it, "amplitudeAdjacent", r.amplitudeAdjacent))
            bad("importedLimits");
    }
    if (auto it = root.find("points"); it != root.end()) {
        if (!it->is_array())
            bad("points");
        // Points must strictly ascend, which also rules out duplicates. With last at -1, point 1
        // passes and sets last to 0; a second point 1 gives 0 <= 0 and is refused.
        int last = -1;
        for (const json& p : *it) {
            if (!p.is_object() || !p.contains("point") || !p["point"].is_number_integer())
                bad("points");
            PointArrivalRecord a;
            long long point = p["point"].get<long long>();
            if (point < 1 || point > kMaxPoints || point - 1 <= last)
                bad("points");
            a.index = int(point - 1);
            last = a.index;
            // The origin is required: a missing one becomes the empty text, which matches no name.
            // A missing status means none, as serializeAnalysis leaves it out in that case.
            auto origin = p.value("origin", std::string());
            auto status = p.value("status", std::string("none"));
            auto o = enumFromName<ArrivalOrigin>(origin, kOriginNames);
            auto s = enumFromName<PickStatus>(status, kStatusNames);
            if (!o || !s)
                bad("points");
            a.origin = *o;
            a.status = *s;
            // The quality may be absent, but one that is present and unreadable is damage.
            if (p.contains("quality") && !readFloat(p, "quality", a.quality))
                bad("points");
            // The quality belongs to an automatic verdict; without one there is none.
            a.quality =
                a.status == PickStatus::None ? 0.0f : std::fmin(1.0f, std::fmax(0.0f, a.quality));
            r.arrivals.push_back(a);
        }
    }
    if (auto it = root.find("pile"); it != root.end() && !it->is_null()) {
        const json& pile = *it;
        if (!pile.is_object())
            bad("pile");
        r.pileName = pile.value("name", std::string());
        r.designation = pile.value("designation", std::string());
        if (auto f = pile.find("files"); f != pile.end()) {
            if (!f->is_array())
                bad("pile.files");
            for (const json& name : *f) {
                if (!name.is_string())
                    bad("pile.files");
                r.pileFiles.push_back(name.get<std::string>());
            }
        }
        if (auto o = pile.find("overrides"); o != pile.end()) {
            if (!o->is_array())
                bad("pile.overrides");
            for (const json& line : *o) {
                if (!line.is_object() || !line.contains("point") ||
                    !line["point"].is_number_integer())
                    bad("pile.overrides");
                long long point = line["point"].get<long long>();
                // A missing severity becomes the empty text, which isSeverityName refuses, so an
                // override without one is damage.
                std::string severity = line.value("severity", std::string());
                if (point < 1 || point > kMaxPoints || !isSeverityName(severity))
                    bad("pile.overrides");
                r.overrides.push_back({int(point - 1), severity});
            }
        }
        // Null or absent leaves the value unset; a stored one has to be finite and above zero.
        if (pile.contains("velocityCritical") && !pile["velocityCritical"].is_null()) {
            const json& v = pile["velocityCritical"];
            if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() <= 0)
                bad("pile.velocityCritical");
            r.velocityCriticalByHand = v.get<double>();
        }
        r.finalClass = pile.value("finalClass", std::string());
        if (!isClassName(r.finalClass))
            bad("pile.finalClass");
        // Without stored settings pileSettings stays unset and is not filled with defaults, so a
        // caller can tell the two cases apart.
        if (auto st = pile.find("settings"); st != pile.end() && !st->is_null())
            r.pileSettings = settingsFromJson(*st);
    }
    return r;
}

} // namespace

// Decides whether a file is kept at all: writeAnalysisFile deletes it for an empty record. A new
// field has to be added here, or a record holding nothing else would be dropped on saving.
bool AnalysisRecord::empty() const {
    return !hasImportedLimits && arrivals.empty() && pileName.empty() && designation.empty() &&
           pileFiles.empty() && overrides.empty() && !velocityCriticalByHand &&
           finalClass.empty() && !pileSettings;
}

RawFingerprint fingerprintOf(const void* data, std::size_t size) {
    // The hash covers what a load reads (see FileStamp.h): the header and its records.
    std::int16_t count = 0;
    // A buffer too short to hold the point count leaves count at 0. memcpy is used because the
    // field need not be aligned in the buffer.
    if (size >= kPointCountOffset + sizeof count)
        std::memcpy(&count, static_cast<const std::uint8_t*>(data) + kPointCountOffset,
                    sizeof count);
    const std::uint64_t extent = hashedExtent(size, count);
    // The size is that of the whole buffer, while the hash covers only extent bytes. Extra bytes
    // at the end therefore still show up in the comparison, through the size.
    return {size, contentHash(static_cast<const std::uint8_t*>(data), std::size_t(extent))};
}

// The stamp's times are left out: a raw file that was copied or touched but has the same content
// keeps its analysis.
RawFingerprint fingerprintOf(const FileStamp& stamp) {
    return {stamp.size, stamp.hash};
}

std::optional<RawFingerprint> fingerprintOfFile(const std::string& path) {
    const std::optional<FileStamp> stamp = stampFile(path);
    if (!stamp)
        return std::nullopt;
    return fingerprintOf(*stamp);
}

// The suffix is appended and does not replace the extension, so "a.dat" gives "a.dat.vardex" and
// raw files differing only in extension do not share one.
std::string analysisPathFor(const std::string& rawPath) {
    return rawPath + ".vardex";
}

const char* arrivalOriginName(ArrivalOrigin origin) {
    return kOriginNames[static_cast<int>(origin)];
}
const char* pickStatusName(PickStatus status) {
    return kStatusNames[static_cast<int>(status)];
}

// Takes only what the profile itself holds; the pile fields stay empty until copyPileFields adds
// them.
AnalysisRecord captureAnalysis(const CProfile& profile) {
    AnalysisRecord r;
    // The limits are recorded only in a nonzero judge mode, the same condition under which
    // applyAnalysis puts them back.
    if (profile.judgeMode() != 0) {
        const ProfileStats& s = profile.stats();
        r.hasImportedLimits = true;
        r.velocityCritical = s.velocityCritical;
        r.amplitudeCritical = s.amplitudeCritical;
        r.velocityAdjacent = s.velocityAdjacent;
        r.amplitudeAdjacent = s.amplitudeAdjacent;
    }
    const std::vector<MeasPoint>& points = profile.points();
    for (int i = 0; i < int(points.size()); ++i) {
        const MeasPoint& p = points[std::size_t(i)];
        // Points with the instrument's arrival and no verdict are left out, as those are the
        // defaults. The loop keeps the indexes ascending, which recordFromJson insists on.
        if (p.arrivalOrigin != ArrivalOrigin::Instrument || p.pickStatus != PickStatus::None)
            r.arrivals.push_back({i, p.arrivalOrigin, p.pickStatus, p.pickQuality});
    }
    return r;
}

void applyAnalysis(CProfile& profile, const AnalysisRecord& record) {
    // Restoring stored marks is not an edit by the user, so a profile that was unmodified on entry
    // must be so again at the end. Earlier changes keep their flag.
    const bool wasModified = profile.isModified();
    for (const PointArrivalRecord& a : record.arrivals) {
        // The record's indexes are checked against kMaxPoints, not against this profile's number
        // of points, so a null has to be skipped.
        if (MeasPoint* p = profile.editablePoint(a.index)) {
            p->arrivalOrigin = a.origin;
            p->pickStatus = a.status;
            p->pickQuality = a.quality;
        }
    }
    // Stored limits are passed over when the profile is in judge mode 0.
    if (record.hasImportedLimits && profile.judgeMode() != 0) {
        profile.setVelocityCritical(record.velocityCritical);
        profile.setAmplitudeCritical(record.amplitudeCritical);
        profile.setVelocityAdjacent(record.velocityAdjacent);
        profile.setAmplitudeAdjacent(record.amplitudeAdjacent);
    }
    if (!wasModified)
        profile.clearModified();
}

std::string serializeAnalysis(const AnalysisRecord& r, const RawFingerprint& raw) {
    // The ordered JSON type keeps keys in the order they are inserted, so equal records give equal
    // text.
    json root = json::object();
    root["format"] = kFormatName;
    root["version"] = kAnalysisFormatVersion;
    root["rawFile"] = {{"size", raw.size}, {"hash", hashText(raw.hash)}};
    if (r.hasImportedLimits)
        root["importedLimits"] = {{"velocityCritical", shortest(r.velocityCritical)},
                                  {"amplitudeCritical", shortest(r.amplitudeCritical)},
                                  {"velocityAdjacent", shortest(r.velocityAdjacent)},
                                  {"amplitudeAdjacent", shortest(r.amplitudeAdjacent)}};
    json points = json::array();
    for (const PointArrivalRecord& a : r.arrivals) {
        json p = {{"point", a.index + 1}, {"origin", arrivalOriginName(a.origin)}};
        // Without a verdict both keys are left out, and reading gives none and 0 again. The point
        // is written for its origin alone.
        if (a.status != PickStatus::None) {
            p["status"] = pickStatusName(a.status);
            p["quality"] = shortest(a.quality);
        }
        points.push_back(std::move(p));
    }
    root["points"] = std::move(points);
    // These are the pile conditions of AnalysisRecord::empty() and must stay in step with them; a
    // field missing here would be lost when it is the only one set.
    if (!r.pileName.empty() || !r.designation.empty() || !r.pileFiles.empty() ||
        !r.overrides.empty() || r.velocityCriticalByHand || !r.finalClass.empty() ||
        r.pileSettings) {
        json pile = {{"name", r.pileName}, {"designation", r.designation}, {"files", r.pileFiles}};
        json overrides = json::array();
        for (const SeverityOverride& o : r.overrides)
            overrides.push_back({{"point", o.index + 1}, {"severity", o.severity}});
        pile["overrides"] = std::move(overrides);
        pile["velocityCritical"] =
            r.velocityCriticalByHand ? json(*r.velocityCriticalByHand) : json(nullptr);
        pile["finalClass"] = r.finalClass;
        if (r.pileSettings)
            pile["settings"] = settingsToJson(*r.pileSettings);
        root["pile"] = std::move(pile);
    }
    // Invalid UTF-8 in a name is replaced, never a reason to lose the file.
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// The order of the checks decides what the user is told. Format and version come first, so a file
// of another version is called foreign and not damaged. The fingerprint comes before the record,
// so the contents of a stale file are not examined.
AnalysisLoad parseAnalysis(const std::string& text, const RawFingerprint& raw,
                           const std::string& displayPath) {
    AnalysisLoad load;
    const std::string name = displayPath.empty() ? std::string("分析文件") : displayPath;
    // Clears the record along with setting the status, so that a refused file leaves no data a
    // caller could apply.
    auto refuse = [&](AnalysisStatus status, const std::string& why) {
        load.status = status;
        load.warning = why + name;
        load.record = {};
        return load;
    };
    // With exceptions turned off, a syntax error comes back as a discarded value, which is tested
    // next.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return refuse(AnalysisStatus::Damaged, "分析文件已损坏, 未使用: ");
    // Every access below checks its type; one that does not fit throws and the file counts
    // as damaged.
    try {
        // contains() must come first: on a const object operator[] may not be used with a key that
        // is absent.
        const json* format = root.contains("format") ? &root["format"] : nullptr;
        const json* version = root.contains("version") ? &root["version"] : nullptr;
        if (!format || !format->is_string() || format->get<std::string>() != kFormatName ||
            !version || !version->is_number_integer() ||
            version->get<long long>() != kAnalysisFormatVersion)
            return refuse(AnalysisStatus::Foreign, "分析文件的格式或版本不同, 未使用: ");
        std::uint64_t hash = 0;
        const json* rawFile = root.contains("rawFile") ? &root["rawFile"] : nullptr;
        // A negative or fractional size is not an unsigned number and is refused, so the
        // comparison below is exact over 64 bits.
        if (!rawFile || !rawFile->is_object() || !rawFile->contains("size") ||
            !(*rawFile)["size"].is_number_unsigned() || !rawFile->contains("hash") ||
            !(*rawFile)["hash"].is_string() ||
            !parseHash((*rawFile)["hash"].get<std::string>(), hash))
            return refuse(AnalysisStatus::Damaged, "分析文件已损坏, 未使用: ");
        // Either difference is enough: a changed size catches added bytes beyond the hashed part,
        // the hash an edit that keeps the size.
        if ((*rawFile)["size"].get<std::uint64_t>() != raw.size || hash != raw.hash)
            return refuse(AnalysisStatus::Stale,
                          "原始数据文件在分析之后被修改过, 分析文件未使用: ");
        load.record = recordFromJson(root);
    } catch (const std::exception&) {
        return refuse(AnalysisStatus::Damaged, "分析文件已损坏, 未使用: ");
    }
    load.status = AnalysisStatus::Loaded;
    return load;
}

AnalysisLoad readAnalysisFile(const std::string& rawPath, const RawFingerprint& raw) {
    const std::string path = analysisPathFor(rawPath);
    AnalysisLoad load;
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; the file
    // type is tested afterwards.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A missing file is the normal case and returns the default load without a warning. Other
        // errors, such as lacking permission, are reported.
        if (errno != ENOENT) {
            load.status = AnalysisStatus::Unreadable;
            load.warning = "无法读取分析文件: " + path;
        }
        return load;
    }
    struct stat st;
    // An analysis file is small; anything that is not a plain file, or is implausibly large,
    // is not one.
    constexpr off_t kLargest = 64 << 20;
    // fstat looks at the opened descriptor, so the type and size belong to the very file that is
    // read, even if the path is replaced meanwhile. The size limit is tested before the memory is
    // allocated.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargest) {
        ::close(fd);
        load.status = AnalysisStatus::Damaged;
        load.warning = "分析文件已损坏, 未使用: " + path;
        return load;
    }
    std::string text(std::size_t(st.st_size), '\0');
    std::size_t got = 0;
    // One read may deliver less than asked, so the loop goes on until the text is full. A signal
    // repeats the read; an end or error stops it.
    while (got < text.size()) {
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    // If the file shrank after fstat, the unfilled zero bytes are cut off before parsing.
    text.resize(got);
    return parseAnalysis(text, raw, path);
}

WriteResult writeAnalysisFile(const std::string& rawPath, const AnalysisRecord& record,
                              const RawFingerprint& raw) {
    const std::string path = analysisPathFor(rawPath);
    // With nothing to keep, an older file has to go, or its marks could return at the next load.
    // Its absence is already the wanted state.
    if (record.empty()) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return WriteResult::fromErrno(errno, path, "无法删除过期的分析文件 " + path);
        return WriteResult::done(path);
    }
    const std::string text = serializeAnalysis(record, raw);
    return writeFileAtomically(path, text.data(), text.size());
}

} // namespace vardex

namespace vardex {

namespace {

// The analysis file stands beside the file itself: a raw file reached through a symbolic
// link has it beside the link's target, where a save through the link writes it.
std::string followedPath(const std::string& path) {
    // The error_code overloads report failures without throwing. When the target cannot be
    // resolved, as with a dangling link, the path is used as given.
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec))
        return path;
    const std::filesystem::path target = std::filesystem::canonical(path, ec);
    return ec ? path : target.string();
}

} // namespace

AnalysisLoad loadAnalysisFor(CProfile& profile, const std::string& rawPath,
                             const std::optional<FileStamp>& stamp) {
    const std::string beside = followedPath(rawPath);
    // Most raw files have no analysis file: that costs a look, not a second read.
    struct stat st;
    // Only a missing file ends the search here. Other errors go on to readAnalysisFile, which
    // turns them into a warning.
    if (::stat(analysisPathFor(beside).c_str(), &st) != 0 && errno == ENOENT)
        return {};
    // A given stamp saves reading the raw file again just to hash it.
    const std::optional<RawFingerprint> raw =
        stamp ? std::optional<RawFingerprint>(fingerprintOf(*stamp)) : fingerprintOfFile(rawPath);
    if (!raw)
        return {};
    AnalysisLoad load = readAnalysisFile(beside, *raw);
    // A refused load changes nothing in the profile but is still returned, so that the caller can
    // show its warning.
    if (load.applied())
        applyAnalysis(profile, load.record);
    return load;
}

// Overwrites all pile fields, including with empty ones, and leaves the arrivals and limits of the
// target alone. A new pile field has to be copied here, or saving a profile would drop it.
void copyPileFields(const AnalysisRecord& from, AnalysisRecord& to) {
    to.pileName = from.pileName;
    to.designation = from.designation;
    to.pileFiles = from.pileFiles;
    to.overrides = from.overrides;
    to.velocityCriticalByHand = from.velocityCriticalByHand;
    to.finalClass = from.finalClass;
    to.pileSettings = from.pileSettings;
}

// Both files are prepared before either is put in place, then the raw file is committed first and
// its analysis second. A stream receives the raw bytes only.
ProfileSaveResult writeProfileWithAnalysis(const CProfile& profile, const std::string& rawPath,
                                           const AnalysisRecord& extras) {
    ProfileSaveResult out;
    const std::vector<std::uint8_t> bytes = serializeProfile(profile);
    OutputFile raw(rawPath);
    if (!raw.write(bytes.data(), bytes.size())) {
        out.result = raw.result();
        return out;
    }
    // Arrivals and limits come from the profile as it is now; from extras only the pile fields are
    // used.
    AnalysisRecord record = captureAnalysis(profile);
    copyPileFields(extras, record);
    // Through a symbolic link the analysis belongs beside the file really written, where
    // loadAnalysisFor looks for it.
    const std::string path = analysisPathFor(raw.target().empty() ? rawPath : raw.target());
    // The analysis is complete in its temporary file before the raw file is replaced, so a
    // failure to write it leaves both files as they were.
    std::optional<OutputFile> analysis;
    if (!raw.isStream() && !record.empty()) {
        // The fingerprint is taken from the new bytes in memory, since the file on disk is still
        // the old one at this point.
        const std::string text =
            serializeAnalysis(record, fingerprintOf(bytes.data(), bytes.size()));
        analysis.emplace(path);
        if (!analysis->write(text)) {
            out.result = analysis->result();
            return out;
        }
    }
    // If the run stops between the two commits, an older analysis file no longer matches changed
    // raw bytes and is refused as stale at the next load.
    out.result = raw.commit();
    if (!out.result.ok())
        return out;
    // Set before the analysis is dealt with: result may still report a failure below, and this
    // flag tells the caller that the data itself was saved.
    out.rawWritten = true;
    if (raw.isStream())
        return out;
    // The stamp of what was just written, from the bytes themselves.
    struct stat st;
    // The stamp is set only when a regular file of exactly the written size stands there;
    // otherwise it stays unset.
    if (::stat(raw.target().empty() ? rawPath.c_str() : raw.target().c_str(), &st) == 0 &&
        S_ISREG(st.st_mode) && std::uint64_t(st.st_size) == bytes.size()) {
        const RawFingerprint written = fingerprintOf(bytes.data(), bytes.size());
        out.stamp = FileStamp{written.size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, written.hash};
    }
    // Streams have already returned, so no analysis here means the record was empty, and a file
    // left from an earlier save is removed.
    if (analysis) {
        if (WriteResult written = analysis->commit(); !written.ok()) {
            written.message = "数据文件已保存, 但分析文件没有写成: " + written.message;
            out.result = written;
        }
    } else if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        out.result = WriteResult::fromErrno(errno, path, "无法删除过期的分析文件 " + path);
    }
    return out;
}

} // namespace vardex
