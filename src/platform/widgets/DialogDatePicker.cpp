#include "DialogDatePicker.h"

#include <QCalendarWidget>
#include <QEvent>

namespace vardex {

DialogDatePicker::DialogDatePicker(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy/M/d"));
    setMinimumDate(QDate(1752, 9, 14));
    // The minimum date stands for "no date" and shows as a blank field.
    setSpecialValueText(QStringLiteral(" "));
    // Asking for the calendar creates its pop-up window, which is then watched for the
    // moments it opens and closes.
    if (QCalendarWidget* calendar = calendarWidget()) {
        m_popup = calendar->window();
        if (m_popup && m_popup != window())
            m_popup->installEventFilter(this);
        else
            m_popup = nullptr;
    }
}

void DialogDatePicker::setEmpty() {
    setDate(minimumDate());
}

bool DialogDatePicker::eventFilter(QObject* watched, QEvent* event) {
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
