// Every writer of a user's file under faults it cannot be shielded from: the disk fills up
// half-way (a file-size limit makes every write past it fail), the folder cannot be
// written, the target is a folder, the path runs through a folder that does not exist, a
// FIFO stands where the file goes, the existing file is read-only. A failed write says why
// and leaves what was there byte for byte, with no temporary file beside it; no writer
// waits forever on a FIFO.

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

#include "BadRawFiles.h"
#include "BitmapWriter.h"
#include "CIniFile.h"
#include "CVardexDoc.h"
#include "CsvExport.h"
#include "DocxWordApplication.h"
#include "ExcelSheetExport.h"
#include "RawFile.h"
#include "ReportOutput.h"
#include "ReportRenderer.h"
#include "TempDir.h"
#include "Unprivileged.h"
#include "WavePicture.h"
#include "WaveText.h"
#include "WaveTrain.h"
#include "WordReportExport.h"
#include "WriteResult.h"
#include "XlsxExcelApplication.h"

using namespace vardex;
using namespace vardex::fixtures;

namespace {

struct Writer {
    const char* name;
    std::function<bool(const std::string& path, std::string& error)> write;
    bool createsFolder = false; // makes a missing folder of its path (the settings file)
    // Writes its path twice (the Word document: the template's copy first, then the
    // report): a stream gets both.
    bool writesTwice = false;
};

std::set<std::string> listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// While it lives, no file of the process can grow past limit bytes: writes beyond it fail
// as on a full disk (EFBIG instead of ENOSPC).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lower = m_old;
        lower.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

// Runs write; when it has not come back after a while it is taken to wait on the FIFO at
// path, which is then opened and drained so that it can finish.
bool writeBesideAWatchdog(const std::function<bool()>& write, const std::string& path,
                          bool& waitedOnFifo) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    waitedOnFifo = false;
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; }))
            return;
        waitedOnFifo = true;
        lock.unlock();
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        std::uint8_t sink[4096];
        for (;;) {
            {
                std::lock_guard l(m);
                if (done)
                    break;
            }
            if (fd < 0 || ::read(fd, sink, sizeof sink) <= 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (fd >= 0)
            ::close(fd);
    });
    const bool ok = write();
    {
        std::lock_guard l(m);
        done = true;
    }
    cv.notify_all();
    watchdog.join();
    return ok;
}

class WriterFaults : public ::testing::Test {
protected:
    WriterFaults() {
        const std::string input = inputs.file("in.CS");
        EXPECT_TRUE(writeProfile(smallGridTest(), input).ok());
        EXPECT_TRUE(doc.OnOpenDocument(input).loaded);
        doc.currentProfile()->selectPoint(0);
    }

    std::vector<Writer> writers() {
        CProfile& p = *doc.currentProfile();
        const std::string templatePath =
            (QCoreApplication::applicationDirPath() + "/" + kWordTemplateName).toStdString();
        return {
            {"raw file",
             [&p](const std::string& path, std::string& error) {
                 const WriteResult saved = writeProfile(p, path);
                 error = saved.message;
                 return saved.ok();
             }},
            {"CSV",
             [&p](const std::string& path, std::string& error) {
                 const WriteResult saved = exportCsv(p, path);
                 error = saved.message;
                 return saved.ok();
             }},
            {"print settings",
             [](const std::string& path, std::string& error) {
                 CIniFile ini;
                 ini.setPath(path);
                 ini.openForWriting();
                 ini.writeSection("Data");
                 for (int k = 0; k < 40; ++k)
                     ini.writeText("页眉内容" + std::to_string(k), "桥梁桩基检测报告");
                 const bool ok = ini.close();
                 error = ini.lastError();
                 return ok;
             },
             true},
            {"wave picture",
             [&p](const std::string& path, std::string& error) {
                 const WriteResult r = writeBitmapFile(24, makeWavePicture(&p), path);
                 error = r.message;
                 return r.ok();
             }},
            {"small picture", // held whole in the file's buffer until the end
             [](const std::string& path, std::string& error) {
                 QImage picture(40, 30, QImage::Format_RGB32);
                 picture.fill(Qt::blue);
                 const WriteResult r = writeBitmapFile(32, picture, path);
                 error = r.message;
                 return r.ok();
             }},
            {"wave-train picture",
             [&p](const std::string& path, std::string& error) {
                 const WriteResult r = writeWaveTrainPicture(p, WaveRowStyle(), 24, path);
                 error = r.message;
                 return r.ok();
             }},
            {"wave text",
             [&p](const std::string& path, std::string& error) {
                 const WriteResult r = writeWaveTextFile(&p, QString::fromStdString(path));
                 error = r.message;
                 return r.ok();
             }},
            {"PDF",
             [this](const std::string& path, std::string& error) {
                 ReportRenderer renderer(&doc, PrintSettings::inFolder(inputs.path()));
                 const WriteResult r = writeReportPdf(renderer, path);
                 error = r.message;
                 return r.ok();
             }},
            {"Word document",
             [this, templatePath](const std::string& path, std::string& error) {
                 auto word = office::createDocxWordApplication();
                 const WriteResult r = exportWordReport(doc, word.get(), {templatePath, path});
                 error = r.message;
                 return r.ok();
             },
             false, true},
            {"Excel workbook",
             [this](const std::string& path, std::string& error) {
                 auto excel = office::createXlsxExcelApplication();
                 const WriteResult r = exportExcelSheet(doc, excel.get(), path);
                 error = r.message;
                 return r.ok();
             }},
        };
    }

