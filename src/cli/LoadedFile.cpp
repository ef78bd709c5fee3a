#include "LoadedFile.h"

#include <cstdio>

#include "CProfile.h"
#include "CliError.h"
#include "RawFile.h"

namespace vardex::cli {

LoadedFile loadFile(const std::string& path) {
    LoadedFile file;
    file.path = path;
    file.doc = std::make_unique<CVardexDoc>();
    ReadResult result = file.doc->OnOpenDocument(path);
    if (result.refused() || !file.doc->currentProfile())
        fileError(oneLine(result.problems.empty() ? "无法读取 " + path : result.message()));
    for (const FileIssue& issue : result.problems) {
        file.warnings.push_back(oneLine(issue.message));
        std::fprintf(stderr, "vardex-cli: 警告：%s\n", file.warnings.back().c_str());
    }
    if (const std::string& analysis = file.analysis().warning; !analysis.empty()) {
        file.warnings.push_back(oneLine(analysis));
        std::fprintf(stderr, "vardex-cli: 警告：%s\n", file.warnings.back().c_str());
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

} // namespace vardex::cli
