// Bad input through vardex-cli: every class of damaged raw data file, and every kind of file
// that is no raw data file, given to every command that reads one. A refused file gives
// exit 1, one line on stderr ("不是原始数据文件: …" for what is no raw data file) and
// nothing else; a file that loads gives exit 0, its warnings on stderr, valid JSON, and no
// "nan" or "inf" in any text printed or written (the CSV files). And the damaged Word
// templates of export docx.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>

#include "BadRawFiles.h"
#include "CliRunner.h"
#include "TinyZip.h"

using namespace vardex;
using namespace vardex::fixtures;

namespace {

std::string joined(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args)
        line += a + " ";
    return line;
}

// The text without every occurrence of path (a case's name may hold any word).
std::string withoutPath(std::string text, const std::string& path) {
    for (std::size_t at; (at = text.find(path)) != std::string::npos;)
        text.erase(at, path.size());
    return text;
}

} // namespace

TEST(BadInputCli, EveryDamagedFileIsRefusedOrPrintedWithoutNonFiniteTexts) {
    TempDir dir, runtime;
    // Qt's note about a missing runtime folder would count as a warning on stderr.
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    for (const BadRawFile& c : badRawFiles()) {
        SCOPED_TRACE(c.name);
        if (unreadableCaseMeansNothing(c)) {
            std::printf("[ skipped  ] %s: run as root, which reads every file\n", c.name.c_str());
            continue;
        }
        const std::string file = placeBadRawFile(c, dir);
        // Each command writes its own output, so that they can run side by side.
        int outputs = 0;
        auto out = [&](const char* extension) {
            return dir.file("out" + std::to_string(++outputs) + extension);
        };
        std::vector<std::vector<std::string>> commands = {
            {"info", file},
            {"info", file, "--json"},
            {"points", file},
            {"points", file, "--json", "--waves"},
            {"points", file, "--csv"},
            {"edit", file, "-o", out(".CS"), "--json", "--select", "1", "--sound-time", "1=12.5"},
            {"report", file, "-o", out(".pdf")},
            {"export", "csv", file, "-o", out(".csv")},
            {"export", "xlsx", file, "-o", out(".xlsx")},
            {"export", "docx", file, "-o", out(".docx")},
            {"wave", file, "--point", "1", "--text", out(".txt")},
            {"wave", file, "--point", "1", "--bmp", out(".bmp")},
        };
        if (c.bytes.size() < 100 * kRecordBytes) { // not the picture of 32 767 rows
            commands.push_back({"wavetrain", file, "-o", out(".bmp"), "--fill", "negative"});
            commands.push_back({"wavetrain", file, "-o", out(".bmp"), "--delay-normalise"});
        }
        std::vector<std::future<CliResult>> running;
        for (const auto& args : commands)
            running.push_back(std::async(std::launch::async, [args] { return runCli(args); }));
        for (std::size_t k = 0; k < commands.size(); ++k) {
            const std::vector<std::string>& args = commands[k];
            const CliResult r = running[k].get();
            const std::string line = joined(args);
            if (c.refused) {
                EXPECT_EQ(r.code, 1) << line;
                EXPECT_TRUE(r.oneErrorLine()) << line << r.err;
                EXPECT_TRUE(r.out.empty()) << line;
                if (c.notRaw()) {
                    EXPECT_NE(r.err.find("不是原始数据文件: " + file), std::string::npos)
                        << line << r.err;
                }
                continue;
            }
            EXPECT_EQ(r.code, 0) << line << r.err;
            EXPECT_EQ(c.warned, !r.err.empty()) << line << r.err;
            if (std::find(args.begin(), args.end(), "--json") != args.end()) {
                bool ok = false;
                r.json(&ok);
                EXPECT_TRUE(ok) << line << r.out.substr(0, 300);
            }
            std::string shown = withoutPath(r.out + r.err, file);
            const std::string& written = args[args.size() - 1];
            if (args[0] == "export" && args[1] == "csv") {
                const std::string csv = slurp(written);
                EXPECT_FALSE(csv.empty()) << line;
                shown += csv;
            }
            if (args[0] == "wave" && args[3] == "--text")
                shown += slurp(written);
            EXPECT_EQ(nonFiniteWord(shown), "") << line;
        }
    }
}

