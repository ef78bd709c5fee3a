#pragma once
// Asks the system to back a large buffer with huge pages where it can (Linux transparent
// huge pages in "madvise" mode). The points of the largest file take 19 MB: in 4 KB pages
// that is close to five thousand page faults on first touch, which cost a fresh process
// (the command-line tool) more than reading the file. A hint only: nothing changes when the
// system says no, and small buffers are left alone.

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>

namespace vardex {

inline void adviseLargePages(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::size_t kWorthIt = std::size_t(4) << 20;
    constexpr std::uintptr_t kPage = 4096;
    if (!data || bytes < kWorthIt)
        return;
    // madvise takes whole pages: the part of the buffer from its first page boundary on.
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (begin + bytes) & ~(kPage - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace vardex
