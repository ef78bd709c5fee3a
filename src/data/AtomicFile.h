#pragma once
// Writing a whole file so that a failure half-way never destroys what was there: the bytes
// go to a temporary file in the target's folder, which is then renamed over the target.
// The system calls go through FileOps so that tests can make any step fail.

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

namespace vardex {

struct FileOps {
    std::function<int(char* pathTemplate)> makeTemp; // mkstemp
    std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
    std::function<int(int fd)> sync; // fsync
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(const char* path)> unlink;
};

const FileOps& systemFileOps();

// Writes size bytes to path. On failure returns false, leaves an existing file at path as
// it was, removes the temporary file and puts a message (Chinese, for the user) in error.
// An existing file keeps its permissions, and one the user may not write is not replaced;
// a symbolic link is followed, so the file it names is replaced and the link stays.
bool writeFileAtomically(const std::string& path, const void* data, std::size_t size,
                         std::string* error = nullptr, const FileOps& ops = systemFileOps());

} // namespace vardex
