#include "LoadedFile.h"

#include <cstdio>

#include "CProfile.h"
#include "CliError.h"
#include "RawFile.h"
#include "TextFormat.h"

namespace vardex::cli {

namespace {

void keepWarnings(LoadedFile& file, const ReadResult& result) {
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
    ReadResult result = file.doc->OnOpenDocument(path);
    if (result.refused() || !file.doc->currentProfile())
        fileError(oneLine(result.problems.empty() ? "无法读取 " + path : result.message()));
    keepWarnings(file, result);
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
        keepWarnings(file, result);
    }
    return file;
}

void saveFile(const CProfile& profile, const std::string& path) {
    if (WriteResult saved = writeProfile(profile, path); !saved.ok())
        fileError(oneLine(saved.message));
}

} // namespace vardex::cli
