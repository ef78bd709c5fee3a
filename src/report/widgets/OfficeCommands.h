#pragma once
// The window's office commands: 数据导入WORD (32773) and 数据导入Excel (32772). Each writes
// its document, opens it with the desktop's handler and reports failures to the user.
// (Placeholder: the office exports' issue fills them.)

class QWidget;

namespace vardex {

class CVardexDoc;

void exportWordCommand(QWidget* parent, CVardexDoc& doc);
void exportExcelCommand(QWidget* parent, CVardexDoc& doc);

} // namespace vardex
