// vardex-cli report FILE... -o OUT.pdf [--settings INI]: the printed test report of one raw
// data file as a PDF, drawn by the same page renderer as the window's print and preview.
// Several files are the profiles of one pile, loaded as the window loads them (with the
// engineer's decisions from their analysis files): the report gains its 桩身完整性分析
// pages.
// The texts of the cover and the report page, the header, footer and page numbers come
// from the print settings: the program's "printini.ini" (as the window uses it), or the
// file --settings names. `info` gains reportPageCount from here.

#include <cerrno>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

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

// Why path cannot serve as the print settings file, for the user; empty when it can.
// Only a regular file is read: a device or a FIFO could hold the read for ever.
std::string notASettingsFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ELOOP)
            return "打印参数文件是成环的符号链接: " + path;
        if (errno == EACCES)
            return "无法读取打印参数文件（没有权限）: " + path;
        return "打印参数文件不存在: " + path;
    }
    if (S_ISDIR(st.st_mode))
        return "打印参数文件是一个文件夹，不是文件: " + path;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "打印参数文件是一个设备，不是文件: " + path;
    if (S_ISFIFO(st.st_mode))
        return "打印参数文件是一个命名管道（FIFO），不是文件: " + path;
    if (S_ISSOCK(st.st_mode))
        return "打印参数文件是一个套接字，不是文件: " + path;
    if (!S_ISREG(st.st_mode))
        return "打印参数文件不是普通文件: " + path;
    if (::access(path.c_str(), R_OK) != 0)
        return "无法读取打印参数文件（没有权限）: " + path;
    return {};
}

int runReport(Args& args) {
    std::vector<std::string> paths;
    std::optional<std::string> out, settingsFile;
    while (!args.done()) {
        if (!args.nextIsOption()) {
            paths.push_back(args.operand("文件"));
            continue;
        }
        std::string opt = args.take();
        if (opt == "--output")
            out = args.value();
        else if (opt == "--settings")
            settingsFile = args.value();
    }
    if (paths.empty())
        usageError("缺少文件");
    if (!out)
        usageError("缺少 -o OUT.pdf");
    if (int(paths.size()) > CVardexDoc::kMaxProfiles)
        usageError(strprintf("一根桩最多 %d 个剖面文件，给出了 %d 个", CVardexDoc::kMaxProfiles,
                             int(paths.size())));

    LoadedFile file = loadPile(paths);
    PrintSettings settings = PrintSettings::program();
    if (settingsFile) {
        if (const std::string why = notASettingsFile(*settingsFile); !why.empty())
            fileError(why);
        settings = PrintSettings::fromFile(*settingsFile);
    }
    const auto drawing = startDrawing();
    ReportRenderer renderer(file.doc.get(), settings);
    if (const WriteResult written = writeReportPdf(renderer, *out); !written)
        fileError(written.message);
    return kExitOk;
}

} // namespace

const Command& reportCommand() {
    static const Command command{
        "report",
        "FILE... -o OUT.pdf [--settings INI]",
        "检测报告（封面、报告页、统计、异常测点、测点表）的PDF；几个文件时是一根桩的报告",
        {
            {"--output", "OUT.pdf", "写出的 PDF 文件；必需", "-o"},
            {"--settings", "INI",
             "打印参数文件（封面和报告页的文字、页眉、页脚、页码）；"
             "默认是程序旁的 printini.ini，与窗口的打印相同"},
        },
        {"几个文件是一根桩的各个剖面（最多 6 个，按给出的顺序）：报告在统计页之后加上",
         "桩身完整性分析页（深度曲线、各剖面统计、桩身完整性类别及其依据）；",
         "工程师在窗口中的判定（异常程度、判定类别、声速临界值、分析设置）从各文件的",
         "分析文件（NAME.CS.vardex）读入"},
        {"vardex-cli report examples/demo-pile.CS -o out/report.pdf"},
        runReport,
    };
    return command;
}

// info: "reportPageCount", the number of pages the report of the file has.
void registerReportInfo() {
    auto pages = [](const LoadedFile& file) {
        return ReportRenderer(file.doc.get(), ReportSettings{}).pageCount();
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
