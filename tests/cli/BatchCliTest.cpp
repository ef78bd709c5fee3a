// vardex-cli batch from the outside: its exit status, what it prints, a progress bar only on
// a terminal, and Ctrl+C (or SIGTERM) leaving no half-written file; simulate --project as
// the project it runs over.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "CliRunner.h"
#include "PileFiles.h"
#include "TempDir.h"

using namespace vardex;
using namespace vardex::fixtures;
namespace fs = std::filesystem;

namespace {

// Runs the batch and simulate commands as child processes on simulated projects and checks exit
// status, printed text and the files left in the output folder. Plain runs go through runCli,
// whose output is captured in files, so no terminal is seen. Two cases start the child themselves:
// one needs a pseudo-terminal as its stderr, the other has to send a signal while the child is
// still working. The listing of the files below a folder serves both as the check of what a run
// left and as the sign that a first report is there.
std::set<std::string> filesBelow(const std::string& folder) {
    std::set<std::string> names;
    // With the error code a folder that does not exist gives an empty set instead of an exception;
    // the interrupt test may ask before the child has made its output folder.
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (!e.is_directory())
            names.insert(fs::path(e.path()).lexically_relative(folder).generic_string());
    return names;
}

// Options not set here keep their defaults, the seed among them if it has one.
void writeSmallProject(const std::string& root, int piles, int damaged, int points = 40) {
    ProjectSimulationOptions o;
    o.piles = piles;
    o.points = points;
    o.damaged = damaged;
    writeProject(root, simulateProject(o));
}

// A child started with its stderr on a terminal (a pseudo-terminal 100 columns wide) whose
// screen output is collected.
CliResult runOnTerminal(const std::vector<std::string>& args) {
    // The code stays -1 when no terminal can be had or the child does not start, so a test
    // expecting 0 fails rather than passes.
    CliResult r;
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return r;
    int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    // The size is set before the child starts, so it finds 100 columns from its first look.
    struct winsize ws {};
    ws.ws_col = 100;
    ws.ws_row = 30;
    ::ioctl(slave, TIOCSWINSZ, &ws);
    std::vector<std::string> all{VARDEX_CLI};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of the list above, which must therefore stay unchanged
    // until the child is started.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // What the child prints on stdout is dropped, so the result's out stays empty.
    int devnull = ::open("/dev/null", O_WRONLY);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, devnull, 1);
    posix_spawn_file_actions_adddup2(&actions, slave, 2);
    posix_spawn_file_actions_addclose(&actions, master);
    pid_t pid;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    // The parent gives up its own slave end next. Were it still open, the read below would wait on
    // after the child has ended.
    posix_spawn_file_actions_destroy(&actions);
    ::close(slave);
    ::close(devnull);
    if (started) {
        // The terminal is read to its end before the wait: a child that fills the terminal's
        // buffer would block, and a parent already waiting for it would never return.
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(master, buffer, sizeof buffer)) > 0) // EIO once the child is gone
            r.err.append(buffer, std::size_t(n));
        int status = 0;
        ::waitpid(pid, &status, 0);
        // As a shell reports it: the exit status, or 128 plus the signal, so death by SIGINT (2)
        // gives 130.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ::close(master);
    return r;
}

} // namespace

