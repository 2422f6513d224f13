// call-load-lean listen --port P | call HOST:PORT --calls N, with --payload L
// --latency MS --blocks B [--duration S]
//
// The lean reference for call-load: the same wire work as a call of tandrel-peer
// and nothing else. One thread, one epoll loop, no queue between threads: every
// connection sends one message of the transport's wire form (a 16-byte header block
// and the payload padded to 16-byte blocks, every block Twofish-encrypted) each
// latency period for B periods, and decrypts every message it receives. No
// handshake, no codec. It prints the lines call-load reads from tandrel-peer
// ("ready", "closed 0", "stats sent=p/b received=p/b"); the listener stops on SIGTERM.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <nettle/twofish.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <vector>

namespace {

// Twofish works on 16-byte blocks, so the header and the padded payload must each be a whole
// multiple of this.
constexpr size_t BlockSize = 16;
constexpr uint32_t SoundPacketType = 201;
constexpr int SocketBuffer = 131072;

// Uses the monotonic clock, so setting the wall clock cannot shift the pacing or the end of a run.
uint64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

// Most significant byte first: 448 (0x1C0) becomes 0, 0, 1, 192.
void PutU32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

// The inverse of PutU32. Bytes are widened to unsigned before the shift, since one above 127 moved
// up 24 places would not fit a signed int.
uint32_t GetU32(const uint8_t* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

// Both modes use payload, latencyMs and blocks, because both ends send. The port belongs to listen
// mode; target, calls and duration (in seconds) belong to call mode.
struct Options {
  bool listen = false;
  std::string target;
  uint16_t port = 0;
  uint32_t calls = 1;
  size_t payload = 448;
  uint32_t latencyMs = 80;
  uint32_t blocks = 250;
  double duration = 20;
};

struct Connection {
  int fd = -1;
  twofish_ctx key{};
  uint32_t nextId = 1;
  uint32_t sentBlocks = 0;
  uint64_t start = 0;
  std::vector<uint8_t> in;      // received, the leading header block decrypted once headerOpen
  bool headerOpen = false;
  std::string out;              // what the system did not take yet
};

// Kept apart from the connections, so the final line still counts calls already dropped. Bytes are
// payload bytes without header or padding, so bytes divided by packets gives the payload size.
struct Totals {
  unsigned long long sentPackets = 0, sentBytes = 0, receivedPackets = 0, receivedBytes = 0;
};

// The time of a connection's next message. With std::greater over this operator, the priority
// queue has its earliest entry on top.
struct Due {
  uint64_t at;
  int fd;
  bool operator>(const Due& other) const { return at > other.at; }
};

struct Lean {
  Options options;
  int epollFd = -1;
  int listenFd = -1;
  int signalFd = -1;
  std::map<int, std::unique_ptr<Connection>> connections;
  std::priority_queue<Due, std::vector<Due>, std::greater<Due>> due;
  Totals totals;
  std::vector<uint8_t> payload;
  bool stop = false;

  // EPOLL_CTL_MOD replaces the whole event mask, so callers must repeat the events they want to
  // keep. Without EPOLLET, a descriptor is reported again for as long as its condition holds.
  void Watch(int fd, uint32_t events, int operation = EPOLL_CTL_ADD) {
    epoll_event event{};
    event.events = events;
    event.data.fd = fd;
    epoll_ctl(epollFd, operation, fd, &event);
  }

  // The socket must already be non-blocking, because a stalled send would hold up every other call
  // on the one thread. The first message is due at start itself, so the next RunDue sends it.
  void Add(int fd, uint64_t start) {
    int one = 1, size = SocketBuffer;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    uint8_t key[32];
    // Both ends compute the same 32 bytes, which is what lets them read each other's messages
    // without a handshake.
    for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(i * 7 + 1);
    twofish256_set_key(&connection->key, key);
    connection->start = start;
    connections[fd] = std::move(connection);
    Watch(fd, EPOLLIN | EPOLLRDHUP);
    due.push(Due{start, fd});
    std::printf("ready\n");
  }

  // Destroys the Connection, so no reference to it may be used afterwards. An unknown descriptor
  // is ignored and prints nothing.
  void Drop(int fd) {
    auto found = connections.find(fd);
    if (found == connections.end()) return;
    epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
    connections.erase(found);
    std::printf("closed 0\n");
  }

  void Send(Connection& connection) {
    // Rounds up to whole blocks: 448 stays 448 and makes 464 bytes on the wire, while 450 becomes
    // 464 and makes 480.
    size_t padded = (payload.size() + BlockSize - 1) / BlockSize * BlockSize;
    std::vector<uint8_t> wire(BlockSize + padded, 0);
    // The header holds the message number at 0, the type at 4 and the unpadded length at 12; bytes
    // 8 to 11 stay zero.
    PutU32(&wire[0], connection.nextId++);
    PutU32(&wire[4], SoundPacketType);
    PutU32(&wire[12], static_cast<uint32_t>(payload.size()));
    std::memcpy(&wire[BlockSize], payload.data(), payload.size());
    // Each block is encrypted on its own, so the receiver can open the header before the payload
    // has arrived.
    twofish_encrypt(&connection.key, wire.size(), wire.data(), wire.data());
    ++totals.sentPackets;
    totals.sentBytes += payload.size();
    // Earlier bytes are still waiting, so this message must queue behind them; sending it now
    // would put it in the middle of another one. EPOLLOUT is already being watched.
    if (!connection.out.empty()) {
      connection.out.append(reinterpret_cast<const char*>(wire.data()), wire.size());
      return;
    }
    ssize_t sent = send(connection.fd, wire.data(), wire.size(), MSG_NOSIGNAL);
    size_t taken = sent > 0 ? static_cast<size_t>(sent) : 0;
    // Keeps the rest for Flush: if 100 of 464 bytes were taken, 364 wait in out. EPOLLOUT is asked
    // for only while something waits, since a writable socket would otherwise wake the loop on
    // every turn.
    if (taken < wire.size()) {
      connection.out.assign(reinterpret_cast<const char*>(wire.data()) + taken, wire.size() - taken);
      Watch(connection.fd, EPOLLIN | EPOLLRDHUP | EPOLLOUT, EPOLL_CTL_MOD);
    }
  }

  void Flush(Connection& connection) {
    ssize_t sent = send(connection.fd, connection.out.data(), connection.out.size(), MSG_NOSIGNAL);
    if (sent > 0) connection.out.erase(0, static_cast<size_t>(sent));
    if (connection.out.empty()) Watch(connection.fd, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_MOD);
  }

  // Returns false when the peer has gone.
  bool Receive(Connection& connection) {
    uint8_t chunk[65536];
    // One read per call is enough, as epoll reports the socket again while more data remains.
    ssize_t count = recv(connection.fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (count == 0) return false;
    if (count < 0) return errno == EAGAIN || errno == EINTR;
    connection.in.insert(connection.in.end(), chunk, chunk + count);
    size_t at = 0;
    while (connection.in.size() - at >= BlockSize) {
      uint8_t* header = &connection.in[at];
      // A message may arrive in pieces and be examined several times. The flag stops its header
      // from being decrypted twice, which would garble the length.
      if (!connection.headerOpen) {
        twofish_decrypt(&connection.key, BlockSize, header, header);
        connection.headerOpen = true;
      }
      uint32_t length = GetU32(header + 12);
      size_t padded = (size_t{length} + BlockSize - 1) / BlockSize * BlockSize;
      // The payload is incomplete: leave the opened header in place and go on when more bytes
      // come. With a length of 450, 480 bytes must be present.
      if (connection.in.size() - at < BlockSize + padded) break;
      twofish_decrypt(&connection.key, padded, header + BlockSize, header + BlockSize);
      if (GetU32(header + 4) == SoundPacketType) {
        ++totals.receivedPackets;
        totals.receivedBytes += length;
      }
      connection.headerOpen = false;
      at += BlockSize + padded;
    }
    // Consumed messages are removed in one go after the loop, which leaves an unfinished message
    // at the front, where headerOpen refers to it.
    connection.in.erase(connection.in.begin(), connection.in.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
  }

  // Sends what is due and schedules each connection's next message. The time is read once, and
  // latencyMs is above zero, so every new entry moves later and the loop ends.
  void RunDue() {
    uint64_t now = NowMs();
    while (!due.empty() && due.top().at <= now) {
      Due entry = due.top();
      due.pop();
      auto found = connections.find(entry.fd);
      if (found == connections.end()) continue;
      Connection& connection = *found->second;
      if (connection.sentBlocks >= options.blocks) continue;
      Send(connection);
      ++connection.sentBlocks;
      // Counted from the connection's start, not from now, so delays do not add up: with start
      // 1000 and 80 ms, the message after three sent ones is due at 1240. A late loop catches up
      // by sending several at once.
      due.push(Due{connection.start + uint64_t{connection.sentBlocks} * options.latencyMs, entry.fd});
    }
  }

  // Time to the next due message or to until, whichever is nearer; zero when it has passed, so
  // that epoll_wait returns at once.
  int WaitMs(uint64_t until) const {
    uint64_t now = NowMs();
    uint64_t at = due.empty() ? until : std::min<uint64_t>(due.top().at, until);
    return at > now ? static_cast<int>(at - now) : 0;
  }

  void Loop(uint64_t until) {
    epoll_event events[256];
    while (!stop && NowMs() < until) {
      // An interrupted wait returns -1, which skips the event loop below and goes on to RunDue.
      int count = epoll_wait(epollFd, events, 256, WaitMs(until));
      for (int i = 0; i < count; ++i) {
        int fd = events[i].data.fd;
        if (fd == signalFd) {
          stop = true;
        } else if (fd == listenFd) {
          for (;;) {
            int accepted = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (accepted < 0) break;
            Add(accepted, NowMs());
          }
        } else {
          auto found = connections.find(fd);
          if (found == connections.end()) continue;
          Connection& connection = *found->second;
          // Flush comes before Receive because a false result there leads to Drop, after which the
          // connection no longer exists.
          if ((events[i].events & EPOLLOUT) && !connection.out.empty()) Flush(connection);
          if ((events[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) && !Receive(connection)) Drop(fd);
        }
      }
      RunDue();
      // Output to a pipe is buffered in full, so without this a reading process would not see the
      // "ready" and "closed" lines in time.
      std::fflush(stdout);
    }
  }
};

// Options come in name and value pairs. A name left without a value keeps i short of argc and
// fails the last check, as does a zero payload, for which Send would index past the end of its
// buffer.
bool ParseOptions(int argc, char** argv, Options* options) {
  if (argc < 2) return false;
  std::string mode = argv[1];
  int i = 2;
  if (mode == "listen") {
    options->listen = true;
  } else if (mode == "call" && argc > 2) {
    options->target = argv[i++];
  } else {
    return false;
  }
  for (; i + 1 < argc; i += 2) {
    std::string name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--port") options->port = static_cast<uint16_t>(std::atoi(value));
    else if (name == "--calls") options->calls = static_cast<uint32_t>(std::atoi(value));
    else if (name == "--payload") options->payload = static_cast<size_t>(std::atoi(value));
    else if (name == "--latency") options->latencyMs = static_cast<uint32_t>(std::atoi(value));
    else if (name == "--blocks") options->blocks = static_cast<uint32_t>(std::atoi(value));
    else if (name == "--duration") options->duration = std::atof(value);
    else return false;
  }
  return i == argc && options->payload > 0 && options->latencyMs > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Lean lean;
  if (!ParseOptions(argc, argv, &lean.options)) {
    std::fprintf(stderr,
                 "usage: call-load-lean listen --port P | call HOST:PORT --calls N [--payload L] [--latency MS] "
                 "[--blocks B] [--duration S]\n");
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  lean.payload.assign(lean.options.payload, 0);
  for (size_t i = 0; i < lean.payload.size(); ++i) lean.payload[i] = static_cast<uint8_t>(i * 31 + 7);
  lean.epollFd = epoll_create1(EPOLL_CLOEXEC);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  // The signals must be blocked before they are read through signalfd; otherwise their default
  // action would end the process before the stats line is printed.
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  lean.signalFd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
  lean.Watch(lean.signalFd, EPOLLIN);

  if (lean.options.listen) {
    lean.listenFd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(lean.listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(lean.options.port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(lean.listenFd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        listen(lean.listenFd, 1024) != 0) {
      std::perror("call-load-lean: listen");
      return 3;
    }
    lean.Watch(lean.listenFd, EPOLLIN);
    lean.Loop(UINT64_MAX);
  } else {
    std::string host = lean.options.target.substr(0, lean.options.target.rfind(':'));
    auto port = static_cast<uint16_t>(std::atoi(lean.options.target.substr(lean.options.target.rfind(':') + 1).c_str()));
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    // The host must be a numeric IPv4 address, since inet_pton looks up no names.
    inet_pton(AF_INET, host.c_str(), &peer.sin_addr);
    // Blocking connects one after another, as the calls are placed; then the loop.
    for (uint32_t i = 0; i < lean.options.calls; ++i) {
      int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        std::perror("call-load-lean: connect");
        return 3;
      }
      // Switched only after the blocking connect has finished; Send and Flush rely on non-blocking
      // mode.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      lean.Add(fd, NowMs());
    }
    // The run time starts once all calls are connected. The remaining connections are then dropped
    // one by one, each printing its "closed 0" line.
    lean.Loop(NowMs() + static_cast<uint64_t>(lean.options.duration * 1000));
    while (!lean.connections.empty()) lean.Drop(lean.connections.begin()->first);
  }
  std::printf("stats sent=%llu/%llu received=%llu/%llu\n", lean.totals.sentPackets, lean.totals.sentBytes,
              lean.totals.receivedPackets, lean.totals.receivedBytes);
  return 0;
}
