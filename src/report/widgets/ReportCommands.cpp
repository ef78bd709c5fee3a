#include "ReportCommands.h"

#include <QMessageBox>

namespace vardex {

namespace {
void notYet(QWidget* parent) {
    QMessageBox::information(parent, QStringLiteral("打印"), QStringLiteral("报告打印尚未完成。"));
}
} // namespace

void printReport(QWidget* parent, CVardexDoc&) { notYet(parent); }
void previewReport(QWidget* parent, CVardexDoc&) { notYet(parent); }
void exportReportPdf(QWidget* parent, CVardexDoc&) { notYet(parent); }
void showPrintParamDialog(QWidget* parent) { notYet(parent); }

} // namespace vardex
