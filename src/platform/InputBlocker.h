#pragma once
// Blocks the user's keyboard and mouse input to the program for as long as it lives, and
// shows the busy cursor: an event filter on the application swallows every input event,
// so a key pressed or a click made while long work lets events through (a progress
// display) does nothing. The destructor lifts the block on every way out of the scope that
// holds the guard, an early return or an exception included. Guards nest. Make and
// destroy on the user-interface thread.

#include <QObject>

namespace vardex {

class InputBlocker : public QObject {
    Q_OBJECT
public:
    InputBlocker();
    ~InputBlocker() override;
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

    // True while at least one guard exists.
    static bool isBlocking();
    // True for the events a guard swallows: keys, mouse buttons and moves, wheel, touch,
    // tablet, context-menu and shortcut events.
    static bool isUserInput(int eventType);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vardex
