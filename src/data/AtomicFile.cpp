#include "AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TextFormat.h"

namespace vardex {

const FileOps& systemFileOps() {
    static const FileOps ops{
        [](char* t) { return ::mkstemp(t); },
        [](int fd, const void* d, std::size_t n) { return ::write(fd, d, n); },
        [](int fd) { return ::fsync(fd); },
        [](int fd) { return ::close(fd); },
        [](const char* a, const char* b) { return ::rename(a, b); },
        [](const char* p) { return ::unlink(p); },
    };
    return ops;
}

namespace {

void fail(std::string* error, const std::string& what, int err) {
    if (error)
        *error = what + ": " + std::strerror(err);
}

// The file a path finally names: a symbolic link is followed so that saving through it
// replaces the file and keeps the link. A path that does not exist yet is used as it is.
std::string resolveTarget(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
        ::realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

} // namespace

bool writeFileAtomically(const std::string& path, const void* data, std::size_t size,
                         std::string* error, const FileOps& ops) {
    const std::string target = resolveTarget(path);

    struct stat st;
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        fail(error, strprintf("无法保存到 %s", target.c_str()), EISDIR);
        return false;
    }
    // A file the user may not write (made read-only) is kept, although the folder would let
    // the new file take its place.
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        fail(error, strprintf("无法保存到 %s", target.c_str()), errno);
        return false;
    }
    // A new file gets the usual permissions of the user's umask; an existing one keeps its own.
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    std::string::size_type slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = folder + "/." + base + ".XXXXXX"; // folder "" is the root

    int fd = ops.makeTemp(temp.data());
    if (fd < 0) {
        fail(error, strprintf("无法在文件夹 %s 中创建文件", folder.c_str()), errno);
        return false;
    }
    auto abandon = [&](const std::string& what) {
        int err = errno;
        ops.close(fd);
        ops.unlink(temp.c_str());
        fail(error, what, err);
        return false;
    };

    const char* p = static_cast<const char*>(data);
    std::size_t left = size;
    while (left > 0) {
        ssize_t n = ops.write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return abandon(strprintf("写入 %s 失败", target.c_str()));
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::fchmod(fd, mode);
    if (ops.sync(fd) != 0)
        return abandon(strprintf("写入 %s 失败", target.c_str()));
    if (ops.close(fd) != 0) {
        int err = errno;
        ops.unlink(temp.c_str());
        fail(error, strprintf("写入 %s 失败", target.c_str()), err);
        return false;
    }
    if (ops.rename(temp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ops.unlink(temp.c_str());
        fail(error, strprintf("无法替换文件 %s", target.c_str()), err);
        return false;
    }
    return true;
}

} // namespace vardex
