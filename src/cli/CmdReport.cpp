// vardex-cli report FILE -o OUT.pdf [--settings INI]: the printed test report of one raw
// data file as a PDF, drawn by the same page renderer as the window's print and preview.
// The texts of the cover and the report page, the header, footer and page numbers come
// from the print settings: the program's "printini.ini" (as the window uses it), or the
// file --settings names. `info` gains reportPageCount from here.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "Command.h"
#include "Drawing.h"
#include "InfoMembers.h"
#include "PrintSettings.h"
#include "ReportOutput.h"
#include "ReportRenderer.h"
#include "TextFormat.h"
#include "TextTable.h"

namespace vardex::cli {

namespace {

int runReport(Args& args) {
    std::optional<std::string> path, out, settingsFile;
    while (!args.done()) {
        if (args.takeFileOperand(path))
            continue;
        std::string opt = args.take();
        if (opt == "--output")
            out = args.value();
        else if (opt == "--settings")
            settingsFile = args.value();
    }
    if (!path)
        usageError("缺少文件");
    if (!out)
        usageError("缺少 -o OUT.pdf");

    LoadedFile file = loadFile(*path);
    PrintSettings settings = PrintSettings::program();
    if (settingsFile) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(*settingsFile, ec))
            fileError("打印参数文件不存在: " + *settingsFile);
        settings = PrintSettings::fromFile(*settingsFile);
    }
    const auto drawing = startDrawing();
    ReportRenderer renderer(file.doc.get(), settings);
    std::string error;
    if (writeReportPdf(renderer, *out, &error) != ReportOutcome::Done)
        fileError(error);
    return kExitOk;
}

} // namespace

const Command& reportCommand() {
    static const Command command{
        "report",
        "FILE -o OUT.pdf [--settings INI]",
        "检测报告（封面、报告页、统计、异常测点、测点表）的PDF",
        {
            {"--output", "OUT.pdf", "写出的 PDF 文件；必需", "-o"},
            {"--settings", "INI",
             "打印参数文件（封面和报告页的文字、页眉、页脚、页码）；"
             "默认是程序旁的 printini.ini，与窗口的打印相同"},
        },
        {},
        {"vardex-cli report examples/demo-pile.CS -o out/report.pdf"},
        runReport,
    };
    return command;
}

// info: "reportPageCount", the number of pages the report of the file has.
void registerReportInfo() {
    auto pages = [](const LoadedFile& file) {
        return ReportRenderer(file.doc.get(), PrintSettings::inFolder({})).pageCount();
    };
    infoExtras().push_back(InfoExtra{[pages](JsonWriter& json, const LoadedFile& file) {
                                         json.field("reportPageCount", pages(file));
                                     },
                                     [pages](std::string& text, const LoadedFile& file) {
                                         text += padRight("报告页数", 16) +
                                                 strprintf("%d\n", pages(file));
                                     }});
}

} // namespace vardex::cli
