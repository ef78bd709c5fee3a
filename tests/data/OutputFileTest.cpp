// The one output policy every writer shares (OutputFile): what happens to each kind of path
// the user may name — a new name, a file, a link to one, a link to nothing yet, a loop of
// links, a file with two names, /dev/null, a FIFO with and without a reader, a socket,
// "-" and /dev/stdout — and what a program killed at any step of a save leaves behind.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "AtomicFile.h"
#include "TempDir.h"

using namespace vardex;

namespace {

const std::vector<std::uint8_t> kOld = {'o', 'l', 'd'};

std::vector<std::uint8_t> newContent() {
    std::vector<std::uint8_t> bytes(300000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 7 + 3);
    return bytes;
}

std::set<std::string> listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

WriteResult writeTo(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    const FileOps& ops = systemFileOps()) {
    return writeFileAtomically(path, bytes.data(), bytes.size(), ops);
}

// Everything that comes out of fd until its writers close it, read by a thread.
class Drain {
public:
    explicit Drain(std::function<int()> open)
        : m_thread([this, open = std::move(open)] {
              const int fd = open();
              char buffer[65536];
              ssize_t n;
              while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0)
                  m_bytes.insert(m_bytes.end(), buffer, buffer + n);
              if (fd >= 0)
                  ::close(fd);
          }) {}
    std::vector<std::uint8_t> bytes() {
        if (m_thread.joinable())
            m_thread.join();
        return m_bytes;
    }
    ~Drain() { bytes(); }

private:
    std::vector<std::uint8_t> m_bytes;
    std::thread m_thread;
};

bool isFifo(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}
bool isLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

