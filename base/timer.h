// Timers that call back on the main thread, from inside the main loop. A timer that
// does not repeat is stopped before its callback runs, so the callback may start it
// again; callbacks run inside the dispatch guard.
#pragma once

#include <cstdint>
#include <memory>

namespace tandrel {

struct Timer;
using TimerCallback = void (*)(void* context, Timer* timer);

// Raises ErrInvalidValue for a null callback.
Timer* TimerStart(TimerCallback callback, void* context, uint32_t intervalMs, bool repeating);
// Starts the timer anew with the interval, counting from now. Also restarts a stopped one.
void TimerRestart(Timer* timer, uint32_t intervalMs, bool repeating);
// The record stays valid and can be restarted.
void TimerStop(Timer* timer);
// A null or stale timer is ignored.
void TimerDestroy(Timer* timer);

bool TimerIsRunning(const Timer* timer);

struct TimerDeleter {
  void operator()(Timer* timer) const { TimerDestroy(timer); }
};
using OwnedTimer = std::unique_ptr<Timer, TimerDeleter>;

// For the main loop: milliseconds until the next timer is due (0 when one is due,
// -1 when none runs), and firing every timer that is due.
int TimerMillisUntilNext();
void TimerDispatchDue();

}  // namespace tandrel
