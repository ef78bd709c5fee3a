#pragma once
// The state of the Caps Lock, Num Lock and Scroll Lock keys for the status bar's
// indicators. Qt has no call for it; on an X11 desktop the keyboard extension of the X
// server tells it (libX11 is looked up at run time, so nothing links against it). On other
// platforms the state is unknown.

#include <optional>

namespace vardex {

struct LockKeys {
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;
};

// The current state, or nothing when the platform cannot tell.
std::optional<LockKeys> queryLockKeys();

} // namespace vardex
