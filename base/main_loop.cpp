#include "base/main_loop.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "base/dispatch_guard.h"
#include "base/error.h"
#include "base/main_thread_calls.h"
#include "base/timer.h"

namespace tandrel {

namespace {

// Waits on an eventfd: a posted call writes it, the wait reads it empty again. Never
// waits in SDL, whose wait polls when no window exists.
class HeadlessWaiter final : public LoopWaiter {
 public:
  HeadlessWaiter() : eventFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (eventFd < 0) RaiseLastOsError();
  }

  void Wait(int timeoutMs) override {
    pollfd entry{eventFd, POLLIN, 0};
    int ready = poll(&entry, 1, timeoutMs);
    if (ready > 0) {
      uint64_t count;
      while (read(eventFd, &count, sizeof count) < 0 && errno == EINTR) {
      }
    }
  }

  void Wake() override {
    uint64_t one = 1;
    while (write(eventFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }

 private:
  int eventFd;
};

HeadlessWaiter& Headless() {
  static HeadlessWaiter waiter;
  return waiter;
}

std::atomic<LoopWaiter*> currentWaiter{nullptr};
bool quitFlag = false;

LoopWaiter& Waiter() {
  LoopWaiter* waiter = currentWaiter.load();
  return waiter ? *waiter : Headless();
}

void WakeCurrentWaiter() { Waiter().Wake(); }

void EnsureStarted() {
  static bool started = false;
  if (started) return;
  started = true;
  MainThreadCallsStart();
  SetMainThreadWake(WakeCurrentWaiter);
}

// Signals are taken by sigwait on a thread of their own, never in a handler.
void (*quitSignalHandler)() = nullptr;

void RunQuitSignalHandler(uint32_t, uint32_t, uint32_t, uint32_t) {
  if (quitSignalHandler) quitSignalHandler();
}

}  // namespace

void SetLoopWaiter(LoopWaiter* waiter) {
  currentWaiter.store(waiter);
  // A call posted before the switch must not wait for the next one.
  if (MainThreadCallsPending()) WakeCurrentWaiter();
}

void SetLoopQuitFlag() { quitFlag = true; }
void ClearLoopQuitFlag() { quitFlag = false; }
bool LoopQuitFlag() { return quitFlag; }

void RunMessageLoopOnce(int timeoutMs) {
  EnsureStarted();
  LoopWaiter& waiter = Waiter();
  if (!MainThreadCallsPending()) {
    int untilTimer = TimerMillisUntilNext();
    int wait = timeoutMs;
    if (untilTimer >= 0 && (wait < 0 || untilTimer < wait)) wait = untilTimer;
    if (wait != 0) waiter.Wait(wait);
  }
  waiter.DispatchEvents();
  RunGuarded([] { RunMainThreadCalls(); });
  TimerDispatchDue();
}

void RunMessageLoop() {
  EnsureStarted();
  while (!quitFlag) RunMessageLoopOnce(-1);
}

void WatchQuitSignals(void (*onSignal)()) {
  static bool watching = false;
  if (watching) return;
  watching = true;
  EnsureStarted();
  quitSignalHandler = onSignal;
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // The end of the desktop session or a closed terminal: a quit like any other, so the
  // settings are saved.
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals] {
    for (;;) {
      int received = 0;
      if (sigwait(&signals, &received) == 0) PostMainThreadCall(RunQuitSignalHandler, 0, 0, 0, 0);
    }
  }).detach();
}

}  // namespace tandrel
