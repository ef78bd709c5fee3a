#include "LoadedFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "CProfile.h"
#include "CliError.h"
#include "RawFile.h"
#include "TextFormat.h"

namespace vardex::cli {

namespace {

void warn(LoadedFile& file, const std::string& message) {
    file.warnings.push_back(oneLine(message));
    std::fprintf(stderr, "vardex-cli: 警告：%s\n", file.warnings.back().c_str());
}

// The load's warnings and those of slot i's analysis file.
void keepWarnings(LoadedFile& file, const ReadResult& result, int i) {
    for (const FileIssue& issue : result.problems)
        warn(file, issue.message);
    if (const std::string& analysis = file.doc->analysisLoad(i).warning; !analysis.empty())
        warn(file, analysis);
}

} // namespace

LoadedFile loadFile(const std::string& path) {
    LoadedFile file;
    file.path = path;
    file.doc = std::make_unique<CVardexDoc>();
    // The commands save through saveFile, under the file's lock, never through the
    // document's save: the stamp it would check is not needed.
    file.doc->setStampFiles(false);
    ReadResult result = file.doc->OnOpenDocument(path);
    if (result.refused() || !file.doc->currentProfile())
        fileError(oneLine(result.problems.empty() ? "无法读取 " + path : result.message()));
    keepWarnings(file, result, 0);
    return file;
}

LoadedFile loadPile(const std::vector<std::string>& paths) {
    if (paths.empty())
        usageError("缺少文件");
    if (int(paths.size()) > CVardexDoc::kMaxProfiles)
        usageError(strprintf("一根桩最多 %d 个剖面文件，给出了 %d 个", CVardexDoc::kMaxProfiles,
                             int(paths.size())));
    LoadedFile file = loadFile(paths.front());
    for (std::size_t j = 1; j < paths.size(); ++j) {
        const ReadResult result = file.doc->addProfile(paths[j]);
        if (result.refused())
            fileError(oneLine(result.problems.empty() ? "无法读取 " + paths[j] : result.message()));
        keepWarnings(file, result, int(j));
    }
    return file;
}

void saveFile(const CProfile& profile, const std::string& path, const AnalysisRecord& extras) {
    if (ProfileSaveResult saved = writeProfileWithAnalysis(profile, path, extras);
        !saved.result.ok())
        fileError(oneLine(saved.result.message));
}

void saveFile(const LoadedFile& file, const std::string& path) {
    saveFile(file.profile(), path, *file.doc->analysisExtras(0));
}

bool writesToStandardOutput(const std::string& path) {
    if (path == "-")
        return true;
    // A regular file is replaced by a new one when saved: standard output, redirected to the
    // old one, no longer reaches it.
    struct stat out;
    struct stat target;
    return ::fstat(STDOUT_FILENO, &out) == 0 && ::stat(path.c_str(), &target) == 0 &&
           !S_ISREG(target.st_mode) && out.st_dev == target.st_dev && out.st_ino == target.st_ino;
}

} // namespace vardex::cli
