/*
 * Each report command builds a CReportPrinter for one run from the program's settings and hands it
 * the pile. Printing, preview and set-up share one printer, so a choice made in one is still there
 * in the next.
 */
#include "ReportCommands.h"

#include <QPageSetupDialog>
#include <QPrinter>

#include "CPrintParamDlg.h"
#include "CReportPrinter.h"
#include "PrintSettings.h"

namespace vardex {

namespace {

// The session's printer: made at the first print, preview or 打印设置, kept until exit.
QPrinter& sessionPrinter() {
    // The static is initialised once, at the first call. The printer is deliberately not deleted,
    // so no destructor of it runs after the application object has gone.
    static QPrinter* printer = [] {
        auto* p = new QPrinter(QPrinter::HighResolution);
        CReportPrinter::preparePrinter(*p);
        return p;
    }();
    return *printer;
}

} // namespace

void printReport(QWidget* parent, CVardexDoc& doc, const ReportPileSource& pile) {
    CReportPrinter printer(doc, PrintSettings::program(), parent, &sessionPrinter());
    printer.setPile(pile);
    printer.print();
}

void previewReport(QWidget* parent, CVardexDoc& doc, const ReportPileSource& pile) {
    CReportPrinter printer(doc, PrintSettings::program(), parent, &sessionPrinter());
    printer.setPile(pile);
    printer.preview();
}

void showPrintSetup(QWidget* parent) {
    QPageSetupDialog dialog(&sessionPrinter(), parent);
    dialog.setWindowTitle(QStringLiteral("打印设置"));
    dialog.exec();
}

QString exportReportPdf(QWidget* parent, CVardexDoc& doc, const ReportPileSource& pile) {
    // Without a printer argument the export leaves the session's printer untouched.
    CReportPrinter printer(doc, PrintSettings::program(), parent);
    printer.setPile(pile);
    return printer.exportPdf();
}

void showPrintParamDialog(QWidget* parent) {
    CPrintParamDlg dialog(PrintSettings::program(), parent);
    dialog.exec();
}

} // namespace vardex
