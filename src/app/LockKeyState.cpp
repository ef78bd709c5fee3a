/*
 * Reads three named keyboard indicators from the X server through two functions looked up at run
 * time. The first query that has a display fills a static table with the functions and the
 * indicator names as atoms; later queries reuse it but ask the server afresh for each key. Without
 * a display or the functions the answer is nullopt, not three unlit keys.
 */
#include "LockKeyState.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QtGui/qguiapplication_platform.h>

namespace vardex {

#if QT_CONFIG(xcb)
namespace {

// The few Xlib calls we need, declared by their C signatures.
using XAtom = unsigned long;
using InternAtomFn = XAtom (*)(Display*, const char*, int);
using GetNamedIndicatorFn = int (*)(Display*, XAtom, int*, int*, void*, int*);

struct XkbCalls {
    InternAtomFn internAtom = nullptr;
    GetNamedIndicatorFn getNamedIndicator = nullptr;
    XAtom caps = 0, num = 0, scroll = 0;
    bool ready = false;
};

const XkbCalls* xkbCalls(Display* display) {
    // Initialised once, with the first caller's display. A failed lookup is kept as well, so later
    // calls return null without trying again.
    static XkbCalls calls = [display] {
        XkbCalls c;
        QLibrary x11(QStringLiteral("X11"), 6);
        c.internAtom = reinterpret_cast<InternAtomFn>(x11.resolve("XInternAtom"));
        c.getNamedIndicator =
            reinterpret_cast<GetNamedIndicatorFn>(x11.resolve("XkbGetNamedIndicator"));
        if (c.internAtom && c.getNamedIndicator) {
            c.caps = c.internAtom(display, "Caps Lock", 0);
            c.num = c.internAtom(display, "Num Lock", 0);
            c.scroll = c.internAtom(display, "Scroll Lock", 0);
            c.ready = c.caps && c.num && c.scroll;
        }
        return c; // the library stays loaded: QLibrary does not unload on destruction
    }();
    return calls.ready ? &calls : nullptr;
}

} // namespace
#endif

std::optional<LockKeys> queryLockKeys() {
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    const XkbCalls* calls = xkbCalls(display);
    if (!calls)
        return std::nullopt;
    auto lit = [&](XAtom name) {
        int index = 0, on = 0, real = 0;
        // A call that fails reads as unlit.
        return calls->getNamedIndicator(display, name, &index, &on, nullptr, &real) && on;
    };
    return LockKeys{lit(calls->caps), lit(calls->num), lit(calls->scroll)};
#else
    return std::nullopt;
#endif
}

} // namespace vardex
