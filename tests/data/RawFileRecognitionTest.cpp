// Telling a raw data file from what is none. Both sides: every file the simulator writes,
// cut anywhere after its header, run on after its last record or announcing more points
// than it holds, loads with exactly the warnings it has always had; texts, pictures, PDF,
// archives and office documents are refused with "不是原始数据文件: …"; and no single odd
// sign of the header refuses a file, while two with a strong one among them, or three, do.
// Endless inputs (devices, FIFOs whose writer stays) each end within their bound: every
// read runs in a child process that an alarm ends when it does not come back.

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

#include "BadRawFiles.h"
#include "OtherFormats.h"
#include "Simulator.h"
#include "TempDir.h"

using namespace vardex;
using namespace vardex::fixtures;

namespace {

// The problems of a load, as kinds.
std::vector<FileProblem> kinds(const ReadResult& r) {
    std::vector<FileProblem> k;
    for (const FileIssue& i : r.problems)
        k.push_back(i.kind);
    return k;
}

ReadResult parsed(const std::vector<std::uint8_t>& bytes) {
    CProfile p;
    return parseProfile(p, bytes.data(), bytes.size());
}

std::vector<std::uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

using Change = std::function<void(std::vector<std::uint8_t>&)>;

void put16(std::vector<std::uint8_t>& b, std::size_t at, int v) {
    const std::int16_t x = std::int16_t(v);
    std::memcpy(&b[at], &x, 2);
}
void putFloat(std::vector<std::uint8_t>& b, std::size_t at, float v) {
    std::memcpy(&b[at], &v, 4);
}

} // namespace

TEST(RawFileRecognition, EverySimulatorFileLoadsWholeCutRunningOnOrAnnouncingMore) {
    auto simulation = [](int points, int columns, int seed, int distance, int code, int defects) {
        SimulationOptions o;
        o.points = points;
        o.columns = columns;
        o.seed = std::uint64_t(seed);
        o.distanceMm = distance;
        o.periodCode = code;
        o.defects = defects;
        return o;
    };
    std::vector<SimulationOptions> options;
    for (int code = 0; code <= 7; ++code)
        options.push_back(simulation(3, 1, code + 1, 300, code, -1));
    options.push_back(simulation(1, 1, 9, 50, 0, 0));
    options.push_back(simulation(12, 3, 10, 32767, 5, -1));
    options.push_back(simulation(300, 1, 11, 1500, 7, -1));
    options.push_back(simulation(120, 12, 12, 800, 2, -1));
    using P = FileProblem;
    for (const SimulationOptions& o : options) {
        SCOPED_TRACE(std::to_string(o.points) + " points, code " + std::to_string(o.periodCode));
        const std::vector<std::uint8_t> whole = serializeProfile(simulateProfile(o));
        EXPECT_TRUE(kinds(parsed(whole)).empty());
        // Cut after every byte of the first records and at every record's start and middle.
        std::vector<std::size_t> cuts;
        for (std::size_t at = kHeaderBytes; at < std::min(whole.size(), kHeaderBytes + 1200); ++at)
            cuts.push_back(at);
        for (std::size_t at = kHeaderBytes; at < whole.size(); at += kRecordBytes / 2)
            cuts.push_back(at);
        for (std::size_t at : cuts) {
            const ReadResult r = parsed({whole.begin(), whole.begin() + std::ptrdiff_t(at)});
            ASSERT_TRUE(r.loaded) << "cut at " << at << ": " << r.message();
            ASSERT_EQ(kinds(r), std::vector<P>{P::Truncated}) << "cut at " << at;
        }
        for (const std::string& tail :
             {std::string(1, '\0'), std::string(kRecordBytes, '\xFF'), std::string(100000, '\0'),
              other::repeated("text after the records\n", 5000), other::noise(3000, 1)}) {
            std::vector<std::uint8_t> longer = whole;
            longer.insert(longer.end(), tail.begin(), tail.end());
            const ReadResult r = parsed(longer);
            ASSERT_TRUE(r.loaded) << tail.size() << " bytes after: " << r.message();
            EXPECT_EQ(kinds(r), std::vector<P>{P::ExtraBytes});
        }
        for (int announced : {o.points + 1, 2 * o.points, int(kMaxPoints)}) {
            std::vector<std::uint8_t> more = whole;
            put16(more, kPointCountOffset, announced);
            const ReadResult r = parsed(more);
            ASSERT_TRUE(r.loaded) << announced << " announced: " << r.message();
            EXPECT_EQ(kinds(r), std::vector<P>{P::Truncated});
        }
    }
}

