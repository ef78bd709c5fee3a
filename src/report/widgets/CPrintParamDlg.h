#pragma once
// 打印参数设置 (dialog 145): the texts of the report's cover and report page, the header,
// footer and page-number options, and which further pages the report prints. It opens with the
// values of the print settings file; OK writes the whole file anew, in the order the report's key
// lookup relies on, and reports a file that cannot be written (the dialog then stays open, nothing
// typed is lost); Cancel writes nothing.

#include <array>
#include <memory>
#include <string>

#include <QDialog>

#include "PrintSettings.h"

namespace vardex {

class DialogLayout;

class CPrintParamDlg : public QDialog {
    Q_OBJECT
public:
    // Control numbers the code uses.
    enum : int {
        kPrintHeader = 1034,
        kPrintFooter = 1035,
        kHeaderPosition = 1115,
        kHeaderMargin = 1083,
        kHeaderMarginSpin = 1084,
        kHeaderText = 1116,
        kFooterPosition = 1075,
        kFooterMargin = 1085,
        kFooterMarginSpin = 1086,
        kFooterText = 1117,
        kPageNumberFormat = 1101,
        kPageNumberPosition = 1102,
        kStartPage = 1087,
        kStartPageSpin = 1088,
        kTotalPages = 1089,
        kTotalPagesSpin = 1090,
        kDesignStrength = 1071,
        // 页码打印 has no control in the original layout; this check box is ours.
        kPrintPageNumber = 1118,
        // 打印桩身完整性分析: the report's pages of a pile of several profiles.
        kPrintPileAnalysis = 1119,
    };

    explicit CPrintParamDlg(PrintSettings settings, QWidget* parent = nullptr);
    ~CPrintParamDlg() override;

    // The control with number id (for the window's keyboard focus and for tests).
    QWidget* control(int id) const;

public slots:
    // OK: writes the file; stays open with a message when it cannot be written.
    void accept() override;

private:
    void initDialog();
    // Fields from the members (false) or members from the fields (true).
    void exchange(bool save);
    void enableHeader(bool on);
    void enableFooter(bool on);

    PrintSettings m_settings;
    std::unique_ptr<DialogLayout> m_layout;

    // The 22 texts of keys 编号 .. 委托日期, in file order.
    std::array<std::string, 22> m_texts;
    std::string m_headerText;
    std::string m_footerText;
    float m_headerMargin = 0; // cm
    float m_footerMargin = 0; // cm
    int m_startPage = 1;      // a page is numbered from 1 up
    int m_totalPages = 0;
    int m_printHeader = 0;
    int m_printFooter = 0;
    int m_printPageNumber = 0;
    int m_printPileAnalysis = 1; // on unless the file says otherwise
};

} // namespace vardex
