#include "base/timer.h"

#include <algorithm>
#include <vector>

#include "base/clock.h"
#include "base/dispatch_guard.h"
#include "base/error.h"

namespace tandrel {

namespace {
constexpr uint32_t TimerTag = 0x544D5221;  // 'TMR!'
}

struct Timer {
  uint32_t tag = 0;
  uint32_t systemId = 0;  // 0 while stopped; a new id for every start
  TimerCallback callback = nullptr;
  void* context = nullptr;
  bool repeating = false;
  uint32_t interval = 0;
  uint64_t deadline = 0;
};

namespace {

// Every timer made and not destroyed: lets a stale pointer be recognised without
// reading freed memory.
std::vector<Timer*> allTimers;
// The running timers, in start order.
std::vector<Timer*> runningTimers;
uint32_t nextSystemId = 1;

bool IsLive(const Timer* timer) {
  return std::find(allTimers.begin(), allTimers.end(), timer) != allTimers.end() && timer->tag == TimerTag;
}

Timer* CheckedTimer(Timer* timer) {
  if (!timer) RaiseError(ErrInvalidValue);
  if (!IsLive(timer)) RaiseError(ErrInvalidObject);
  return timer;
}

void Unschedule(Timer* timer) {
  if (timer->systemId == 0) return;
  timer->systemId = 0;
  runningTimers.erase(std::find(runningTimers.begin(), runningTimers.end(), timer));
}

void Schedule(Timer* timer, uint32_t interval, bool repeating) {
  Unschedule(timer);
  timer->interval = interval;
  timer->repeating = repeating;
  timer->deadline = MonotonicMillis() + interval;
  timer->systemId = nextSystemId++;
  if (nextSystemId == 0) nextSystemId = 1;
  runningTimers.push_back(timer);
}

}  // namespace

Timer* TimerStart(TimerCallback callback, void* context, uint32_t intervalMs, bool repeating) {
  if (!callback) RaiseError(ErrInvalidValue);
  auto timer = new Timer;
  timer->callback = callback;
  timer->context = context;
  try {
    allTimers.push_back(timer);
    Schedule(timer, intervalMs, repeating);
  } catch (...) {
    allTimers.erase(std::remove(allTimers.begin(), allTimers.end(), timer), allTimers.end());
    delete timer;
    RaiseError(ErrUnknown);
  }
  timer->tag = TimerTag;
  return timer;
}

void TimerRestart(Timer* timer, uint32_t intervalMs, bool repeating) {
  Schedule(CheckedTimer(timer), intervalMs, repeating);
}

void TimerStop(Timer* timer) { Unschedule(CheckedTimer(timer)); }

void TimerDestroy(Timer* timer) {
  if (!timer || !IsLive(timer)) return;
  Unschedule(timer);
  timer->tag = 0;
  allTimers.erase(std::find(allTimers.begin(), allTimers.end(), timer));
  delete timer;
}

bool TimerIsRunning(const Timer* timer) { return timer && IsLive(timer) && timer->systemId != 0; }

int TimerMillisUntilNext() {
  if (runningTimers.empty()) return -1;
  uint64_t next = UINT64_MAX;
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
    auto found = std::find_if(runningTimers.begin(), runningTimers.end(),
                              [&](const Timer* timer) { return timer->systemId == entry.systemId; });
    if (found == runningTimers.end()) continue;
    Timer* timer = *found;
    if (timer->repeating) {
      // A late timer fires once, not once for every period it missed.
      timer->deadline += timer->interval;
      uint64_t current = MonotonicMillis();
      if (timer->deadline <= current) timer->deadline = current + (timer->interval ? timer->interval : 1);
    } else {
      Unschedule(timer);
    }
    RunGuarded([timer] { timer->callback(timer->context, timer); });
  }
}

}  // namespace tandrel
