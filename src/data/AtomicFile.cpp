#include "AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "TextFormat.h"

namespace vardex {

namespace {

int openUnnamed(const char* folder, unsigned mode) {
#ifdef O_TMPFILE
    return ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, static_cast<mode_t>(mode));
#else
    (void)folder, (void)mode;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

int linkUnnamed(int fd, const char* path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno == EEXIST)
        return -1;
    return ::linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH);
}

} // namespace

const FileOps& systemFileOps() {
    static const FileOps ops{
        [](char* t) { return ::mkostemp(t, O_CLOEXEC); },
        [](int fd, const void* d, std::size_t n) { return ::write(fd, d, n); },
        [](int fd) { return ::fsync(fd); },
        [](int fd) { return ::close(fd); },
        [](const char* a, const char* b) { return ::rename(a, b); },
        [](const char* p) { return ::unlink(p); },
        openUnnamed,
        linkUnnamed,
    };
    return ops;
}

namespace {

// How long a FIFO may stand without a reader before its output is refused.
constexpr auto kReaderWait = std::chrono::seconds(2);

// The middle part of the temporary files' names: ".NAME.vardex-XXXXXX".
constexpr std::string_view kTempMark = ".vardex-";
constexpr std::size_t kTempRandom = 6;

std::string folderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return path.substr(0, slash); // "" is the root
}

std::string baseOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporaries of a target: ".NAME.vardex-" and six letters, the name cut so that the
// whole stays within the longest name a folder holds.
std::string temporaryStem(const std::string& folder, const std::string& base) {
    return folder + "/." + base.substr(0, 200) + std::string(kTempMark);
}

// The folder as a path the system takes ("" is the root).
const char* folderPath(const std::string& folder) {
    return folder.empty() ? "/" : folder.c_str();
}

std::string randomLetters(std::size_t n) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::uint64_t state =
        std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (std::uint64_t(::getpid()) << 32) ^ std::uint64_t(reinterpret_cast<std::uintptr_t>(&n));
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        state ^= state << 13; // xorshift: names only need to differ, not to be secret
        state ^= state >> 7;
        state ^= state << 17;
        s += kLetters[state % (sizeof kLetters - 1)];
    }
    return s;
}

// The final name of a chain of symbolic links whose last link points to nothing yet.
// 0, or the error (ELOOP for a loop).
int followDanglingLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        char to[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), to, sizeof to - 1);
        if (n <= 0)
            return n < 0 ? errno : ENOENT;
        std::string next(to, std::size_t(n));
        if (next[0] != '/') {
            const std::string::size_type slash = path.rfind('/');
            next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + next;
        }
        path = std::move(next);
    }
    return ELOOP;
}

// Temporaries of the same target that a killed program left: ours by their name and
// owner, and no longer locked by the program writing them.
void removeStaleTemporaries(const std::string& folder, const std::string& base) {
    const std::string stem = temporaryStem(folder, base);
    const std::string prefix = stem.substr(stem.rfind('/') + 1);
    DIR* dir = ::opendir(folderPath(folder));
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + kTempRandom || name.substr(0, prefix.size()) != prefix)
            continue;
        const std::string path = folder + "/" + std::string(name);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

