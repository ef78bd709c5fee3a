// Dialog layouts in dialog units: the conversion to pixels, the widgets a table becomes,
// radio groups, and layout 133 of the parameter panel.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "DialogDatePicker.h"
#include "DialogLayout.h"
#include "DialogSpinButton.h"
#include "ParaViewLayout.h"

using namespace vardex;

// Horizontal units are multiplied by 7/4 and vertical ones by 13/8, then rounded. For 2 units x is
// 3.5 and becomes 4, while y is 3.25 and becomes 3; for 12 units y is 19.5 and becomes 20.
TEST(ParaViewLayoutTest, DialogUnitsRoundAsTheDialogManager) {
    // 4 × 8 units are 7 × 13 pixels; halves round away from zero.
    struct {
        int units, x, y;
    } cases[] = {{0, 0, 0},   {1, 2, 2},    {2, 4, 3},      {3, 5, 5},       {4, 7, 7},
                 {8, 14, 13}, {12, 21, 20}, {73, 128, 119}, {125, 219, 203}, {-1, -2, -2}};
    for (auto c : cases) {
        EXPECT_EQ(DialogLayout::unitsToPixelsX(c.units), c.x) << c.units;
        EXPECT_EQ(DialogLayout::unitsToPixelsY(c.units), c.y) << c.units;
    }
    // All four numbers are converted on their own: 12.25, 9.75, 127.75 and 203.125 round to 12,
    // 10, 128 and 203.
    EXPECT_EQ(DialogLayout::unitsToPixels(7, 6, 73, 125), QRect(12, 10, 128, 203));
    // Point sizes become pixels at 96 per inch: 10 × 96 / 72 = 13.33 gives 13, and 9 gives exactly
    // 12.
    EXPECT_EQ(DialogLayout::fontPixelSize(10), 13);
    EXPECT_EQ(DialogLayout::fontPixelSize(9), 12);
}

TEST(ParaViewLayoutTest, TableBecomesWidgetsFoundByNumber) {
    using C = DialogControl;
    // The order of the entries matters as well as their contents: an AutoBuddy spin button
    // attaches to the edit before it, and radio buttons are grouped by their runs in the table.
    const DialogControl controls[] = {
        {kNoId, C::GroupBox, 5, 5, 200, 100, "页眉页脚"},
        {1034, C::CheckBox, 10, 15, 50, 10, "打印页眉"},
        {1115, C::ComboBox, 10, 30, 60, 80},
        {1083, C::Edit, 80, 30, 30, 12, nullptr, C::ReadOnly},
        {1084, C::SpinButton, 110, 30, 10, 12, nullptr, C::AutoBuddy},
        {1, C::PushButton, 10, 120, 50, 14, "确定", C::Default},
        {2, C::PushButton, 70, 120, 50, 14, "取消", C::Disabled},
        {10, C::Radio, 10, 140, 30, 10, "a", C::Group},
        {11, C::Radio, 40, 140, 30, 10, "b"},
        {12, C::Radio, 70, 140, 30, 10, "c", C::Group},
        {13, C::Radio, 100, 140, 30, 10, "d", C::Hidden},
        {kNoId, C::Static, 10, 155, 40, 8, "label"},
        {14, C::Radio, 10, 165, 30, 10, "e"},
    };
    const DialogTemplate t{"打印参数设置", 319, 321, "宋体", 10, controls};
    QDialog dialog;
    DialogLayout layout(t, &dialog);

    EXPECT_EQ(dialog.size(), QSize(558, 522));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("打印参数设置"));
    EXPECT_EQ(dialog.font().pixelSize(), 13);
    // Entries without a number still become widgets and are counted, but control() cannot find
    // them.
    EXPECT_EQ(layout.widgets().size(), std::size(controls));
    EXPECT_EQ(layout.control(kNoId), nullptr);
    EXPECT_EQ(layout.control(999), nullptr);
    // The typed lookup checks the widget's class and gives null on a mismatch, so a wrong type
    // shows up as null and not as a bad cast.
    EXPECT_EQ(layout.control<QLineEdit>(1034), nullptr); // a check box, not an edit

    EXPECT_EQ(layout.control<QCheckBox>(1034)->text(), QStringLiteral("打印页眉"));
    // The width is rounded separately from the left edge: 17.5 gives 18 and 87.5 gives 88, so the
    // right side is at 106, although 60 units alone would give 105.
    EXPECT_EQ(layout.control(1034)->geometry(), QRect(18, 24, 88, 16));
    // A combo box is as high as an edit; its template height is the dropped list's.
    EXPECT_EQ(layout.control<QComboBox>(1115)->geometry(), QRect(18, 49, 105, 20));
    EXPECT_TRUE(layout.control<QLineEdit>(1083)->isReadOnly());
    EXPECT_EQ(layout.control<DialogSpinButton>(1084)->buddy(), layout.control(1083));
    EXPECT_TRUE(layout.control<QPushButton>(1)->isDefault());
    EXPECT_FALSE(layout.control(2)->isEnabled());
    EXPECT_TRUE(layout.control(13)->isHidden());

    // Groups: {10, 11}, {12, 13} (12 starts one), {14} (a label broke the run).
    QButtonGroup* first = layout.buttonGroup(10);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(layout.buttonGroup(11), first);
    EXPECT_NE(layout.buttonGroup(12), first);
    EXPECT_EQ(layout.buttonGroup(13), layout.buttonGroup(12));
    EXPECT_NE(layout.buttonGroup(14), layout.buttonGroup(12));
    EXPECT_NE(layout.buttonGroup(14), first);
    EXPECT_EQ(layout.buttonGroup(1034), nullptr);
    // Checking 11 must clear 10 and leave 12 alone. Qt treats sibling radio buttons without a
    // button group as one exclusive set, so separate groups are what keeps 12 checked.
    layout.control<QRadioButton>(10)->setChecked(true);
    layout.control<QRadioButton>(12)->setChecked(true);
    layout.control<QRadioButton>(11)->setChecked(true);
    EXPECT_FALSE(layout.control<QRadioButton>(10)->isChecked());
    EXPECT_TRUE(layout.control<QRadioButton>(12)->isChecked());
}

