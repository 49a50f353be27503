#pragma once
// A bare client connection to a loopback server, for tests that send exactly the bytes they
// mean, as slowly or as partly as they mean: half a head, a line without its end, nothing
// at all. It can come from another loopback address (127.0.0.2, ...), so one test plays
// two peers, and take little of an answer at a time (a small receive buffer), so that an
// answer it does not read waits in the server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fstest {

class RawHttpClient {
 public:
  explicit RawHttpClient(int port, const char* from = "127.0.0.1", int receiveBuffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ >= 0 && receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0)
      close();
  }
  ~RawHttpClient() { close(); }
  RawHttpClient(const RawHttpClient&) = delete;
  RawHttpClient& operator=(const RawHttpClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  // Says no more comes from this side (the request is whole); answers still come.
  void finishSending() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // False when the server no longer takes bytes (it closed the connection).
  bool send(std::string_view bytes) {
    while (fd_ >= 0 && !bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return fd_ >= 0;
  }

  // Sends what the socket takes at once of `bytes`: how many it took.
  std::size_t sendNow(std::string_view bytes) {
    const ssize_t n = fd_ >= 0 ? ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) : -1;
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  // Reads and drops what has come, `most` bytes at most: how many, or -1 once the
  // connection has ended.
  long dropNow(std::size_t most) {
    char buffer[16384];
    long dropped = 0;
    while (fd_ >= 0 && static_cast<std::size_t>(dropped) < most) {
      const std::size_t want = std::min(sizeof buffer, most - static_cast<std::size_t>(dropped));
      const ssize_t n = ::recv(fd_, buffer, want, MSG_DONTWAIT);
      const bool ended = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
      if (ended) return dropped > 0 ? dropped : -1;  // the end shows again on the next call
      if (n < 0) break;
      dropped += n;
    }
    return dropped;
  }

  struct Outcome {
    std::string received;  // every byte the server sent
    bool closed = false;   // the server closed the connection within the time given
  };
  // Everything the server sends until it closes the connection, waiting at most `seconds`.
  // With `drip`, one byte of it goes out each `drip` seconds meanwhile: a sender too slow
  // for any server.
  Outcome untilClosed(double seconds, std::string_view drip = {}, double dripEvery = 0.02) {
    Outcome out;
    const auto end = Clock::now() + toDuration(seconds);
    while (fd_ >= 0 && Clock::now() < end) {
      const double wait = drip.empty() ? remaining(end) : std::min(dripEvery, remaining(end));
      if (readable(wait)) {
        if (!receive(out.received)) {
          out.closed = true;
          break;
        }
      } else if (!drip.empty()) {
        send(drip.substr(0, 1));
        drip.remove_prefix(1);
      }
    }
    return out;
  }

  // One whole answer (head and a body of its Content-Length), or what came before the
  // server closed the connection or `seconds` passed; `in`: what came of it already.
  std::string answer(double seconds, std::string in = {}) {
    const auto end = Clock::now() + toDuration(seconds);
    while (fd_ >= 0 && Clock::now() < end && !whole(in))
      if (!readable(remaining(end)) || !receive(in)) break;
    return in;
  }

  // Whether something came (or the connection ended) within `seconds`; nothing is read.
  bool readable(double seconds) {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(seconds * 1000) + 1) > 0;
  }

  // What comes until an answer's head is whole (and any of its body with it).
  std::string head(double seconds) {
    std::string in;
    const auto end = Clock::now() + toDuration(seconds);
    while (fd_ >= 0 && Clock::now() < end && in.find("\r\n\r\n") == std::string::npos)
      if (!readable(remaining(end)) || !receive(in)) break;
    return in;
  }

  // Whether the server ends the connection (a close or a reset) within `seconds`, seen
  // without reading what it sent.
  bool hungUp(double seconds) {
    pollfd p{fd_, POLLRDHUP, 0};
    return fd_ >= 0 && ::poll(&p, 1, static_cast<int>(seconds * 1000) + 1) > 0 &&
           (p.revents & (POLLHUP | POLLERR | POLLRDHUP)) != 0;
  }

  // The status of an answer's text ("HTTP/1.1 414 ..." -> 414), 0 without one.
  static int status(const std::string& answer) {
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return 0;
    return std::atoi(answer.substr(9, 3).c_str());
  }
  static std::string body(const std::string& answer) {
    const auto end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
  }

 private:
  using Clock = std::chrono::steady_clock;
  static Clock::duration toDuration(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  }
  static double remaining(Clock::time_point end) {
    return std::max(0.0, std::chrono::duration<double>(end - Clock::now()).count());
  }
  // False at the end of the connection (closed or reset).
  bool receive(std::string& into) {
    char buffer[16384];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  static bool whole(const std::string& in) {
    const auto end = in.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    // Looked for in the head only: the body may be megabytes, and this runs at every read.
    const std::string_view head(in.data(), end);
    std::size_t length = 0;
    for (const char* name : {"Content-Length: ", "content-length: "})
      if (auto at = head.find(name); at != std::string_view::npos) length = std::stoul(in.substr(at + 16, 20));
    return in.size() >= end + 4 + length;
  }

  int fd_ = -1;
};

}  // namespace fstest
