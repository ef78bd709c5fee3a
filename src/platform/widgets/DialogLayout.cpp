/*
 * Builds a form from a table of controls measured in dialog units. The constructor sets the form's
 * font, size and title, then walks the table once: create() makes the widget for a row, and the
 * constructor places it, applies the disabled and hidden flags and indexes it. Two things carry
 * over from row to row, the widget made last and the open radio group, so the order of the table
 * has meaning. Later lookups by number go through the index filled during that walk.
 */
#include "DialogLayout.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "DialogDatePicker.h"
#include "DialogGroupBox.h"
#include "DialogSpinButton.h"

namespace vardex {

namespace {

// value · numerator / denominator, rounded half away from zero, as the desktop's MulDiv.
int mulDiv(int value, int numerator, int denominator) {
    // The product is taken in 64 bits so it cannot overflow. The negative branch negates first
    // because integer division truncates toward zero: 2 · 7 / 4 is (14 + 2) / 4 = 4, and -2 gives
    // -4.
    long long p = static_cast<long long>(value) * numerator;
    long long half = denominator / 2;
    return static_cast<int>(p >= 0 ? (p + half) / denominator : -((-p + half) / denominator));
}

constexpr int kBaseX = 7;  // pixels per 4 horizontal units
constexpr int kBaseY = 13; // pixels per 8 vertical units
// A combo box shows the height of an edit; its template height is the dropped list's.
constexpr int kComboUnits = 12;

Qt::Alignment textAlignment(unsigned flags, Qt::Alignment fallback) {
    // Center wins when both flags are set. Both flags also centre the text vertically, so the top
    // alignment of a static applies only without them.
    if (flags & DialogControl::Center)
        return Qt::AlignCenter;
    if (flags & DialogControl::Right)
        return Qt::AlignRight | Qt::AlignVCenter;
    return fallback;
}

QString text(const DialogControl& c) {
    return c.text ? QString::fromUtf8(c.text) : QString();
}

} // namespace

int DialogLayout::unitsToPixelsX(int units) {
    return mulDiv(units, kBaseX, 4);
}
int DialogLayout::unitsToPixelsY(int units) {
    return mulDiv(units, kBaseY, 8);
}

// Because each value is rounded alone, edges may not add up: x 2 and w 2 give 4 + 4 = 8 pixels,
// while 4 units give 7.
QRect DialogLayout::unitsToPixels(int x, int y, int w, int h) {
    return QRect(unitsToPixelsX(x), unitsToPixelsY(y), unitsToPixelsX(w), unitsToPixelsY(h));
}

QSize DialogLayout::unitsToPixels(QSize units) {
    return QSize(unitsToPixelsX(units.width()), unitsToPixelsY(units.height()));
}

int DialogLayout::fontPixelSize(int pointSize) {
    return mulDiv(pointSize, 96, 72);
}

DialogLayout::DialogLayout(const DialogTemplate& t, QWidget* form) {
    QFont font(QString::fromUtf8(t.fontFace ? t.fontFace : "宋体"));
    // Set in pixels, not points, so the screen's dpi cannot scale the text away from the fixed
    // pixel geometry.
    font.setPixelSize(fontPixelSize(t.pointSize > 0 ? t.pointSize : 10));
    form->setFont(font);
    // Unless both sizes are positive, the form keeps its own size.
    if (t.width > 0 && t.height > 0)
        form->setFixedSize(unitsToPixels(QSize(t.width, t.height)));
    if (t.title)
        form->setWindowTitle(QString::fromUtf8(t.title));

    QWidget* previous = nullptr;
    QButtonGroup* group = nullptr;
    bool previousWasRadio = false;
    for (const DialogControl& c : t.controls) {
        QWidget* w = create(c, form, previous);
        if (c.kind == DialogControl::Radio) {
            // A row of another kind between two radios also ends the group, even a label.
            if (!group || !previousWasRadio || (c.flags & DialogControl::Group)) {
                group = new QButtonGroup(form);
                group->setExclusive(true);
                m_groups.push_back(group);
            }
            // The control's number becomes the button's id in the group, so checkedId() answers
            // with template numbers. For kNoId, which is -1, Qt assigns a negative id of its own.
            group->addButton(static_cast<QAbstractButton*>(w), c.id);
        }
        previousWasRadio = c.kind == DialogControl::Radio;

        w->setGeometry(unitsToPixels(c.x, c.y, c.w, c.h));
        // The template height is replaced here: 12 units are 19.5 pixels, rounded to 20.
        if (c.kind == DialogControl::ComboBox) {
            QRect r = w->geometry();
            r.setHeight(unitsToPixelsY(kComboUnits));
            w->setGeometry(r);
        }
        if (c.flags & DialogControl::Disabled)
            w->setEnabled(false);
        if (c.flags & DialogControl::Hidden)
            w->hide();
        // If a number occurs twice, the later control replaces the earlier one in the index;
        // m_widgets holds both.
        if (c.id != kNoId)
            m_byId.insert(c.id, w);
        m_widgets.push_back(w);
        // Labels and frames count as well, so a spin button has to follow its field directly in
        // the table.
        previous = w;
    }
}

QWidget* DialogLayout::create(const DialogControl& c, QWidget* form, QWidget* previous) {
    switch (c.kind) {
    case DialogControl::Static: {
        auto* label = new QLabel(text(c), form);
        label->setAlignment(textAlignment(c.flags, Qt::AlignLeft | Qt::AlignTop));
        if (c.flags & DialogControl::Border)
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
        return label;
    }
    case DialogControl::GroupBox: {
        // Only a frame: the controls it frames are the form's own children, above it.
        auto* box = new DialogGroupBox(text(c), form);
        // Lowering puts the frame beneath siblings created before it; those created later are
        // stacked above it anyway.
        box->lower();
        return box;
    }
    case DialogControl::Edit: {
        auto* edit = new QLineEdit(text(c), form);
        edit->setReadOnly(c.flags & DialogControl::ReadOnly);
        edit->setAlignment(textAlignment(c.flags, Qt::AlignLeft | Qt::AlignVCenter));
        if (c.flags & DialogControl::Password)
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    case DialogControl::CheckBox:
        return new QCheckBox(text(c), form);
    case DialogControl::Radio:
        return new QRadioButton(text(c), form);
    case DialogControl::PushButton: {
        auto* button = new QPushButton(text(c), form);
        if (c.flags & DialogControl::Default) {
            button->setDefault(true);
            button->setAutoDefault(true);
        }
        return button;
    }
    case DialogControl::ListBox: {
        auto* list = new QListWidget(form);
        list->setSortingEnabled(c.flags & DialogControl::Sort);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return list;
    }
    case DialogControl::ComboBox: {
        auto* combo = new QComboBox(form);
        combo->setEditable(c.flags & DialogControl::Editable);
        return combo;
    }
    case DialogControl::DatePicker:
        return new DialogDatePicker(form);
    case DialogControl::SpinButton: {
        auto* spin = new DialogSpinButton(form);
        // previous is null when the spin button is the first row, which leaves it without a buddy.
        if (c.flags & DialogControl::AutoBuddy)
            spin->setBuddy(previous);
        return spin;
    }
    }
    // Reached for a kind outside the enum; the constructor uses the result without a null check,
    // so a plain widget stands in.
    return new QWidget(form);
}

QButtonGroup* DialogLayout::buttonGroup(int id) const {
    // An unknown number or a control that is not a button ends as null through the cast.
    auto* button = qobject_cast<QAbstractButton*>(control(id));
    return button ? button->group() : nullptr;
}

} // namespace vardex
