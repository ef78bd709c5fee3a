// The print-parameter dialog: opening with the file's values, the switches, the spin
// buttons, OK writing the whole file in order, Cancel writing nothing, a failed write.

#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "CIniFile.h"
#include "CPrintParamDlg.h"
#include "DialogSpinButton.h"
#include "GbkText.h"
#include "Messages.h"
#include "SettingsFile.h"
#include "TempDir.h"

using namespace vardex;

namespace {

using fixtures::writeSettings;

// Reads the raw bytes, so the CRLF line ends survive for comparison, and converts the GBK content
// to UTF-8 to match the literals in this source.
std::string fileUtf8(const std::string& path) {
    auto bytes = TempDir::read(path);
    return gbkToUtf8(std::string(bytes.begin(), bytes.end()));
}

// qobject_cast yields null when the control is of another class than T. The tests dereference the
// result unchecked, so a wrong id or type crashes the run instead of failing an expectation.
template <typename T> T* at(CPrintParamDlg& d, int id) {
    return qobject_cast<T*>(d.control(id));
}

// Collects message texts instead of showing them. It installs itself while its members are
// initialised and puts the former presenter back on destruction, so instances must end in the
// reverse order of their creation.
struct RecordingMessages : MessagePresenter {
    std::vector<QString> shown;
    MessagePresenter* previous = installMessagePresenter(this);
    ~RecordingMessages() override { installMessagePresenter(previous); }
    void show(QWidget*, MessageKind, const QString& text) override { shown.push_back(text); }
};

} // namespace

TEST(PrintParamDlg, OpensWithTheFilesValuesAndSwitches) {
    TempDir dir;
    // The settings have to be on disk before the dialog is built, because its fields are expected
    // to be filled straight after construction.
    writeSettings(dir.path(), {{"打印页眉", "0"},
                               {"打印页脚", "1"},
                               {"页眉位置", "1"},
                               {"页眉边距", "1.5"},
                               {"页眉内容", "ABC"},
                               {"页码格式", "9"},
                               {"页码位置", "4"},
                               {"起始页码", "3"},
                               {"检测单位", "某检测中心"},
                               {"检测单位地址", "文一路1号"},
                               {"设计强度", "C30"},
                               {"打印桩身完整性分析", "0"}});
    CPrintParamDlg dlg(PrintSettings::inFolder(dir.path()));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("打印参数设置"));
    EXPECT_EQ(at<QLineEdit>(dlg, 1042)->text(), QStringLiteral("某检测中心"));
    EXPECT_EQ(at<QLineEdit>(dlg, 1050)->text(), QStringLiteral("文一路1号"));
    EXPECT_EQ(at<QComboBox>(dlg, 1071)->currentText(), QStringLiteral("C30"));
    EXPECT_EQ(at<QComboBox>(dlg, 1115)->currentIndex(), 1);
    EXPECT_EQ(at<QLineEdit>(dlg, 1083)->text(), QStringLiteral("1.5"));
    // The spin counts tenths of the margin: 1.5 in the file is position 15.
    EXPECT_EQ(at<DialogSpinButton>(dlg, 1084)->position(), 15);
    EXPECT_EQ(at<QLineEdit>(dlg, 1116)->text(), QStringLiteral("ABC"));
    EXPECT_EQ(at<QComboBox>(dlg, 1101)->currentIndex(), -1); // 9 lies outside the list
    // List settings are stored as zero-based indexes, so 4 selects the fifth entry.
    EXPECT_EQ(at<QComboBox>(dlg, 1102)->currentText(), QStringLiteral("顶部居左"));
    EXPECT_EQ(at<QLineEdit>(dlg, 1087)->text(), QStringLiteral("3"));
    EXPECT_FALSE(at<QCheckBox>(dlg, 1119)->isChecked()); // 打印桩身完整性分析
    // 打印页眉 off: its three controls (and the spin) are disabled; the footer's are not.
    for (int id : {1115, 1083, 1084, 1116})
        EXPECT_FALSE(dlg.control(id)->isEnabled()) << id;
    for (int id : {1075, 1085, 1086, 1117})
        EXPECT_TRUE(dlg.control(id)->isEnabled()) << id;
    // The file switched the header off, so one click turns it on and must enable its controls.
    at<QCheckBox>(dlg, 1034)->click();
    for (int id : {1115, 1083, 1116})
        EXPECT_TRUE(dlg.control(id)->isEnabled()) << id;
    // The footer starts switched on, so the same single click works the other way and disables its
    // controls.
    at<QCheckBox>(dlg, 1035)->click();
    for (int id : {1075, 1085, 1117})
        EXPECT_FALSE(dlg.control(id)->isEnabled()) << id;
}

