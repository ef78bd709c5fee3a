#pragma once
// The About box (dialog 100, "关于"): the program icon, the product name with its
// version, the copyright and the maker's contact lines, and 确定.

#include <QDialog>

namespace vardex {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    // The static lines in order, first the product name with its version.
    static QStringList lines();
};

} // namespace vardex