TEST(CliBatch, ExitStatusSaysWhetherEveryFileWasAnalysed) {
    TempDir dir;
    writeSmallProject(dir.file("clean"), 6, 0);
    writeSmallProject(dir.file("damaged"), 8, 3);
    // A plain file, so that file/out below cannot be made a folder.
    TempDir::write(dir.file("file"), {1});
    // The cases cover four exit codes: 0 for all files analysed, 3 for a finished run with refused
    // files, 1 for a folder that cannot be used and 2 for a wrong command line.
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says; // on stderr; nullptr: stderr stays empty
    } cases[] = {
        {{"batch", dir.file("clean"), "-o", dir.file("out1"), "--recursive"}, 0, nullptr},
        {{"batch", dir.file("damaged"), "-o", dir.file("out2"), "--recursive", "--jobs", "3"},
         3,
         "未分析"},
        {{"batch", dir.file("missing"), "-o", dir.file("out3")}, 1, "文件夹不存在"},
        {{"batch", dir.file("clean"), "-o", dir.file("file/out")}, 1, "无法创建输出文件夹"},
        {{"batch", dir.file("clean")}, 2, "缺少 -o OUTDIR"},
        {{"batch", "-o", dir.file("out4")}, 2, "缺少文件夹"},
        {{"batch", dir.file("clean"), "-o", "-"}, 2, "不能是标准输出"},
        {{"batch", dir.file("clean"), "-o", dir.file("out5"), "--jobs", "0"}, 2, "--jobs"},
        {{"batch", dir.file("clean"), "-o", dir.file("out6"), "--severe-ratio", "0.99"},
         2,
         "严重异常比值"},
    };
    for (const Case& c : cases) {
        const CliResult r = runCli(c.args);
        SCOPED_TRACE(c.args[1] + " " + std::to_string(c.code));
        EXPECT_EQ(r.code, c.code) << r.err;
        if (!c.says) {
            EXPECT_EQ(r.err, ""); // not a terminal: no progress bar either
        } else {
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        }
        if (c.code == 0 || c.code == 3) {
            // Cases that end in 0 or 3 must keep the order batch, folder, -o, output, since the
            // output folder is taken by its place.
            const std::string out = c.args[3];
            // Without --reports the three summaries are all that a run leaves, also when files
            // were refused.
            EXPECT_EQ(filesBelow(out),
                      (std::set<std::string>{"summary.csv", "summary.json", "summary.xlsx"}));
            EXPECT_NE(r.out.find(out + "/summary.json\n"), std::string::npos) << r.out;
        }
    }
    // The damaged project: each refused file one line on stderr, and the count on stdout.
    const CliResult r =
        runCli({"batch", dir.file("damaged"), "-o", dir.file("out2"), "--recursive"});
    std::size_t lines = 0;
    // Each search starts one past the last hit, so every refusal is counted once.
    for (std::size_t at = r.err.find("vardex-cli batch: 未分析 "); at != std::string::npos;
         at = r.err.find("vardex-cli batch: 未分析 ", at + 1))
        ++lines;
    // Of the three damages (cut short, not a raw file, empty) the first still loads.
    EXPECT_EQ(lines, 2u) << r.err;
    // The file cut short is analysed, but with a warning.
    EXPECT_NE(r.err.find("vardex-cli batch: 警告："), std::string::npos) << r.err;
    // Refused files are counted beside the piles, not among them: all 8 piles are analysed while 2
    // files are not.
    EXPECT_NE(r.out.find("桩 8 根，已分析 8 根，未分析的文件 2 个\n"), std::string::npos) << r.out;
}