TEST(RawFileRecognition, FilesOfOtherKindsAreRefusedAsNoRawDataFile) {
    TempDir dir;
    for (const OtherFormat& f : otherFormats()) {
        SCOPED_TRACE(f.name);
        const ReadResult inMemory = parsed(bytesOf(f.bytes));
        EXPECT_EQ(kinds(inMemory), std::vector<FileProblem>{FileProblem::NotRawFile})
            << inMemory.message();
        const std::string path = dir.file(f.name + ".CS");
        TempDir::write(path, bytesOf(f.bytes));
        CProfile p = smallGridTest();
        const ReadResult r = readProfile(p, path);
        EXPECT_TRUE(r.refused());
        EXPECT_EQ(kinds(r), std::vector<FileProblem>{FileProblem::NotRawFile});
        EXPECT_EQ(r.message().rfind("不是原始数据文件: " + path + "（", 0), 0u) << r.message();
        EXPECT_EQ(p.pointCount(), 12) << "a refused file leaves the profile";
        // Its first 302 bytes alone: refused all the same.
        const ReadResult head = parsed(bytesOf(f.bytes.substr(0, kHeaderBytes)));
        EXPECT_TRUE(head.refused()) << head.message();
    }
}

// The signs of "no raw data file" one by one and together, on a simulator file. Alone each
// is what a damaged raw file may show; a known beginning of another format or a header
// that reads as text with one more sign refuses, and so do three of the others.
TEST(RawFileRecognition, NoSingleSignRefusesTwoWithAStrongOneOrThreeDo) {
    const std::vector<std::uint8_t> whole = serializeProfile(smallGridTest());
    const Change pngMark = [](auto& b) { std::memcpy(&b[0], "\x89PNG\r\n\x1A\n", 8); };
    const Change zipMark = [](auto& b) { std::memcpy(&b[0], "PK\x03\x04", 4); };
    const Change textFieldsFull = [](auto& b) {
        for (std::size_t i = 0; i < 154; ++i)
            b[i] = 'x';
    };
    const Change periodCode = [](auto& b) { put16(b, 178, 25185); };
    const Change columns = [](auto& b) { put16(b, 154, 5000); };
    const Change position = [](auto& b) { putFloat(b, 158, 3e22f); };
    const Change announced = [](auto& b) { put16(b, kPointCountOffset, 30000); };
    // Every byte of the header printable: the text fields full, no byte of the numbers a
    // control character (the point count kept at 12 would be one).
    const Change allText = [](auto& b) {
        for (std::size_t i = 0; i < kHeaderBytes; ++i)
            if (b[i] < 0x20 || b[i] == 0x7F)
                b[i] = 'a' + std::uint8_t(i % 26);
    };
    struct Case {
        const char* name;
        std::vector<Change> changes;
        bool refused;
    } cases[] = {
        {"another format's mark alone", {pngMark}, false},
        {"text fields without their NUL alone", {textFieldsFull}, false},
        {"a sampling-period code far out alone", {periodCode}, false},
        {"more columns than points alone", {columns}, false},
        {"a position no instrument writes alone", {position}, false},
        {"more points announced than held alone", {announced}, false},
        {"two of the weak signs", {periodCode, columns}, false},
        {"a mark and a period code", {pngMark, periodCode}, true},
        {"a zip mark and more points than held", {zipMark, announced}, true},
        {"a header of text throughout", {allText}, true},
        {"three weak signs", {textFieldsFull, periodCode, position}, true},
        {"four weak signs", {columns, position, announced, periodCode}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = whole;
        for (const Change& change : c.changes)
            change(bytes);
        const ReadResult r = parsed(bytes);
        EXPECT_EQ(r.refused(), c.refused) << c.name << ": " << r.message();
        if (c.refused) {
            EXPECT_TRUE(r.has(FileProblem::NotRawFile)) << c.name;
        }
    }
}

namespace {

// What a load gave, carried out of a child process in its exit code.
int outcomeCode(const ReadResult& r, const CProfile& p, int points) {
    int code = r.loaded ? 64 : 0;
    for (const FileIssue& i : r.problems)
        code |= 1 << int(i.kind);
    if (r.loaded && p.pointCount() != points)
        code |= 128;
    return code;
}
int outcomeCode(bool loaded, std::vector<FileProblem> problems) {
    int code = loaded ? 64 : 0;
    for (FileProblem k : problems)
        code |= 1 << int(k);
    return code;
}

// A FIFO at path whose writer, a process of its own, sends bytes (then endless more when
// endless) and keeps the pipe open until it is killed.
pid_t startWriter(const std::string& path, const std::vector<std::uint8_t>& bytes, bool endless) {
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        const int fd = ::open(path.c_str(), O_WRONLY);
        if (fd < 0)
            ::_exit(1);
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
            if (n <= 0)
                ::_exit(1);
            at += std::size_t(n);
        }
        static const std::uint8_t zeros[4096] = {};
        while (endless)
            if (::write(fd, zeros, sizeof zeros) < 0)
                ::_exit(0);
        for (;;)
            ::pause();
    }
    return writer;
}

} // namespace

