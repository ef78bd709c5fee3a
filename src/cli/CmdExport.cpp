// vardex-cli export docx FILE -o OUT.docx [--template T]
// vardex-cli export xlsx FILE -o OUT.xlsx
// vardex-cli export csv FILE -o OUT.csv
// The window's 数据导入WORD and 数据导入Excel without the window: the same call sequences
// against the same .docx and .xlsx backends, written to OUT instead of the temporary folder.
// The Word template defaults to 检测报告.docx beside the program. csv: the point table as
// UTF-8 with a header row, for the user's own tools.

#include <filesystem>
#include <optional>
#include <string>

#include "Command.h"
#include "CsvExport.h"
#include "DocxWordApplication.h"
#include "ExcelSheetExport.h"
#include "LoadedFile.h"
#include "ResourcePaths.h"
#include "WordReportExport.h"
#include "XlsxExcelApplication.h"

namespace vardex::cli {

namespace {

[[noreturn]] void exportFailed(const OfficeExportResult& r, const std::string& templatePath,
                               const std::string& out) {
    if (r.failedCall == "Documents.Open")
        fileError("无法打开Word报告模板 " + templatePath + ":" + r.message);
    if (r.failedCall == "ActiveDocument.SaveAs" || r.failedCall == "ActiveDocument.Save" ||
        r.failedCall == "Workbook.SaveAs")
        fileError("无法写入 " + out + ":" + r.message);
    fileError(r.message);
}

int runExport(Args& args) {
    if (args.done())
        usageError("缺少导出的格式 docx、xlsx 或 csv");
    const std::string kind = args.operand("格式");
    if (kind != "docx" && kind != "xlsx" && kind != "csv")
        usageError("未知的导出格式 " + kind + "(可用 docx、xlsx、csv)");
    std::optional<std::string> file, out, templatePath;
    while (!args.done()) {
        if (args.takeFileOperand(file))
            continue;
        std::string opt = args.take();
        if (opt == "--output") {
            if (out)
                usageError("只能给出一个 -o");
            out = args.value();
        } else if (opt == "--template") {
            if (kind != "docx")
                usageError("--template 只用于 export docx");
            templatePath = args.value();
        }
    }
    if (!file)
        usageError("缺少 FILE");
    if (!out || out->empty())
        usageError("缺少 -o OUT");

    LoadedFile loaded = loadFile(*file);
    if (kind == "csv") {
        std::string error;
        if (!exportCsv(loaded.profile(), *out, &error))
            fileError(error);
        return kExitOk;
    }
    OfficeExportResult result;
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

} // namespace

const Command& exportCommand() {
    static const Command command{
        "export",
        "docx|xlsx|csv FILE -o OUT [--template T.docx]",
        "参数和测点表的Word文档、Excel数据表或CSV（UTF-8）",
        {
            {"--output", "OUT", "写出的文件；必需", "-o"},
            {"--template", "T.docx", "Word 报告模板（只用于 docx）；默认是程序旁的 检测报告.docx"},
        },
        {"docx 与 xlsx 与窗口的“数据导入WORD”“数据导入Excel”相同；csv 是测点表，首行为表头。"},
        {"vardex-cli export docx examples/demo-pile.CS -o out/report.docx",
         "vardex-cli export xlsx examples/demo-grid.CS -o out/sheet.xlsx"},
        runExport,
    };
    return command;
}

} // namespace vardex::cli
