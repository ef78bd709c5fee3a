// Loads of raw data files that vanish or change while they are read: a path removed before
// the open, a file that arrives in pieces and ends early or runs long (a FIFO fed by a
// thread, so the reader meets the end or more bytes between two of its reads), a file
// replaced by another under the same name and a file rewritten in place while it is read.
// Each load fails cleanly or gives exactly what a load of the bytes it saw gives. And a
// save over a file the user made read-only.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ProfileBuilder.h"
#include "TempDir.h"

using namespace vardex;
using fixtures::distinctiveFileImage;

namespace {

// The outcome of a load, comparable: the problems' kinds and the file image of the profile.
struct Outcome {
    bool loaded = false;
    std::vector<FileProblem> problems;
    std::vector<std::uint8_t> image;
    bool operator==(const Outcome&) const = default;
};

Outcome outcomeOf(const ReadResult& r, const CProfile& p) {
    Outcome o{r.loaded, {}, r.loaded ? serializeProfile(p) : std::vector<std::uint8_t>{}};
    for (const FileIssue& i : r.problems)
        o.problems.push_back(i.kind);
    return o;
}

Outcome parsed(const std::vector<std::uint8_t>& bytes) {
    CProfile p;
    ReadResult r = parseProfile(p, bytes.data(), bytes.size());
    return outcomeOf(r, p);
}

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

// A FIFO at path whose writer delivers bytes in pieces of piece bytes and then closes, as a
// file that ends (or goes on) between two reads of the reader.
class FedFifo {
public:
    FedFifo(const std::string& path, std::vector<std::uint8_t> bytes, std::size_t piece)
        : m_path(path) {
        ::signal(SIGPIPE, SIG_IGN); // a reader that stops early must not end the test
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        // The write end is open before the reader comes (read and write: no wait for a
        // reader), so the reader never finds the FIFO without a writer.
        const int fd = ::open(m_path.c_str(), O_RDWR);
        EXPECT_GE(fd, 0);
        m_writer = std::thread([fd, bytes = std::move(bytes), piece] {
            for (std::size_t at = 0; fd >= 0 && at < bytes.size(); at += piece)
                if (::write(fd, bytes.data() + at, std::min(piece, bytes.size() - at)) < 0)
                    break;
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~FedFifo() {
        // A reader that stopped early can leave the writer waiting on a full FIFO.
        int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        std::uint8_t sink[4096];
        while (fd >= 0 && ::read(fd, sink, sizeof sink) > 0) {
        }
        m_writer.join();
        if (fd >= 0)
            ::close(fd);
        ::unlink(m_path.c_str());
    }

private:
    std::string m_path;
    std::thread m_writer;
};

// A thread that runs body again and again until the end of the scope, also when an
// assertion leaves the scope early.
class Meddler {
public:
    explicit Meddler(std::function<void()> body)
        : m_thread([this, body = std::move(body)] {
              while (!m_stop)
                  body();
          }) {}
    ~Meddler() {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

TEST(FaultInjection, FileArrivingInPiecesLoadsAsItsBytesWouldOrIsRefused) {
    TempDir dir;
    const std::vector<std::uint8_t> five = distinctiveFileImage(5);
    std::vector<std::uint8_t> longer = distinctiveFileImage(700); // more than one piece of reads
    longer.resize(longer.size() + 1000, 0x5A);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::size_t piece;
        bool loaded;
    } cases[] = {
        {"closed at once", {}, 1, false},
        {"half the header", cut(five, 150), 7, false},
        {"ends inside the third record", cut(five, 302 + 2 * 569 + 100), 64, true},
        {"ends after the header", cut(five, 302), 302, true},
        {"every byte on its own", five, 1, true},
        {"runs on past the last record", longer, 4096, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("fifo.CS");
        FedFifo fifo(path, c.bytes, c.piece);
        CProfile p;
        ReadResult r = readProfile(p, path);
        EXPECT_EQ(r.loaded, c.loaded);
        EXPECT_EQ(outcomeOf(r, p), parsed(c.bytes));
    }
}

TEST(FaultInjection, PathRemovedBeforeTheOpenIsRefusedAndLeavesTheProfile) {
    TempDir dir;
    const std::string path = dir.file("gone.CS");
    TempDir::write(path, distinctiveFileImage(2));
    CProfile p = fixtures::profileWithVelocities({4, 4, 4});
    std::filesystem::remove(path);
    ReadResult r = readProfile(p, path);
    EXPECT_TRUE(r.refused());
    EXPECT_TRUE(r.has(FileProblem::CannotOpen));
    EXPECT_NE(r.message().find(path), std::string::npos);
    EXPECT_NE(r.message().find("文件不存在"), std::string::npos);
    EXPECT_EQ(p.pointCount(), 3);
}

// Another file is renamed over the path again and again while it is read: every load gives
// one of the two files whole, never a mix of them.
TEST(FaultInjection, FileReplacedUnderTheSameNameLoadsOneFileWhole) {
    TempDir dir;
    const std::string path = dir.file("swap.CS");
    const std::vector<std::uint8_t> images[2] = {distinctiveFileImage(3),
                                                 distinctiveFileImage(900)};
    const Outcome expected[2] = {parsed(images[0]), parsed(images[1])};
    TempDir::write(path, images[0]);
    int k = 0;
    Meddler swapper([&] {
        const std::string next = dir.file("next" + std::to_string(k % 2));
        TempDir::write(next, images[k % 2]);
        std::filesystem::rename(next, path);
        ++k;
    });
    for (int load = 0; load < 300; ++load) {
        CProfile p;
        ReadResult r = readProfile(p, path);
        const Outcome o = outcomeOf(r, p);
        ASSERT_TRUE(o == expected[0] || o == expected[1]) << "load " << load << ": " << r.message();
    }
}

// The file is truncated and written again in place while it is read, so a read meets the
// end of the file at any byte, and the file may have grown again before the reader looks at
// its size. Every load is the load of the file cut where the reader met its end: refused as
// too short, or every point the header announces, the file's bytes up to that end and
// zeros after it, with the one warning that it is cut and none of bytes after its end.
TEST(FaultInjection, FileRewrittenInPlaceWhileReadLoadsAsTheFileCutWhereItEnded) {
    TempDir dir;
    const std::string path = dir.file("rewrite.CS");
    const std::vector<std::uint8_t> image = distinctiveFileImage(900);
    const std::vector<std::uint8_t> whole = parsed(image).image;
    TempDir::write(path, image);
    Meddler rewriter([&] {
        int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
        for (std::size_t at = 0; fd >= 0 && at < image.size(); at += 50000)
            if (::write(fd, image.data() + at, std::min<std::size_t>(50000, image.size() - at)) < 0)
                break;
        if (fd >= 0)
            ::close(fd);
    });
    for (int load = 0; load < 300; ++load) {
        CProfile p;
        ReadResult r = readProfile(p, path);
        const Outcome o = outcomeOf(r, p);
        if (!o.loaded) {
            ASSERT_TRUE(r.has(FileProblem::TooShort)) << r.message();
            continue;
        }
        // Where the load stops matching the whole file lies at or after the end the reader
        // met, and the file cut there loads the same.
        const std::size_t end = std::size_t(
            std::mismatch(o.image.begin(), o.image.end(), whole.begin()).first - o.image.begin());
        ASSERT_EQ(o, parsed(cut(image, end))) << "load " << load << ": " << r.message();
    }
}

// A save over a file the user may not write fails and keeps it, although the folder would
// let the new file take its place. Root may write every file: then the save runs in a child
// process that is the user "nobody".
TEST(FaultInjection, SaveOverAReadOnlyFileFailsAndKeepsIt) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    const std::string path = dir.file("original.CS");
    const std::vector<std::uint8_t> original = distinctiveFileImage(2);
    TempDir::write(path, original);
    ::chmod(path.c_str(), 0444);
    const CProfile edited = fixtures::profileWithVelocities({4, 4, 4});
    auto save = [&] {
        const WriteResult saved = writeProfile(edited, path);
        return !saved.ok() && !saved.message.empty();
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(save());
    } else {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 && save() ? 0 : 1);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(TempDir::read(path), original);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A FIFO nobody writes to (a file replaced by one between the folder's listing and the
// pick): refused after a short wait for a writer as holding nothing, instead of waiting for
// one for ever.
TEST(FaultInjection, FifoWithoutAWriterIsRefusedWithoutWaiting) {
    TempDir dir;
    const std::string path = dir.file("pipe.CS");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::atomic<bool> done{false}, rescued{false};
    std::thread watchdog([&] {
        for (int k = 0; k < 2000 && !done; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) { // the reader waits in its open: a writer that closes at once frees it
            rescued = true;
            ::close(::open(path.c_str(), O_WRONLY));
        }
    });
    CProfile p;
    ReadResult r = readProfile(p, path);
    done = true;
    watchdog.join();
    EXPECT_FALSE(rescued) << "the reader waited for a writer";
    EXPECT_TRUE(r.refused());
    EXPECT_TRUE(r.has(FileProblem::TooShort)) << r.message();
}
