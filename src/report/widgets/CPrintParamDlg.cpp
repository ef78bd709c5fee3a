/*
 * Lets the user edit the print settings in a form laid out from a constant control table. On
 * opening, values go from the settings file through CIniFile into member variables and from there
 * into the controls; on OK they take the same path back. exchange is the step between members and
 * controls, so it has to run after the members are read in and before they are written out. Four
 * drop-down lists are the exception: they have no member and are selected and read on the controls
 * themselves. Small signal handlers keep spin buttons, edits and enabled states in step in
 * between.
 */
#include "CPrintParamDlg.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "CIniFile.h"
#include "DialogLayout.h"
#include "DialogSpinButton.h"
#include "LenientNumber.h"
#include "Messages.h"
#include "PrintSettingKeys.h"
#include "TextFormat.h"

namespace vardex {

namespace {

using C = DialogControl;
namespace k = settingkeys;

// The one section both ways: initDialog reads each key from it, and accept writes it as the only
// section of the file.
const char* const kSection = k::kSection;

// The 22 text fields: settings key and edit number, in file order (keys 14 .. 35).
struct TextField {
    const char* key;
    // 1071 is an editable drop-down list, the other numbers are line edits; exchange tells them
    // apart by this number.
    int id;
};
// Entry i belongs to m_texts[i]. Loading, saving and exchange index the two together, so both need
// the same length.
constexpr TextField kTextFields[22] = {
    {k::kNumber, 1031},
    {k::kProject, 1020},
    {k::kClient, 1032},
    {k::kMethod, 1049},
    {k::kPlace, 1033},
    {k::kTestDate, 102},
    {k::kOrganisation, 1042},
    {k::kOrganisationAddress, 1050},
    {k::kPostcode, 1043},
    {k::kPhoneFax, 1051},
    {k::kEmail, 1044},
    {k::kMember, 1052},
    {k::kBuildDate, 1045},
    {k::kBasis, 1053},
    {k::kInstrument, 1026},
    {k::kDesignStrength, 1071},
    {k::kInstrumentNumber, 1027},
    {k::kReportDate, 1054},
    {k::kBuilder, 1093},
    {k::kCommissionNumber, 1036},
    {k::kSupervisor, 1094},
    {k::kCommissionDate, 1046},
};
// The dialog writes the texts in the order the report's lookups rely on.
constexpr bool inFileOrder() {
    // The keys are compared as string_view, by content; comparing the const char pointers would
    // compare addresses.
    for (std::size_t i = 0; i < std::size(kTextFields); ++i)
        if (std::string_view(kTextFields[i].key) != k::kTextKeys[i])
            return false;
    // The loop covers only the entries of kTextFields; equal sizes rule out further keys at the
    // end of kTextKeys.
    return std::size(kTextFields) == k::kTextKeys.size();
}
// Moving an entry in one table but not in the other stops the build here, before a file with keys
// in the wrong order can be written.
static_assert(inFileOrder());

// Two columns of eleven fields in the group "打印参数": rows 14 units apart.
constexpr int row(int k) {
    // row(0) is 16 and row(10) is 156; with fields 12 high the last row ends at 168, inside the
    // group box that ends at 5 + 170 = 175. The labels sit 2 units lower than their fields. Inside
    // this function k is the parameter and hides the namespace alias of the same name.
    return 16 + 14 * k;
}

// Each entry gives number, kind, x, y, width, height, then text and style flags where needed. A
// spin button marked AutoBuddy stands directly after the edit it belongs to, so keep such pairs
// together when inserting controls. The total page count (1089, 1090) is read-only with a disabled
// spin button: the dialog shows the stored number and writes it back.
constexpr DialogControl kControls[] = {
    {kNoId, C::GroupBox, 7, 5, 305, 170, "打印参数"},
    // left column
    {kNoId, C::Static, 14, row(0) + 2, 48, 8, "编    号"},
    {1031, C::Edit, 64, row(0), 88, 12},
    {kNoId, C::Static, 14, row(1) + 2, 48, 8, "委托单位"},
    {1032, C::Edit, 64, row(1), 88, 12},
    {kNoId, C::Static, 14, row(2) + 2, 48, 8, "委托日期"},
    {1046, C::Edit, 64, row(2), 88, 12},
    {kNoId, C::Static, 14, row(3) + 2, 48, 8, "施工单位"},
    {1093, C::Edit, 64, row(3), 88, 12},
    {kNoId, C::Static, 14, row(4) + 2, 48, 8, "监理单位"},
    {1094, C::Edit, 64, row(4), 88, 12},
    {kNoId, C::Static, 14, row(5) + 2, 48, 8, "检测地点"},
    {1033, C::Edit, 64, row(5), 88, 12},
    {kNoId, C::Static, 14, row(6) + 2, 48, 8, "检测方法"},
    {1049, C::Edit, 64, row(6), 88, 12},
    {kNoId, C::Static, 14, row(7) + 2, 48, 8, "检测仪器"},
    {1026, C::Edit, 64, row(7), 88, 12},
    {kNoId, C::Static, 14, row(8) + 2, 48, 8, "设计强度"},
    {1071, C::ComboBox, 64, row(8), 88, 100, nullptr, C::Editable},
    {kNoId, C::Static, 14, row(9) + 2, 48, 8, "检测单位地址"},
    {1050, C::Edit, 64, row(9), 88, 12},
    {kNoId, C::Static, 14, row(10) + 2, 48, 8, "邮政编码"},
    {1043, C::Edit, 64, row(10), 88, 12},
    // right column
    {kNoId, C::Static, 162, row(0) + 2, 48, 8, "工程名称"},
    {1020, C::Edit, 212, row(0), 93, 12},
    {kNoId, C::Static, 162, row(1) + 2, 48, 8, "委托编号"},
    {1036, C::Edit, 212, row(1), 93, 12},
    {kNoId, C::Static, 162, row(2) + 2, 48, 8, "试块名称"},
    {1052, C::Edit, 212, row(2), 93, 12},
    {kNoId, C::Static, 162, row(3) + 2, 48, 8, "施工日期"},
    {1045, C::Edit, 212, row(3), 93, 12},
    {kNoId, C::Static, 162, row(4) + 2, 48, 8, "检测单位"},
    {1042, C::Edit, 212, row(4), 93, 12},
    {kNoId, C::Static, 162, row(5) + 2, 48, 8, "检测日期"},
    {102, C::Edit, 212, row(5), 93, 12},
    {kNoId, C::Static, 162, row(6) + 2, 48, 8, "检测依据"},
    {1053, C::Edit, 212, row(6), 93, 12},
    {kNoId, C::Static, 162, row(7) + 2, 48, 8, "仪器编号"},
    {1027, C::Edit, 212, row(7), 93, 12},
    {kNoId, C::Static, 162, row(8) + 2, 48, 8, "报告日期"},
    {1054, C::Edit, 212, row(8), 93, 12},
    {kNoId, C::Static, 162, row(9) + 2, 48, 8, "电话传真"},
    {1051, C::Edit, 212, row(9), 93, 12},
    {kNoId, C::Static, 162, row(10) + 2, 48, 8, "电子信箱"},
    {1044, C::Edit, 212, row(10), 93, 12},

    {kNoId, C::GroupBox, 7, 180, 305, 76, "页眉页脚"},
    {1034, C::CheckBox, 14, 193, 46, 10, "打印页眉"},
    {kNoId, C::Static, 66, 194, 18, 8, "位置"},
    {1115, C::ComboBox, 86, 192, 44, 60},
    {kNoId, C::Static, 140, 194, 18, 8, "边距"},
    {1083, C::Edit, 160, 192, 30, 12, nullptr, C::ReadOnly},
    {1084, C::SpinButton, 190, 192, 10, 12, nullptr, C::AutoBuddy},
    {kNoId, C::Static, 14, 209, 34, 8, "页眉内容"},
    {1116, C::Edit, 50, 207, 255, 12},
    {1035, C::CheckBox, 14, 225, 46, 10, "打印页脚"},
    {kNoId, C::Static, 66, 226, 18, 8, "位置"},
    {1075, C::ComboBox, 86, 224, 44, 60},
    {kNoId, C::Static, 140, 226, 18, 8, "边距"},
    {1085, C::Edit, 160, 224, 30, 12, nullptr, C::ReadOnly},
    {1086, C::SpinButton, 190, 224, 10, 12, nullptr, C::AutoBuddy},
    {kNoId, C::Static, 14, 241, 34, 8, "页脚内容"},
    {1117, C::Edit, 50, 239, 255, 12},

    {kNoId, C::GroupBox, 7, 260, 236, 50, "页码"},
    {kNoId, C::Static, 14, 274, 34, 8, "页码格式"},
    {1101, C::ComboBox, 50, 272, 70, 80},
    {kNoId, C::Static, 128, 274, 34, 8, "页码位置"},
    {1102, C::ComboBox, 164, 272, 70, 80},
    {kNoId, C::Static, 14, 292, 34, 8, "起始页码"},
    {1087, C::Edit, 50, 290, 26, 12},
    {1088, C::SpinButton, 76, 290, 10, 12, nullptr, C::AutoBuddy},
    {kNoId, C::Static, 94, 292, 34, 8, "总页码数"},
    {1089, C::Edit, 130, 290, 26, 12, nullptr, C::ReadOnly},
    {1090, C::SpinButton, 156, 290, 10, 12, nullptr, C::AutoBuddy | C::Disabled},
    {1118, C::CheckBox, 176, 291, 50, 10, "页码打印"},

    {1, C::PushButton, 256, 272, 50, 14, "确定", C::Default},
    {2, C::PushButton, 256, 292, 50, 14, "取消"},

    {kNoId, C::GroupBox, 7, 314, 305, 26, "报告内容"},
    {1119, C::CheckBox, 14, 326, 120, 10, "打印桩身完整性分析"},
};

// The size follows from the outermost boxes plus a margin of 7 units: 7 + 305 + 7 = 319 wide and
// 314 + 26 + 7 = 347 high. A box added below the last one needs a larger height here.
constexpr DialogTemplate kTemplate{"打印参数设置", 319, 347, "宋体", 10, kControls};

void fill(QComboBox* box, std::initializer_list<const char*> entries) {
    for (const char* e : entries)
        box->addItem(QString::fromUtf8(e));
    // Qt selects the first entry added to an empty box by itself. Clearing that lets a setting
    // that was never stored show as no choice instead of as the first entry.
    box->setCurrentIndex(-1);
}

// Selects entry index; an index outside the list leaves it without a selection.
void select(QComboBox* box, int index) {
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

// One decimal matches both the 0.1 cm step of the spin buttons and the precision accept writes to
// the file.
QString marginText(float cm) {
    return QString::fromStdString(formatFixed(cm, 1));
}

// Converts a margin in cm to a spin position in tenths, cut to the button's range: 2.5 gives 25,
// 7.3 gives 50 and -1 gives 0.
int spinPositionOf(float cm) {
    const float tenths = cm * 10.0f;
    // The finite test comes first because converting NaN to int is undefined, and clamp would let
    // NaN through. It looks at the product, so a value that overflows when multiplied by 10 also
    // ends as 0.
    return std::isfinite(tenths) ? static_cast<int>(std::clamp(tenths, 0.0f, 50.0f)) : 0;
}

} // namespace

// The lists, ranges and connections are set up before initDialog runs, because select checks an
// index against the number of entries and the spin positions depend on the ranges.
CPrintParamDlg::CPrintParamDlg(PrintSettings settings, QWidget* parent)
    : QDialog(parent), m_settings(std::move(settings)),
      m_layout(std::make_unique<DialogLayout>(kTemplate, this)) {
    // The file stores the index, not the text, so the order of these entries is part of the file
    // format: 0 is 居中, 1 is 靠右, 2 is 靠左. Reordering them would change the meaning of files already
    // written. The same holds for the next three lists.
    fill(m_layout->control<QComboBox>(kHeaderPosition), {"居中", "靠右", "靠左"});
    fill(m_layout->control<QComboBox>(kFooterPosition), {"居中", "靠右", "靠左"});
    fill(m_layout->control<QComboBox>(kPageNumberFormat),
         {".1.", "1", "--1--", "第1页", "共1页 第1页"});
    fill(m_layout->control<QComboBox>(kPageNumberPosition),
         {"底部居右", "底部居中", "底部居左", "顶部居右", "顶部居左"});
    // These are only suggestions: this box is editable and its text is stored, so the order is
    // free and a strength outside the list can be typed.
    fill(m_layout->control<QComboBox>(kDesignStrength),
         {"C15", "C20", "C25", "C30", "C35", "C40", "C45", "C50"});

    auto* headerSpin = m_layout->control<DialogSpinButton>(kHeaderMarginSpin);
    auto* footerSpin = m_layout->control<DialogSpinButton>(kFooterMarginSpin);
    auto* startSpin = m_layout->control<DialogSpinButton>(kStartPageSpin);
    auto* totalSpin = m_layout->control<DialogSpinButton>(kTotalPagesSpin);
    headerSpin->setRange(0, 50);
    footerSpin->setRange(0, 50);
    startSpin->setRange(1, 9999);
    totalSpin->setRange(0, 9999);
    // The handlers below capture these pointers by value, since the local variables are gone by
    // the time a signal arrives.
    auto* headerMargin = m_layout->control<QLineEdit>(kHeaderMargin);
    auto* footerMargin = m_layout->control<QLineEdit>(kFooterMargin);
    auto* startPage = m_layout->control<QLineEdit>(kStartPage);
    // The margins move in steps of 0.1 cm from 0.0 to 5.0 cm.
    connect(headerSpin, &DialogSpinButton::positionChanged, this,
            [headerMargin](int pos) { headerMargin->setText(marginText(pos * 0.1f)); });
    connect(footerSpin, &DialogSpinButton::positionChanged, this,
            [footerMargin](int pos) { footerMargin->setText(marginText(pos * 0.1f)); });
    // 起始页码 is typed or stepped; the two follow each other.
    connect(startSpin, &DialogSpinButton::positionChanged, this,
            [startPage](int pos) { startPage->setText(QString::number(pos)); });
    // textEdited comes from typing only, not from setText, so a step of the spin button does not
    // return through here. The blocker covers the other direction: without it the button's signal
    // could rewrite the text while the user is typing, for instance drop a leading zero.
    connect(startPage, &QLineEdit::textEdited, this, [startSpin](const QString& text) {
        const QSignalBlocker block(startSpin);
        startSpin->setPosition(lenientToInt(text.toStdString()));
    });

    // clicked is emitted for the user's action but not for setChecked, so filling the form does
    // not trigger this. The box already has its new state, which exchange brings into
    // m_printHeader before it is used.
    connect(m_layout->control<QCheckBox>(kPrintHeader), &QCheckBox::clicked, this, [this] {
        exchange(true);
        enableHeader(m_printHeader != 0);
    });
    connect(m_layout->control<QCheckBox>(kPrintFooter), &QCheckBox::clicked, this, [this] {
        exchange(true);
        enableFooter(m_printFooter != 0);
    });
    connect(m_layout->control<QPushButton>(1), &QPushButton::clicked, this,
            &CPrintParamDlg::accept);
    // reject is QDialog's own: members that exchange has changed meanwhile are simply dropped with
    // the dialog.
    connect(m_layout->control<QPushButton>(2), &QPushButton::clicked, this,
            &CPrintParamDlg::reject);

    initDialog();
}

// Defined here, where DialogLayout is a complete type; the header only declares it, which is not
// enough for unique_ptr to delete it.
CPrintParamDlg::~CPrintParamDlg() = default;

QWidget* CPrintParamDlg::control(int id) const {
    return m_layout->control(id);
}

// Only greys the controls out. Their values stay and are still saved by accept, so turning the
// header on again brings them back. The check box itself is not in the list, as it must remain
// usable.
void CPrintParamDlg::enableHeader(bool on) {
    for (int id :
         {int(kHeaderPosition), int(kHeaderMargin), int(kHeaderMarginSpin), int(kHeaderText)})
        m_layout->control(id)->setEnabled(on);
}

void CPrintParamDlg::enableFooter(bool on) {
    for (int id :
         {int(kFooterPosition), int(kFooterMargin), int(kFooterMarginSpin), int(kFooterText)})
        m_layout->control(id)->setEnabled(on);
}

void CPrintParamDlg::initDialog() {
    // Shows the member defaults first, so that without a readable file the form still has start
    // page 1 and the pile analysis ticked.
    exchange(false);
    CIniFile ini;
    m_settings.setUp(ini, "PrintIni");
    if (!ini.openForReading())
        return; // empty fields, zero numbers, lists without a selection, all enabled

    for (std::size_t i = 0; i < m_texts.size(); ++i)
        ini.readText(kSection, kTextFields[i].key, m_texts[i]);
    ini.readInt(kSection, k::kPrintHeader, m_printHeader);
    ini.readInt(kSection, k::kPrintFooter, m_printFooter);
    // Called directly because ticking the boxes from code emits no clicked signal, so the handlers
    // set up in the constructor would not run.
    enableHeader(m_printHeader != 0);
    enableFooter(m_printFooter != 0);

    // Set back to -1 before each further list, so that the index of one list cannot carry over to
    // the next; -1 selects nothing.
    int index = -1;
    std::string text;
    if (ini.readInt(kSection, k::kHeaderPosition, index))
        select(m_layout->control<QComboBox>(kHeaderPosition), index);
    // Margins are stored as text and parsed here; when the key is not read, the member keeps its
    // 0.
    if (ini.readText(kSection, k::kHeaderMargin, text))
        m_headerMargin = lenientToFloat(text);
    ini.readText(kSection, k::kHeaderText, m_headerText);
    index = -1;
    if (ini.readInt(kSection, k::kFooterPosition, index))
        select(m_layout->control<QComboBox>(kFooterPosition), index);
    if (ini.readText(kSection, k::kFooterMargin, text))
        m_footerMargin = lenientToFloat(text);
    ini.readText(kSection, k::kFooterText, m_footerText);
    ini.readInt(kSection, k::kPrintPageNumber, m_printPageNumber);
    index = -1;
    if (ini.readInt(kSection, k::kPageNumberFormat, index))
        select(m_layout->control<QComboBox>(kPageNumberFormat), index);
    index = -1;
    if (ini.readInt(kSection, k::kPageNumberPosition, index))
        select(m_layout->control<QComboBox>(kPageNumberPosition), index);
    ini.readInt(kSection, k::kStartPage, m_startPage);
    ini.readInt(kSection, k::kTotalPages, m_totalPages);
    ini.readInt(kSection, k::kPrintPileAnalysis, m_printPileAnalysis);

    // These two are set with their signals on, so they may write their own, possibly clamped,
    // value into the margin edits. The exchange at the end replaces that.
    m_layout->control<DialogSpinButton>(kHeaderMarginSpin)
        ->setPosition(spinPositionOf(m_headerMargin));
    m_layout->control<DialogSpinButton>(kFooterMarginSpin)
        ->setPosition(spinPositionOf(m_footerMargin));
    {
        auto* spin = m_layout->control<DialogSpinButton>(kStartPageSpin);
        // Keeps the button from writing its position into the start page edit; that edit is filled
        // from m_startPage below.
        const QSignalBlocker block(spin);
        spin->setPosition(m_startPage);
    }
    {
        auto* spin = m_layout->control<DialogSpinButton>(kTotalPagesSpin);
        const QSignalBlocker block(spin);
        spin->setPosition(m_totalPages);
    }
    // Has to follow the spin positions. With a stored margin of 7.3 the button stands at 50 and
    // can put 5.0 into the edit; this puts 7.3 back, so the form shows what the file holds.
    exchange(false);
    ini.close();
}

// The spin buttons are not touched here: the edits beside them hold the values that count, and
// initDialog sets the positions.
void CPrintParamDlg::exchange(bool save) {
    auto edit = [this](int id) { return m_layout->control<QLineEdit>(id); };
    auto* strength = m_layout->control<QComboBox>(kDesignStrength);
    auto* header = m_layout->control<QCheckBox>(kPrintHeader);
    auto* footer = m_layout->control<QCheckBox>(kPrintFooter);
    auto* pageNumber = m_layout->control<QCheckBox>(kPrintPageNumber);
    auto* pileAnalysis = m_layout->control<QCheckBox>(kPrintPileAnalysis);
    if (save) {
        for (std::size_t i = 0; i < m_texts.size(); ++i) {
            // The strength comes from a combo box, whose text is read with currentText, so the
            // control type has to be chosen for each entry.
            const int id = kTextFields[i].id;
            m_texts[i] =
                (id == kDesignStrength ? strength->currentText() : edit(id)->text()).toStdString();
        }
        m_headerText = edit(kHeaderText)->text().toStdString();
        m_footerText = edit(kFooterText)->text().toStdString();
        // Read back from the displayed text, so a margin is rounded to one decimal on the way: a
        // stored 1.29 is shown as 1.3 and becomes 1.3 in the member.
        m_headerMargin = lenientToFloat(edit(kHeaderMargin)->text().toStdString());
        m_footerMargin = lenientToFloat(edit(kFooterMargin)->text().toStdString());
        m_startPage = lenientToInt(edit(kStartPage)->text().toStdString());
        m_totalPages = lenientToInt(edit(kTotalPages)->text().toStdString());
        m_printHeader = header->isChecked() ? 1 : 0;
        m_printFooter = footer->isChecked() ? 1 : 0;
        m_printPageNumber = pageNumber->isChecked() ? 1 : 0;
        m_printPileAnalysis = pileAnalysis->isChecked() ? 1 : 0;
        return;
    }
    for (std::size_t i = 0; i < m_texts.size(); ++i) {
        const int id = kTextFields[i].id;
        const QString text = QString::fromStdString(m_texts[i]);
        // setEditText changes the text without needing a matching entry, so a strength such as C32
        // survives loading and saving.
        if (id == kDesignStrength)
            strength->setEditText(text);
        else
            edit(id)->setText(text);
    }
    edit(kHeaderText)->setText(QString::fromStdString(m_headerText));
    edit(kFooterText)->setText(QString::fromStdString(m_footerText));
    edit(kHeaderMargin)->setText(marginText(m_headerMargin));
    edit(kFooterMargin)->setText(marginText(m_footerMargin));
    // setText emits no textEdited, so this does not move the spin button.
    edit(kStartPage)->setText(QString::number(m_startPage));
    edit(kTotalPages)->setText(QString::number(m_totalPages));
    header->setChecked(m_printHeader != 0);
    footer->setChecked(m_printFooter != 0);
    pageNumber->setChecked(m_printPageNumber != 0);
    pileAnalysis->setChecked(m_printPileAnalysis != 0);
}

// Collects the form, writes the complete file and closes the dialog only if that worked. The order
// of the calls below is the order of the keys in the file.
void CPrintParamDlg::accept() {
    exchange(true);
    CIniFile ini;
    m_settings.setUp(ini, "printini");
    ini.openForWriting();
    ini.writeSection(kSection);
    ini.writeInt(k::kPrintHeader, m_printHeader);
    ini.writeInt(k::kPrintFooter, m_printFooter);
    // A list without a selection is written as -1, which select turns back into no selection on
    // the next opening.
    ini.writeInt(k::kHeaderPosition, m_layout->control<QComboBox>(kHeaderPosition)->currentIndex());
    ini.writeText(k::kHeaderMargin, formatFixed(m_headerMargin, 1));
    ini.writeText(k::kHeaderText, m_headerText);
    ini.writeInt(k::kFooterPosition, m_layout->control<QComboBox>(kFooterPosition)->currentIndex());
    ini.writeText(k::kFooterMargin, formatFixed(m_footerMargin, 1));
    ini.writeText(k::kFooterText, m_footerText);
    ini.writeInt(k::kPrintPageNumber, m_printPageNumber);
    ini.writeInt(k::kPageNumberFormat,
                 m_layout->control<QComboBox>(kPageNumberFormat)->currentIndex());
    ini.writeInt(k::kPageNumberPosition,
                 m_layout->control<QComboBox>(kPageNumberPosition)->currentIndex());
    ini.writeInt(k::kStartPage, m_startPage);
    ini.writeInt(k::kTotalPages, m_totalPages);
    // Thirteen keys come before this loop, which makes the 22 texts keys 14 to 35 and the pile
    // analysis key 36. Adding a key above would shift them all.
    for (std::size_t i = 0; i < m_texts.size(); ++i)
        ini.writeText(kTextFields[i].key, m_texts[i]);
    ini.writeInt(k::kPrintPileAnalysis, m_printPileAnalysis);
    // The outcome of the whole write is tested once, at close. Returning here skips
    // QDialog::accept, which is what would close the dialog.
    if (!ini.close()) {
        showError(
            this,
            QStringLiteral("打印参数无法保存：%1").arg(QString::fromStdString(ini.lastError())));
        return;
    }
    QDialog::accept();
}

} // namespace vardex
