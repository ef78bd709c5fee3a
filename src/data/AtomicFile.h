#pragma once
// Every writer of the programs goes through OutputFile (or writeFileAtomically, built on
// it), so that they share one policy for the path the user gave:
//
// - a regular file, or a name that does not exist yet, is written to a temporary file in
//   the target's folder, which replaces the target only when it is complete. The
//   temporary file has no name while it is written (O_TMPFILE), so a program killed
//   half-way leaves nothing behind; it gets a hidden name (".NAME.vardex-XXXXXX") just
//   before the rename. Where the file system has no unnamed files the temporary file is
//   named from the start, and the temporaries of the same target that a killed program
//   left are removed at the next save. After the rename the folder is synced too, so a
//   power loss cannot undo the rename;
// - an existing device, FIFO or socket is written directly as a stream: "-" and
//   "/dev/stdout" print to standard output, "/dev/null" discards, and a FIFO is written
//   to once a reader has opened it (a short wait, then the output is refused);
// - a symbolic link is followed to its target, also when the target does not exist yet
//   (it is created, the link stays); a loop of links is refused;
// - a file with more than one name (hard links) keeps its names: the new content is first
//   written completely to a temporary file and synced, and only then copied into the
//   file itself;
// - an existing file keeps its permissions, and one the user made read-only is not
//   replaced.
//
// The system calls of the temporary file go through FileOps so that tests can make any
// step fail, or stop the program at any step.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "WriteResult.h"

namespace vardex {

struct FileOps {
    std::function<int(char* pathTemplate)> makeTemp; // mkstemp: a temporary with a name
    std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
    std::function<int(int fd)> sync; // fsync
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(const char* path)> unlink;
    // A temporary without a name in folder, open for reading and writing (O_TMPFILE); -1
    // with errno EOPNOTSUPP where the file system has none. Unset: always named.
    std::function<int(const char* folder, unsigned mode)> makeUnnamed;
    // Gives the unnamed temporary open as fd the name path (linkat).
    std::function<int(int fd, const char* path)> giveName;
};

const FileOps& systemFileOps();

// One output file being written. Open it with the path the user gave, write the content,
// then commit: only a complete content replaces what the path named. Destroyed without a
// commit (an error, an exception, a cancel), it leaves the target as it was and no
// temporary file behind (a stream has had its bytes already). Not copyable; one writer at
// a time.
class OutputFile {
public:
    enum class Mode {
        Failed,  // nothing can be written; result() says why
        Replace, // a temporary file renamed over the target at commit
        InPlace, // a temporary file copied into the target (a file with several names)
        Stream,  // written directly: standard output, a device, a FIFO or a socket
    };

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
    Mode mode() const { return m_mode; }
    bool isStream() const { return m_mode == Mode::Stream; }

    // Completes the file: synced, then put in the target's place. Done with the path the
    // user gave, or the failure (the target then stays as it was).
    WriteResult commit();
    // Drops what was written; the target stays as it was.
    void abandon();

    // The failure so far (ok while all went well).
    const WriteResult& result() const { return m_result; }
    // The file that is finally written (symbolic links followed; "-" for standard output).
    const std::string& target() const { return m_target; }

private:
    bool fail(int err, const std::string& what);
    void openTemporary();
    void openStream(unsigned fileType);
    bool nameTemporary();
    WriteResult copyIntoTarget();

    std::string m_path;
    std::string m_target;
    std::string m_shown; // the target in messages
    std::string m_folder;
    std::string m_temp; // the temporary's name, once it has one
    const FileOps& m_ops;
    Mode m_mode = Mode::Failed;
    int m_fd = -1;
    bool m_ownsFd = true; // false for standard output
    unsigned m_perm = 0;
    std::size_t m_written = 0;
    dev_t m_targetDevice = 0;
    ino_t m_targetInode = 0;
    WriteResult m_result;
};

// Writes size bytes to path through an OutputFile.
WriteResult writeFileAtomically(const std::string& path, const void* data, std::size_t size,
                                const FileOps& ops = systemFileOps());

} // namespace vardex