TEST(OutputFile, EachKindOfPathGetsItsPolicy) {
    const std::vector<std::uint8_t> bytes = newContent();
    struct Case {
        const char* name;
        // Makes what the path names in dir; returns the path written.
        std::function<std::string(const TempDir& dir)> place;
        // Checks the outcome.
        std::function<void(const TempDir& dir, const WriteResult& r)> check;
    };
    auto content = [&](const std::string& path) { EXPECT_EQ(TempDir::read(path), bytes); };
    const Case cases[] = {
        {"a new name", [](const TempDir& d) { return d.file("new"); },
         [&](const TempDir& d, const WriteResult& r) {
             EXPECT_TRUE(r) << r.message;
             content(d.file("new"));
             EXPECT_EQ(listing(d.path()), std::set<std::string>{"new"});
         }},
        {"a file, which keeps its permissions",
         [](const TempDir& d) {
             TempDir::write(d.file("file"), kOld);
             ::chmod(d.file("file").c_str(), 0640);
             return d.file("file");
         },
         [&](const TempDir& d, const WriteResult& r) {
             EXPECT_TRUE(r) << r.message;
             content(d.file("file"));
             struct stat st;
             ::stat(d.file("file").c_str(), &st);
             EXPECT_EQ(st.st_mode & 0777, 0640u);
             EXPECT_EQ(listing(d.path()), std::set<std::string>{"file"});
         }},
        {"a link to a file: the file is replaced, the link stays",
         [](const TempDir& d) {
             TempDir::write(d.file("real"), kOld);
             std::filesystem::create_symlink("real", d.file("link"));
             return d.file("link");
         },
         [&](const TempDir& d, const WriteResult& r) {
             EXPECT_TRUE(r) << r.message;
             content(d.file("real"));
             EXPECT_TRUE(isLink(d.file("link")));
             EXPECT_EQ(listing(d.path()), (std::set<std::string>{"link", "real"}));
         }},
        {"links to a name that does not exist yet: it is created",
         [](const TempDir& d) {
             std::filesystem::create_directory(d.file("sub"));
             std::filesystem::create_symlink("sub/second", d.file("first"));
             std::filesystem::create_symlink("target", d.file("sub/second"));
             return d.file("first");
         },
         [&](const TempDir& d, const WriteResult& r) {
             EXPECT_TRUE(r) << r.message;
             content(d.file("sub/target"));
             EXPECT_TRUE(isLink(d.file("first")));
             EXPECT_TRUE(isLink(d.file("sub/second")));
             EXPECT_EQ(listing(d.file("sub")), (std::set<std::string>{"second", "target"}));
         }},
        {"a loop of links is refused",
         [](const TempDir& d) {
             std::filesystem::create_symlink("b", d.file("a"));
             std::filesystem::create_symlink("a", d.file("b"));
             return d.file("a");
         },
         [&](const TempDir& d, const WriteResult& r) {
             EXPECT_EQ(r.kind, WriteFailure::NotAFile);
             EXPECT_NE(r.message.find("符号链接成环"), std::string::npos) << r.message;
             EXPECT_TRUE(isLink(d.file("a")) && isLink(d.file("b")));
             EXPECT_EQ(listing(d.path()), (std::set<std::string>{"a", "b"}));
         }},
        {"a file with two names keeps both",
         [](const TempDir& d) {
             TempDir::write(d.file("one"), kOld);
             std::filesystem::create_hard_link(d.file("one"), d.file("two"));
             return d.file("one");
         },
         [&](const TempDir& d, const WriteResult& r) {
             EXPECT_TRUE(r) << r.message;
             content(d.file("one"));
             content(d.file("two"));
             EXPECT_EQ(std::filesystem::hard_link_count(d.file("one")), 2u);
             EXPECT_EQ(listing(d.path()), (std::set<std::string>{"one", "two"}));
         }},
        {"/dev/null takes the bytes and stays",
         [](const TempDir&) { return std::string("/dev/null"); },
         [&](const TempDir&, const WriteResult& r) {
             EXPECT_TRUE(r) << r.message;
             struct stat st;
             ASSERT_EQ(::stat("/dev/null", &st), 0);
             EXPECT_TRUE(S_ISCHR(st.st_mode));
         }},
        {"a link to /dev/null",
         [](const TempDir& d) {
             std::filesystem::create_symlink("/dev/null", d.file("null"));
             return d.file("null");
         },
         [&](const TempDir& d, const WriteResult& r) {
             EXPECT_TRUE(r) << r.message;
             EXPECT_TRUE(isLink(d.file("null")));
             EXPECT_EQ(listing(d.path()), std::set<std::string>{"null"});
         }},
        {"a FIFO nobody reads is refused after a short wait and stays",
         [](const TempDir& d) {
             ::mkfifo(d.file("fifo").c_str(), 0600);
             return d.file("fifo");
         },
         [&](const TempDir& d, const WriteResult& r) {
             EXPECT_FALSE(r);
             EXPECT_NE(r.message.find("没有程序在读取"), std::string::npos) << r.message;
             EXPECT_TRUE(isFifo(d.file("fifo")));
             EXPECT_EQ(listing(d.path()), std::set<std::string>{"fifo"});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = c.place(dir);
        c.check(dir, writeTo(path, bytes));
    }
}

// The streams: a FIFO with a reader, a listening socket, "-" and /dev/stdout with standard
// output on a pipe. Each gets every byte, and stays what it was.
TEST(OutputFile, StreamsGetEveryByte) {
    ::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::uint8_t> bytes = newContent();
    TempDir dir;
    {
        const std::string fifo = dir.file("fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        Drain reader([&] { return ::open(fifo.c_str(), O_RDONLY); });
        const WriteResult r = writeTo(fifo, bytes);
        EXPECT_TRUE(r) << r.message;
        EXPECT_EQ(reader.bytes(), bytes) << "FIFO";
        EXPECT_TRUE(isFifo(fifo));
    }
    {
        const std::string socketPath = dir.file("socket");
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener, 1), 0);
        Drain reader([&] { return ::accept(listener, nullptr, nullptr); });
        const WriteResult r = writeTo(socketPath, bytes);
        EXPECT_TRUE(r) << r.message;
        EXPECT_EQ(reader.bytes(), bytes) << "socket";
        ::close(listener);
    }
    for (const char* path : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(path);
        std::fflush(stdout);
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const int savedOut = ::dup(1);
        ::dup2(pipe[1], 1);
        ::close(pipe[1]);
        Drain reader([&] { return pipe[0]; });
        const WriteResult r = writeTo(path, bytes);
        ::dup2(savedOut, 1); // the pipe's last writer goes: the reader meets its end
        ::close(savedOut);
        EXPECT_TRUE(r) << r.message;
        EXPECT_EQ(reader.bytes(), bytes);
    }
    EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"fifo", "socket"}));
}