TEST(CliBatch, AProgressBarOnATerminalOnly) {
    TempDir dir;
    writeSmallProject(dir.file("in"), 30, 0);
    const CliResult r = runOnTerminal({"batch", dir.file("in"), "-o", dir.file("out"),
                                       "--recursive", "--jobs", "1", "--reports"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("\r分析桩 "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/30 ["), std::string::npos) << r.err;
    // Just the start of the elapsed time, so 0:00 and 0:07 both fit.
    EXPECT_NE(r.err.find("已用 0:0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("剩余约 "), std::string::npos) << r.err;
    // The bar is taken away at the end: the last thing on the line is blanks and a return.
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.back(), '\r');
}

TEST(CliBatch, AnInterruptLeavesOnlyCompleteFiles) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        writeSmallProject(dir.file("in"), 60, 0, 120);
        const std::string out = dir.file("out");
        std::vector<std::string> all{VARDEX_CLI,    "batch",     dir.file("in"), "-o", out,
                                     "--recursive", "--reports", "--jobs",       "2"};
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // A writable array, because mkstemp puts the chosen name into it; the same path is read
        // and removed after the child has ended.
        char errPath[] = "/tmp/vardex-batch-err-XXXXXX";
        int errFd = ::mkstemp(errPath);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, errFd, 2);
        pid_t pid;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(errFd);
        // Once the first report is there, the signal.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // Polls every 5 ms for at most 120 seconds. A signal sent before any report is there would
        // leave nothing to check for completeness.
        bool reportSeen = false;
        while (!reportSeen && std::chrono::steady_clock::now() < until) {
            for (const std::string& name : filesBelow(out))
                reportSeen = reportSeen || fs::path(name).extension() == ".pdf";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(reportSeen);
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::string err = slurp(errPath);
        ::unlink(errPath);
        // The child has to catch the signal and exit by itself; being killed by it would not count
        // as an exit.
        ASSERT_TRUE(WIFEXITED(status)) << err;
        // Both signals give 130, though 128 plus SIGTERM (15) would be 143.
        EXPECT_EQ(WEXITSTATUS(status), 130) << err;
        EXPECT_NE(err.find("已中断"), std::string::npos) << err;
        // Whole reports only; no summary and no temporary file.
        int reports = 0;
        // The extension check rules out the summaries, and the leading dot a temporary file that
        // already bears the .pdf ending.
        for (const std::string& name : filesBelow(out)) {
            ASSERT_EQ(fs::path(name).extension(), ".pdf") << name;
            ASSERT_NE(fs::path(name).filename().string()[0], '.') << name;
            const std::string pdf = slurp(out + "/" + name);
            EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u) << name;
            // Starting 8 bytes before the end leaves room for the five characters of the marker
            // and up to three bytes after it, such as a line end.
            EXPECT_NE(pdf.find("%%EOF", pdf.size() - 8), std::string::npos) << name;
            ++reports;
        }
        EXPECT_GE(reports, 1);
        // Fewer reports than the 60 piles show that the run was cut off and did not simply finish.
        EXPECT_LT(reports, 60);
    }
}

TEST(CliBatch, SimulatedProjectIsTheSameEachTimeAndItsDamagesAreListed) {
    TempDir dir;
    CliResult a = runCli(
        {"simulate", "--project", dir.file("a"), "--piles", "70", "--points", "30", "--seed", "4"});
    CliResult b = runCli(
        {"simulate", "--project", dir.file("b"), "--piles", "70", "--points", "30", "--seed", "4"});
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    const std::set<std::string> files = filesBelow(dir.file("a"));
    // The names are compared first, so that each file read below exists in both folders.
    ASSERT_EQ(files, filesBelow(dir.file("b")));
    // Compared inside EXPECT_TRUE, so a difference prints the file's name and not two whole files.
    for (const std::string& f : files)
        EXPECT_TRUE(slurp(dir.file("a/" + f)) == slurp(dir.file("b/" + f))) << f;
    // The count printed has to match the files on disk, the damaged ones included.
    EXPECT_NE(a.out.find("：70 根桩，" + std::to_string(files.size()) + " 个文件\n"),
              std::string::npos)
        << a.out;
    // Two damaged files among 70 piles (cut short, not a raw file): listed, one refused.
    EXPECT_NE(a.out.find("  截断\n"), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("  不是原始数据文件\n"), std::string::npos) << a.out;
    const CliResult r = runCli({"batch", dir.file("a"), "-o", dir.file("out"), "--recursive"});
    // One refused file among 70 good piles is enough for exit status 3.
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(r.out.find("桩 70 根，已分析 70 根，未分析的文件 1 个\n"), std::string::npos)
        << r.out;

    // In turn: no pile count, a single output file along with a project, a pile count without a
    // project, and zero piles. The first list names its type because the bare ones after it give
    // the compiler nothing to deduce it from.
    for (auto args : {std::vector<std::string>{"simulate", "--project", dir.file("c")},
                      {"simulate", "--project", dir.file("c"), "--piles", "3", "-o", "x.CS"},
                      {"simulate", "--piles", "3", "-o", dir.file("x.CS")},
                      {"simulate", "--project", dir.file("c"), "--piles", "0"}}) {
        const CliResult e = runCli(args);
        EXPECT_EQ(e.code, 2) << args.size();
        EXPECT_TRUE(e.oneErrorLine()) << e.err;
    }
}
