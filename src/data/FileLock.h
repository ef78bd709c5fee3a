#pragma once
// An exclusive advisory lock (flock) on a file for the whole of a read–modify–write: load
// the file, change it, save it back. Programs that take the same lock on the same file
// queue, so every edit lands on the result of the one before; a program that holds it
// longer than the wait makes the next one give up with "文件正被另一个程序修改" instead of
// overwriting its work.
//
// The lock sits on the file the path names (symbolic links followed). Saves replace that
// file by renaming a new one over it, so a program that got the lock checks that the path
// still names the file it locked, and locks the new one when it does not. A name that
// holds no regular file (a new name, a device, a FIFO) has nothing to lock.
//
//     FileLock lock(path);
//     if (!lock.ok())
//         return lock.result(); // WriteFailure::Locked
//     ...load path, change, save to path...
//     // the lock is let go when `lock` goes out of scope

#include <chrono>
#include <string>

#include "WriteResult.h"

namespace vardex {

class FileLock {
public:
    enum class State {
        Held,          // the file is locked until the object goes
        NothingToLock, // no regular file stands at the path
        TimedOut,      // another program held the lock for the whole wait
    };

    explicit FileLock(const std::string& path, std::chrono::milliseconds wait = defaultWait());
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State state() const { return m_state; }
    // Held, or nothing to lock: the read–modify–write may go on.
    bool ok() const { return m_state != State::TimedOut; }
    // Done, or WriteFailure::Locked with its message when the wait ran out.
    WriteResult result() const;

    // The wait of the programs: 10 s; the environment variable VARDEX_LOCK_WAIT (seconds)
    // sets another.
    static std::chrono::milliseconds defaultWait();

private:
    std::string m_path;
    State m_state = State::NothingToLock;
    int m_fd = -1;
};

} // namespace vardex
