#pragma once
// The date picker of dialog layouts: a date edit in the short date format (2008/3/5) with
// a drop-down calendar aligned to the picker's right edge. It tells when the calendar
// closes (calendarClosed), and can show no date at all (setEmpty), for a stored date text
// that names no valid day. The calendar is built when it is first opened, not with the
// picker: a panel that only shows dates never pays for it, and a date set while it does
// not exist updates nothing but the field.

#include <QDateEdit>

namespace vardex {

class DialogDatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DialogDatePicker(QWidget* parent = nullptr);

    // Shows an empty field: the picker holds its minimum date, which it displays as blank.
    void setEmpty();
    bool isEmpty() const { return date() == minimumDate(); }

signals:
    // The drop-down calendar closed, whether a day was picked or not.
    void calendarClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    QWidget* m_popup = nullptr; // the calendar's pop-up window once shown; owned by the date edit
};

} // namespace vardex
