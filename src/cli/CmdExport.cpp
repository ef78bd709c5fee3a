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

#include "Command.h"
#include "CsvExport.h"
#include "DocxWordApplication.h"
#include "ExcelSheetExport.h"
#include "LoadedFile.h"
#include "ResourcePaths.h"
#include "TextFormat.h"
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

int runExport(Args& args) {
    if (args.done())
        usageError("缺少导出的格式 docx、xlsx 或 csv");
    const std::string kind = args.operand("格式");
    if (kind != "docx" && kind != "xlsx" && kind != "csv")
        usageError("未知的导出格式 " + kind + "(可用 docx、xlsx、csv)");
    std::vector<std::string> paths;
    std::optional<std::string> out, templatePath;
    CsvOptions csv;
    while (!args.done()) {
        if (!args.nextIsOption()) {
            paths.push_back(args.operand("文件"));
            continue;
        }
        std::string opt = args.take();
        if (opt == "--output") {
            args.outputValue(out);
        } else if (opt == "--template") {
            if (kind != "docx")
                usageError("--template 只用于 export docx");
            templatePath = args.value();
        } else if (opt == "--no-bom") {
            if (kind != "csv")
                usageError("--no-bom 只用于 export csv");
            csv.byteOrderMark = false;
        }
    }
    if (paths.empty())
        usageError("缺少 FILE");
    if (!out || out->empty())
        usageError("缺少 -o OUT");
    if (int(paths.size()) > CVardexDoc::kMaxProfiles)
        usageError(strprintf("一根桩最多 %d 个剖面文件，给出了 %d 个", CVardexDoc::kMaxProfiles,
                             int(paths.size())));
    if (kind == "csv" && paths.size() > 1)
        usageError("export csv 只导出一个文件的测点表");

    // Several files are the profiles of one pile: the Word report gains the pile's verdict
    // and the table of its profiles, the sheet a sheet of every profile's lines.
    LoadedFile loaded = paths.size() == 1 ? loadFile(paths.front()) : loadPile(paths);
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

} // namespace

const Command& exportCommand() {
    static const Command command{
        "export",
        "docx|xlsx|csv FILE... -o OUT [--template T.docx] [--no-bom]",
        "参数和测点表的Word文档、Excel数据表或CSV（UTF-8）",
        {
            {"--output", "OUT", "写出的文件；必需", "-o"},
            {"--template", "T.docx", "Word 报告模板（只用于 docx）；默认是程序旁的 检测报告.docx"},
            {"--no-bom", nullptr,
             "CSV 不写字节顺序标记（只用于 csv）；默认写，电子表格才按 UTF-8 读"},
        },
        {"docx 与 xlsx 与窗口的“数据导入WORD”“数据导入Excel”相同；csv 是测点表，首行为表头，",
         "以 =、+、-、@ 开头的测点序号前加一个单引号，电子表格不会把它当作公式。",
         "docx 与 xlsx 可给出一根桩的多个剖面文件（最多 6 个）：测点表是第一个文件的，",
         "Word 报告另有桩身完整性分析和各剖面的统计表，Excel 另有各剖面全部测线的工作表。"},
        {"vardex-cli export docx examples/demo-pile.CS -o out/report.docx",
         "vardex-cli export xlsx examples/demo-grid.CS -o out/sheet.xlsx"},
        runExport,
    };
    return command;
}

} // namespace vardex::cli