TEST(ParaViewLayoutTest, SpinButtonHoldsItsRange) {
    DialogSpinButton spin;
    // The range is set before the signal is connected, so the list below holds only what the later
    // calls send.
    spin.setRange(0, 50);
    std::vector<int> seen;
    QObject::connect(&spin, &DialogSpinButton::positionChanged, [&](int p) { seen.push_back(p); });
    spin.setPosition(15);
    spin.stepBy(1);
    spin.setPosition(99);
    spin.stepBy(1);
    spin.setPosition(-3);
    // Values outside the range are clamped, 99 to 50 and -3 to 0. The step at 50 adds no entry,
    // because the signal is sent only when the position really changes.
    EXPECT_EQ(seen, (std::vector<int>{15, 16, 50, 0}));
    // A new range pulls the position into it at once: 0 lies below 10 and becomes 10.
    spin.setRange(10, 20);
    EXPECT_EQ(spin.position(), 10);
}

TEST(ParaViewLayoutTest, PanelLayoutPlacesItsControls) {
    using namespace paraview;
    QWidget form;
    DialogLayout layout(paraViewTemplate(), &form);
    EXPECT_EQ(form.size(), QSize(359, 637));
    EXPECT_EQ(layout.control<QListWidget>(kFileList)->geometry(), QRect(12, 10, 128, 203));
    // Without sorting the list keeps its items in the order they are inserted.
    EXPECT_FALSE(layout.control<QListWidget>(kFileList)->isSortingEnabled());
    EXPECT_EQ(layout.control(kProjectName)->geometry(), QRect(215, 18, 124, 20));
    EXPECT_NE(layout.control<DialogDatePicker>(kTestDate), nullptr);
    EXPECT_EQ(layout.control(kPointVelocity)->geometry(), QRect(289, 606, 56, 23));

    // The three radio pairs are independent groups.
    QButtonGroup* mode = layout.buttonGroup(kBuiltInMode);
    QButtonGroup* fill = layout.buttonGroup(kPositiveFill);
    QButtonGroup* domain = layout.buttonGroup(kTimeDomain);
    EXPECT_EQ(layout.buttonGroup(kImportedMode), mode);
    EXPECT_EQ(layout.buttonGroup(kNegativeFill), fill);
    EXPECT_EQ(layout.buttonGroup(kSpectrum), domain);
    EXPECT_NE(mode, fill);
    EXPECT_NE(fill, domain);
    EXPECT_NE(layout.control<QCheckBox>(kInvert), nullptr);

    // Every statistics cell is a centred read-only edit at its column.
    const int columns[] = {70, 123, 173, 224, 275};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) {
            auto* cell = layout.control<QLineEdit>(kStatisticsCells[r][c]);
            // A missing cell ends the test here, before the null pointer is used; the message
            // gives the row and column digits.
            ASSERT_NE(cell, nullptr) << r << c;
            EXPECT_TRUE(cell->isReadOnly());
            EXPECT_EQ(cell->alignment(), Qt::AlignCenter);
            EXPECT_EQ(cell->x(), columns[c]);
        }
    // The analysis control lies between the caption and the button row.
    EXPECT_GT(singleWaveRect().top(), DialogLayout::unitsToPixelsY(221 + 9));
    EXPECT_LE(singleWaveRect().bottom(), layout.control(kInvert)->y());
}
