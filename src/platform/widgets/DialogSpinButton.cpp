/*
 * Holds an integer position inside a range and moves it by one for each arrow click, arrow key or
 * vertical wheel event. These inputs go through stepBy() to setPosition(), the one place that
 * changes the position and emits the signal.
 */
#include "DialogSpinButton.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

namespace vardex {

DialogSpinButton::DialogSpinButton(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
    setFocusPolicy(Qt::StrongFocus);
    for (QToolButton* b : {m_up, m_down}) {
        // Holding an arrow down repeats its click. The arrows take no focus, so key presses reach
        // this widget's own handler.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

void DialogSpinButton::setRange(int minimum, int maximum) {
    // Bounds may come in either order; std::clamp needs the lower one first. Position 80 moves to
    // 50, with a signal, when the range becomes 0 to 50.
    m_min = std::min(minimum, maximum);
    m_max = std::max(minimum, maximum);
    setPosition(m_pos);
}

void DialogSpinButton::setPosition(int position) {
    int p = std::clamp(position, m_min, m_max);
    if (p == m_pos)
        return;
    m_pos = p;
    emit positionChanged(m_pos);
}

void DialogSpinButton::stepBy(int steps) {
    // Computed in 64 bits so that a step at the end of the int range cannot wrap.
    long long p = static_cast<long long>(m_pos) + steps;
    setPosition(static_cast<int>(std::clamp<long long>(p, m_min, m_max)));
}

void DialogSpinButton::resizeEvent(QResizeEvent*) {
    int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    // The lower arrow takes the odd pixel: height 21 splits into 10 and 11.
    m_down->setGeometry(0, half, width(), height() - half);
}

void DialogSpinButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up)
        stepBy(1);
    else if (event->key() == Qt::Key_Down)
        stepBy(-1);
    else
        QWidget::keyPressEvent(event);
}

void DialogSpinButton::wheelEvent(QWheelEvent* event) {
    int dy = event->angleDelta().y();
    // Just the sign counts, so a large delta is still one step.
    if (dy != 0)
        stepBy(dy > 0 ? 1 : -1);
    event->accept();
}

} // namespace vardex
