#pragma once
// The classes of bad raw data files every reader of them is fed (the window's open and its
// list pick, the command-line tool): too short, impossible point counts, a folder, a file
// that cannot be read, invalid GBK in every text field, non-finite and huge values in every
// float field, extreme integers, wave delays and sampling-period codes; raw files cut inside
// a record or run on after their last one; and what is no raw data file at all: devices, a
// socket, texts, pictures, PDF, archives and office documents (OtherFormats.h). Each case is
// built in code, mostly from a small grid test (4 rows of 3 points) made by the simulator,
// and says whether the reader refuses it or loads it with a warning. Also the check that a
// text a user sees holds no "nan" or "inf" of printf.

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "CProfile.h"
#include "OtherFormats.h"
#include "RawFile.h"
#include "Simulator.h"
#include "TempDir.h"

namespace vardex::fixtures {

struct BadRawFile {
    // Fifo: nobody writes to it. Device: bytes holds the device's path. Socket: a Unix socket.
    enum class Place { File, Folder, Unreadable, Missing, Fifo, Device, Socket };
    std::string name; // also the file's name, with ".CS"
    std::vector<std::uint8_t> bytes;
    Place place = Place::File;
    bool refused = false; // the reader refuses it (else it loads)
    bool warned = false;  // it loads with a warning
    // Refused as no raw data file: the message is "不是原始数据文件: …".
    bool notRaw() const { return refused && place != Place::Missing && place != Place::Unreadable; }
};

// 12 points in 4 rows of 3, or in one column (a pile, whose PSD is computed).
inline CProfile smallGridTest(int columns = 3) {
    SimulationOptions o;
    o.points = 12;
    o.columns = columns;
    o.seed = 7;
    return simulateProfile(o);
}

// The image of the small grid test (or pile) after change has been applied to it.
inline std::vector<std::uint8_t> changedImage(const std::function<void(CProfile&)>& change,
                                              int columns = 3) {
    CProfile p = smallGridTest(columns);
    change(p);
    return serializeProfile(p);
}

// Every float field of the file, header and points, set to v.
inline std::vector<std::uint8_t> everyFloat(float v, int columns = 3) {
    return changedImage(
        [v](CProfile& p) {
            ProfileHeader& h = p.mutableHeader();
            h.startPosition = h.pointSpacing = h.timeCorrection = v;
            h.velocityExclusionLimit = h.amplitudeExclusionLimit = v;
            h.velocityObviousAbnormal = h.amplitudeObviousAbnormal = v;
            for (int i = 0; i < p.pointCount(); ++i) {
                MeasPoint* m = p.editablePoint(i);
                m->soundTime = m->amplitude = m->frequency = m->position = v;
            }
        },
        columns);
}

// The points' float fields cycling through non-finite, huge and plain values, so that each
// list of the statistics holds some of each; the header keeps its values.
inline std::vector<std::uint8_t> mixedFloats(int columns) {
    const float values[] = {std::nanf(""),
                            120.5f,
                            std::numeric_limits<float>::infinity(),
                            98.25f,
                            -std::numeric_limits<float>::infinity(),
                            3e38f,
                            0.0f,
                            -3e38f,
                            std::numeric_limits<float>::denorm_min()};
    return changedImage(
        [&](CProfile& p) {
            for (int i = 0; i < p.pointCount(); ++i) {
                MeasPoint* m = p.editablePoint(i);
                m->soundTime = values[std::size_t(i) % std::size(values)];
                m->amplitude = values[std::size_t(i + 1) % std::size(values)];
                m->frequency = values[std::size_t(i + 2) % std::size(values)];
                m->position = values[std::size_t(i + 3) % std::size(values)];
            }
        },
        columns);
}

// Every text field, the points' labels included, filled with the bytes of fill, repeated
// and cut to the field; withNul ends each field with a NUL, else the bytes run to its end.
inline std::vector<std::uint8_t> everyText(const std::string& fill, bool withNul) {
    auto put = [&](char* field, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            field[i] = fill[i % fill.size()];
        if (withNul)
            field[size - 1] = 0;
    };
    return changedImage([&](CProfile& p) {
        ProfileHeader& h = p.mutableHeader();
        put(h.fileTag, sizeof h.fileTag);
        put(h.headerText1, sizeof h.headerText1);
        put(h.testDate, sizeof h.testDate);
        put(h.projectName, sizeof h.projectName);
        put(h.memberName, sizeof h.memberName);
        for (int i = 0; i < p.pointCount(); ++i)
            put(p.editablePoint(i)->label, kLabelBytes);
    });
}

inline std::vector<std::uint8_t> withPointCount(std::vector<std::uint8_t> bytes, int count) {
    const std::int16_t c = static_cast<std::int16_t>(count);
    std::memcpy(&bytes[kPointCountOffset], &c, 2);
    return bytes;
}

inline std::vector<BadRawFile> badRawFiles() {
    using Place = BadRawFile::Place;
    const std::vector<std::uint8_t> good = serializeProfile(smallGridTest());
    const std::vector<std::uint8_t> header(good.begin(), good.begin() + kHeaderBytes);
    std::vector<std::uint8_t> threeOfMany = withPointCount(good, kMaxPoints);
    threeOfMany.resize(kHeaderBytes + 3 * kRecordBytes);
    const float inf = std::numeric_limits<float>::infinity();
    const float fltMax = std::numeric_limits<float>::max();

    std::vector<BadRawFile> cases = {
        {"empty", {}, Place::File, true},
        {"one-byte", {0x41}, Place::File, true},
        {"header-only-count-5", withPointCount(header, 5), Place::File, false, true},
        {"negative-count", withPointCount(good, -1), Place::File, true},
        {"most-negative-count", withPointCount(good, -32768), Place::File, true},
        {"32767-announced-3-present", threeOfMany, Place::File, false, true},
        {"folder", {}, Place::Folder, true},
        {"vanished", {}, Place::Missing, true}, // listed once, removed before the open
        {"fifo-without-writer", {}, Place::Fifo, true},
        {"no-permission", good, Place::Unreadable, true},
        // Lead bytes with no trail byte, bytes GBK never uses, a lead byte just before the
        // NUL, and a trail byte that is not one.
        {"gbk-lead-bytes-no-nul", everyText("\x81", false)},
        {"gbk-ff-bytes", everyText("\xFF\x80", true)},
        {"gbk-lead-before-nul", everyText("\xB9", true)},
        {"gbk-bad-trail", everyText("\xB9\x7F\xA1\x20", false)},
        {"not-a-number-everywhere", everyFloat(std::nanf(""))},
        {"negative-not-a-number-everywhere", everyFloat(-std::nanf(""))},
        {"infinite-everywhere", everyFloat(inf)},
        {"minus-infinite-everywhere", everyFloat(-inf)},
        {"huge-everywhere", everyFloat(fltMax)},
        {"minus-huge-everywhere", everyFloat(-fltMax)},
        {"tiny-everywhere", everyFloat(std::numeric_limits<float>::denorm_min())},
        {"pile-not-a-number-everywhere", everyFloat(std::nanf(""), 1)},
        {"pile-infinite-everywhere", everyFloat(inf, 1)},
        {"pile-huge-everywhere", everyFloat(fltMax, 1)},
        {"mixed-values", mixedFloats(3)},
        {"pile-mixed-values", mixedFloats(1)},
        // A grid whose last row is short: 12 points in rows of 5.
        {"ragged-grid", changedImage([](CProfile& p) { p.mutableHeader().columnCount = 5; })},
    };
    // Wave delays: the extremes of the field, a delay past the end and before the start of
    // the trace, one per point in turn.
    const std::int32_t delays[] = {std::numeric_limits<std::int32_t>::max(),
                                   std::numeric_limits<std::int32_t>::min(),
                                   -1,
                                   -512,
                                   -100000,
                                   100000,
                                   1 << 30};
    cases.push_back({"wave-delays", changedImage([&](CProfile& p) {
                         for (int i = 0; i < p.pointCount(); ++i)
                             p.editablePoint(i)->waveDelay = delays[i % std::size(delays)];
                     })});
    for (std::int32_t d :
         {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()})
        cases.push_back({"every-wave-delay-" + std::to_string(d), changedImage([d](CProfile& p) {
                             for (int i = 0; i < p.pointCount(); ++i)
                                 p.editablePoint(i)->waveDelay = d;
                         })});
    for (int code : {-32768, -1, 8, 32767})
        cases.push_back({"period-code-" + std::to_string(code), changedImage([code](CProfile& p) {
                             p.mutableHeader().samplingPeriodCode = std::int16_t(code);
                         })});
    // The integer fields of the header at their extremes, in two mixes.
    for (int extreme : {32767, -32768})
        cases.push_back(
            {"integers-" + std::to_string(extreme), changedImage([extreme](CProfile& p) {
                 ProfileHeader& h = p.mutableHeader();
                 h.distance = h.columnCount = h.samplingChannel = h.samplingPeriodCode =
                     h.transmitVoltage = h.judgeMode = std::int16_t(extreme);
             })});
    cases.push_back({"no-distance-no-columns", changedImage([](CProfile& p) {
                         p.mutableHeader().distance = 0;
                         p.mutableHeader().columnCount = 0;
                     })});
    // A huge correction with the shortest sampling period: the arrival sample overflows.
    cases.push_back({"huge-correction", changedImage([](CProfile& p) {
                         p.mutableHeader().timeCorrection = 3e38f;
                         p.mutableHeader().samplingPeriodCode = 0;
                     })});
    // The imported judgment mode with non-finite critical values typed nowhere but stored.
    cases.push_back({"imported-mode-non-finite-limits", changedImage([inf](CProfile& p) {
                         ProfileHeader& h = p.mutableHeader();
                         h.judgeMode = 1;
                         h.velocityObviousAbnormal = std::nanf("");
                         h.amplitudeObviousAbnormal = inf;
                     })});
    // Raw files that ended early or run on: they load with their warning.
    std::vector<std::uint8_t> cutInRecord = good;
    cutInRecord.resize(kHeaderBytes + 5 * kRecordBytes + 100);
    std::vector<std::uint8_t> runsOnWithText = good;
    for (char c : other::repeated("trailing text after the last record\n", 3000))
        runsOnWithText.push_back(std::uint8_t(c));
    std::vector<std::uint8_t> runsOnWithZeros = good;
    runsOnWithZeros.resize(good.size() + 65536, 0);
    cases.push_back({"cut-inside-a-record", cutInRecord, Place::File, false, true});
    cases.push_back({"runs-on-with-text", runsOnWithText, Place::File, false, true});
    cases.push_back({"runs-on-with-zeros", runsOnWithZeros, Place::File, false, true});

    // No raw data file at all.
    for (const char* device : {"/dev/zero", "/dev/null", "/dev/urandom"})
        cases.push_back({std::string("device-") + (device + 5),
                         std::vector<std::uint8_t>(device, device + std::strlen(device)),
                         Place::Device, true});
    cases.push_back({"socket", {}, Place::Socket, true});
    for (const OtherFormat& f : otherFormats())
        cases.push_back(
            {f.name, std::vector<std::uint8_t>(f.bytes.begin(), f.bytes.end()), Place::File, true});
    return cases;
}

// Puts the case at dir/<name>.CS and returns its path.
inline std::string placeBadRawFile(const BadRawFile& c, const TempDir& dir) {
    const std::string path = dir.file(c.name + ".CS");
    if (c.place == BadRawFile::Place::Folder) {
        std::filesystem::create_directory(path);
        return path;
    }
    if (c.place == BadRawFile::Place::Missing)
        return path;
    if (c.place == BadRawFile::Place::Fifo) {
        ::mkfifo(path.c_str(), 0600);
        return path;
    }
    if (c.place == BadRawFile::Place::Device)
        return std::string(c.bytes.begin(), c.bytes.end());
    if (c.place == BadRawFile::Place::Socket) { // the socket's file stays after the close
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::close(fd);
        return path;
    }
    TempDir::write(path, c.bytes);
    if (c.place == BadRawFile::Place::Unreadable)
        ::chmod(path.c_str(), 0);
    return path;
}

// Root reads every file: in a program run by root the case of a file without read
// permission means nothing (a test can still drop root for itself, see Unprivileged.h).
inline bool unreadableCaseMeansNothing(const BadRawFile& c) {
    return c.place == BadRawFile::Place::Unreadable && ::geteuid() == 0;
}

// The first "nan" or "inf" (any letter case, "-nan", "infinity" too) standing as a word of
// its own in text, or "" when there is none.
inline std::string nonFiniteWord(const std::string& text) {
    auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    std::string lower(text);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"nan", "inf"}) {
        for (std::size_t at = lower.find(word); at != std::string::npos;
             at = lower.find(word, at + 1)) {
            std::size_t end = at + 3;
            if (lower.compare(at, 8, "infinity") == 0)
                end = at + 8;
            if ((at == 0 || !letter(lower[at - 1])) && (end >= lower.size() || !letter(lower[end])))
                return text.substr(at, end - at);
        }
    }
    return {};
}

} // namespace vardex::fixtures