    TempDir inputs;
    CVardexDoc doc;
};

const std::vector<std::uint8_t> kOld = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};

} // namespace

TEST_F(WriterFaults, AFailureHalfWayLeavesTheOldFileAndNoTemporaryFile) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        std::string error;
        ASSERT_TRUE(w.write(dir.file("whole"), error)) << error;
        const auto size = std::filesystem::file_size(dir.file("whole"));
        ASSERT_GT(size, 2u);
        std::filesystem::remove(dir.file("whole"));

        const std::string target = dir.file("target");
        TempDir::write(target, kOld);
        bool ok;
        {
            FileSizeLimit full(size / 2);
            ok = w.write(target, error);
        }
        EXPECT_FALSE(ok);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(TempDir::read(target), kOld);
        EXPECT_EQ(listing(dir.path()), std::set<std::string>{"target"});
    }
}

TEST_F(WriterFaults, PathsThatCannotTakeTheFileAreRefusedAndLeaveWhatWasThere) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        std::string error;
        { // A folder that cannot be written (root drops its privilege for this).
            TempDir dir;
            ::chmod(dir.path().c_str(), 0755);
            const std::string folder = dir.file("locked");
            std::filesystem::create_directory(folder);
            TempDir::write(folder + "/target", kOld);
            ::chmod(folder.c_str(), 0555);
            bool ok;
            {
                AsUnprivilegedUser user;
                ASSERT_TRUE(user.enforced());
                ok = w.write(folder + "/target", error);
            }
            EXPECT_FALSE(ok) << "read-only folder";
            EXPECT_FALSE(error.empty()) << "read-only folder";
            EXPECT_EQ(TempDir::read(folder + "/target"), kOld) << "read-only folder";
            EXPECT_EQ(listing(folder), std::set<std::string>{"target"}) << "read-only folder";
        }
        { // The target is a folder.
            TempDir dir;
            std::filesystem::create_directory(dir.file("target"));
            TempDir::write(dir.file("target/inside"), kOld);
            error.clear();
            EXPECT_FALSE(w.write(dir.file("target"), error)) << "folder";
            EXPECT_FALSE(error.empty()) << "folder";
            EXPECT_EQ(TempDir::read(dir.file("target/inside")), kOld) << "folder";
            EXPECT_EQ(listing(dir.path()), std::set<std::string>{"target"}) << "folder";
        }
        if (!w.createsFolder) { // Through a folder that does not exist.
            TempDir dir;
            error.clear();
            EXPECT_FALSE(w.write(dir.file("no/such/target"), error)) << "missing folder";
            EXPECT_FALSE(error.empty()) << "missing folder";
            EXPECT_TRUE(listing(dir.path()).empty()) << "missing folder";
        }
    }
}

// A FIFO where the file goes: the writer writes into it once a reader comes, and refuses
// after a short wait when none does; it never waits for a reader for ever.
TEST_F(WriterFaults, AFifoInPlaceOfTheFileIsReplacedOrRefusedWithoutWaiting) {
    ::signal(SIGPIPE, SIG_IGN);
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const std::string target = dir.file("target");
        ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
        std::string error;
        bool waited = false;
        const bool ok =
            writeBesideAWatchdog([&] { return w.write(target, error); }, target, waited);
        EXPECT_FALSE(waited) << "the writer waited for a reader of the FIFO";
        struct stat st;
        ASSERT_EQ(::lstat(target.c_str(), &st), 0);
        if (ok) {
            EXPECT_TRUE(S_ISREG(st.st_mode));
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
        }
        EXPECT_EQ(listing(dir.path()), std::set<std::string>{"target"});
    }
}

// A file the user made read-only is not replaced. (Root writes every file, and so do the
// writers then: the case means nothing under root.)
TEST_F(WriterFaults, AReadOnlyFileIsRefusedAndKept) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "run as root, which may write every file";
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const std::string target = dir.file("target");
        TempDir::write(target, kOld);
        ::chmod(target.c_str(), 0444);
        std::string error;
        EXPECT_FALSE(w.write(target, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(TempDir::read(target), kOld);
        EXPECT_EQ(listing(dir.path()), std::set<std::string>{"target"});
    }
}

