// A gateway on loopback that answers as the test tells it: a UDP port that receives
// the mapper's searches and sends the given replies back, and an HTTP port whose n-th
// connection gets the n-th reply text (then the connection is closed). It runs on a
// thread of its own with plain blocking sockets, so it never waits on the main loop
// that drives the mapper. "{port}" in a reply stands for the HTTP port; the reply
// "{hold}" keeps the connection open, unanswered, until the gateway is destroyed, and
// a reply beginning "{keep}" is sent and its connection then kept open so, as an
// HTTP/1.1 server keeps it for the next request.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tandrel::testing {

class FakeUpnpGateway {
 public:
  FakeUpnpGateway() {
    udp_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    tcp_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(tcp_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    udpPort_ = BindLoopback(udp_);
    tcpPort_ = BindLoopback(tcp_);
    listen(tcp_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeUpnpGateway() {
    stop_ = true;
    thread_.join();
    for (int fd : held_) close(fd);
    close(udp_);
    close(tcp_);
  }
  FakeUpnpGateway(const FakeUpnpGateway&) = delete;
  FakeUpnpGateway& operator=(const FakeUpnpGateway&) = delete;

  uint16_t HttpPort() const { return tcpPort_; }
  std::string SearchAddress() const { return "127.0.0.1:" + std::to_string(udpPort_); }
  std::string HttpHost() const { return "127.0.0.1:" + std::to_string(tcpPort_); }

  // Sent back to the sender of each of the first `answered` searches.
  void AnswerSearches(std::vector<std::string> replies, size_t answered = 1) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchReplies_ = std::move(replies);
    searchesToAnswer_ = answered;
  }
  // The reply of each HTTP connection in turn; an empty text closes without a reply,
  // and connections beyond the list are closed at once.
  void AnswerRequests(std::vector<std::string> replies) {
    std::lock_guard<std::mutex> lock(mutex_);
    httpReplies_ = std::move(replies);
  }
  // Sends a datagram to whoever sent the last search.
  void SendToSearcher(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string datagram = WithPort(text);
    sendto(udp_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&lastSearcher_),
           sizeof lastSearcher_);
  }

  std::vector<std::string> Searches() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searches_;
  }
  std::vector<std::string> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  // HTTP connections whose reply has been written (or failed) and which are closed.
  size_t FinishedConnections() const { return finished_; }
  // HTTP connections whose reply has been written (or failed), closed or kept open.
  size_t AnsweredConnections() const { return answered_; }

 private:
  static uint16_t BindLoopback(int fd) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
  }

  std::string WithPort(std::string text) const {
    const std::string mark = "{port}";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
      text.replace(at, mark.size(), std::to_string(tcpPort_));
    return text;
  }

  void Serve() {
    while (!stop_) {
      pollfd fds[2] = {{udp_, POLLIN, 0}, {tcp_, POLLIN, 0}};
      if (poll(fds, 2, 10) <= 0) continue;
      if (fds[0].revents & POLLIN) ServeSearch();
      if (fds[1].revents & POLLIN) ServeConnection();
    }
  }

  void ServeSearch() {
    char buffer[2048];
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    ssize_t size = recvfrom(udp_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &length);
    if (size < 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    searches_.emplace_back(buffer, static_cast<size_t>(size));
    lastSearcher_ = sender;
    if (searchesToAnswer_ == 0) return;
    --searchesToAnswer_;
    for (const std::string& reply : searchReplies_) {
      std::string datagram = WithPort(reply);
      sendto(udp_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&sender), sizeof sender);
    }
  }

  // Reads the request head and, when it announces one, its body.
  static std::string ReadRequest(int fd) {
    std::string text;
    char chunk[4096];
    size_t wanted = std::string::npos;
    while (wanted == std::string::npos || text.size() < wanted) {
      ssize_t count = recv(fd, chunk, sizeof chunk, 0);
      if (count <= 0) break;
      text.append(chunk, static_cast<size_t>(count));
      size_t headEnd = text.find("\r\n\r\n");
      if (wanted == std::string::npos && headEnd != std::string::npos) {
        size_t field = text.find("Content-Length: ");
        size_t body =
            field != std::string::npos && field < headEnd ? std::strtoul(text.c_str() + field + 16, nullptr, 10) : 0;
        wanted = headEnd + 4 + body;
      }
    }
    return text;
  }

  void ServeConnection() {
    int fd = accept4(tcp_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    timeval limit{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    std::string request = ReadRequest(fd);
    std::string reply;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      size_t index = requests_.size();
      requests_.push_back(request);
      if (index < httpReplies_.size()) reply = WithPort(httpReplies_[index]);
    }
    if (reply == "{hold}") {
      held_.push_back(fd);
      return;
    }
    const std::string keep = "{keep}";
    bool keepOpen = reply.starts_with(keep);
    if (keepOpen) reply.erase(0, keep.size());
    size_t done = 0;
    while (done < reply.size()) {
      ssize_t count = send(fd, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
      if (count <= 0) break;
      done += static_cast<size_t>(count);
    }
    ++answered_;
    if (keepOpen) {
      held_.push_back(fd);
      return;
    }
    close(fd);
    ++finished_;
  }

  int udp_ = -1;
  int tcp_ = -1;
  uint16_t udpPort_ = 0;
  uint16_t tcpPort_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> finished_{0};
  std::atomic<size_t> answered_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> searchReplies_;
  size_t searchesToAnswer_ = 0;
  std::vector<std::string> httpReplies_;
  std::vector<std::string> searches_;
  std::vector<std::string> requests_;
  sockaddr_in lastSearcher_{};
  std::vector<int> held_;  // the gateway thread's own
  std::thread thread_;
};

}  // namespace tandrel::testing
