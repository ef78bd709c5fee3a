#pragma once
// Dialog layouts in dialog units. A layout is a table of controls, each with its number,
// kind, position and size in the dialog units of the layout's font; DialogLayout creates
// the Qt widgets of the table as children of one form (a panel or a QDialog), at the pixel
// positions those units give, and finds a control by its number afterwards.
//
// The base units are fixed: 4 horizontal units are 7 pixels and 8 vertical units are 13
// pixels (the metrics of 宋体 10 pt at 96 dpi), so a layout lands on the same pixels on
// every machine. Conversion rounds as the desktop's dialog manager does (x·7/4, y·13/8,
// halves away from zero), each of x, y, width and height on its own.
//
// Usage:
//     static const DialogControl kControls[] = {
//         {kNoId, DialogControl::GroupBox, 85, 2, 114, 134, "测试参数"},
//         {kNoId, DialogControl::Static, 90, 13, 32, 8, "工程名称"},
//         {1027, DialogControl::Edit, 123, 11, 71, 12},
//         {1035, DialogControl::Radio, 20, 146, 31, 10, "内定", DialogControl::Group},
//         {1036, DialogControl::Radio, 56, 145, 31, 10, "引入"},
//         {1, DialogControl::PushButton, 200, 300, 50, 14, "确定", DialogControl::Default},
//     };
//     static const DialogTemplate kTemplate{"打印参数设置", 319, 321, "宋体", 10, kControls};
//
//     DialogLayout layout(kTemplate, this); // sets this form's font, size and title
//     auto* name = layout.control<QLineEdit>(1027);
//
// Control kinds and the widget each becomes:
//   Static → QLabel (Border: boxed, Center / Right: aligned), GroupBox → DialogGroupBox (a
//   sibling drawn under the controls it frames, as on the desktop), Edit → QLineEdit
//   (ReadOnly, Center, Right, Password), CheckBox → QCheckBox, Radio → QRadioButton,
//   PushButton → QPushButton (Default), ListBox → QListWidget (Sort), ComboBox →
//   QComboBox (Editable; the template height is the height of the dropped list, the box
//   itself takes the height of an edit), DatePicker → DialogDatePicker, SpinButton →
//   DialogSpinButton (AutoBuddy: attached to the control before it in the table).
//
// Radio groups: consecutive radio buttons in table order form one exclusive group; a radio
// flagged Group starts a new group even right after another radio. buttonGroup(id) gives
// the group.
//
// Ownership: the widgets are children of the form and live as long as it; the layout
// object only indexes them and may be kept as a member of the form.

#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <span>
#include <vector>

class QButtonGroup;

namespace vardex {

// The number of a control that code never looks up (labels, group boxes).
constexpr int kNoId = -1;

struct DialogControl {
    enum Kind {
        Static,
        GroupBox,
        Edit,
        CheckBox,
        Radio,
        PushButton,
        ListBox,
        ComboBox,
        DatePicker,
        SpinButton,
    };
    enum Flag : unsigned {
        None = 0,
        ReadOnly = 1u << 0,   // edit: no typing
        Group = 1u << 1,      // radio: starts a new exclusive group
        Border = 1u << 2,     // static: a thin box around it
        Center = 1u << 3,     // static / edit: text centred
        Right = 1u << 4,      // static / edit: text right-aligned
        Default = 1u << 5,    // push button: the default button (Enter)
        Disabled = 1u << 6,   // created disabled
        Hidden = 1u << 7,     // created hidden
        Sort = 1u << 8,       // list box: the list sorts its entries
        Editable = 1u << 9,   // combo box: the text can be typed
        AutoBuddy = 1u << 10, // spin button: drives the control before it
        Password = 1u << 11,  // edit: typed text not shown
    };

    int id = kNoId;
    Kind kind = Static;
    int x = 0, y = 0, w = 0, h = 0; // dialog units
    const char* text = nullptr;     // UTF-8 caption; null: none
    unsigned flags = None;
};

struct DialogTemplate {
    const char* title = nullptr; // UTF-8 window title of a dialog; null: none
    int width = 0, height = 0;   // dialog units
    const char* fontFace = "宋体";
    int pointSize = 10;
    std::span<const DialogControl> controls;
};

class DialogLayout {
public:
    // Creates every control of t as a child of form, sets the form's font to the template
    // font and its size to the template size (fixed), and the window title when t has one.
    DialogLayout(const DialogTemplate& t, QWidget* form);
    DialogLayout(const DialogLayout&) = delete;
    DialogLayout& operator=(const DialogLayout&) = delete;

    // The control with number id, or null (kNoId, unknown numbers, or a different kind).
    QWidget* control(int id) const { return m_byId.value(id, nullptr); }
    template <typename T> T* control(int id) const { return qobject_cast<T*>(control(id)); }
    // The exclusive group a radio button belongs to, or null.
    QButtonGroup* buttonGroup(int id) const;
    // Every created widget, in table order (kNoId entries included).
    const std::vector<QWidget*>& widgets() const { return m_widgets; }

    // Dialog units to pixels.
    static int unitsToPixelsX(int units);
    static int unitsToPixelsY(int units);
    static QRect unitsToPixels(int x, int y, int w, int h);
    static QSize unitsToPixels(QSize units);
    // The pixel size of the template font (10 pt → 13 px at 96 dpi).
    static int fontPixelSize(int pointSize);

private:
    QWidget* create(const DialogControl& c, QWidget* form, QWidget* previous);

    QHash<int, QWidget*> m_byId;
    std::vector<QWidget*> m_widgets;
    std::vector<QButtonGroup*> m_groups; // children of the form
};

} // namespace vardex
