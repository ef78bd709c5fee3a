/*
 * Builds a fixed-size box from positions given in dialog units, which dluX and dluY turn into
 * pixels. lines() supplies the texts, and the constructor stacks them as one label each between
 * the icon and the button.
 */
#include "CAboutDlg.h"

#include <QLabel>
#include <QPushButton>

#include "AppSettings.h"
#include "ToolbarImages.h"

namespace vardex {

namespace {

// Dialog units of 宋体 9 pt: 4 horizontal units are 7 pixels, 8 vertical units 13.
int dluX(int units) {
    // Adding half the divisor rounds to the nearest pixel for units of 0 or more: 235 gives 1647 /
    // 4 = 411.
    return (units * 7 + 2) / 4;
}
int dluY(int units) {
    return (units * 13 + 4) / 8;
}

} // namespace

QStringList CAboutDlg::lines() {
    return {
        QStringLiteral("QV-R8数据处理软件V1.10"),
        QStringLiteral("版权所有 (C) 2008-2025 科沃恩仪器"),
        QStringLiteral("科沃恩仪器  Corvane Instruments"),
        QStringLiteral("电话: 见产品保修卡"),
        QStringLiteral("网址: %1").arg(settings::companyWebsite()),
        QStringLiteral("地址: 见产品保修卡"),
    };
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dialog100"));
    setWindowTitle(QStringLiteral("关于"));
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    setFont(f);
    setFixedSize(dluX(235), dluY(139));

    auto* icon = new QLabel(this);
    icon->setPixmap(programIcon().pixmap(32, 32));
    icon->setGeometry(dluX(11), dluY(10), 32, 32);

    const QStringList texts = lines();
    for (int i = 0; i < texts.size(); ++i) {
        auto* line = new QLabel(texts[i], this);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Rows are 16 units apart and 12 high; the texts end at unit 174, just before the button
        // at 178.
        line->setGeometry(dluX(40), dluY(10 + 16 * i), dluX(134), dluY(12));
    }

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    ok->setGeometry(dluX(178), dluY(7), dluX(50), dluY(14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace vardex
