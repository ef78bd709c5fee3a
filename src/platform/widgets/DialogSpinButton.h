#pragma once
// The spin button of dialog layouts: a narrow pair of arrow buttons beside a field (its
// buddy) with a range and a position. It writes nothing into the buddy itself; the dialog
// reacts to positionChanged (for example writes position × 0.1 as a margin in cm).

#include <QWidget>

class QToolButton;

namespace vardex {

class DialogSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit DialogSpinButton(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    // Held inside the range; emits positionChanged when it changes.
    void setPosition(int position);
    int position() const { return m_pos; }
    // The control the arrows belong to (not owned); null: none.
    void setBuddy(QWidget* buddy) { m_buddy = buddy; }
    QWidget* buddy() const { return m_buddy; }

    // One step up (+1) or down (-1), as the arrows, the arrow keys and the wheel do.
    void stepBy(int steps);

signals:
    void positionChanged(int position);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QToolButton* m_up;
    QToolButton* m_down;
    QWidget* m_buddy = nullptr;
    int m_min = 0, m_max = 100, m_pos = 0;
};

} // namespace vardex
