#include "base/main_loop.h"

#include <pthread.h>
#include <signal.h>
#include <sys/epoll.h>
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

// An epoll entry carries its handler's slot in the high word and the token in the
// low word; slot 0 is the loop's own wake-up, slot 1 the window system's source.
constexpr uint32_t WakeSlot = 0;
constexpr uint32_t SourceSlot = 1;
constexpr uint32_t FirstHandlerSlot = 2;
constexpr uint32_t HandlerSlots = 16;
constexpr int EventsPerWait = 256;

struct Reactor {
  int epollFd = -1;
  int wakeFd = -1;
  LoopFdHandler handlers[HandlerSlots] = {};
  int sourceFd = -1;
  void (*pump)() = nullptr;
};

Reactor reactor;
bool quitFlag = false;

void WakeReactor() {
  // The main thread posts only from inside a round, and every round looks at the
  // queue before it waits: only other threads need the eventfd.
  if (IsMainThread()) return;
  uint64_t one = 1;
  while (write(reactor.wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void EnsureStarted() {
  if (reactor.epollFd >= 0) return;
  int epollFd = epoll_create1(EPOLL_CLOEXEC);
  if (epollFd < 0) RaiseLastOsError();
  int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd < 0) {
    int error = errno;
    close(epollFd);
    RaiseOsError(error);
  }
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = uint64_t{WakeSlot} << 32;
  if (epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &event) != 0) {
    int error = errno;
    close(wakeFd);
    close(epollFd);
    RaiseOsError(error);
  }
  reactor.epollFd = epollFd;
  reactor.wakeFd = wakeFd;
  MainThreadCallsStart();
  SetMainThreadWake(WakeReactor);
}

// The slot of a handler, taken on first use. There are only a few handlers (one per
// kind of descriptor), so a short table does.
uint32_t SlotOf(LoopFdHandler handler) {
  for (uint32_t slot = FirstHandlerSlot; slot < HandlerSlots; ++slot) {
    if (reactor.handlers[slot] == handler) return slot;
    if (!reactor.handlers[slot]) {
      reactor.handlers[slot] = handler;
      return slot;
    }
  }
  RaiseError(ErrLimitExceeded);
}

bool Control(int operation, int fd, uint32_t events, uint32_t slot, uint32_t token) {
  epoll_event event{};
  event.events = events;
  event.data.u64 = (uint64_t{slot} << 32) | token;
  return epoll_ctl(reactor.epollFd, operation, fd, &event) == 0;
}

void DrainWake() {
  uint64_t count;
  while (read(reactor.wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

void Pump() {
  if (reactor.pump) RunGuarded([] { reactor.pump(); });
}

// Signals are taken by sigwait on a thread of their own, never in a handler.
void (*quitSignalHandler)() = nullptr;

void RunQuitSignalHandler(uint32_t, uint32_t, uint32_t, uint32_t) {
  if (quitSignalHandler) quitSignalHandler();
}

}  // namespace

bool LoopWatchFd(int fd, uint32_t events, LoopFdHandler handler, uint32_t token) {
  EnsureStarted();
  if (fd < 0 || !handler) {
    errno = EBADF;
    return false;
  }
  return Control(EPOLL_CTL_ADD, fd, events, SlotOf(handler), token);
}

bool LoopChangeFd(int fd, uint32_t events, LoopFdHandler handler, uint32_t token) {
  EnsureStarted();
  if (fd < 0 || !handler) {
    errno = EBADF;
    return false;
  }
  return Control(EPOLL_CTL_MOD, fd, events, SlotOf(handler), token);
}

void LoopForgetFd(int fd) {
  if (reactor.epollFd >= 0 && fd >= 0) epoll_ctl(reactor.epollFd, EPOLL_CTL_DEL, fd, nullptr);
}

void SetLoopEventSource(int fd, void (*pump)()) {
  EnsureStarted();
  if (reactor.sourceFd >= 0) LoopForgetFd(reactor.sourceFd);
  reactor.sourceFd = -1;
  reactor.pump = pump;
  if (fd >= 0 && Control(EPOLL_CTL_ADD, fd, EPOLLIN, SourceSlot, 0)) reactor.sourceFd = fd;
}

void SetLoopQuitFlag() { quitFlag = true; }
void ClearLoopQuitFlag() { quitFlag = false; }
bool LoopQuitFlag() { return quitFlag; }

void RunMessageLoopOnce(int timeoutMs) {
  EnsureStarted();
  // Whatever the window system queued while the last round ran is taken now: once
  // inside the wait it would not wake it.
  const bool quitBefore = quitFlag;
  Pump();
  int wait = timeoutMs;
  // What the pump took may have asked to quit (a key typed while the last round ran):
  // no wait then, or the loop would sit in it until the next event.
  if (MainThreadCallsPending() || (quitFlag && !quitBefore)) {
    wait = 0;
  } else {
    int untilTimer = TimerMillisUntilNext();
    if (untilTimer >= 0 && (wait < 0 || untilTimer < wait)) wait = untilTimer;
  }
  // Each round has its own list: a handler that runs a loop of its own leaves the
  // rest of this one to be handled after it.
  epoll_event events[EventsPerWait];
  int count = epoll_wait(reactor.epollFd, events, EventsPerWait, wait);
  bool pumpAgain = false;
  for (int i = 0; i < count; ++i) {
    auto slot = static_cast<uint32_t>(events[i].data.u64 >> 32);
    auto token = static_cast<uint32_t>(events[i].data.u64);
    if (slot == WakeSlot) {
      DrainWake();
    } else if (slot == SourceSlot) {
      pumpAgain = true;
    } else if (slot < HandlerSlots && reactor.handlers[slot]) {
      LoopFdHandler handler = reactor.handlers[slot];
      uint32_t bits = events[i].events;
      RunGuarded([&] { handler(token, bits); });
    }
  }
  if (pumpAgain) Pump();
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
