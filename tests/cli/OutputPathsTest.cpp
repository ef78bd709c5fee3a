// Where every -o of vardex-cli may point: "-" and /dev/stdout print the file to standard
// output (a file or a pipe behind it), /dev/null discards it, a FIFO with a reader gets it,
// links lead to the file they name (made when it is not there yet), a loop of links is
// refused with one line, and a file with two names keeps both. And edits of one file run
// side by side: each waits for the one before, every edit lands, and one that waits past
// its bound gives up with "文件正被另一个程序修改".

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <sys/stat.h>
#include <thread>

#include "CliRunner.h"
#include "FileLock.h"
#include "RawFile.h"
#include "Simulator.h"
#include "TempDir.h"

using namespace vardex;

namespace {

bool isLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// What a FIFO gets until its writers close it, read by a thread.
class FifoReader {
public:
    explicit FifoReader(const std::string& path)
        : m_path(path), m_thread([this] {
              const int fd = ::open(m_path.c_str(), O_RDONLY);
              char buffer[65536];
              ssize_t n;
              while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0)
                  m_bytes.append(buffer, std::size_t(n));
              if (fd >= 0)
                  ::close(fd);
          }) {}
    ~FifoReader() { bytes(); }
    const std::string& bytes() {
        if (m_thread.joinable())
            m_thread.join();
        return m_bytes;
    }

private:
    std::string m_path;
    std::string m_bytes;
    std::thread m_thread;
};

struct Command {
    const char* name;
    std::function<std::vector<std::string>(const std::string& out)> args;
    bool datedOutput = false; // carries the time it was made: compared by its first bytes
    bool analysed = false;    // writes the test's analysis file beside a file it writes
    bool statusLine = false;  // its status line goes to stderr while the file is on stdout
};

} // namespace

TEST(CliOutputPaths, EveryOutputOptionFollowsTheOutputPolicy) {
    ::signal(SIGPIPE, SIG_IGN);
    TempDir inputs, runtime;
    // Qt's note about a missing runtime folder would count as a line on stderr.
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    const std::string input = inputs.file("pile.CS");
    SimulationOptions o;
    o.points = 40;
    ASSERT_TRUE(writeProfile(simulateProfile(o), input));
    const std::vector<Command> commands = {
        {"simulate",
         [](const std::string& out) {
             return std::vector<std::string>{"simulate", "-o", out, "--points", "30"};
         }},
        {"edit",
         [&](const std::string& out) {
             return std::vector<std::string>{"edit", input, "-o", out, "--sound-time", "2=99.5"};
         },
         false, true},
        {"pick",
         [&](const std::string& out) {
             return std::vector<std::string>{"pick", input, "-o", out};
         },
         false, true, true},
        {"report",
         [&](const std::string& out) {
             return std::vector<std::string>{"report", input, "-o", out};
         },
         true},
        {"wave text",
         [&](const std::string& out) {
             return std::vector<std::string>{"wave", input, "--point", "2", "--text", out};
         }},
        {"wave picture",
         [&](const std::string& out) {
             return std::vector<std::string>{"wave", input, "--point", "2", "--bmp", out};
         }},
        {"wave-train picture",
         [&](const std::string& out) {
             return std::vector<std::string>{"wavetrain", input, "-o", out};
         }},
        {"CSV",
         [&](const std::string& out) {
             return std::vector<std::string>{"export", "csv", input, "-o", out};
         }},
    };
    auto check = [](const Command& c) {
        TempDir dir;
        std::vector<std::string> failures;
        auto expect = [&](bool ok, const std::string& what) {
            if (!ok)
                failures.push_back(std::string(c.name) + ": " + what);
        };
        const CliResult made = runCli(c.args(dir.file("reference")));
        expect(made.code == 0, "reference " + made.err);
        const std::string reference = slurp(dir.file("reference"));
        auto same = [&](const std::string& bytes, const std::string& where) {
            expect(bytes.size() > 8 && (c.datedOutput ? bytes.substr(0, 8) == reference.substr(0, 8)
                                                      : bytes == reference),
                   where + ": " + std::to_string(bytes.size()) + " bytes");
        };
        for (const CliRun& how : {CliRun{false}, CliRun{true}})
            for (const char* out : {"-", "/dev/stdout"}) {
                const std::string where =
                    std::string(out) + (how.outputToPipe ? " on a pipe" : " on a file");
                const CliResult r = runCli(c.args(out), how);
                expect(r.code == 0 && (r.err.empty() || (c.statusLine && r.oneErrorLine())),
                       where + " " + r.err);
                same(r.out, where);
            }
        const CliResult null = runCli(c.args("/dev/null"));
        // Only a status line, where the command prints one, with the file discarded.
        expect(null.code == 0 && (c.statusLine ? null.out.rfind("自动判读", 0) == 0 &&
                                                     null.out.find('\n') == null.out.size() - 1
                                               : null.out.empty()),
               "/dev/null " + null.err);
        struct stat st;
        expect(::stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode), "/dev/null stays");

        const std::string fifo = dir.file("fifo");
        ::mkfifo(fifo.c_str(), 0600);
        {
            FifoReader reader(fifo);
            const CliResult r = runCli(c.args(fifo));
            expect(r.code == 0, "FIFO " + r.err);
            same(reader.bytes(), "FIFO");
        }
        ::unlink(fifo.c_str());

        std::filesystem::create_symlink("second", dir.file("first"));
        std::filesystem::create_symlink("made", dir.file("second"));
        const CliResult linked = runCli(c.args(dir.file("first")));
        expect(linked.code == 0, "links " + linked.err);
        same(slurp(dir.file("made")), "links to a new name");
        expect(isLink(dir.file("first")) && isLink(dir.file("second")), "the links stay");

        std::filesystem::create_symlink("loop-b", dir.file("loop-a"));
        std::filesystem::create_symlink("loop-a", dir.file("loop-b"));
        const CliResult loop = runCli(c.args(dir.file("loop-a")));
        expect(loop.code == 1 && loop.oneErrorLine() &&
                   loop.err.find(dir.file("loop-a")) != std::string::npos,
               "loop " + loop.err);

        const std::string one = dir.file("one"), two = dir.file("two");
        TempDir::write(one, {'o', 'l', 'd'});
        std::filesystem::create_hard_link(one, two);
        const CliResult linkedTwice = runCli(c.args(one));
        expect(linkedTwice.code == 0, "two names " + linkedTwice.err);
        same(slurp(two), "the other name");
        expect(std::filesystem::hard_link_count(one) == 2, "both names stay");

        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        std::set<std::string> expected = {"reference", "first",  "second", "made",
                                          "loop-a",    "loop-b", "one",    "two"};
        // An edited test keeps its analysis file beside each file written (the target of a
        // link), none beside a stream.
        if (c.analysed)
            expected.insert({"reference.vardex", "made.vardex", "one.vardex"});
        expect(names == expected, "no temporary left");
        return failures;
    };
    std::vector<std::future<std::vector<std::string>>> running;
    for (const Command& c : commands)
        running.push_back(std::async(std::launch::async, check, c));
    for (auto& r : running)
        for (const std::string& failure : r.get())
            ADD_FAILURE() << failure;
}

