#include "LoadedFile.h"

#include <cstdio>

#include "CProfile.h"
#include "CliError.h"
#include "RawFile.h"

namespace vardex::cli {

namespace {

void takeResult(LoadedFile& file, const ReadResult& result, const std::string& path) {
    if (result.refused() || !file.doc->currentProfile())
        fileError(oneLine(result.problems.empty() ? "无法读取 " + path : result.message()));
    for (const FileIssue& issue : result.problems) {
        file.warnings.push_back(oneLine(issue.message));
        std::fprintf(stderr, "vardex-cli: 警告：%s\n", file.warnings.back().c_str());
    }
    // The analysis file of the slot just loaded, when it could not be used.
    const int slot = file.doc->profileCount() - 1;
    if (const std::string& analysis = file.doc->analysisLoad(slot).warning; !analysis.empty()) {
        file.warnings.push_back(oneLine(analysis));
        std::fprintf(stderr, "vardex-cli: 警告：%s\n", file.warnings.back().c_str());
    }
}

} // namespace

LoadedFile loadFile(const std::string& path) {
    LoadedFile file;
    file.path = path;
    file.doc = std::make_unique<CVardexDoc>();
    takeResult(file, file.doc->OnOpenDocument(path), path);
    return file;
}

void addProfileFile(LoadedFile& file, const std::string& path) {
    takeResult(file, file.doc->addProfile(path), path);
}

void saveFile(const CProfile& profile, const std::string& path, const AnalysisRecord& extras) {
    if (ProfileSaveResult saved = writeProfileWithAnalysis(profile, path, extras);
        !saved.result.ok())
        fileError(oneLine(saved.result.message));
}

void saveFile(const LoadedFile& file, const std::string& path) {
    saveFile(file.profile(), path, *file.doc->analysisExtras(0));
}

} // namespace vardex::cli
