#pragma once
// Root passes every permission check, so a test of a refusal by permission (a file without
// read permission, a read-only folder) means nothing under root. While this guard lives,
// the calling thread's file-system identity is the user "nobody" instead: setfsuid acts on
// this thread only, the rest of the process stays root. Without root it changes nothing.
// A process started meanwhile is root again (exec resets the identity).

#include <sys/fsuid.h>
#include <unistd.h>

class AsUnprivilegedUser {
public:
    static constexpr int kNobody = 65534;

    AsUnprivilegedUser() {
        if (::geteuid() != 0)
            return;
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
        m_switched = ::setfsuid(-1) == kNobody; // -1 changes nothing and gives the identity
    }
    ~AsUnprivilegedUser() {
        if (m_switched) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

    // Permissions hold on this thread now.
    bool enforced() const { return ::geteuid() != 0 || m_switched; }

private:
    bool m_switched = false;
};
