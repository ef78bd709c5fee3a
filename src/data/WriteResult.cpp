/*
 * Builds the results writers return and translates an errno value twice: into a failure kind that
 * callers can branch on, and into a Chinese reason for the user. fromErrno joins the two and goes
 * through failed. The two switches are separate, so a number may have its own text and still count
 * as the general WriteFailed, as EIO does.
 */
#include "WriteResult.h"

#include <cerrno>
#include <utility>

#include "TextFormat.h"

namespace vardex {

WriteResult WriteResult::done(std::string path) {
    WriteResult r;
    r.path = std::move(path);
    return r;
}

WriteResult WriteResult::failed(WriteFailure kind, std::string path, std::string message) {
    WriteResult r;
    // A failure must not carry None, because ok() would then report success.
    r.kind = kind == WriteFailure::None ? WriteFailure::WriteFailed : kind;
    r.path = std::move(path);
    r.message = std::move(message);
    return r;
}

WriteResult WriteResult::fromErrno(int err, std::string path, const std::string& what) {
    // ENOSPC, for example, gives DiskFull and a message ending in ": 磁盘空间不足".
    return failed(writeFailureForErrno(err), std::move(path), what + ": " + errnoText(err));
}

WriteFailure writeFailureForErrno(int err) {
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return WriteFailure::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
        return WriteFailure::ReadOnly;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
        return WriteFailure::CannotCreate;
    case EISDIR:
    case ELOOP:
        return WriteFailure::NotAFile;
    // The number a non-blocking flock reports while another holder has the lock.
    case EWOULDBLOCK:
        return WriteFailure::Locked;
    case EINTR:
        return WriteFailure::Interrupted;
    default:
        return WriteFailure::WriteFailed;
    }
}

std::string errnoText(int err) {
    switch (err) {
    case ENOSPC:
        return "磁盘空间不足";
    case EDQUOT:
        return "超出磁盘配额";
    case EFBIG:
        return "文件超过允许的大小";
    case EROFS:
        return "磁盘是只读的";
    case EACCES:
    case EPERM:
        return "没有写入权限";
    case ENOENT:
        return "文件夹不存在";
    case ENOTDIR:
        return "路径中有一段不是文件夹";
    case ENAMETOOLONG:
        return "文件名太长";
    case EISDIR:
        return "这是一个文件夹";
    case ELOOP:
        return "符号链接成环";
    case EWOULDBLOCK:
        return "文件正被另一个程序修改";
    case EINTR:
        return "操作被中断";
    case EIO:
        return "磁盘读写错误";
    case EMFILE:
    case ENFILE:
        return "打开的文件太多";
    case ENXIO:
        return "设备不存在";
    case EPIPE:
        return "输出管道已关闭";
    default:
        return strprintf("系统错误 %d", err);
    }
}

} // namespace vardex
