// The main loop: one reactor on the main thread. It waits in one epoll set on the
// watched descriptors (the sockets), a wake-up eventfd that posted main-thread calls
// write, and an optional event source of the window system; the wait ends at the
// next timer's deadline. Each round it hands readiness to the descriptors'
// handlers, runs the posted calls and fires the due timers, one at a time, until the
// quit flag is set.
#pragma once

#include <cstdint>

namespace tandrel {

// Runs on the main thread for a watched descriptor that is ready; events are the
// epoll bits, token is what the descriptor was watched with.
using LoopFdHandler = void (*)(uint32_t token, uint32_t events);

// Level-triggered interest in fd. Watch adds it, Change replaces its interest (the
// handler and token too), Forget takes it out before it is closed. Watch and
// Change return false with errno set when the system refuses. A readiness already
// collected for a descriptor that is forgotten meanwhile still reaches its handler:
// the token is how the handler tells that the descriptor is gone.
bool LoopWatchFd(int fd, uint32_t events, LoopFdHandler handler, uint32_t token);
bool LoopChangeFd(int fd, uint32_t events, LoopFdHandler handler, uint32_t token);
void LoopForgetFd(int fd);

// The window system's hook: fd (its connection) is watched for readable, and pump
// runs before every wait and whenever fd is readable, so that no event waits unseen
// in the window system's own queue. -1 and null take it out again.
void SetLoopEventSource(int fd, void (*pump)());

// Runs until the quit flag is set; the flag is tested after every round of work.
// Leaves the flag set.
void RunMessageLoop();
// One round: waits at most timeoutMs (0: not at all, -1: no limit), then does
// whatever is due. A quit asked for by the pump before the wait, or a call it
// posted, ends the wait at once.
void RunMessageLoopOnce(int timeoutMs);

void SetLoopQuitFlag();
void ClearLoopQuitFlag();
bool LoopQuitFlag();

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread (and so in every thread made after
// it) and starts a thread that waits for them and posts `onSignal` to the main
// thread. Call it first, before any other thread exists. Once only.
void WatchQuitSignals(void (*onSignal)());

}  // namespace tandrel
