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

OutputFile::OutputFile(std::string path, const FileOps& ops) : m_path(std::move(path)), m_ops(ops) {
    m_result.path = m_path;
    m_target = resolveTarget(m_path);

    struct stat st;
    bool exists = ::stat(m_target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        fail(EISDIR, strprintf("无法保存到 %s", m_target.c_str()));
        return;
    }
    // A file the user may not write (made read-only) is kept, although the folder would let
    // the new file take its place.
    if (exists && ::access(m_target.c_str(), W_OK) != 0) {
        fail(errno, strprintf("无法保存到 %s", m_target.c_str()));
        return;
    }
    // A new file gets the usual permissions of the user's umask; an existing one keeps its own.
    if (exists) {
        m_mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        m_mode = 0666 & ~mask;
    }

    std::string::size_type slash = m_target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : m_target.substr(0, slash);
    std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    m_temp = folder + "/." + base + ".XXXXXX"; // folder "" is the root

    m_fd = m_ops.makeTemp(m_temp.data());
    if (m_fd < 0) {
        m_temp.clear();
        fail(errno, strprintf("无法在文件夹 %s 中创建文件", folder.c_str()));
    }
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
        ssize_t n = m_ops.write(m_fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n == 0 ? ENOSPC : errno, strprintf("写入 %s 失败", m_target.c_str()));
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

WriteResult OutputFile::commit() {
    if (!isOpen())
        return m_result;
    ::fchmod(m_fd, static_cast<mode_t>(m_mode));
    if (m_ops.sync(m_fd) != 0) {
        fail(errno, strprintf("写入 %s 失败", m_target.c_str()));
        return m_result;
    }
    int fd = m_fd;
    m_fd = -1;
    if (m_ops.close(fd) != 0) {
        fail(errno, strprintf("写入 %s 失败", m_target.c_str()));
        return m_result;
    }
    if (m_ops.rename(m_temp.c_str(), m_target.c_str()) != 0) {
        fail(errno, strprintf("无法替换文件 %s", m_target.c_str()));
        return m_result;
    }
    m_temp.clear();
    return WriteResult::done(m_path);
}

WriteResult writeFileAtomically(const std::string& path, const void* data, std::size_t size,
                                const FileOps& ops) {
    OutputFile out(path, ops);
    out.write(data, size);
    return out.commit();
}

} // namespace vardex