// Each read runs in a child process with an alarm: a read that does not come back ends the
// child by the alarm, and the case fails.
TEST(RawFileRecognition, EndlessInputsEndWithinTheirBound) {
    TempDir dir;
    const std::vector<std::uint8_t> whole = serializeProfile(smallGridTest()); // 12 points
    std::vector<std::uint8_t> partial = whole;
    partial.resize(kHeaderBytes + 2 * kRecordBytes);
    using P = FileProblem;
    struct Case {
        const char* name;
        std::string device;             // read this device; else a FIFO fed by a writer
        std::vector<std::uint8_t> sent; // what the writer sends before it waits
        bool endless = false;           // the writer sends zeros for ever after
        int expected;
        int points = 12;
    } cases[] = {
        {"/dev/zero", "/dev/zero", {}, false, outcomeCode(false, {P::NotRawFile})},
        {"/dev/urandom", "/dev/urandom", {}, false, outcomeCode(false, {P::NotRawFile})},
        {"whole file, pipe kept open", "", whole, false, outcomeCode(true, {})},
        {"two records of twelve, pipe kept open", "", partial, false,
         outcomeCode(true, {P::Truncated})},
        {"half a header, pipe kept open",
         "",
         {whole.begin(), whole.begin() + 150},
         false,
         outcomeCode(false, {P::TooShort})},
        {"nothing, pipe kept open", "", {}, false, outcomeCode(false, {P::TooShort})},
        {"whole file, then zeros for ever", "", whole, true, outcomeCode(true, {P::ExtraBytes})},
        {"zeros for ever", "", {}, true, outcomeCode(true, {P::ExtraBytes}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.device.empty() ? dir.file("pipe.CS") : c.device;
        pid_t writer = -1;
        if (c.device.empty()) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            writer = startWriter(path, c.sent, c.endless);
        }
        const pid_t reader = ::fork();
        if (reader == 0) {
            ::alarm(30);
            CProfile p;
            const ReadResult r = readProfile(p, path);
            ::_exit(outcomeCode(r, p, c.points));
        }
        int status = 0;
        ::waitpid(reader, &status, 0);
        if (writer > 0) {
            ::kill(writer, SIGKILL);
            ::waitpid(writer, nullptr, 0);
            ::unlink(path.c_str());
        }
        ASSERT_FALSE(WIFSIGNALED(status)) << "the read did not come back";
        EXPECT_EQ(WEXITSTATUS(status), c.expected);
    }
}