TEST(PrintParamDlg, OkWritesTheWholeFileInOrder) {
    TempDir dir;
    CPrintParamDlg dlg(PrintSettings::inFolder(dir.path()));
    // No file: empty fields, lists without a selection, everything enabled; pages are
    // numbered from 1.
    EXPECT_EQ(at<QComboBox>(dlg, 1115)->currentIndex(), -1);
    EXPECT_TRUE(dlg.control(1116)->isEnabled());
    EXPECT_EQ(at<QLineEdit>(dlg, 1087)->text(), QStringLiteral("1"));
    EXPECT_TRUE(at<QCheckBox>(dlg, 1119)->isChecked()); // the pile's pages print by default
    // Without a file the box starts clear although the header controls are enabled. This click
    // makes it 打印页眉=1 below, while the untouched footer box is written as 0.
    at<QCheckBox>(dlg, 1034)->click();
    at<DialogSpinButton>(dlg, 1084)->setPosition(15);
    EXPECT_EQ(at<QLineEdit>(dlg, 1083)->text(), QStringLiteral("1.5"));
    at<QLineEdit>(dlg, 1116)->setText(QStringLiteral("  桩基检测  "));
    // Chosen by its text, this entry is written as its index, 页码格式=3.
    at<QComboBox>(dlg, 1101)->setCurrentText(QStringLiteral("第1页"));
    at<QComboBox>(dlg, 1102)->setCurrentIndex(1);
    at<QCheckBox>(dlg, 1118)->setChecked(true); // 页码打印
    at<QLineEdit>(dlg, 1087)->setText(QStringLiteral("5"));
    at<QLineEdit>(dlg, 1031)->setText(QStringLiteral("NO-7"));
    at<QLineEdit>(dlg, 1042)->setText(QStringLiteral("A"));
    at<QLineEdit>(dlg, 1050)->setText(QStringLiteral("B"));
    // The strength list is editable: the typed text itself is stored, not an index.
    at<QComboBox>(dlg, 1071)->setEditText(QStringLiteral("C60"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // One comparison fixes the section name, the key order, the line ends and the defaults. Keys
    // left empty are still written, a list without a selection becomes -1 and an untouched margin
    // 0.0.
    EXPECT_EQ(fileUtf8(dir.file("printini.ini")),
              "[Data]\r\n"
              "打印页眉=1\r\n打印页脚=0\r\n页眉位置=-1\r\n页眉边距=1.5\r\n"
              "页眉内容=  桩基检测  \r\n页脚位置=-1\r\n页脚边距=0.0\r\n页脚内容=\r\n"
              "页码打印=1\r\n页码格式=3\r\n页码位置=1\r\n起始页码=5\r\n总页码数=0\r\n"
              "编   号=NO-7\r\n工程名称=\r\n委托单位=\r\n检测方法=\r\n检测地点=\r\n"
              "检测日期=\r\n检测单位=A\r\n检测单位地址=B\r\n邮政编码=\r\n电话传真=\r\n"
              "电子信箱=\r\n试块名称=\r\n施工日期=\r\n检测依据=\r\n检测仪器=\r\n"
              "设计强度=C60\r\n仪器编号=\r\n报告日期=\r\n施工单位=\r\n委托编号=\r\n"
              "监理单位=\r\n委托日期=\r\n打印桩身完整性分析=1\r\n");
    // What was written opens again as it was typed.
    CPrintParamDlg again(PrintSettings::inFolder(dir.path()));
    EXPECT_EQ(at<QComboBox>(again, 1101)->currentText(), QStringLiteral("第1页"));
    EXPECT_TRUE(at<QCheckBox>(again, 1118)->isChecked());
    EXPECT_TRUE(at<QCheckBox>(again, 1119)->isChecked());
    EXPECT_EQ(at<QLineEdit>(again, 1087)->text(), QStringLiteral("5"));
    EXPECT_EQ(at<DialogSpinButton>(again, 1088)->position(), 5);
    EXPECT_EQ(at<QLineEdit>(again, 1042)->text(), QStringLiteral("A"));
    // The file keeps the two blanks on either side of the header text, but reading drops them, so
    // this field comes back trimmed.
    EXPECT_EQ(at<QLineEdit>(again, 1116)->text(), QStringLiteral("桩基检测"));
}

TEST(PrintParamDlg, StartPageIsTypedOrStepped) {
    TempDir dir;
    CPrintParamDlg dlg(PrintSettings::inFolder(dir.path()));
    auto* field = at<QLineEdit>(dlg, 1087);
    auto* spin = at<DialogSpinButton>(dlg, 1088);
    EXPECT_FALSE(field->isReadOnly());
    // The field already holds the default 1. Selecting it makes the insertion replace that digit
    // instead of adding to it.
    field->selectAll();
    field->insert(QStringLiteral("12")); // as typed: textEdited moves the spin
    EXPECT_EQ(spin->position(), 12);
    // The link also runs the other way: a step from 12 to 13 rewrites the field.
    spin->stepBy(1);
    EXPECT_EQ(field->text(), QStringLiteral("13"));
    EXPECT_TRUE(at<QLineEdit>(dlg, 1083)->isReadOnly()); // margins only by their spins
}

TEST(PrintParamDlg, CancelWritesNothing) {
    TempDir dir;
    CPrintParamDlg dlg(PrintSettings::inFolder(dir.path()));
    at<QLineEdit>(dlg, 1042)->setText(QStringLiteral("A"));
    dlg.reject();
    // The folder started empty, so the missing file proves that rejecting wrote nothing.
    EXPECT_FALSE(std::filesystem::exists(dir.file("printini.ini")));
}

TEST(PrintParamDlg, FailedWriteIsReportedAndTheDialogStays) {
    TempDir dir;
    TempDir::write(dir.file("blocker"), {1});
    // Declared before the dialog, so it outlives it and receives whatever message the dialog
    // raises.
    RecordingMessages messages;
    // The settings' folder would have to be made where a file stands.
    CPrintParamDlg dlg(PrintSettings::inFolder(dir.file("blocker") + "/cfg"));
    at<QLineEdit>(dlg, 1042)->setText(QStringLiteral("A"));
    // Sets a known starting result, so that an accept that closed the dialog would show up as
    // Accepted.
    dlg.setResult(QDialog::Rejected);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // Stops the test here if no message came, since the next check indexes the first one.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].startsWith(QStringLiteral("打印参数无法保存")));
    // The typed entry survives the failure, so the user can try again without retyping.
    EXPECT_EQ(at<QLineEdit>(dlg, 1042)->text(), QStringLiteral("A"));
}