namespace {

enum class KillAt { Writing, AfterSync, AfterNaming, BeforeRename };

// The system's calls, with a kill -9 of the program at one step; named: the temporary file
// has a name from the start, as where the file system has no unnamed files.
FileOps killingOps(KillAt at, bool named) {
    FileOps ops = systemFileOps();
    if (named)
        ops.makeUnnamed = [](const char*, unsigned) {
            errno = EOPNOTSUPP;
            return -1;
        };
    auto die = [] {
        ::raise(SIGKILL);
        return -1;
    };
    switch (at) {
    case KillAt::Writing:
        ops.write = [die, writes = 0](int fd, const void* d, std::size_t n) mutable -> ssize_t {
            if (writes++ > 0)
                return die();
            return ::write(fd, d, std::min<std::size_t>(n, 4096));
        };
        break;
    case KillAt::AfterSync:
        ops.sync = [die](int fd) {
            ::fsync(fd);
            return die();
        };
        break;
    case KillAt::AfterNaming:
        ops.giveName = [die, name = systemFileOps().giveName](int fd, const char* path) {
            name(fd, path);
            return die();
        };
        break;
    case KillAt::BeforeRename:
        ops.rename = [die](const char*, const char*) { return die(); };
        break;
    }
    return ops;
}

} // namespace

// A save killed at any step leaves the old file. The temporary file has no name until it is
// complete, so a kill while it is written leaves nothing else either; one that had its name
// already (the short step before the rename, or everywhere on a file system without unnamed
// files) is removed by the next save of the same file, which leaves the temporaries of other
// files and of a save still running alone.
TEST(OutputFile, AKilledSaveLeavesTheOldFileAndTheNextSaveNoTemporary) {
    const std::vector<std::uint8_t> bytes = newContent();
    struct Case {
        const char* name;
        KillAt at;
        bool named;
        bool leavesNothing; // nothing beside the target right after the kill
    } cases[] = {
        {"unnamed, killed while writing", KillAt::Writing, false, true},
        {"unnamed, killed after the sync", KillAt::AfterSync, false, true},
        {"unnamed, killed once named", KillAt::AfterNaming, false, false},
        {"unnamed, killed before the rename", KillAt::BeforeRename, false, false},
        {"named, killed while writing", KillAt::Writing, true, false},
        {"named, killed before the rename", KillAt::BeforeRename, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string target = dir.file("test.CS");
        TempDir::write(target, kOld);
        // Not this target's temporaries: another file's, and a name that only looks alike.
        TempDir::write(dir.file(".other.CS.vardex-AbCd12"), kOld);
        TempDir::write(dir.file(".test.CS.vardex-backup1"), kOld);
        const pid_t child = ::fork();
        if (child == 0) {
            writeTo(target, bytes, killingOps(c.at, c.named));
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(TempDir::read(target), kOld);
        const std::set<std::string> untouched = {"test.CS", ".other.CS.vardex-AbCd12",
                                                 ".test.CS.vardex-backup1"};
        if (c.leavesNothing)
            EXPECT_EQ(listing(dir.path()), untouched);
        else
            EXPECT_EQ(listing(dir.path()).size(), untouched.size() + 1);

        // Another save of the same file is under way, with its temporary named already.
        FileOps namedOps = systemFileOps();
        namedOps.makeUnnamed = [](const char*, unsigned) {
            errno = EOPNOTSUPP;
            return -1;
        };
        OutputFile running(target, namedOps);
        ASSERT_TRUE(running.write(kOld.data(), kOld.size()));
        const WriteResult next = writeTo(target, bytes);
        ASSERT_TRUE(next) << next.message;
        EXPECT_EQ(TempDir::read(target), bytes);
        EXPECT_EQ(listing(dir.path()).size(), untouched.size() + 1) << "the running save's own";
        EXPECT_TRUE(running.commit()) << "the running save still lands";
        EXPECT_EQ(listing(dir.path()), untouched);
    }
}