namespace {

// Everything that comes out of fd until its writers close it, read by a thread.
class Drain {
public:
    explicit Drain(std::function<int()> open)
        : m_thread([this, open = std::move(open)] {
              const int fd = open();
              char buffer[65536];
              ssize_t n;
              while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0)
                  m_bytes.append(buffer, std::size_t(n));
              if (fd >= 0)
                  ::close(fd);
          }) {}
    ~Drain() { bytes(); }
    const std::string& bytes() {
        if (m_thread.joinable())
            m_thread.join();
        return m_bytes;
    }

private:
    std::string m_bytes;
    std::thread m_thread;
};

std::string slurp(const std::string& path) {
    const std::vector<std::uint8_t> b = TempDir::read(path);
    return {b.begin(), b.end()};
}

bool isLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

// Every writer against the paths that are not a plain file: a device node (a node of our
// own when run as root, which must stay a node), /dev/null, a FIFO with a reader, "-" and
// /dev/stdout on a pipe, links to a name that does not exist yet, a loop of links, and a
// file with two names. Streams get the file as it would be written (compared by its first
// bytes: documents carry the time they were made), links lead to the file, a loop is
// refused, both names of a file see the new content.
TEST_F(WriterFaults, EveryWriterFollowsTheOutputPolicy) {
    ::signal(SIGPIPE, SIG_IGN);
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        std::string error;
        ASSERT_TRUE(w.write(dir.file("reference"), error)) << error;
        const std::string reference = slurp(dir.file("reference"));
        ASSERT_GT(reference.size(), 8u);
        auto sameFile = [&](const std::string& bytes, const std::string& where) {
            EXPECT_GT(bytes.size(), 8u) << where;
            EXPECT_EQ(bytes.substr(0, 8), reference.substr(0, 8)) << where;
        };

        EXPECT_TRUE(w.write("/dev/null", error)) << error;
        if (::geteuid() == 0) {
            const std::string node = dir.file("null-node");
            ASSERT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
            EXPECT_TRUE(w.write(node, error)) << error;
            struct stat st;
            ASSERT_EQ(::lstat(node.c_str(), &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device node was replaced";
            ::unlink(node.c_str());
        }
        // The streams: a FIFO with a reader, and standard output on a pipe.
        const std::string fifo = dir.file("fifo");
        for (const std::string& out : {fifo, std::string("-"), std::string("/dev/stdout")}) {
            if (w.writesTwice)
                break;
            std::unique_ptr<Drain> reader;
            int savedOut = -1;
            if (out == fifo) {
                ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
                reader = std::make_unique<Drain>([&] { return ::open(fifo.c_str(), O_RDONLY); });
            } else {
                std::fflush(stdout);
                int pipe[2];
                ASSERT_EQ(::pipe(pipe), 0);
                savedOut = ::dup(1);
                ::dup2(pipe[1], 1);
                ::close(pipe[1]);
                reader = std::make_unique<Drain>([fd = pipe[0]] { return fd; });
            }
            const bool ok = w.write(out, error);
            if (savedOut >= 0) { // the pipe's last writer goes: the reader meets its end
                ::dup2(savedOut, 1);
                ::close(savedOut);
            }
            EXPECT_TRUE(ok) << out << ": " << error;
            sameFile(reader->bytes(), out);
            ::unlink(fifo.c_str());
        }
        std::filesystem::create_symlink("second", dir.file("first"));
        std::filesystem::create_symlink("made", dir.file("second"));
        EXPECT_TRUE(w.write(dir.file("first"), error)) << error;
        sameFile(slurp(dir.file("made")), "through links");
        EXPECT_TRUE(isLink(dir.file("first")) && isLink(dir.file("second")));

        std::filesystem::create_symlink("loop-b", dir.file("loop-a"));
        std::filesystem::create_symlink("loop-a", dir.file("loop-b"));
        error.clear();
        EXPECT_FALSE(w.write(dir.file("loop-a"), error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(isLink(dir.file("loop-a")) && isLink(dir.file("loop-b")));

        TempDir::write(dir.file("one"), kOld);
        std::filesystem::create_hard_link(dir.file("one"), dir.file("two"));
        EXPECT_TRUE(w.write(dir.file("one"), error)) << error;
        sameFile(slurp(dir.file("two")), "the other name");
        EXPECT_EQ(std::filesystem::hard_link_count(dir.file("one")), 2u);

        EXPECT_EQ(listing(dir.path()),
                  (std::set<std::string>{"reference", "first", "second", "made", "loop-a", "loop-b",
                                         "one", "two"}));
    }
}