// A rename is kept by the folder: synced, a power loss cannot undo it. File systems that
// cannot sync a folder have nothing to undo it with either.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folderPath(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A write with SIGPIPE held back: a reader that went away makes the write fail with
// EPIPE instead of ending the program.
ssize_t writeWithoutSigpipe(const FileOps& ops, int fd, const void* data, std::size_t n) {
    sigset_t pipe, old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe, &old);
    const ssize_t r = ops.write(fd, data, n);
    const int err = errno;
    if (r < 0 && err == EPIPE && !sigismember(&old, SIGPIPE)) {
        const timespec now{0, 0};
        ::sigtimedwait(&pipe, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = err;
    return r;
}

// The descriptor a socket at path stands for: standard output or error when it is one of
// them (as "/dev/stdout" names them), else a new connection to it.
int openSocket(const std::string& path, const struct stat& st) {
    for (int fd : {1, 2}) {
        struct stat own;
        if (::fstat(fd, &own) == 0 && own.st_dev == st.st_dev && own.st_ino == st.st_ino)
            return ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

} // namespace

OutputFile::OutputFile(std::string path, const FileOps& ops) : m_path(std::move(path)), m_ops(ops) {
    m_result.path = m_path;
    m_target = m_shown = m_path;
    if (m_path == "-") {
        m_shown = std::string_view("标准输出");
        m_mode = Mode::Stream;
        m_fd = STDOUT_FILENO;
        m_ownsFd = false;
        return;
    }

    struct stat st;
    if (::stat(m_path.c_str(), &st) != 0) {
        const int err = errno;
        if (err != ENOENT) {
            fail(err, strprintf("无法保存到 %s", m_path.c_str()));
            return;
        }
        // A new name, or a link to a name that does not exist yet: the file is made there.
        if (int e = followDanglingLinks(m_target); e != 0) {
            fail(e, strprintf("无法保存到 %s", m_path.c_str()));
            return;
        }
        m_shown = m_target;
        mode_t mask = ::umask(0);
        ::umask(mask);
        m_perm = 0666 & ~mask;
        m_mode = Mode::Replace;
        openTemporary();
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        fail(EISDIR, strprintf("无法保存到 %s", m_path.c_str()));
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        openStream(st.st_mode & S_IFMT);
        return;
    }

    // The file a symbolic link names is replaced, and the link stays.
    struct stat link;
    if (::lstat(m_path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(m_path.c_str(), resolved))
            m_target = m_shown = resolved;
    }
    // A file the user may not write (made read-only) is kept, although the folder would let
    // the new file take its place.
    if (::access(m_target.c_str(), W_OK) != 0) {
        fail(errno, strprintf("无法保存到 %s", m_shown.c_str()));
        return;
    }
    m_perm = st.st_mode & 07777;
    m_targetDevice = st.st_dev;
    m_targetInode = st.st_ino;
    m_mode = st.st_nlink > 1 ? Mode::InPlace : Mode::Replace;
    openTemporary();
}

void OutputFile::openTemporary() {
    m_folder = folderOf(m_target);
    const std::string base = baseOf(m_target);
    removeStaleTemporaries(m_folder, base);
    // Unnamed where the file system has unnamed files and the name can be given later.
    m_fd = -1;
    int err = EOPNOTSUPP;
    if (m_ops.makeUnnamed && m_ops.giveName && ::access("/proc/self/fd", X_OK) == 0) {
        m_fd = m_ops.makeUnnamed(folderPath(m_folder), m_perm);
        err = errno;
    }
    if (m_fd < 0 && (err == EOPNOTSUPP || err == EISDIR || err == EINVAL)) {
        std::string name = temporaryStem(m_folder, base) + "XXXXXX";
        m_fd = m_ops.makeTemp(name.data());
        err = errno;
        if (m_fd >= 0)
            m_temp = std::move(name);
    }
    if (m_fd < 0) {
        fail(err, strprintf("无法保存到 %s", m_shown.c_str()));
        return;
    }
    // Held until the temporary has replaced the target: the next save does not take it for
    // the leftover of a killed program.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
}

void OutputFile::openStream(unsigned fileType) {
    m_mode = Mode::Stream;
    struct stat st;
    if (fileType == S_IFSOCK && ::stat(m_path.c_str(), &st) == 0) {
        m_fd = openSocket(m_path, st);
        if (m_fd < 0)
            fail(errno, strprintf("无法写入 %s", m_path.c_str()));
        return;
    }
    // Opened without waiting: a FIFO without a reader is given a short time to get one.
    const auto until = std::chrono::steady_clock::now() + kReaderWait;
    int err = 0;
    for (;;) {
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        err = errno;
        if (m_fd >= 0 || err != ENXIO || fileType != S_IFIFO ||
            std::chrono::steady_clock::now() >= until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (m_fd < 0) {
        if (err == ENXIO && fileType == S_IFIFO)
            m_result = WriteResult::failed(
                WriteFailure::WriteFailed, m_path,
                strprintf("无法写入 %s: 没有程序在读取这个管道", m_path.c_str()));
        else
            fail(err, strprintf("无法写入 %s", m_path.c_str()));
        return;
    }
    if (int flags = ::fcntl(m_fd, F_GETFL); flags >= 0)
        ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
}

OutputFile::~OutputFile() {
    abandon();
}

bool OutputFile::fail(int err, const std::string& what) {
    if (m_result.ok())
        m_result = WriteResult::fromErrno(err, m_path, what);
    abandon();
    return false;
}

void OutputFile::abandon() {
    if (m_fd >= 0) {
        if (m_ownsFd)
            m_ops.close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        m_ops.unlink(m_temp.c_str());
        m_temp.clear();
    }
}

bool OutputFile::write(const void* data, std::size_t size) {
    if (!isOpen())
        return false;
    const char* p = static_cast<const char*>(data);
    std::size_t left = size;
    while (left > 0) {
        const ssize_t n = m_mode == Mode::Stream ? writeWithoutSigpipe(m_ops, m_fd, p, left)
                                                 : m_ops.write(m_fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n == 0 ? ENOSPC : errno, strprintf("写入 %s 失败", m_shown.c_str()));
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    m_written += size;
    return true;
}

bool OutputFile::nameTemporary() {
    const std::string stem = temporaryStem(m_folder, baseOf(m_target));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem + randomLetters(kTempRandom);
        if (m_ops.giveName(m_fd, name.c_str()) == 0) {
            m_temp = std::move(name);
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    return fail(errno, strprintf("无法保存到 %s", m_shown.c_str()));
}

WriteResult OutputFile::commit() {
    if (!isOpen())
        return m_result;
    if (m_mode == Mode::Stream) {
        if (m_ownsFd) {
            const int fd = m_fd;
            m_fd = -1;
            if (::close(fd) != 0 && errno != EINTR)
                return m_result = WriteResult::fromErrno(
                           errno, m_path, strprintf("写入 %s 失败", m_shown.c_str()));
        } else {
            m_fd = -1;
        }
        return WriteResult::done(m_path);
    }
    ::fchmod(m_fd, static_cast<mode_t>(m_perm));
    if (m_ops.sync(m_fd) != 0) {
        fail(errno, strprintf("写入 %s 失败", m_shown.c_str()));
        return m_result;
    }
    if (m_temp.empty() && !nameTemporary())
        return m_result;
    if (m_mode == Mode::InPlace)
        return copyIntoTarget();

    // A second descriptor keeps the temporary's lock until it has taken the target's place.
    const int holder = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 3);
    const int fd = m_fd;
    m_fd = -1;
    const bool closed = m_ops.close(fd) == 0;
    const int closeError = errno;
    const bool renamed = closed && m_ops.rename(m_temp.c_str(), m_target.c_str()) == 0;
    const int renameError = errno;
    if (holder >= 0)
        ::close(holder);
    if (!closed) {
        fail(closeError, strprintf("写入 %s 失败", m_shown.c_str()));
        return m_result;
    }
    if (!renamed) {
        fail(renameError, strprintf("无法替换文件 %s", m_shown.c_str()));
        return m_result;
    }
    m_temp.clear();
    syncFolder(m_folder);
    return WriteResult::done(m_path);
}

// The target has other names (hard links), which a rename would part from the new
// content. The complete content is on disk in the named temporary by now; it is copied
// into the target, whose blocks are reserved first so that a full disk refuses before the
// first byte changes. Should the copy still fail, the temporary is kept and named.
WriteResult OutputFile::copyIntoTarget() {
    syncFolder(m_folder);
    const int target = ::open(m_target.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (target < 0 || ::fstat(target, &st) != 0 || st.st_dev != m_targetDevice ||
        st.st_ino != m_targetInode) {
        // Another file stands at the name by now: it is replaced as any other.
        if (target >= 0)
            ::close(target);
        m_mode = Mode::Replace;
        return commit();
    }
    auto failed = [&](int err, bool keepTemporary) {
        ::close(target);
        std::string what = strprintf("写入 %s 失败", m_shown.c_str());
        if (keepTemporary) {
            m_result = WriteResult::fromErrno(err, m_path, what);
            m_result.message += strprintf("；完整的新内容在 %s", m_temp.c_str());
            m_temp.clear();
        }
        fail(err, what);
        return m_result;
    };
    if (::fallocate(target, FALLOC_FL_KEEP_SIZE, 0, off_t(m_written)) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
        return failed(errno, false);

    std::unique_ptr<char[]> buffer(new char[1 << 20]);
    for (off_t at = 0; at < off_t(m_written);) {
        const ssize_t n = ::pread(m_fd, buffer.get(), 1 << 20, at);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return failed(n < 0 ? errno : EIO, true);
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w =
                ::pwrite(target, buffer.get() + done, std::size_t(n - done), at + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return failed(w < 0 ? errno : ENOSPC, true);
            done += w;
        }
        at += n;
    }
    if (::ftruncate(target, off_t(m_written)) != 0 || ::fsync(target) != 0)
        return failed(errno, true);
    if (::close(target) != 0 && errno != EINTR) {
        const int err = errno;
        m_result = WriteResult::fromErrno(err, m_path, strprintf("写入 %s 失败", m_shown.c_str()));
        m_result.message += strprintf("；完整的新内容在 %s", m_temp.c_str());
        m_temp.clear();
        abandon();
        return m_result;
    }
    abandon(); // the temporary goes: the target holds the content now
    syncFolder(m_folder);
    return WriteResult::done(m_path);
}

WriteResult writeFileAtomically(const std::string& path, const void* data, std::size_t size,
                                const FileOps& ops) {
    OutputFile out(path, ops);
    out.write(data, size);
    return out.commit();
}

} // namespace vardex
