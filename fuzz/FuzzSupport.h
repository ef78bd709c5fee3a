#pragma once
// What the fuzz targets share: a failed property aborts with its reason (libFuzzer then
// keeps the input as the reproducer), a small source of varied values taken from the
// input, and a private scratch folder for the targets that go through files.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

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

// The code points of s when it is well-formed UTF-8 (shortest forms, no surrogates, at
// most U+10FFFF), else nothing.
inline std::optional<std::vector<char32_t>> decodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len;
        char32_t cp, min;
        if (c < 0x80) {
            len = 1, cp = c, min = 0;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07, min = 0x10000;
        } else {
            return std::nullopt;
        }
        if (i + len > s.size())
            return std::nullopt;
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                return std::nullopt;
            cp = cp << 6 | (t & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        out.push_back(cp);
        i += len;
    }
    return out;
}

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
