#pragma once
// An OutputFile (see AtomicFile.h) as a QIODevice, for Qt writers that take a device (the
// PDF writer, the printer's PDF output): they share the output policy of every other writer,
// "-" and FIFOs included. Write-only and sequential, gathering small writes; commit()
// completes the file, and a device destroyed without it leaves the target as it was.

#include <QIODevice>

#include <string>

#include "AtomicFile.h"

namespace vardex {

class OutputFileDevice : public QIODevice {
public:
    // Opened at once, write-only; isOpen() is false when the file could not be opened.
    explicit OutputFileDevice(const std::string& path, const FileOps& ops = systemFileOps());
    ~OutputFileDevice() override;

    bool isSequential() const override { return true; }
    // Completes the file. Done, or the first failure of any write or of the completion.
    WriteResult commit();
    // The failure so far (ok while all went well).
    const WriteResult& result() const { return m_file.result(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool flush();

    OutputFile m_file;
    std::string m_buffer; // small writes gathered into few system calls
};

} // namespace vardex
