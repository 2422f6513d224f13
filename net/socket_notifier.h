// The socket notifier: one thread waits in epoll for every socket. Each socket is
// armed one-shot; when it is ready the thread posts one main-thread call with the
// socket's id and the ready bits, and the socket stays quiet until the main thread
// arms it again. The thread never touches a socket record.
#pragma once

#include <cstdint>

#include "base/main_thread_calls.h"

namespace tandrel {

// Starts the thread; deliver(id, readyBits, 0, 0) is posted for each readiness.
// Raises the system's error when the epoll set or the thread cannot be made.
void NotifierStart(MainThreadFunction deliver);
// Stops and joins the thread and closes the epoll set. Nothing when not started.
void NotifierStop();

// Arms fd for the epoll bits (EPOLLONESHOT is added), registering it first when
// *registered is false. Returns false when the system refuses.
bool NotifierArm(int fd, uint32_t id, uint32_t events, bool* registered);
// Takes fd out of the set before it is closed.
void NotifierForget(int fd, bool* registered);

}  // namespace tandrel
