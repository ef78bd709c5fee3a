#pragma once
// The window's report commands: 打印 (57607), 打印预览 (32797), 导出PDF, and the
// print-parameter dialog (32771). Each runs modally on the user-interface thread and
// reports its own failures to the user.

#include <QString>

#include "ReportPile.h"

class QWidget;

namespace vardex {

class CVardexDoc;

// pile: the pile whose 桩身完整性分析 pages the report prints (the window hands over its
// page's analysis); by default the document's own.
void printReport(QWidget* parent, CVardexDoc& doc, const ReportPileSource& pile = {});
void previewReport(QWidget* parent, CVardexDoc& doc, const ReportPileSource& pile = {});
// The path of the PDF written, empty when cancelled or failed (a failure is told).
QString exportReportPdf(QWidget* parent, CVardexDoc& doc, const ReportPileSource& pile = {});
void showPrintParamDialog(QWidget* parent);
// 打印设置 (57606): the printer and page set-up. The printer chosen there serves 打印 and
// 打印预览 for the rest of the session.
void showPrintSetup(QWidget* parent);

} // namespace vardex
