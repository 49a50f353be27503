#pragma once
// A bare HTTP/1.1 peer on a free loopback port that does per request what a test scripts:
// answer and keep the connection, close it without a byte of answer, or hold it without
// answering until the client closes it. It sees what no ordinary server shows: whether the
// client sent a request again, and when the client closed a connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fstest {

class RawHttpPeer {
 public:
  enum class Action { Answer, CloseUnanswered, HoldUntilClientCloses };

  explicit RawHttpPeer(std::vector<Action> script) : script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~RawHttpPeer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  RawHttpPeer(const RawHttpPeer&) = delete;
  RawHttpPeer& operator=(const RawHttpPeer&) = delete;

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // The request lines and bodies received, in order ("POST /x" and its body).
  std::vector<std::pair<std::string, std::string>> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  int connections() const { return connections_; }
  // Held connections the client has closed.
  int closedByClient() const { return closedByClient_; }

 private:
  // Waits for the socket to be readable; false when the peer is stopping.
  bool readable(int fd) {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }

  void serve() {
    while (readable(listener_)) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      ++connections_;
      handle(fd);
      ::close(fd);
    }
  }

  // One connection: requests until the script closes it or the client does.
  void handle(int fd) {
    std::string in;
    for (;;) {
      std::size_t end;
      while ((end = in.find("\r\n\r\n")) == std::string::npos)
        if (!receive(fd, in)) return;
      std::size_t length = 0;
      const std::string head = in.substr(0, end);
      if (auto at = head.find("Content-Length:"); at != std::string::npos) length = std::stoul(head.substr(at + 15));
      while (in.size() < end + 4 + length)
        if (!receive(fd, in)) return;
      Action action;
      {
        std::lock_guard lock(mutex_);
        requests_.emplace_back(head.substr(0, head.find(" HTTP/")), in.substr(end + 4, length));
        action = requests_.size() <= script_.size() ? script_[requests_.size() - 1] : Action::Answer;
      }
      in.erase(0, end + 4 + length);
      if (action == Action::CloseUnanswered) return;
      if (action == Action::HoldUntilClientCloses) {
        while (receive(fd, in)) {
        }
        if (!stop_) ++closedByClient_;
        return;
      }
      const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 15\r\n\r\n{\"errorcode\":0}";
      if (::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) return;
    }
  }

  bool receive(int fd, std::string& into) {
    if (!readable(fd)) return false;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  std::vector<Action> script_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> closedByClient_{0};
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> requests_;
};

}  // namespace fstest
