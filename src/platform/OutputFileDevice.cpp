#include "OutputFileDevice.h"

namespace vardex {

OutputFileDevice::OutputFileDevice(const std::string& path, const FileOps& ops)
    : m_file(path, ops) {
    if (m_file.isOpen())
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

OutputFileDevice::~OutputFileDevice() {
    if (isOpen())
        QIODevice::close();
}

WriteResult OutputFileDevice::commit() {
    if (isOpen())
        QIODevice::close();
    return m_file.commit();
}

qint64 OutputFileDevice::readData(char*, qint64) {
    return -1;
}

qint64 OutputFileDevice::writeData(const char* data, qint64 size) {
    // A failed write is remembered by the file (the PDF engine does not look at what its
    // writes return): commit() then refuses to put the part written in the target's place.
    return m_file.write(data, std::size_t(size)) ? size : -1;
}

} // namespace vardex
