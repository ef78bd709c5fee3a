#pragma once
// What the fuzz targets share: a failed property aborts with its reason (libFuzzer then
// keeps the input as the reproducer), a small source of varied values taken from the
// input, and a private scratch folder for the targets that go through files.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace vardex::fuzz {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char* what) {
    if (!ok)
        fail(what);
}

// Values drawn from the input, cycling over it, so that the calls a target makes vary with
// the input and a reproducer repeats them.
struct Taker {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::uint8_t byte() { return size ? data[at++ % size] : 0; }
    int small(int range) { return range > 0 ? byte() % range : 0; }
    std::uint32_t bits() {
        std::uint32_t b = 0;
        for (int k = 0; k < 4; ++k)
            b = b << 8 | byte();
        return b;
    }
    float value() {
        std::uint32_t b = bits();
        float f;
        std::memcpy(&f, &b, sizeof f);
        return f;
    }
    int integer() { return int(std::int32_t(bits())); }
};

// A folder of this process's own, in memory when the system offers it (the targets write
// files at every run; a disk would slow them down), removed when the process ends.
struct ScratchFolder {
    std::string path;
    ScratchFolder() {
        std::error_code ec;
        std::string base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "";
        if (base.empty()) {
            const char* tmp = std::getenv("TMPDIR");
            base = tmp && *tmp ? tmp : "/tmp";
        }
        path = base + "/vardex-fuzz-XXXXXX";
        check(::mkdtemp(path.data()) != nullptr, "no scratch folder");
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

inline const std::string& scratchFolder() {
    static const ScratchFolder folder;
    return folder.path;
}

// Writes bytes to name in the scratch folder and gives the file's path.
inline std::string scratchFile(const std::string& name, const void* data, std::size_t size) {
    const std::string path = scratchFolder() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    check(f != nullptr, "a scratch file cannot be created");
    if (size)
        check(std::fwrite(data, 1, size, f) == size, "a scratch file was not written");
    check(std::fclose(f) == 0, "a scratch file was not written");
    return path;
}

} // namespace vardex::fuzz
