#pragma once
// Writing a whole file so that a failure half-way never destroys what was there: the bytes
// go to a temporary file in the target's folder, which is then renamed over the target.
// Every writer of the programs goes through OutputFile (or writeFileAtomically, built on
// it), so they share one policy for the path they are given. The system calls go through
// FileOps so that tests can make any step fail.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "WriteResult.h"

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

// One output file being written. Open it with the path the user gave, write the content,
// then commit: only a complete content replaces what the path named. Destroyed without a
// commit (an error, an exception, a cancel), it leaves the target as it was and no
// temporary file behind. Not copyable; one writer at a time.
//
// The path: an existing file keeps its permissions, and one the user made read-only is not
// replaced; a symbolic link is followed, so the file it names is replaced and the link
// stays.
class OutputFile {
public:
    explicit OutputFile(std::string path, const FileOps& ops = systemFileOps());
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False when the file could not be opened or a write failed; result() says why.
    bool isOpen() const { return m_fd >= 0 && m_result.ok(); }
    // Appends bytes; false (and the output abandoned) on failure.
    bool write(const void* data, std::size_t size);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
    // The descriptor being written, for writers that need one (-1 when not open).
    int fd() const { return m_fd; }

    // Completes the file: synced, then put in the target's place. Done with the path the
    // user gave, or the failure (the target then stays as it was).
    WriteResult commit();
    // Drops what was written; the target stays as it was.
    void abandon();

    // The failure so far (ok while all went well).
    const WriteResult& result() const { return m_result; }
    // The file that is finally written (a symbolic link followed).
    const std::string& target() const { return m_target; }

private:
    bool fail(int err, const std::string& what);

    std::string m_path;
    std::string m_target;
    std::string m_temp;
    const FileOps& m_ops;
    int m_fd = -1;
    unsigned m_mode = 0;
    WriteResult m_result;
};

// Writes size bytes to path through an OutputFile.
WriteResult writeFileAtomically(const std::string& path, const void* data, std::size_t size,
                                const FileOps& ops = systemFileOps());

} // namespace vardex
