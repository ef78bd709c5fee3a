/*
 * Carries out the two office exports along the same path: a target that is a symbolic link is
 * refused, the document is written under a busy cursor, and the WriteResult decides what follows.
 * On success the file at result.path is opened or its place is told; on failure result.kind
 * selects the wording and result.message supplies the reason.
 */
#include "OfficeCommands.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>

#include "DesktopHandler.h"
#include "DocxWordApplication.h"
#include "ExcelSheetExport.h"
#include "Messages.h"
#include "ShellServices.h"
#include "WordReportExport.h"
#include "XlsxExcelApplication.h"

namespace vardex {

namespace {

// The busy cursor while a document is written.
struct BusyCursor {
    // Qt keeps override cursors on a stack, so this push needs exactly one restore; the destructor
    // gives it even when the export throws.
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The report's names in the shared temporary folder are fixed: a link planted there under
// that name must not redirect the write to another file.
bool refuseLinkedTarget(QWidget* parent, const std::string& path) {
    // isSymLink() looks at the path itself, so a link whose target does not exist is refused as
    // well.
    if (!QFileInfo(text(path)).isSymLink())
        return false;
    showError(parent, QStringLiteral("临时文件夹中的“%1”是一个符号链接,为安全起见不写入。\n"
                                     "请删除它后再试。")
                          .arg(text(path)));
    return true;
}

// Opens the written document with the desktop's program for its type; when there is none,
// says where the document is.
void openWritten(QWidget* parent, const std::string& path, const QString& kind,
                 const QString& what) {
    const QString file = text(path);
    // A handler state other than None leads to an attempt to open the file; if that attempt fails,
    // the user still gets the message with the path.
    if (office::defaultHandlerFor(file) != office::HandlerState::None && openLocalFile(file))
        return;
    showInformation(
        parent, QStringLiteral("没有可以打开%1的程序。\n%2已保存在:\n%3").arg(kind, what, file));
}

} // namespace

namespace {

// A failure that is about writing the document's file rather than about the office program.
bool isWriteFailure(WriteFailure kind) {
    // There is no default label, so a compiler can warn when an enumerator is added and not sorted
    // here; until then such a value counts as no write failure.
    switch (kind) {
    case WriteFailure::CannotCreate:
    case WriteFailure::ReadOnly:
    case WriteFailure::DiskFull:
    case WriteFailure::NotAFile:
    case WriteFailure::Locked:
    case WriteFailure::ChangedOnDisk:
    case WriteFailure::Interrupted:
    case WriteFailure::WriteFailed:
        return true;
    case WriteFailure::None:
    case WriteFailure::BadTemplate:
    case WriteFailure::NoService:
    case WriteFailure::CallFailed:
        break;
    }
    return false;
}

} // namespace

void exportWordCommand(QWidget* parent, CVardexDoc& doc, const WordReportFiles& files) {
    if (refuseLinkedTarget(parent, files.targetPath))
        return;
    WriteResult result;
    {
        // The block ends before any message is shown, so the wait cursor is gone by the time a
        // dialog waits for the user.
        BusyCursor busy;
        std::unique_ptr<office::WordApplication> word = office::createDocxWordApplication();
        result = exportWordReport(doc, word.get(), files);
    }
    if (result.ok()) {
        openWritten(parent, result.path, QStringLiteral("Word文档(.docx)"),
                    QStringLiteral("检测报告"));
        return;
    }
    const QString reason = text(result.message);
    // NoService shows its reason alone, since neither the template nor the target is at fault. The
    // remaining kinds add the path the user has to look at, or a general heading.
    if (result.kind == WriteFailure::NoService)
        showError(parent, reason);
    else if (result.kind == WriteFailure::BadTemplate)
        showError(parent, QStringLiteral(
                              "无法打开Word报告模板。\n%1\n\n模板“%2”应在程序所在的文件夹中:\n%3")
                              .arg(reason, text(kWordTemplateName),
                                   QFileInfo(text(files.templatePath)).absolutePath()));
    else if (isWriteFailure(result.kind))
        showError(parent,
                  QStringLiteral("无法写入报告“%1”。\n%2").arg(text(files.targetPath), reason));
    else
        showError(parent, QStringLiteral("数据导入WORD失败:%1").arg(reason));
}

void exportExcelCommand(QWidget* parent, CVardexDoc& doc) {
    const std::string target = defaultExcelSheetPath();
    if (refuseLinkedTarget(parent, target))
        return;
    WriteResult result;
    {
        BusyCursor busy;
        std::unique_ptr<office::ExcelApplication> excel = office::createXlsxExcelApplication();
        result = exportExcelSheet(doc, excel.get(), target);
    }
    if (result.ok()) {
        openWritten(parent, result.path, QStringLiteral("Excel工作簿(.xlsx)"),
                    QStringLiteral("数据表"));
        return;
    }
    const QString reason = text(result.message);
    // No template takes part here, so a BadTemplate result would end in the general message below.
    if (result.kind == WriteFailure::NoService)
        showError(parent, reason);
    else if (isWriteFailure(result.kind))
        showError(parent, QStringLiteral("无法写入工作簿“%1”。\n%2").arg(text(target), reason));
    else
        showError(parent, QStringLiteral("数据导入Excel失败:%1").arg(reason));
}

} // namespace vardex
