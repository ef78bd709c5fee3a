/*
 * Ties a scratch folder to an object's lifetime: the constructor makes a uniquely named folder,
 * file() only joins a name to its path, and the destructor deletes the tree. The static write and
 * read move whole files as raw bytes, at any path.
 */
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <cstdint>
#include <unistd.h>

// A fresh folder for one test, removed with everything in it at the end.
class TempDir {
public:
    TempDir() {
        std::string t = (std::filesystem::temp_directory_path() / "vardex-test-XXXXXX").string();
        m_path = ::mkdtemp(t.data());
    }
    ~TempDir() {
        std::error_code ec;
        // A test may leave the folder read-only, and remove_all could not empty it then.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }

    static void write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    static std::vector<std::uint8_t> read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    std::string m_path;
};
