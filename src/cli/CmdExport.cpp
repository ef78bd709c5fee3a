// vardex-cli export docx FILE -o OUT.docx [--template T]
// vardex-cli export xlsx FILE -o OUT.xlsx
// vardex-cli export csv FILE -o OUT.csv [--no-bom]
// The window's 数据导入WORD and 数据导入Excel without the window: the same call sequences
// against the same .docx and .xlsx backends, written to OUT instead of the temporary folder.
// The Word template defaults to 检测报告.docx beside the program. csv: the point table as
// UTF-8 with a header row, for the user's own tools: behind a byte-order mark, which a
// spreadsheet needs to read it as UTF-8, unless --no-bom.

#include <filesystem>
#include <optional>
#include <string>

#include "CliSupport.h"
#include "CsvExport.h"
#include "DocxWordApplication.h"
#include "ExcelSheetExport.h"
#include "ResourcePaths.h"
#include "WordReportExport.h"
#include "XlsxExcelApplication.h"

namespace vardex::cli {

namespace {

[[noreturn]] void exportFailed(const WriteResult& r, const std::string& templatePath,
                               const std::string& out) {
    switch (r.kind) {
    case WriteFailure::BadTemplate:
        fileError("无法打开Word报告模板 " + templatePath + ":" + r.message);
    case WriteFailure::NoService:
    case WriteFailure::CallFailed:
    case WriteFailure::None:
        fileError(r.message);
    default: // the document could not be written
        fileError("无法写入 " + out + ":" + r.message);
    }
}

} // namespace

int runExport(Args& args) {
    if (args.done())
        usageError("缺少导出的格式 docx、xlsx 或 csv");
    const std::string kind = args.operand("格式");
    if (kind != "docx" && kind != "xlsx" && kind != "csv")
        usageError("未知的导出格式 " + kind + "(可用 docx、xlsx、csv)");
    std::optional<std::string> file, out, templatePath;
    CsvOptions csv;
    while (!args.done()) {
        if (!args.nextIsOption()) {
            if (file)
                usageError("多余的参数 " + args.peek());
            file = args.operand("FILE");
            continue;
        }
        std::string opt = args.take();
        if (opt == "-o" || opt == "--output") {
            if (out)
                usageError("只能给出一个 -o");
            out = args.value(opt);
        } else if (opt == "--template" && kind == "docx") {
            templatePath = args.value(opt);
        } else if (opt == "--no-bom" && kind == "csv") {
            csv.byteOrderMark = false;
        } else {
            usageError("未知的选项 " + opt);
        }
    }
    if (!file)
        usageError("缺少 FILE");
    if (!out || out->empty())
        usageError("缺少 -o OUT");

    LoadedFile loaded = loadFile(*file);
    if (kind == "csv") {
        if (WriteResult saved = exportCsv(loaded.profile(), *out, csv); !saved.ok())
            fileError(saved.message);
        return kExitOk;
    }
    WriteResult result;
    std::string templateUsed;
    if (kind == "docx") {
        templateUsed = templatePath ? *templatePath : findResource(kWordTemplateName);
        auto word = office::createDocxWordApplication();
        result = exportWordReport(*loaded.doc, word.get(), {templateUsed, *out});
    } else {
        auto excel = office::createXlsxExcelApplication();
        result = exportExcelSheet(*loaded.doc, excel.get(), *out);
    }
    if (!result.ok())
        exportFailed(result, templateUsed, *out);
    return kExitOk;
}

} // namespace vardex::cli
