#include "FileLock.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "TextFormat.h"

namespace vardex {

std::chrono::milliseconds FileLock::defaultWait() {
    if (const char* text = std::getenv("VARDEX_LOCK_WAIT")) {
        char* end = nullptr;
        const double seconds = std::strtod(text, &end);
        if (end != text && *end == '\0' && seconds >= 0 && seconds < 86400)
            return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    }
    return std::chrono::seconds(10);
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait) : m_path(path) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        struct stat named;
        if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
            return; // a device or a FIFO is not even opened
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == EACCES) // a file its owner may write but not read
            fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat opened;
        if (fd < 0 || ::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            if (fd >= 0)
                ::close(fd);
            return; // nothing to lock (or nothing this program may read: its save fails alone)
        }
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK || errno == EINTR;
            if (!busy || Clock::now() >= until) {
                ::close(fd);
                m_state = busy ? State::TimedOut : State::NothingToLock;
                return;
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(50));
        }
        // The lock is on the file opened; the path may name a newer file by now, saved by
        // the program that held the lock.
        struct stat now;
        if (::stat(path.c_str(), &now) == 0 && now.st_dev == opened.st_dev &&
            now.st_ino == opened.st_ino) {
            m_fd = fd;
            m_state = State::Held;
            return;
        }
        ::close(fd);
    }
}

FileLock::~FileLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

WriteResult FileLock::result() const {
    if (m_state != State::TimedOut)
        return WriteResult::done(m_path);
    return WriteResult::failed(WriteFailure::Locked, m_path,
                               strprintf("文件正被另一个程序修改: %s", m_path.c_str()));
}

} // namespace vardex
