#pragma once
// The window's office commands: 数据导入WORD (32773) and 数据导入Excel (32772). Each writes
// its document (.docx from the template beside the program, or .xlsx) in the temporary
// folder, opens it with the desktop's program for its type and reports failures to the user,
// saying where the document is when no program can open it.

#include "WordReportExport.h"

class QWidget;

namespace vardex {

class CVardexDoc;

// files: the template beside the program and the report in the temporary folder, unless a
// caller (a test) names others.
void exportWordCommand(QWidget* parent, CVardexDoc& doc,
                       const WordReportFiles& files = defaultWordReportFiles());
void exportExcelCommand(QWidget* parent, CVardexDoc& doc);

} // namespace vardex
