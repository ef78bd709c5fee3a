#include "DialogDatePicker.h"

#include <QCalendarWidget>
#include <QChildEvent>
#include <QEvent>

namespace vardex {

DialogDatePicker::DialogDatePicker(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy/M/d"));
    setMinimumDate(QDate(1752, 9, 14));
    // The minimum date stands for "no date" and shows as a blank field.
    setSpecialValueText(QStringLiteral(" "));
}

void DialogDatePicker::setEmpty() {
    setDate(minimumDate());
}

void DialogDatePicker::childEvent(QChildEvent* event) {
    // The calendar's pop-up window is a child of the picker, made when the calendar is
    // first asked for; it is watched from then on for the moments it opens and closes.
    if (event->added())
        event->child()->installEventFilter(this);
    QDateEdit::childEvent(event);
}

bool DialogDatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType() && !m_popup) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget != window())
            m_popup = widget;
    }
    if (watched == m_popup) {
        if (event->type() == QEvent::Show) {
            // Right-aligned under the field, as the desktop's picker opens it.
            QPoint bottomRight = mapToGlobal(QPoint(width(), height()));
            m_popup->move(bottomRight.x() - m_popup->width(), m_popup->y());
            // An empty field opens the calendar on today's month, not on the minimum date.
            if (isEmpty()) {
                QDate today = QDate::currentDate();
                calendarWidget()->setCurrentPage(today.year(), today.month());
            }
        } else if (event->type() == QEvent::Hide) {
            emit calendarClosed();
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

} // namespace vardex
