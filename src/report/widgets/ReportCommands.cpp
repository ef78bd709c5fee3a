#include "ReportCommands.h"

#include "CPrintParamDlg.h"
#include "CReportPrinter.h"
#include "PrintSettings.h"

namespace vardex {

void printReport(QWidget* parent, CVardexDoc& doc) {
    CReportPrinter(doc, PrintSettings::program(), parent).print();
}

void previewReport(QWidget* parent, CVardexDoc& doc) {
    CReportPrinter(doc, PrintSettings::program(), parent).preview();
}

void exportReportPdf(QWidget* parent, CVardexDoc& doc) {
    CReportPrinter(doc, PrintSettings::program(), parent).exportPdf();
}

void showPrintParamDialog(QWidget* parent) {
    CPrintParamDlg dialog(PrintSettings::program(), parent);
    dialog.exec();
}

} // namespace vardex
