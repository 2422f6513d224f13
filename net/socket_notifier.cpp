/*
 * Runs a thread that blocks in epoll_wait and turns readiness into main-thread calls.
 * NotifierStart builds the epoll set and a stop eventfd before the thread exists, NotifierArm and
 * NotifierForget change the set while it waits, and NotifierStop wakes the thread through the
 * eventfd and joins it. A joinable thread is the mark of a started notifier.
 */
#include "net/socket_notifier.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "base/error.h"

namespace tandrel {

namespace {

// Socket ids start at 1; 0 marks the stop event.
constexpr uint64_t StopId = 0;
constexpr int EventsPerWait = 64;

struct Notifier {
  int epollFd = -1;
  int stopFd = -1;
  std::atomic<bool> stopping{false};
  std::thread thread;
  MainThreadFunction deliver = nullptr;
};

// Never destroyed: a process that ends without stopping the layer must not meet a
// joinable thread in a static destructor.
Notifier& notifier = *new Notifier;

// The descriptor and the function come by value, so the stopping flag is the one shared field the
// thread reads.
void RunNotifier(int epollFd, MainThreadFunction deliver) {
  epoll_event events[EventsPerWait];
  for (;;) {
    int count = epoll_wait(epollFd, events, EventsPerWait, -1);
    if (count < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < count; ++i) {
      if (events[i].data.u64 == StopId) {
        // Events behind the stop event in the same batch are not posted.
        if (notifier.stopping.load()) return;
        continue;
      }
      PostMainThreadCall(deliver, static_cast<uint32_t>(events[i].data.u64), events[i].events, 0, 0);
    }
  }
}

// Setting -1 makes a second call harmless and lets NotifierArm see that no epoll set exists.
void CloseQuietly(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

void NotifierStart(MainThreadFunction deliver) {
  if (notifier.thread.joinable()) return;
  notifier.deliver = deliver;
  notifier.stopping.store(false);
  notifier.epollFd = epoll_create1(EPOLL_CLOEXEC);
  if (notifier.epollFd < 0) RaiseLastOsError();
  notifier.stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (notifier.stopFd < 0) {
    // Saved first, because close may overwrite errno.
    int error = errno;
    CloseQuietly(notifier.epollFd);
    RaiseOsError(error);
  }
  epoll_event stopEvent{};
  stopEvent.events = EPOLLIN;
  stopEvent.data.u64 = StopId;
  if (epoll_ctl(notifier.epollFd, EPOLL_CTL_ADD, notifier.stopFd, &stopEvent) != 0) {
    int error = errno;
    CloseQuietly(notifier.stopFd);
    CloseQuietly(notifier.epollFd);
    RaiseOsError(error);
  }
  try {
    notifier.thread = std::thread(RunNotifier, notifier.epollFd, deliver);
  } catch (...) {
    CloseQuietly(notifier.stopFd);
    CloseQuietly(notifier.epollFd);
    RaiseOsError(EAGAIN);
  }
}

void NotifierStop() {
  if (!notifier.thread.joinable()) return;
  // Set before the write, so that the thread woken by the event finds it true.
  notifier.stopping.store(true);
  uint64_t one = 1;
  while (write(notifier.stopFd, &one, sizeof one) < 0 && errno == EINTR) {
  }
  // The descriptors close only after the join, since the thread may still be waiting on them.
  notifier.thread.join();
  CloseQuietly(notifier.stopFd);
  CloseQuietly(notifier.epollFd);
}

bool NotifierArm(int fd, uint32_t id, uint32_t events, bool* registered) {
  if (notifier.epollFd < 0 || fd < 0) return false;
  epoll_event event{};
  event.events = events | EPOLLONESHOT;
  event.data.u64 = id;
  // One-shot delivery disables the descriptor but leaves it in the set, so arming again is a MOD;
  // a second ADD would fail with EEXIST.
  if (*registered) return epoll_ctl(notifier.epollFd, EPOLL_CTL_MOD, fd, &event) == 0;
  if (epoll_ctl(notifier.epollFd, EPOLL_CTL_ADD, fd, &event) != 0) return false;
  *registered = true;
  return true;
}

void NotifierForget(int fd, bool* registered) {
  if (*registered && notifier.epollFd >= 0 && fd >= 0) epoll_ctl(notifier.epollFd, EPOLL_CTL_DEL, fd, nullptr);
  *registered = false;
}

}  // namespace tandrel
