/*
 * Brings the test report to a preview window, a printer or a PDF file. Each way builds a
 * ReportRenderer from the document, the settings and m_pile, then hands it to renderReport or
 * writeReportPdf, with a progress callback for long reports. Preview and print share one QPrinter,
 * including its page range, so each sets that range itself before painting. The PDF export does
 * not touch that printer.
 */
#include "CReportPrinter.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMarginsF>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>

#include "CVardexDoc.h"
#include "Messages.h"
#include "ReportRenderer.h"

namespace vardex {

namespace {

// Below this many pages a report is drawn without a progress window.
constexpr int kProgressFromPages = 40;

// One name for the whole process, shared by all CReportPrinter objects. Empty, as at the start,
// means print asks with a dialog.
QString& unattendedPrinter() {
    static QString name;
    return name;
}

QString defaultPdfPath(const CVardexDoc& doc) {
    const std::string& data = doc.currentPath();
    if (data.empty())
        return QDir::home().filePath(QStringLiteral("检测报告.pdf"));
    QFileInfo info(QString::fromStdString(data));
    // completeBaseName removes only the last suffix: a data file a.01.dat suggests a.01.pdf in the
    // same folder.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".pdf"));
}

bool askOverwrite(QWidget* parent) {
    QMessageBox box(QMessageBox::Question, messageCaption(),
                    QStringLiteral("指定的文件名已经存在,是否覆盖原来的文件?"),
                    QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
    // 否 is the default button, so pressing Return does not overwrite. Only a click on 是 gives
    // true; closing the box in another way counts as no.
    box.setDefaultButton(box.addButton(QStringLiteral("否"), QMessageBox::NoRole));
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace

CReportPrinter::CReportPrinter(CVardexDoc& doc, PrintSettings settings, QWidget* parent,
                               QPrinter* printer)
    : m_doc(doc), m_settings(std::move(settings)), m_parent(parent), m_printer(printer) {
    // A printer passed in stays the caller's and is used as it is set up. Only one created here is
    // owned and prepared.
    if (!m_printer) {
        m_ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer = m_ownPrinter.get();
        preparePrinter(*m_printer);
    }
}

void CReportPrinter::preparePrinter(QPrinter& printer) {
    // Page positions are taken from the corner of the printable area: the margins are the
    // device's own, nothing more.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setFullPage(false);
    printer.setDocName(QStringLiteral("非金属超声波探伤仪检测报告"));
}

CReportPrinter::~CReportPrinter() = default;

// The caller owns the dialog through the reference and must keep it alive as long as the callback,
// which holds a plain pointer to it. A report of 39 pages gets an empty callback and no dialog,
// one of 40 gets both. The callback returns false once the user has cancelled.
ReportProgress CReportPrinter::progressFor(const QString& label,
                                           std::unique_ptr<QProgressDialog>& dialog, int total) {
    dialog.reset();
    if (total < kProgressFromPages)
        return {};
    dialog = std::make_unique<QProgressDialog>(label, QStringLiteral("取消"), 0, total, m_parent);
    dialog->setWindowTitle(QStringLiteral("检测报告"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(300);
    // With these on, the dialog would reset and hide itself on reaching the last page; here it
    // lasts until its owner destroys it.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    // Starts the time measurement from which Qt decides whether the window is worth showing.
    dialog->setValue(0);
    QProgressDialog* d = dialog.get();
    return [d, label](int done, int all) {
        d->setLabelText(label + QStringLiteral("（第 %1 / %2 页）").arg(done).arg(all));
        // For a modal dialog setValue also processes events, so a click on 取消 is seen by the test
        // right after it.
        d->setValue(done);
        return !d->wasCanceled();
    };
}

ReportOutcome CReportPrinter::paint(QPrinter& printer) {
    return paint(printer, ReportRenderer(&m_doc, m_settings, m_pile));
}

ReportOutcome CReportPrinter::paint(QPrinter& printer, const ReportRenderer& job) {
    const int count = job.pageCount();
    // A from or to page of 0 means no limit, so 0 and 0 give 1 to count, while 3 and 5 give three
    // pages. The max below keeps the total at 0 for an empty range.
    int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    int to = printer.toPage() > 0 ? printer.toPage() : count;
    // Declared before the callback, so it is destroyed after it.
    std::unique_ptr<QProgressDialog> dialog;
    ReportProgress progress =
        progressFor(QStringLiteral("正在生成报告页面"), dialog, std::max(0, to - from + 1));
    return renderReport(printer, job, from, to, progress);
}

void CReportPrinter::setUnattendedPrinter(const QString& printerName) {
    unattendedPrinter() = printerName;
}

std::unique_ptr<QPrintPreviewDialog> CReportPrinter::createPreview() {
    // The preview shows every page: no range left from an earlier print.
    m_printer->setPrintRange(QPrinter::AllPages);
    // paint looks at fromPage and toPage, not at the print range, so these have to be cleared too.
    m_printer->setFromTo(0, 0);
    auto dialog = std::make_unique<QPrintPreviewDialog>(m_printer, m_parent);
    dialog->setWindowTitle(QStringLiteral("打印预览"));
    // The report is laid out for portrait A4: its rows would run off a landscape page.
    const QString landscape = QCoreApplication::translate("QPrintPreviewDialog", "Landscape");
    // The action is recognised by its label, translated in the dialog's own context so that it
    // matches whichever Qt translation is loaded.
    for (QAction* action : dialog->findChildren<QAction*>())
        if (action->text() == landscape)
            action->setEnabled(false);
    // The signal comes again whenever the preview needs new pages, and each time the whole report
    // is painted anew.
    connect(dialog.get(), &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { paint(*printer); });
    return dialog;
}

void CReportPrinter::preview() {
    std::unique_ptr<QPrintPreviewDialog> dialog = createPreview();
    if (m_parent)
        dialog->resize(m_parent->window()->size() * 0.9);
    dialog->exec();
}

void CReportPrinter::print() {
    // The same renderer supplies the page count for the dialog and paints afterwards, so the range
    // offered and the pages drawn agree.
    const ReportRenderer job(&m_doc, m_settings, m_pile);
    const int count = job.pageCount();
    if (const QString& name = unattendedPrinter(); !name.isEmpty()) {
        // An unknown name ends here with a message, before any setting of the printer is changed.
        if (QPrinterInfo::printerInfo(name).isNull()) {
            showError(m_parent, QStringLiteral("打印失败：找不到打印机“%1”。").arg(name));
            return;
        }
        // An earlier print to a file may have left another output format. The page setup follows
        // the name, so that it applies to the printer now chosen.
        m_printer->setOutputFormat(QPrinter::NativeFormat);
        m_printer->setPrinterName(name);
        preparePrinter(*m_printer);
        m_printer->setPrintRange(QPrinter::AllPages);
        m_printer->setFromTo(0, 0);
    } else {
        QPrintDialog dialog(m_printer, m_parent);
        dialog.setWindowTitle(QStringLiteral("打印"));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        dialog.setMinMax(1, count);
        m_printer->setFromTo(1, count);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The range was preset to the whole report for the dialog. Unless the user picked pages,
        // it is cleared and paint takes them all.
        if (m_printer->printRange() != QPrinter::PageRange)
            m_printer->setFromTo(0, 0);
    }
    // A print cancelled in the progress window ends without a message.
    if (paint(*m_printer, job) == ReportOutcome::Failed)
        showError(m_parent, QStringLiteral("打印失败：无法在打印机上输出报告。"));
}

ReportOutcome CReportPrinter::exportPdfTo(const QString& path) {
    ReportRenderer renderer(&m_doc, m_settings, m_pile);
    std::unique_ptr<QProgressDialog> dialog;
    ReportProgress progress =
        progressFor(QStringLiteral("正在导出PDF"), dialog, renderer.pageCount());
    const WriteResult written =
        writeReportPdf(renderer, QFile::encodeName(path).toStdString(), progress);
    // An interrupted write is the user's cancel, so it is told apart from a failure before the
    // error message.
    if (written.kind == WriteFailure::Interrupted)
        return ReportOutcome::Cancelled;
    if (!written) {
        showError(m_parent,
                  QStringLiteral("导出PDF失败：%1").arg(QString::fromStdString(written.message)));
        return ReportOutcome::Failed;
    }
    return ReportOutcome::Done;
}

QString CReportPrinter::exportPdf() {
    // The dialog's own overwrite question is off because the name can still change: report becomes
    // report.pdf below, and only that final name is checked for an existing file.
    QString path = QFileDialog::getSaveFileName(
        m_parent, QStringLiteral("导出PDF"), defaultPdfPath(m_doc),
        QStringLiteral("PDF 文件 (*.pdf)"), nullptr, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return {};
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    if (QFileInfo::exists(path) && !askOverwrite(m_parent))
        return {};
    // The path is returned only for a finished file; cancelling, refusing to overwrite and failing
    // all give an empty string.
    return exportPdfTo(path) == ReportOutcome::Done ? path : QString();
}

} // namespace vardex
