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

bool OutputFileDevice::flush() {
    const bool written = m_buffer.empty() || m_file.write(m_buffer);
    m_buffer.clear();
    return written;
}

WriteResult OutputFileDevice::commit() {
    if (isOpen())
        QIODevice::close();
    flush();
    return m_file.commit();
}

qint64 OutputFileDevice::readData(char*, qint64) {
    return -1;
}

qint64 OutputFileDevice::writeData(const char* data, qint64 size) {
    // A failed write is remembered by the file (the PDF engine does not look at what its
    // writes return): commit() then refuses to put the part written in the target's place.
    constexpr std::size_t kGathered = 1 << 16;
    if (m_buffer.size() + std::size_t(size) > kGathered && !flush())
        return -1;
    if (std::size_t(size) >= kGathered)
        return m_file.write(data, std::size_t(size)) ? size : -1;
    m_buffer.append(data, std::size_t(size));
    return size;
}

} // namespace vardex
