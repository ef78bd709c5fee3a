#include "OfficeCommands.h"

#include <QMessageBox>

namespace vardex {

void exportWordCommand(QWidget* parent, CVardexDoc&) {
    QMessageBox::information(parent, QStringLiteral("数据导入WORD"), QStringLiteral("尚未完成。"));
}
void exportExcelCommand(QWidget* parent, CVardexDoc&) {
    QMessageBox::information(parent, QStringLiteral("数据导入Excel"), QStringLiteral("尚未完成。"));
}

} // namespace vardex
