// The command-line tool run as a user runs it, on the largest file the format holds (32 767
// points, 18.6 MB), each run a fresh process of build/bin/vardex-cli with its output to
// /dev/null:
//   points --csv     against `cat` of the same file (BM_CatFile): within 5×;
//   export docx      its peak memory (the process's maximum resident set, counter peakMB):
//                    below 100 MB;
//   export xlsx      the whole command, loading included (the sheet alone: bench_office).
// The time is the wall clock's (UseRealTime): this process only waits for its children, so
// its own CPU time would neither measure them nor end a case's iterations in good time.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

#include "CProfile.h"
#include "TempDir.h"

extern char** environ;

using namespace vardex;

namespace {

std::string programFolder() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

long run(const std::string& program, std::vector<std::string> args);

// The largest test, written once by the tool itself: this process stays small, so that the
// children's peak memory (which starts from it) is their own.
const std::string& bigFile() {
    static TempDir dir;
    static const std::string path = [] {
        const std::string p = dir.file("big.CS");
        run(programFolder() + "/vardex-cli",
            {"simulate", "-o", p, "--points", std::to_string(kMaxPoints)});
        return p;
    }();
    return path;
}

// Runs program with args, its output to /dev/null; the child's maximum resident set in KB,
// or -1 when it did not run or failed.
long run(const std::string& program, std::vector<std::string> args) {
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

void runCase(benchmark::State& state, const std::string& program,
             const std::vector<std::string>& args) {
    long peak = 0;
    for (auto _ : state) {
        const long kb = run(program, args);
        if (kb < 0) {
            state.SkipWithError("the command failed");
            return;
        }
        peak = std::max(peak, kb);
    }
    state.counters["peakMB"] = double(peak) / 1024.0;
}

void BM_CatFile(benchmark::State& state) {
    runCase(state, "/bin/cat", {bigFile()});
}
BENCHMARK(BM_CatFile)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_PointsCsv(benchmark::State& state) {
    runCase(state, programFolder() + "/vardex-cli", {"points", bigFile(), "--csv"});
}
BENCHMARK(BM_PointsCsv)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_ExportDocx(benchmark::State& state) {
    static TempDir out;
    runCase(state, programFolder() + "/vardex-cli",
            {"export", "docx", bigFile(), "-o", out.file("report.docx")});
}
BENCHMARK(BM_ExportDocx)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_ExportXlsx(benchmark::State& state) {
    static TempDir out;
    runCase(state, programFolder() + "/vardex-cli",
            {"export", "xlsx", bigFile(), "-o", out.file("sheet.xlsx")});
}
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
