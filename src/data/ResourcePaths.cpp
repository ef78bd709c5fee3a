/*
 * Turns the executable's location and a few environment variables into an ordered list of folders,
 * then probes that list for a requested file. Nothing is cached: each lookup reads the environment
 * and the disk again, so a changed variable takes effect on the next call. The overloads that take
 * a program folder do the work, and the short ones pass them the running program's folder.
 */
#include "ResourcePaths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vardex {

namespace fs = std::filesystem;

namespace {

std::string environment(const char* name) {
    // getenv gives null for an unset variable, which std::string must not be built from; unset and
    // empty thus look alike to callers.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeFolder() {
    std::string home = environment("HOME");
    return home.empty() ? std::string("/") : home;
}

// An absolute folder from a variable, else the fallback (relative values are ignored, as the
// base-directory rules say).
std::string baseFolder(const char* variable, const std::string& fallback) {
    std::string value = environment(variable);
    return !value.empty() && value.front() == '/' ? value : fallback;
}

} // namespace

std::string programFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, lookups start from the current directory.
    return ec ? std::string(".") : exe.parent_path().string();
}

std::vector<std::string> resourceFolders() {
    return resourceFolders(programFolder());
}

std::vector<std::string> resourceFolders(const std::string& program) {
    std::vector<std::string> folders{program};
    std::error_code ec;
    fs::path shared = fs::weakly_canonical(fs::path(program) / ".." / "share" / "vardex", ec);
    if (!ec)
        folders.push_back(shared.string());
    // A program installed in the prefix's libexec/vardex (vardex-cli-all) shares the files of
    // the programs in bin/.
    const fs::path folder = fs::path(program).lexically_normal();
    // A trailing slash leaves an empty last component, so "/usr/libexec/vardex/" is first cut to
    // "/usr/libexec/vardex"; the result is then /usr/share/vardex.
    const fs::path inFolder = folder.has_filename() ? folder : folder.parent_path();
    if (inFolder.filename() == "vardex" && inFolder.parent_path().filename() == "libexec")
        folders.push_back((inFolder.parent_path().parent_path() / "share" / "vardex").string());
    folders.push_back(baseFolder("XDG_DATA_HOME", homeFolder() + "/.local/share") + "/vardex");
    std::string dirs = environment("XDG_DATA_DIRS");
    if (dirs.empty())
        dirs = "/usr/local/share:/usr/share";
    std::size_t at = 0;
    // "/a::b:/c" adds /a/vardex and /c/vardex, skipping the empty and relative entries. A trailing
    // colon leaves at equal to the size, which substr still accepts.
    while (at <= dirs.size()) {
        std::size_t colon = dirs.find(':', at);
        std::string dir =
            dirs.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
        if (!dir.empty() && dir.front() == '/')
            folders.push_back(dir + "/vardex");
        if (colon == std::string::npos)
            break;
        at = colon + 1;
    }
    return folders;
}

std::string findResource(const std::string& relative) {
    return findResource(relative, programFolder());
}

std::string findResource(const std::string& relative, const std::string& program) {
    std::error_code ec;
    for (const std::string& folder : resourceFolders(program)) {
        fs::path candidate = fs::path(folder) / relative;
        // With ec, a folder that cannot be examined counts as a miss instead of throwing, and the
        // search goes on.
        if (fs::exists(candidate, ec))
            return candidate.string();
    }
    return (fs::path(program) / relative).string();
}

std::string userConfigFolder() {
    return baseFolder("XDG_CONFIG_HOME", homeFolder() + "/.config") + "/vardex";
}

} // namespace vardex
