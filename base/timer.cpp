/*
 * Keeps running timers in a plain list and fires the due ones when the main loop calls
 * TimerDispatchDue; TimerMillisUntilNext tells how long the loop may wait before that. A separate
 * set of live records lets calls recognise stale pointers. The id given at each start ties the two
 * together: it marks a timer as running and lets a dispatch round notice that a timer was stopped
 * or restarted meanwhile.
 */
#include "base/timer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/clock.h"
#include "base/dispatch_guard.h"
#include "base/error.h"
#include "base/live_set.h"

namespace tandrel {

struct Timer {
  uint32_t systemId = 0;  // 0 while stopped; a new id for every start
  TimerCallback callback = nullptr;
  void* context = nullptr;
  bool repeating = false;
  uint32_t interval = 0;
  // A moment on the MonotonicMillis clock, meaningful while the timer runs.
  uint64_t deadline = 0;
};

namespace {

// Every timer made and not destroyed.
LiveSet<Timer> liveTimers;
// The running timers, in start order.
std::vector<Timer*> runningTimers;
uint32_t nextSystemId = 1;

Timer* CheckedTimer(Timer* timer) { return &liveTimers.Checked(timer); }

void Unschedule(Timer* timer) {
  // A stopped timer is not in the list, and erase needs a real element.
  if (timer->systemId == 0) return;
  timer->systemId = 0;
  runningTimers.erase(std::find(runningTimers.begin(), runningTimers.end(), timer));
}

void Schedule(Timer* timer, uint32_t interval, bool repeating) {
  // Taking the timer out first keeps a restarted one from being listed twice.
  Unschedule(timer);
  timer->interval = interval;
  timer->repeating = repeating;
  timer->deadline = MonotonicMillis() + interval;
  timer->systemId = nextSystemId++;
  // After the counter wraps, 0 is skipped because it means stopped.
  if (nextSystemId == 0) nextSystemId = 1;
  runningTimers.push_back(timer);
}

}  // namespace

Timer* TimerStart(TimerCallback callback, void* context, uint32_t intervalMs, bool repeating) {
  if (!callback) RaiseError(ErrInvalidValue);
  auto timer = std::make_unique<Timer>();
  timer->callback = callback;
  timer->context = context;
  try {
    liveTimers.Insert(timer.get());
    Schedule(timer.get(), intervalMs, repeating);
  } catch (...) {
    // Forget the record before the unique_ptr frees it, or the set would keep a dangling pointer.
    liveTimers.Erase(timer.get());
    RaiseError(ErrUnknown);
  }
  return timer.release();
}

void TimerRestart(Timer* timer, uint32_t intervalMs, bool repeating) {
  Schedule(CheckedTimer(timer), intervalMs, repeating);
}

void TimerStop(Timer* timer) { Unschedule(CheckedTimer(timer)); }

void TimerDestroy(Timer* timer) {
  if (!liveTimers.Contains(timer)) return;
  liveTimers.Erase(timer);
  Unschedule(timer);
  std::unique_ptr<Timer> destroyed(timer);
}

// The live set is asked first, so a stale pointer is not dereferenced.
bool TimerIsRunning(const Timer* timer) { return liveTimers.Contains(timer) && timer->systemId != 0; }

int TimerMillisUntilNext() {
  if (runningTimers.empty()) return -1;
  uint64_t next = UINT64_MAX;
  // The list is in start order, not by deadline, so the whole of it is searched.
  for (const Timer* timer : runningTimers) next = std::min(next, timer->deadline);
  uint64_t now = MonotonicMillis();
  if (next <= now) return 0;
  uint64_t wait = next - now;
  return wait > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(wait);
}

void TimerDispatchDue() {
  if (runningTimers.empty()) return;
  uint64_t now = MonotonicMillis();
  // Take the due timers by their ids first: a callback may stop, restart or destroy
  // any timer, and a timer started during this round waits for the next one.
  struct Due {
    uint64_t deadline;
    uint32_t systemId;
  };
  std::vector<Due> due;
  for (const Timer* timer : runningTimers)
    if (timer->deadline <= now) due.push_back({timer->deadline, timer->systemId});
  std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.deadline < b.deadline; });

  for (const Due& entry : due) {
    // A timer stopped, restarted or destroyed by an earlier callback no longer has this id and is
    // skipped.
    auto found = std::find_if(runningTimers.begin(), runningTimers.end(),
                              [&](const Timer* timer) { return timer->systemId == entry.systemId; });
    if (found == runningTimers.end()) continue;
    Timer* timer = *found;
    if (timer->repeating) {
      // A late timer fires once, not once for every period it missed.
      timer->deadline += timer->interval;
      // With interval 100 and deadline 1000, firing at 1030 leaves the next deadline at 1100,
      // without drift; firing at 1350 moves it to 1450. An interval of 0 waits 1 ms, so the timer
      // is not due again at once.
      uint64_t current = MonotonicMillis();
      if (timer->deadline <= current) timer->deadline = current + (timer->interval ? timer->interval : 1);
    } else {
      Unschedule(timer);
    }
    // The callback may destroy the timer, so nothing may touch it after this call.
    RunGuarded([timer] { timer->callback(timer->context, timer); });
  }
}

}  // namespace tandrel
