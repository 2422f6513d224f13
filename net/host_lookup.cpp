/*
 * Resolves host names on at most four detached worker threads that share one LookupService.
 * HostLookupStart queues a request and wakes a worker; RunWorker takes it, resolves it with the
 * lock released and posts the outcome to the main thread. The queue, the running map and the
 * counters change only under the service's lock, while current is used by the main-thread
 * functions without one.
 */
#include "net/host_lookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "base/error.h"

namespace tandrel {

namespace {

// Lookups are rare (a user's connect, a send to a named host); a few workers keep one
// stuck name server from delaying the others, and idle ones go away.
constexpr uint32_t MaxWorkers = 4;
constexpr auto WorkerIdleLimit = std::chrono::seconds(10);

struct Request {
  uint32_t handle = 0;
  std::string name;
  MainThreadFunction done = nullptr;
};

struct LookupService {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<Request> waiting;
  std::unordered_map<uint32_t, bool> running;  // handle -> cancelled
  uint32_t lastHandle = 0;
  uint32_t workers = 0;
  uint32_t idle = 0;
  bool stopping = false;
};

// Workers hold the service too, so one still inside getaddrinfo after a stop finds
// its state alive.
std::shared_ptr<LookupService> current;

struct Outcome {
  uint32_t address = 0;
  uint32_t error = 0;
};

Outcome Resolve(const std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  int status = getaddrinfo(name.c_str(), nullptr, &hints, &list);
  if (status != 0) {
    if (status == EAI_AGAIN) return {0, LookupTryAgain};
#ifdef EAI_NODATA
    // Checked only where the platform's netdb.h defines it; elsewhere such a failure counts as
    // host not found.
    if (status == EAI_NODATA) return {0, LookupNoData};
#endif
    return {0, LookupHostNotFound};
  }
  Outcome outcome{0, LookupHostNotFound};
  for (addrinfo* entry = list; entry; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET && entry->ai_addr) {
      outcome.address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
      outcome.error = 0;
      break;
    }
  }
  freeaddrinfo(list);
  return outcome;
}

void RunWorker(std::shared_ptr<LookupService> service) {
  std::unique_lock guard(service->lock);
  for (;;) {
    if (service->stopping) break;
    if (service->waiting.empty()) {
      ++service->idle;
      bool woken = service->wake.wait_for(guard, WorkerIdleLimit,
                                          [&] { return service->stopping || !service->waiting.empty(); });
      --service->idle;
      // False means that the idle limit passed with neither work nor a stop, so the worker ends.
      if (!woken) break;
      continue;
    }
    Request request = std::move(service->waiting.front());
    service->waiting.pop_front();
    // Done under the same lock as the pop, so a cancel finds the handle either waiting or running,
    // never in between.
    service->running[request.handle] = false;
    // getaddrinfo can take seconds; with the lock held, the main thread would wait for it in
    // HostLookupStart or HostLookupCancel.
    guard.unlock();
    Outcome outcome = Resolve(request.name);
    guard.lock();
    bool cancelled = service->running[request.handle] || service->stopping;
    // From here on the handle counts as finished: a later HostLookupCancel ignores it, and done
    // may still be called.
    service->running.erase(request.handle);
    if (!cancelled) {
      guard.unlock();
      PostMainThreadCall(request.done, request.handle, outcome.address, outcome.error, 0);
      guard.lock();
    }
  }
  --service->workers;
}

}  // namespace

uint32_t HostLookupStart(const char* name, size_t length, MainThreadFunction done) {
  if (!current) current = std::make_shared<LookupService>();
  std::shared_ptr<LookupService> service = current;
  std::lock_guard guard(service->lock);
  uint32_t handle = ++service->lastHandle;
  if (handle == 0) handle = ++service->lastHandle;
  // Idle only drops once a woken worker takes its request, so requests already waiting
  // have claimed that many idle workers.
  if (service->waiting.size() >= service->idle && service->workers < MaxWorkers) {
    // With one idle worker and nothing waiting, 0 >= 1 is false and no thread starts. A second
    // request before that worker wakes gives 1 >= 1 and starts another.
    try {
      std::thread(RunWorker, service).detach();
      // The new thread's first step is to take the lock held here, so it is counted before it can
      // count itself out.
      ++service->workers;
    } catch (...) {
      // The workers there take the request in their time.
      if (service->workers == 0) RaiseOsError(EAGAIN);
    }
  }
  service->waiting.push_back(Request{handle, std::string(name, length), done});
  service->wake.notify_one();
  return handle;
}

void HostLookupCancel(uint32_t handle) {
  if (!current || handle == 0) return;
  std::lock_guard guard(current->lock);
  for (auto it = current->waiting.begin(); it != current->waiting.end(); ++it) {
    if (it->handle == handle) {
      current->waiting.erase(it);
      return;
    }
  }
  auto running = current->running.find(handle);
  if (running != current->running.end()) running->second = true;
}

void HostLookupStop() {
  if (!current) return;
  {
    std::lock_guard guard(current->lock);
    current->stopping = true;
    current->waiting.clear();
  }
  current->wake.notify_all();
  // Workers still running keep the old service through their own pointer. The next HostLookupStart
  // makes a new one, whose handles begin at 1 again.
  current.reset();
}

uint32_t HostLookupWorkerCount() {
  if (!current) return 0;
  std::lock_guard guard(current->lock);
  return current->workers;
}

}  // namespace tandrel