namespace {

std::vector<float> soundTimes(const std::string& path) {
    CProfile p;
    EXPECT_TRUE(readProfile(p, path).loaded);
    std::vector<float> times;
    for (const MeasPoint& m : p.points())
        times.push_back(m.soundTime);
    return times;
}

} // namespace

// Eight edits of one file at once, each of another point: every one lands, round after round.
TEST(CliOutputPaths, EightEditsOfOneFileSideBySideAllLand) {
    TempDir dir;
    const std::string file = dir.file("pile.CS");
    SimulationOptions o;
    o.points = 20;
    ASSERT_TRUE(writeProfile(simulateProfile(o), file));
    for (int round = 0; round < 3; ++round) {
        std::vector<std::future<CliResult>> edits;
        for (int k = 1; k <= 8; ++k) {
            const std::string edit =
                std::to_string(k) + "=" + std::to_string(1000 + 10 * round + k);
            edits.push_back(std::async(std::launch::async, [=] {
                return runCli({"edit", file, "-o", file, "--sound-time", edit});
            }));
        }
        for (auto& e : edits) {
            const CliResult r = e.get();
            EXPECT_EQ(r.code, 0) << r.err;
        }
        const std::vector<float> times = soundTimes(file);
        for (int k = 1; k <= 8; ++k)
            EXPECT_NE(std::find(times.begin(), times.end(), float(1000 + 10 * round + k)),
                      times.end())
                << "round " << round << ": the edit of point " << k << " was lost";
    }
}

TEST(CliOutputPaths, AnEditThatWaitsPastItsBoundGivesUpAndKeepsTheFile) {
    TempDir dir;
    const std::string file = dir.file("pile.CS");
    ASSERT_TRUE(writeProfile(simulateProfile({}), file));
    const std::vector<std::uint8_t> before = TempDir::read(file);
    ::setenv("VARDEX_LOCK_WAIT", "0.3", 1);
    CliResult r;
    {
        FileLock other(file);
        ASSERT_EQ(other.state(), FileLock::State::Held);
        r = runCli({"edit", file, "-o", file, "--distance", "250"});
    }
    ::unsetenv("VARDEX_LOCK_WAIT");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.oneErrorLine()) << r.err;
    EXPECT_NE(r.err.find("文件正被另一个程序修改"), std::string::npos) << r.err;
    EXPECT_EQ(TempDir::read(file), before);
}
