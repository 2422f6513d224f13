// Shared pieces of the socket tests: an owner that records the events its socket
// gets (and reads what is readable), plain blocking loopback sockets to play the
// peer, and counts of the process's open descriptors and threads.
#pragma once

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "net/async_socket.h"
#include "net/net_address.h"
#include "tests/support/loop_pump.h"

namespace tandrel::testing {

struct SocketDeleter {
  void operator()(AsyncSocket* socket) const { SocketDestroy(socket); }
};
using SocketPtr = std::unique_ptr<AsyncSocket, SocketDeleter>;

// An IPv4 address text in network order.
inline uint32_t Ip(const char* text) {
  in_addr address{};
  inet_pton(AF_INET, text, &address);
  return address.s_addr;
}

// The context of a recording callback.
struct SocketOwner {
  std::vector<SocketEvent> events;
  std::string received;          // what SocketReceive gave on EventReadable
  bool readOnReadable = true;
  // Runs on every event after it is recorded (and after reading).
  std::function<void(AsyncSocket*, SocketEvent)> onEvent;

  size_t Count(SocketEvent event) const {
    size_t count = 0;
    for (SocketEvent item : events) count += item == event;
    return count;
  }
};

inline void RecordEvent(void* context, AsyncSocket* socket, SocketEvent event) {
  auto* owner = static_cast<SocketOwner*>(context);
  owner->events.push_back(event);
  if (event == EventReadable && owner->readOnReadable) {
    for (;;) {
      size_t size = 0;
      bool more = false;
      MemBlock block = SocketReceive(socket, &size, &more);
      if (!block) break;
      owner->received.append(reinterpret_cast<const char*>(block.get()), size);
      if (!more) break;
    }
  }
  if (owner->onEvent) owner->onEvent(socket, event);
}

inline uint16_t LocalPort(AsyncSocket* socket) {
  uint8_t address[NetAddressSize] = {};
  SocketLocalAddress(socket, address, sizeof address);
  return NetAddressPort(address);
}

inline std::string LoopbackText(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

inline sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

inline uint16_t PortOfFd(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// A blocking loopback TCP listener on a free port; receiveBuffer > 0 shrinks the
// receive buffer of the connections it accepts.
inline int PlainListener(uint16_t* port, int receiveBuffer = 0) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in address = Loopback(0);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(fd, 16);
  *port = PortOfFd(fd);
  return fd;
}

inline int PlainConnect(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

inline int PlainAccept(int listener) { return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); }

inline std::string PlainReadAll(int fd) {
  std::string text;
  char chunk[65536];
  ssize_t count;
  while ((count = recv(fd, chunk, sizeof chunk, 0)) > 0) text.append(chunk, static_cast<size_t>(count));
  return text;
}

inline void PlainWrite(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t count = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (count <= 0) return;
    done += static_cast<size_t>(count);
  }
}

inline size_t EntriesIn(const char* folder) {
  size_t count = 0;
  if (DIR* dir = opendir(folder)) {
    while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
  }
  return count;
}
inline size_t OpenDescriptorCount() { return EntriesIn("/proc/self/fd"); }
inline size_t ThreadCount() { return EntriesIn("/proc/self/task"); }

// Bytes 0, 1, ... 250, 0, 1 ...: a pattern in which a lost or repeated piece shows.
inline std::string Pattern(size_t size, size_t start = 0) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>((start + i) % 251);
  return text;
}

inline MemBlock BlockOf(const std::string& text) { return MemBlockDuplicate(text.data(), text.size()); }

}  // namespace tandrel::testing
