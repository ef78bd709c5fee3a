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

void saveFile(const CProfile& profile, const std::string& path) {
    if (WriteResult saved = writeProfile(profile, path); !saved.ok())
        fileError(oneLine(saved.message));
}

} // namespace vardex::cli