TEST(BadInputCli, DamagedWordTemplatesAreRefusedWithTheirReason) {
    TempDir dir;
    const std::string input = dir.file("in.CS");
    ASSERT_TRUE(writeProfile(smallGridTest(), input).ok());
    TempDir::write(dir.file("empty.docx"), {});
    TempDir::write(dir.file("text.docx"), {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'});
    std::filesystem::create_directory(dir.file("folder.docx"));
    const std::string zip = storedZip({{"a.txt", "hi"}}); // a zip without word/document.xml
    TempDir::write(dir.file("nodocument.docx"), std::vector<std::uint8_t>(zip.begin(), zip.end()));
    for (const char* name :
         {"missing.docx", "empty.docx", "text.docx", "folder.docx", "nodocument.docx"}) {
        const std::string out = dir.file(std::string("out-") + name);
        CliResult r = runCli({"export", "docx", input, "-o", out, "--template", dir.file(name)});
        EXPECT_EQ(r.code, 1) << name << r.err;
        EXPECT_TRUE(r.oneErrorLine()) << name << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << name;
    }
}

namespace {

// A FIFO at path whose writer sends a whole raw data file and keeps the pipe open until the
// end of the scope.
class HeldFifo {
public:
    HeldFifo(const std::string& path, std::vector<std::uint8_t> bytes) : m_path(path) {
        ::mkfifo(path.c_str(), 0600);
        m_writer = std::thread([this, bytes = std::move(bytes)] {
            const int fd = ::open(m_path.c_str(), O_WRONLY);
            for (std::size_t at = 0; fd >= 0 && at < bytes.size();) {
                const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
                if (n <= 0)
                    break;
                at += std::size_t(n);
            }
            std::unique_lock lock(m_mutex);
            m_done.wait(lock, [this] { return m_release; });
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~HeldFifo() {
        {
            std::lock_guard lock(m_mutex);
            m_release = true;
        }
        m_done.notify_all();
        // A command that never opened the FIFO leaves the writer waiting in its open.
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        m_writer.join();
        if (fd >= 0)
            ::close(fd);
    }

private:
    std::string m_path;
    std::thread m_writer;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_release = false;
};

} // namespace

// Inputs without an end: devices, and a FIFO whose writer sent a whole file and keeps the
// pipe open. Every command comes back within its bound: a device is refused as no raw data
// file, the FIFO's file is read.
TEST(BadInputCli, EndlessInputsEndForEveryCommand) {
    ::signal(SIGPIPE, SIG_IGN);
    TempDir dir, runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    const std::vector<std::uint8_t> whole = serializeProfile(smallGridTest());
    auto commands = [&](const std::string& file, const std::string& tag) {
        return std::vector<std::vector<std::string>>{
            {"info", file},
            {"points", file, "--csv"},
            {"edit", file, "-o", dir.file(tag + ".CS"), "--distance", "250"},
            {"report", file, "-o", dir.file(tag + ".pdf")},
            {"export", "csv", file, "-o", dir.file(tag + ".csv")},
            {"wave", file, "--point", "1", "--text", dir.file(tag + ".txt")},
            {"wavetrain", file, "-o", dir.file(tag + ".bmp")},
        };
    };
    for (const char* device : {"/dev/zero", "/dev/urandom"}) {
        std::vector<std::future<CliResult>> running;
        for (const auto& args : commands(device, "device"))
            running.push_back(std::async(std::launch::async, [args] {
                return runCli(args, CliRun{false, 30});
            }));
        for (auto& run : running) {
            const CliResult r = run.get();
            ASSERT_FALSE(r.timedOut) << device << ": the command did not come back";
            EXPECT_EQ(r.code, 1) << device;
            EXPECT_NE(r.err.find("不是原始数据文件: "), std::string::npos) << r.err;
        }
    }
    std::vector<std::unique_ptr<HeldFifo>> fifos;
    std::vector<std::future<CliResult>> running;
    const std::size_t count = commands("", "").size();
    for (std::size_t k = 0; k < count; ++k) { // each command reads a FIFO of its own
        const std::string tag = "fifo" + std::to_string(k);
        const std::string fifo = dir.file(tag + ".CS.in");
        fifos.push_back(std::make_unique<HeldFifo>(fifo, whole));
        running.push_back(std::async(std::launch::async, [args = commands(fifo, tag)[k]] {
            return runCli(args, CliRun{false, 30});
        }));
    }
    for (auto& run : running) {
        const CliResult r = run.get();
        ASSERT_FALSE(r.timedOut) << "a command did not come back from the FIFO";
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
}
