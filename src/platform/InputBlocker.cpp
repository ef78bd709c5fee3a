/*
 * Swallows user input through an event filter that each guard installs on the application, while a
 * shared count of live guards answers isBlocking(). The constructor raises the count, installs the
 * filter and sets a wait cursor; the destructor undoes these steps in reverse.
 */
#include "InputBlocker.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>

namespace vardex {

namespace {
int g_active = 0;
}

InputBlocker::InputBlocker() {
    ++g_active;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    // Qt keeps override cursors on a stack, so nested guards each push and pop their own. The cast
    // leaves the cursor alone under a plain QCoreApplication.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

InputBlocker::~InputBlocker() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    --g_active;
}

bool InputBlocker::isBlocking() {
    return g_active > 0;
}

bool InputBlocker::isUserInput(int eventType) {
    switch (eventType) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

bool InputBlocker::eventFilter(QObject*, QEvent* event) {
    // Returning true stops the event before its receiver sees it; paints and timers pass, so a
    // progress display keeps updating.
    return isUserInput(event->type());
}

} // namespace vardex
