#pragma once
// 数据导入WORD: the test report as a word-processor document. exportWordReport opens the
// Word template, types the eight parameter lines of the document's first profile (the
// current one) at the insertion point, fills a table of all its points (header row first,
// repeated on every page) and then saves the document under the report's name. The document
// is built in the word processor and saved once it is complete, so a failed or interrupted
// export never leaves the file it was to replace as a blank template. It is one sequence of
// calls on the Word-shaped objects, so the window, the command-line tool and the tests run
// the same steps against the .docx backend or a recorder.

#include <string>

#include "WriteResult.h"

namespace vardex {

class CVardexDoc;
namespace office {
class WordApplication;
}

// The template shipped beside the program and the report written to the user's
// temporary folder.
inline constexpr const char* kWordTemplateName = "检测报告.docx";
inline constexpr const char* kWordReportName = "Corvane非金属超声波探伤仪检测报告.docx";

struct WordReportFiles {
    std::string templatePath;
    std::string targetPath;
};

// The program's folder + 检测报告.docx, the temporary folder + the report's name.
WordReportFiles defaultWordReportFiles();

// word: the application, null when it could not be created (NoService, "创建Word2000服务失败!").
// Without a profile the target is a copy of the template. A template that cannot be opened
// gives BadTemplate, a failed save why the file could not be written (Locked, DiskFull, ...),
// any other failed call CallFailed with the call's name.
WriteResult exportWordReport(CVardexDoc& doc, office::WordApplication* word,
                             const WordReportFiles& files);

} // namespace vardex
