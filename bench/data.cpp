// Speed of the data layer on the largest test the format holds (32 767 points, about
// 18.6 MB), each figure beside the baseline it is held against:
//   readProfile + recompute    against reading the file's bytes into memory (and the
//                              parse alone, to show where the time goes);
//   recompute                  on 1 500 and 32 767 points;
//   setPointSoundTime          one edit (with its recompute) on 32 767 points;
//   writeProfile               against writing the same bytes raw, with and without fsync;
//   stampFile                  the size, time and hash of what a load read (done at every
//                              load and save of the window), against reading the bytes.
// Files live in a fresh folder under the temporary folder ($TMPDIR, else /tmp).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "AtomicFile.h"
#include "CProfile.h"
#include "FileStamp.h"
#include "RawFile.h"
#include "Simulator.h"

using namespace vardex;

namespace {

// The benchmark's folder, removed at exit.
class BenchFolder {
public:
    BenchFolder() {
        std::string t = (std::filesystem::temp_directory_path() / "vardex-bench-XXXXXX").string();
        if (::mkdtemp(t.data()))
            m_path = t;
    }
    ~BenchFolder() {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

BenchFolder& folder() {
    static BenchFolder f;
    return f;
}

const CProfile& bigProfile(int points) {
    static std::vector<std::pair<int, CProfile>> cache;
    for (auto& [n, p] : cache)
        if (n == points)
            return p;
    SimulationOptions o;
    o.points = points;
    o.seed = 11;
    cache.emplace_back(points, simulateProfile(o));
    return cache.back().second;
}

// The 32 767-point test as a file on disk.
const std::string& bigFile() {
    static std::string path = [] {
        std::string p = folder().file("big.CS");
        if (!writeProfile(bigProfile(kMaxPoints), p).ok())
            std::abort();
        return p;
    }();
    return path;
}

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    off_t size = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, 0, SEEK_SET);
    bytes.resize(std::size_t(size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (r <= 0)
            break;
        got += std::size_t(r);
    }
    ::close(fd);
    return bytes;
}

bool writeRaw(const std::string& path, const std::vector<std::uint8_t>& bytes, bool sync) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w <= 0)
            break;
        done += std::size_t(w);
    }
    if (sync)
        ::fsync(fd);
    return ::close(fd) == 0 && done == bytes.size();
}

void setBytes(benchmark::State& state, std::size_t perIteration) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(perIteration));
}

// --- reading -------------------------------------------------------------------------------

void BM_ReadFileBytes(benchmark::State& state) {
    const std::string& path = bigFile();
    std::size_t size = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes = readBytes(path);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    setBytes(state, size);
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadProfileAndRecompute(benchmark::State& state) {
    const std::string& path = bigFile();
    for (auto _ : state) {
        CProfile p;
        ReadResult r = readProfile(p, path);
        if (!r.loaded || p.pointCount() != kMaxPoints)
            state.SkipWithError("the test file did not load");
        p.recompute();
        benchmark::DoNotOptimize(p.stats());
    }
    setBytes(state, kHeaderBytes + kRecordBytes * kMaxPoints);
}
BENCHMARK(BM_ReadProfileAndRecompute)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stamp the document takes of every file it loads or saves (a second read of the file,
// from the page cache, and its hash).
void BM_StampFile(benchmark::State& state) {
    const std::string& path = bigFile();
    for (auto _ : state) {
        std::optional<FileStamp> stamp = stampFile(path);
        if (!stamp)
            state.SkipWithError("no stamp");
        benchmark::DoNotOptimize(stamp);
    }
    setBytes(state, kHeaderBytes + kRecordBytes * kMaxPoints);
}
BENCHMARK(BM_StampFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parse alone, from bytes already in memory: what readProfile adds to the raw read.
void BM_ParseProfile(benchmark::State& state) {
    std::vector<std::uint8_t> bytes = readBytes(bigFile());
    for (auto _ : state) {
        CProfile p;
        ReadResult r = parseProfile(p, bytes.data(), bytes.size());
        benchmark::DoNotOptimize(r.loaded);
    }
    setBytes(state, bytes.size());
}
BENCHMARK(BM_ParseProfile)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- statistics ----------------------------------------------------------------------------

void BM_Recompute(benchmark::State& state) {
    CProfile p = bigProfile(int(state.range(0)));
    for (auto _ : state) {
        p.recompute();
        benchmark::DoNotOptimize(p.stats());
    }
}
BENCHMARK(BM_Recompute)->Arg(1500)->Arg(kMaxPoints)->Unit(benchmark::kMicrosecond);

// One first-arrival pick: the new sound time is stored and everything recomputed.
void BM_SetPointSoundTime(benchmark::State& state) {
    CProfile p = bigProfile(kMaxPoints);
    const int i = kMaxPoints / 2;
    const float times[2] = {p.points()[i].soundTime, p.points()[i].soundTime + 0.4f};
    int k = 0;
    for (auto _ : state) {
        p.setPointSoundTime(i, times[k ^= 1]);
        benchmark::DoNotOptimize(p.stats());
    }
}
BENCHMARK(BM_SetPointSoundTime)->Unit(benchmark::kMicrosecond);

// --- writing -------------------------------------------------------------------------------

void BM_WriteRawBytes(benchmark::State& state) {
    const bool sync = state.range(0) != 0;
    std::vector<std::uint8_t> bytes = serializeProfile(bigProfile(kMaxPoints));
    std::string path = folder().file("raw.CS");
    for (auto _ : state)
        if (!writeRaw(path, bytes, sync))
            state.SkipWithError("raw write failed");
    setBytes(state, bytes.size());
}
BENCHMARK(BM_WriteRawBytes)
    ->ArgName("fsync")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The save of File > Save: serialise, unnamed temporary file, fsync, rename over the target,
// fsync of the folder.
void BM_WriteProfile(benchmark::State& state) {
    const CProfile& p = bigProfile(kMaxPoints);
    std::string path = folder().file("saved.CS");
    for (auto _ : state)
        if (!writeProfile(p, path).ok())
            state.SkipWithError("writeProfile failed");
    setBytes(state, kHeaderBytes + kRecordBytes * kMaxPoints);
}
BENCHMARK(BM_WriteProfile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same save with the fsync left out, to show what the rest costs.
void BM_WriteProfileWithoutFsync(benchmark::State& state) {
    const CProfile& p = bigProfile(kMaxPoints);
    std::string path = folder().file("saved-nosync.CS");
    FileOps ops = systemFileOps();
    ops.sync = [](int) { return 0; };
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes = serializeProfile(p);
        if (!writeFileAtomically(path, bytes.data(), bytes.size(), ops).ok())
            state.SkipWithError("write failed");
    }
    setBytes(state, kHeaderBytes + kRecordBytes * kMaxPoints);
}
BENCHMARK(BM_WriteProfileWithoutFsync)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
