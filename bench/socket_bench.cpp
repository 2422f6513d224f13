// The socket layer against the bare system: loopback TCP throughput through
// SocketSend/SocketReceive beside a plain blocking socket pair in the same run (the
// ratio is the figure), and the time from a datagram's arrival to its callback on an
// idle main loop beside a thread blocked in recvfrom and beside the hop a notifier
// thread would add (an epoll thread waking a second thread through an eventfd),
// which the main loop's one epoll wait does without.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/main_loop.h"
#include "net/async_socket.h"
#include "net/net_address.h"
#include "net/socket_layer.h"

namespace tandrel {
namespace {

constexpr size_t TransferBytes = 64 << 20;
// What the sender lets wait in its queue: at most 1 MiB, and at most half the send
// nodes one socket may hold.
constexpr size_t SendWindow = 1 << 20;
// Transfer hands over one block per SocketSend, so the limit on nodes becomes a limit in bytes
// when multiplied by the block size.
size_t WindowFor(size_t blockSize) { return std::min(SendWindow, blockSize * (SendNodeShare / 2)); }
constexpr int DatagramCount = 3000;
// With 3000 datagrams this spacing makes a run last at least 0.9 seconds.
constexpr auto DatagramSpacing = std::chrono::microseconds(300);

using Clock = std::chrono::steady_clock;

// The steady clock is shared by all threads of the process, so a stamp taken in the sender can be
// subtracted from a reading in the receiver.
int64_t NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Port and address go in network byte order; port 0 lets the system pick a free port when the
// address is bound.
sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Finds the port the system chose after a bind to port 0.
uint16_t PortOfFd(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

uint16_t PortOf(AsyncSocket* socket) {
  uint8_t address[10];
  SocketLocalAddress(socket, address, sizeof address);
  return NetAddressPort(address);
}

// Takes the buffer size from the socket layer's own constant, so that the plain pair is not
// measured with the system's default buffers.
void PlainOptions(int fd) {
  int size = SocketBufferSize;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// --- TCP through the layer -------------------------------------------------------

struct LayerPair {
  OwnedSocket listener;
  OwnedSocket client;
  OwnedSocket server;
  bool connected = false;
  size_t received = 0;

  // The callbacks get the LayerPair's address as their context, so the object must stay where it
  // was constructed while its sockets live.
  static void OnListener(void* context, AsyncSocket* socket, SocketEvent event) {
    auto* pair = static_cast<LayerPair*>(context);
    if (event != EventIncoming) return;
    while (AsyncSocket* accepted = SocketAccept(socket, OnServer, pair, nullptr, nullptr)) pair->server.reset(accepted);
  }
  static void OnClient(void* context, AsyncSocket*, SocketEvent event) {
    if (event == EventConnected) static_cast<LayerPair*>(context)->connected = true;
  }
  // Takes blocks until none is left or the layer reports no more, and only counts their bytes;
  // Transfer watches that count to know when all has arrived.
  static void OnServer(void* context, AsyncSocket* socket, SocketEvent event) {
    if (event != EventReadable) return;
    auto* pair = static_cast<LayerPair*>(context);
    for (;;) {
      size_t size = 0;
      bool more = false;
      MemBlock block = SocketReceive(socket, &size, &more);
      if (!block) break;
      pair->received += size;
      if (!more) break;
    }
  }

  LayerPair() {
    SocketLayerInit();
    listener.reset(SocketCreate(OnListener, this, SocketTcp));
    // Listens on a port of the system's choice, which PortOf reads below; this has to come before
    // the client connects.
    SocketListen(listener.get(), 0);
    client.reset(SocketCreate(OnClient, this, SocketTcp));
    std::string text = "127.0.0.1:" + std::to_string(PortOf(listener.get()));
    SocketConnect(client.get(), text.data(), text.size(), true);
    while (!connected || !server) RunMessageLoopOnce(10);
  }

  // Seconds to move `total` bytes in blocks of blockSize, each handed over as an owned block.
  double Transfer(size_t total, size_t blockSize, const std::vector<uint8_t>& pattern) {
    // The pair is used again for every iteration, so the count must start from zero or the final
    // wait would end too early.
    received = 0;
    auto start = Clock::now();
    size_t sent = 0;
    const size_t window = WindowFor(blockSize);
    while (sent < total) {
      // A full window stops the sending and lets the loop run, so that queued bytes can drain
      // before more blocks are added.
      if (SocketQueuedBytes(client.get()) >= window) {
        RunMessageLoopOnce(10);
        continue;
      }
      // The last block may be shorter; with the registered sizes it never is, as 64 MiB is 131072
      // blocks of 512 bytes or 1024 of 65536.
      size_t size = std::min(blockSize, total - sent);
      // The duplicate is made inside the timed span, so the layer's figure includes a block copy
      // that the plain pair does not make.
      SocketSend(client.get(), MemBlockDuplicate(pattern.data(), size), size);
      sent += size;
      // Sender and receiver share this thread, so the loop gets a turn after each block to move
      // data on both sides.
      RunMessageLoopOnce(0);
    }
    while (received < total) RunMessageLoopOnce(10);
    // The clock stops once the last byte is received, not when it is queued.
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
};

// --- TCP through a plain blocking pair -------------------------------------------

struct PlainPair {
  int sender = -1;
  int receiver = -1;

  PlainPair() {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    sender = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Set before connect, because TCP settles its window scaling during the handshake.
    PlainOptions(sender);
    address = Loopback(PortOfFd(listener));
    // The kernel completes the handshake from the listen backlog, so this blocking connect returns
    // before accept4 is called and one thread can do both.
    connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof address);
    receiver = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    PlainOptions(receiver);
    close(listener);
  }
  ~PlainPair() {
    close(sender);
    close(receiver);
  }

  // The sender writes from a thread of its own; the receiver reads on this one.
  double Transfer(size_t total, size_t blockSize, const std::vector<uint8_t>& pattern) {
    std::vector<uint8_t> incoming(256 << 10);
    auto start = Clock::now();
    // Both sockets block, so one thread doing both jobs would hang in send once the socket buffers
    // were full and nobody was reading.
    std::thread writer([&] {
      size_t sent = 0;
      while (sent < total) {
        size_t size = std::min(blockSize, total - sent);
        // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE that
        // would end the process. After a partial send the next one starts at the front of pattern
        // again, as only the number of bytes matters.
        ssize_t count = send(sender, pattern.data(), size, MSG_NOSIGNAL);
        if (count <= 0) return;
        sent += static_cast<size_t>(count);
      }
    });
    size_t received = 0;
    while (received < total) {
      ssize_t count = recv(receiver, incoming.data(), incoming.size(), 0);
      if (count <= 0) break;
      received += static_cast<size_t>(count);
    }
    // Taken before the join, so the writer thread's end is not part of the time.
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    writer.join();
    return seconds;
  }
};

void BM_LoopbackThroughput(benchmark::State& state) {
  const size_t blockSize = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> pattern(blockSize);
  for (size_t i = 0; i < blockSize; ++i) pattern[i] = static_cast<uint8_t>(i * 31);
  LayerPair layer;
  PlainPair plain;
  double layerSeconds = 0;
  double plainSeconds = 0;
  for (auto _ : state) {
    // Both transfers run in each iteration, so a change in the machine's load tends to touch both
    // figures.
    double layerTime = layer.Transfer(TransferBytes, blockSize, pattern);
    double plainTime = plain.Transfer(TransferBytes, blockSize, pattern);
    layerSeconds += layerTime;
    plainSeconds += plainTime;
    state.SetIterationTime(layerTime + plainTime);
  }
  // Each iteration adds 64 MiB per side.
  const double mebibytes = static_cast<double>(TransferBytes) * static_cast<double>(state.iterations()) / (1 << 20);
  state.counters["layer_MiB/s"] = mebibytes / layerSeconds;
  state.counters["plain_MiB/s"] = mebibytes / plainSeconds;
  // Throughput is the inverse of time, so the quotient is turned round: 2.0 s plain against 2.5 s
  // through the layer gives 0.8.
  state.counters["layer/plain"] = plainSeconds / layerSeconds;
}
BENCHMARK(BM_LoopbackThroughput)->Arg(512)->Arg(4096)->Arg(65536)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- Datagram arrival to callback -------------------------------------------------

struct LatencyProbe {
  std::vector<double> micros;
  static void OnReadable(void* context, AsyncSocket* socket, SocketEvent event) {
    if (event != EventReadable) return;
    auto* probe = static_cast<LatencyProbe*>(context);
    // One readable event may stand for several datagrams, so all that wait are taken.
    for (;;) {
      size_t size = 0;
      MemBlock block = SocketReceiveFrom(socket, nullptr, nullptr, &size, nullptr);
      if (!block) break;
      int64_t sentAt = 0;
      // The payload is the sender's clock reading in its own byte order, which works because both
      // ends are in this process.
      if (size >= sizeof sentAt) std::memcpy(&sentAt, block.get(), sizeof sentAt);
      probe->micros.push_back(static_cast<double>(NowNanos() - sentAt) / 1000.0);
    }
  }
};

// Sends DatagramCount stamped datagrams, one every DatagramSpacing, so that each
// finds the receiver idle.
std::thread StampedSender(uint16_t port) {
  // port is captured by value, since the thread runs on after this function returns.
  return std::thread([port] {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in target = Loopback(port);
    for (int i = 0; i < DatagramCount; ++i) {
      std::this_thread::sleep_for(DatagramSpacing);
      // Stamped after the sleep and right before sendto, so the spacing is not counted as latency.
      int64_t now = NowNanos();
      sendto(fd, &now, sizeof now, 0, reinterpret_cast<sockaddr*>(&target), sizeof target);
    }
    close(fd);
  });
}

// Sorts the caller's vector in place and picks by index: of 3000 samples the median is number 1500
// and the 99th percentile number 2970, counted from 0. The empty case returns first, as there
// would be no element to read.
void ReportPercentiles(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["datagrams"] = static_cast<double>(micros.size());
}

void BM_DatagramArrivalToCallback(benchmark::State& state) {
  SocketLayerInit();
  LatencyProbe probe;
  AsyncSocket* receiver = SocketCreate(LatencyProbe::OnReadable, &probe, SocketUdp);
  SocketListen(receiver, 0);
  uint16_t port = PortOf(receiver);
  for (auto _ : state) {
    // Samples are dropped at each iteration, so the report covers the last one; the benchmark is
    // registered for a single iteration.
    probe.micros.clear();
    std::thread sender = StampedSender(port);
    // UDP may lose datagrams, so the full count may never come; the deadline ends the wait, and
    // the datagrams counter shows how many arrived.
    auto deadline = Clock::now() + std::chrono::seconds(30);
    while (probe.micros.size() < static_cast<size_t>(DatagramCount) && Clock::now() < deadline) {
      RunMessageLoopOnce(50);
    }
    sender.join();
  }
  ReportPercentiles(state, probe.micros);
  SocketDestroy(receiver);
}
BENCHMARK(BM_DatagramArrivalToCallback)->Iterations(1)->Unit(benchmark::kMillisecond);

// The floor: a thread blocked in recvfrom on a plain socket.
void BM_PlainDatagramArrivalToRecv(benchmark::State& state) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // A lost datagram would leave recv blocked for good; after one second without data it fails
  // instead and the loop below ends.
  timeval limit{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::vector<double> micros;
  for (auto _ : state) {
    micros.clear();
    std::thread sender = StampedSender(PortOfFd(fd));
    while (micros.size() < static_cast<size_t>(DatagramCount)) {
      int64_t sentAt = 0;
      if (recv(fd, &sentAt, sizeof sentAt, 0) != sizeof sentAt) break;
      micros.push_back(static_cast<double>(NowNanos() - sentAt) / 1000.0);
    }
    sender.join();
  }
  ReportPercentiles(state, micros);
  close(fd);
}
BENCHMARK(BM_PlainDatagramArrivalToRecv)->Iterations(1)->Unit(benchmark::kMillisecond);

// The design's own floor without the layer: one thread in epoll_wait (one-shot) wakes
// a second through an eventfd, which reads and re-arms.
void BM_BareEpollHopToRecv(benchmark::State& state) {
  // Non-blocking, so that the drain loop below ends when the queue is empty.
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  int stop = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  int epollFd = epoll_create1(EPOLL_CLOEXEC);
  epoll_event armed{};
  // One-shot disables the socket in epoll after one event. Without it the waiter would keep waking
  // and writing to the eventfd until the other thread had read the datagram.
  armed.events = EPOLLIN | EPOLLONESHOT;
  // The tag tells the waiter which descriptor fired: 1 for the datagram socket, 0 for the stop
  // eventfd.
  armed.data.u64 = 1;
  epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &armed);
  epoll_event stopEvent{};
  stopEvent.events = EPOLLIN;
  stopEvent.data.u64 = 0;
  epoll_ctl(epollFd, EPOLL_CTL_ADD, stop, &stopEvent);
  std::thread waiter([&] {
    epoll_event events[4];
    for (;;) {
      // Waits without a time limit, so only the stop eventfd ends this thread.
      int count = epoll_wait(epollFd, events, 4, -1);
      for (int i = 0; i < count; ++i) {
        if (events[i].data.u64 == 0) return;
        uint64_t one = 1;
        (void)!write(wake, &one, sizeof one);
      }
    }
  });
  std::vector<double> micros;
  for (auto _ : state) {
    micros.clear();
    std::thread sender = StampedSender(PortOfFd(fd));
    auto deadline = Clock::now() + std::chrono::seconds(30);
    while (micros.size() < static_cast<size_t>(DatagramCount) && Clock::now() < deadline) {
      // The 50 ms limit lets the loop look at the deadline even when no wake comes.
      pollfd entry{wake, POLLIN, 0};
      poll(&entry, 1, 50);
      // Reading resets the eventfd's counter so the next poll can sleep; the value is not used.
      // After a timeout the read fails at once, as the eventfd is non-blocking.
      uint64_t count;
      (void)!read(wake, &count, sizeof count);
      int64_t sentAt = 0;
      while (recv(fd, &sentAt, sizeof sentAt, 0) == sizeof sentAt) {
        micros.push_back(static_cast<double>(NowNanos() - sentAt) / 1000.0);
      }
      // Re-armed only after the drain. EPOLL_CTL_MOD checks readiness again, so a datagram that
      // arrives between the last recv and this call still causes a wake.
      epoll_ctl(epollFd, EPOLL_CTL_MOD, fd, &armed);
    }
    sender.join();
  }
  // The waiter must be told to stop and joined before the descriptors it uses are closed.
  uint64_t one = 1;
  (void)!write(stop, &one, sizeof one);
  waiter.join();
  ReportPercentiles(state, micros);
  close(epollFd);
  close(stop);
  close(wake);
  close(fd);
}
BENCHMARK(BM_BareEpollHopToRecv)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tandrel
