// The main loop: waits for work, then runs posted main-thread calls, due timers and
// (with the window system) window events, one at a time on the main thread, until
// the quit flag is set. How it waits is a LoopWaiter: the headless one blocks on an
// eventfd; the window layer installs one that waits in the window system.
#pragma once

#include <cstdint>

namespace tandrel {

class LoopWaiter {
 public:
  virtual ~LoopWaiter() = default;
  // Blocks until woken, until an event of the waiter's own arrives, or for at most
  // timeoutMs milliseconds (-1: no limit). May return early.
  virtual void Wait(int timeoutMs) = 0;
  // Any thread: makes a current or the next Wait return.
  virtual void Wake() = 0;
  // Main thread, after each wait: handles the waiter's own events (window events).
  virtual void DispatchEvents() {}
};

// Installs the waiter; null puts back the headless one. The waiter is borrowed.
void SetLoopWaiter(LoopWaiter* waiter);

// Runs until the quit flag is set; the flag is tested after every round of work.
// Leaves the flag set.
void RunMessageLoop();
// One round: waits at most timeoutMs (0: not at all), then does whatever is due.
void RunMessageLoopOnce(int timeoutMs);

void SetLoopQuitFlag();
void ClearLoopQuitFlag();
bool LoopQuitFlag();

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread (and so in every thread made after
// it) and starts a thread that waits for them and posts `onSignal` to the main
// thread. Call it first, before any other thread exists. Once only.
void WatchQuitSignals(void (*onSignal)());

}  // namespace tandrel
