#pragma once
// What every writer and export tells its caller: done, with the file written, or failed,
// with a typed kind and one line for the user (Chinese, naming the file). The window
// chooses its words from the kind; the command-line tool prints the message.

#include <string>

namespace vardex {

enum class WriteFailure {
    None,
    CannotCreate,  // the file or its temporary cannot be created (missing folder, no access)
    ReadOnly,      // the target was made read-only, or its folder may not be written
    DiskFull,      // no space left on the disk, the quota or the file-size limit reached
    NotAFile,      // a folder or a loop of symbolic links stands where the file should be
    Locked,        // another program holds the file (an office lock, an edit in progress)
    ChangedOnDisk, // the file changed on disk since it was loaded
    BadTemplate,   // the Word template is missing or is not a Word document
    NoService,     // the office backend could not be had
    CallFailed,    // an office call failed; failedCall says which
    Interrupted,   // cancelled by the user or by a signal
    WriteFailed,   // any other failure while writing
};

struct WriteResult {
    WriteFailure kind = WriteFailure::None;
    std::string path;       // the file written, or meant
    std::string message;    // one line for the user; empty when done
    std::string failedCall; // office exports: "Documents.Open", "ActiveDocument.SaveAs", ...

    bool ok() const { return kind == WriteFailure::None; }
    explicit operator bool() const { return ok(); }

    static WriteResult done(std::string path);
    static WriteResult failed(WriteFailure kind, std::string path, std::string message);
    // kind from the error number; the message is what, a colon and the reason in Chinese.
    static WriteResult fromErrno(int err, std::string path, const std::string& what);
};

WriteFailure writeFailureForErrno(int err);
// The reason of a system error in the user's words ("磁盘空间不足", "文件夹不存在", ...).
std::string errnoText(int err);

} // namespace vardex
