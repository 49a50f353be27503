#include "server/connections.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/eventfd.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/routes.h"

namespace standin {

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration toDuration(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
}

int millisecondsUntil(Clock::time_point until) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// After a request or answer this large, freed memory goes back to the system: the
// allocator would otherwise keep the peak of every worker's arena for good.
constexpr std::size_t kTrimAfterBytes = 1u << 20;
// What a refusal reads of a request it leaves unread before closing, so that the close
// does not reset the connection under the answer.
constexpr std::size_t kMostDrainedBytes = 256u << 10;
// What the poller reads of one connection each time it turns to it, so that one fast
// sender does not keep it from the others.
constexpr std::size_t kReadPerTurn = 1u << 20;
constexpr std::size_t kReadChunk = 64u << 10;
// What is sent of one answer each time it is turned to, for the same reason.
constexpr std::size_t kSendPerTurn = 1u << 20;

// The HTTP layer hands over each accepted connection through its task queue; adopting one
// only registers it, so it runs at once on the accepting thread.
class HandOver : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

// Waits until `fd` is ready for `events`; false when `until` passes or the server stops
// first.
bool waitFor(int fd, short events, Clock::time_point until, int stopFd) {
  for (;;) {
    pollfd p[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
    const int n = ::poll(p, 2, millisecondsUntil(until));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || p[1].revents) return false;
    if (p[0].revents) return true;
  }
}

std::string addressText(const sockaddr_storage& a, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (a.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  return text;
}

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

const char* reasonOf(int status) {
  switch (status) {
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    default: return "Bad Request";
  }
}

// sendfile has no MSG_NOSIGNAL: the threads that send keep SIGPIPE blocked, and take back
// at once the one a closed connection raised, so that it never ends the process.
void blockPipeSignal() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

void takeBackPipeSignal() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  const timespec now{};
  while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
  }
}

// A piece of an answer the client has not taken yet: bytes in memory, or part of a file.
struct Piece {
  std::string bytes;
  std::size_t taken = 0;
  FilePart part;       // with a file: the piece is this part of it
  bool spool = false;  // the file is the answer's own, written as it was made
};

// A file without a name, gone once closed, for what an answer cannot keep in memory.
std::shared_ptr<const OpenFile> anonymousFile() {
  std::error_code error;
  const std::string folder = std::filesystem::temp_directory_path(error).string();
  if (error) return nullptr;
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::string name = folder + "/fieldstaff-answer-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
  }
  return fd < 0 ? nullptr : std::make_shared<const OpenFile>(fd);
}

struct Connection {
  int fd = -1;
  std::string peer;
  int peerPort = 0;
  std::string in;  // received and not yet handed to the HTTP layer, from `inOffset`
  std::size_t inOffset = 0;
  // The head of the request being received (from the start of `in`), as far as it has
  // been looked at.
  std::size_t scanned = 0;
  std::size_t lineStart = 0;
  bool firstLine = true;
  std::optional<Clock::time_point> requestDeadline;  // set by the request's first byte
  // Once the head is whole: the bytes of head and body together, and when the body began
  // to come (when it had not all come with the head).
  std::optional<std::size_t> requestBytes;
  std::size_t headBytes = 0;
  std::optional<Clock::time_point> bodyStart;
  // Whether the body may be read (it has its room, or needs none), and the room it holds.
  bool admitted = false;
  std::size_t room = 0;
  Clock::time_point parkedUntil;
  bool registered = false;  // with the poller
  bool counted = true;      // in its peer's count of connections
  bool closeAfterAnswer = false;

  // The answer: what the client has not taken yet, in order, and how much of it is held in
  // memory against the bound; a file part a route gave to follow the head.
  std::deque<Piece> out;
  std::size_t outHeld = 0;
  std::optional<FilePart> bodyFromFile;
  Clock::time_point answerStart;
  // Bytes of the answer handed to the system, and those of them the client has taken (as
  // last seen, and when it last took more): the system holds megabytes between the two.
  std::uint64_t answerHanded = 0;
  std::uint64_t answerTaken = 0;
  Clock::time_point lastTaken;
  bool closeWhenSent = false;
  bool gentle = false;   // the request was not read to the end: the close must not reset it
  bool inSending = false;  // counted among the answers being sent

  std::size_t buffered() const { return in.size() - inOffset; }
  bool sending() const { return !out.empty(); }

  // What is left in the buffer starts the next request.
  void nextRequest(double readTimeout) {
    in.erase(0, inOffset);
    // A large body's buffer is not kept for the small requests that follow.
    if (in.capacity() > kTrimAfterBytes) in.shrink_to_fit();
    inOffset = scanned = lineStart = 0;
    firstLine = true;
    requestDeadline.reset();
    requestBytes.reset();
    headBytes = 0;
    bodyStart.reset();
    admitted = false;
    if (!in.empty()) requestDeadline = Clock::now() + toDuration(readTimeout);
  }
};

// How far the head of the request being received has come.
struct HeadScan {
  enum class State { Incomplete, Ready, LineTooLong, TooLong };
  State state = State::Incomplete;
  std::size_t size = 0;      // Ready: its bytes
  bool inFirstLine = false;  // LineTooLong: the request line
};

// Looks at what has come since the last look: a whole head, one past a limit, or one
// still coming. A head ends at its first empty line after the request line.
HeadScan scanHead(Connection& c) {
  const std::string& in = c.in;
  for (; c.scanned < in.size(); ++c.scanned) {
    if (in[c.scanned] != '\n') continue;
    const std::size_t length = c.scanned + 1 - c.lineStart;
    if (length > kMaxHeadLineBytes) break;
    if (!c.firstLine && length == 2 && in[c.lineStart] == '\r') return {HeadScan::State::Ready, c.scanned + 1};
    c.firstLine = false;
    c.lineStart = c.scanned + 1;
  }
  // A line that has not ended by the limit is over it.
  if (c.scanned - c.lineStart >= kMaxHeadLineBytes) return {HeadScan::State::LineTooLong, 0, c.firstLine};
  if (in.size() >= kMaxHeadBytes) return {HeadScan::State::TooLong};
  return {};
}

// What the head of a request says about what follows it.
struct Head {
  enum class Outcome { Ready, Closed, TimedOut, LineTooLong, TooLong };
  Outcome outcome = Outcome::Closed;
  bool inFirstLine = false;  // where a line was too long
  std::size_t size = 0;
  std::optional<std::uint64_t> contentLength;  // nothing: none, or not a number
  bool framed = true;  // the body's end is known (no chunks, no unreadable length)
  bool chunked = false;  // a Transfer-Encoding: the body's length is not said up front
};

// Content-Length and Transfer-Encoding of the head at the start of `in`, as far as the
// connection needs them: whether a declared body is too large, and where the request ends.
void readFraming(std::string_view in, Head& head) {
  std::string_view text = in.substr(0, head.size);
  text.remove_prefix(text.find('\n') + 1);
  bool haveLength = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon), value = trimmed(line.substr(colon + 1));
    if (sameName(name, "Transfer-Encoding")) {
      head.framed = false;
      head.chunked = true;
    } else if (sameName(name, "Content-Length") && !haveLength) {
      haveLength = true;
      std::uint64_t n = 0;
      bool digits = !value.empty();
      for (const char ch : value) {
        if (ch < '0' || ch > '9') digits = false;
        else n = n > (UINT64_MAX - 9) / 10 ? UINT64_MAX : n * 10 + static_cast<std::uint64_t>(ch - '0');
      }
      if (digits) head.contentLength = n;
      else head.framed = false;
    }
  }
}

// How much of its request a connection holds: part of the head, a whole head and part of
// the body, or all a worker needs (a whole request, or a head it refuses without reading on).
enum class Arrival { Head, Body, Whole };

Arrival arrival(Connection& c, std::size_t maxBodyBytes) {
  const HeadScan scan = scanHead(c);
  if (scan.state == HeadScan::State::Incomplete) return Arrival::Head;
  if (scan.state != HeadScan::State::Ready) return Arrival::Whole;
  if (!c.requestBytes) {
    Head head;
    head.size = scan.size;
    readFraming(c.in, head);
    c.headBytes = scan.size;
    const bool bodyFollows = head.framed && head.contentLength && *head.contentLength <= maxBodyBytes;
    c.requestBytes = scan.size + (bodyFollows ? static_cast<std::size_t>(*head.contentLength) : 0);
  }
  if (c.in.size() >= *c.requestBytes) return Arrival::Whole;
  if (!c.bodyStart) c.bodyStart = Clock::now();
  return Arrival::Body;
}

// The answer that refuses a request, with the envelope; the connection closes after it.
std::string refusal(int status, const std::string& msg) {
  const Reply r = envelope(3, msg);
  return "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) + "\r\nContent-Type: " + r.contentType +
         "\r\nContent-Length: " + std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body;
}

// Ends a connection after an answer without resetting it under the answer: the peer is
// told no more comes, and what it already sent is read away.
void closeGently(int fd) {
  ::shutdown(fd, SHUT_WR);
  char sink[16384];
  for (std::size_t drained = 0; drained < kMostDrainedBytes;) {
    const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
    if (n <= 0) break;
    drained += static_cast<std::size_t>(n);
  }
}

// What connections hold in memory for request bodies and unsent answers, against the
// bound; changed under `mutex`, the connections' own.
struct Room {
  std::mutex& mutex;
  std::size_t limit;
  std::size_t held = 0;
  std::size_t most = 0;

  void take(std::size_t n) {
    held += n;
    most = std::max(most, held);
  }
  // A body larger than the bound is read when it is alone.
  bool fitsBody(std::size_t n) const { return held + n <= limit || held == 0; }
  // Room for `n` bytes of an answer, taken when they fit.
  bool takeForAnswer(std::size_t n) {
    std::lock_guard lock(mutex);
    if (held + n > limit) return false;
    take(n);
    return true;
  }
};

// One turn of sending an answer: the bytes the client took, the bytes of memory that then
// went, and whether the connection broke.
struct Turn {
  std::size_t taken = 0;
  std::size_t freed = 0;
  bool broken = false;
};

// Sends what the socket takes of the answer's pieces, up to kSendPerTurn, without waiting.
Turn sendSome(Connection& c) {
  Turn t;
  while (!c.out.empty() && t.taken < kSendPerTurn) {
    Piece& p = c.out.front();
    const std::size_t most = kSendPerTurn - t.taken;
    ssize_t n = 0;
    if (p.part.file) {
      if (p.part.length == 0) {
        c.out.pop_front();
        continue;
      }
      auto at = static_cast<off_t>(p.part.offset);
      n = ::sendfile(c.fd, p.part.file->fd(), &at,
                     static_cast<std::size_t>(std::min<std::uint64_t>(p.part.length, most)));
      if (n == 0) {  // the file is shorter than its answer said
        t.broken = true;
        break;
      }
    } else {
      n = ::send(c.fd, p.bytes.data() + p.taken, std::min(p.bytes.size() - p.taken, most), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) takeBackPipeSignal();
      t.broken = errno != EAGAIN && errno != EWOULDBLOCK;
      break;
    }
    const auto moved = static_cast<std::size_t>(n);
    t.taken += moved;
    if (p.part.file) {
      p.part.offset += moved;
      p.part.length -= moved;
      if (p.part.length == 0) c.out.pop_front();
    } else if ((p.taken += moved) == p.bytes.size()) {
      t.freed += p.bytes.size();
      c.out.pop_front();
    }
  }
  c.answerHanded += t.taken;
  return t;
}

// One request's reading and its answer's writing on a connection, as the HTTP layer sees
// them. Writing never waits for the client: what it does not take at once stays with the
// connection for the poller to send.
class RequestStream : public httplib::Stream {
 public:
  RequestStream(Connection& c, Clock::time_point deadline, Room& room, int stopFd)
      : c_(c), deadline_(deadline), room_(room), stopFd_(stopFd) {}

  // Reads until the head is whole (the poller has mostly read it already) and checks it
  // against its limits. The head stays buffered for the HTTP layer to read.
  Head readHead() {
    Head head;
    for (;;) {
      const HeadScan scan = scanHead(c_);
      switch (scan.state) {
        case HeadScan::State::Ready:
          head.outcome = Head::Outcome::Ready;
          head.size = scan.size;
          readFraming(c_.in, head);
          headLeft_ = head.size;
          return head;
        case HeadScan::State::LineTooLong:
          head.outcome = Head::Outcome::LineTooLong;
          head.inFirstLine = scan.inFirstLine;
          return head;
        case HeadScan::State::TooLong: head.outcome = Head::Outcome::TooLong; return head;
        case HeadScan::State::Incomplete: break;
      }
      const ssize_t n = receiveMore();
      if (n <= 0) {
        head.outcome = n < 0 && timedOut_ && !c_.in.empty() ? Head::Outcome::TimedOut : Head::Outcome::Closed;
        return head;
      }
    }
  }

  bool is_readable() const override {
    return c_.buffered() > 0 || waitFor(c_.fd, POLLIN, deadline_, stopFd_);
  }
  bool is_writable() const override { return true; }

  ssize_t read(char* ptr, std::size_t size) override {
    std::size_t n = 0;
    if (c_.buffered() > 0) {
      n = std::min(size, c_.buffered());
      std::memcpy(ptr, c_.in.data() + c_.inOffset, n);
      c_.inOffset += n;
      // A large request's buffer goes once the HTTP layer has taken all of it.
      if (c_.buffered() == 0 && c_.in.capacity() > kTrimAfterBytes) {
        std::string().swap(c_.in);
        c_.inOffset = 0;
      }
    } else {
      const ssize_t got = receive(ptr, size);
      if (got <= 0) return got;
      n = static_cast<std::size_t>(got);
    }
    const std::size_t ofHead = std::min(n, headLeft_);
    headLeft_ -= ofHead;
    bodyBytes_ += n - ofHead;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, std::size_t size) override {
    std::size_t sent = 0;
    while (c_.out.empty() && sent < size) {
      const ssize_t n = ::send(c_.fd, ptr + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) sent += static_cast<std::size_t>(n);
      else if (n < 0 && errno == EINTR) continue;
      else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      else return -1;
    }
    c_.answerHanded += sent;
    if (sent < size && !keep(ptr + sent, size - sent)) return -1;
    written_ += size;
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = c_.peer;
    port = c_.peerPort;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    port = 0;
    ip = ::getsockname(c_.fd, reinterpret_cast<sockaddr*>(&a), &len) == 0 ? addressText(a, port) : std::string();
  }
  socket_t socket() const override { return c_.fd; }

  bool timedOut() const { return timedOut_; }
  std::uint64_t bodyBytes() const { return bodyBytes_; }
  std::uint64_t bytesMoved() const { return bodyBytes_ + written_; }
  bool wroteNothing() const { return written_ == 0; }

 private:
  // Appends what arrives next to the buffer: its size, 0 at the end of the connection, -1
  // when the time is up or the server stops.
  ssize_t receiveMore() {
    char chunk[16384];
    const ssize_t n = receive(chunk, sizeof chunk);
    if (n > 0) c_.in.append(chunk, static_cast<std::size_t>(n));
    return n;
  }

  // Keeps what the client has not taken for later: in memory while there is room, else in
  // a file of the answer's own.
  bool keep(const char* data, std::size_t size) {
    if (room_.takeForAnswer(size)) {
      if (c_.out.empty() || c_.out.back().part.file) c_.out.emplace_back();
      c_.out.back().bytes.append(data, size);
      c_.outHeld += size;
      return true;
    }
    if (c_.out.empty() || !c_.out.back().spool) {
      auto file = anonymousFile();
      if (!file) return false;
      c_.out.emplace_back();
      c_.out.back().part.file = std::move(file);
      c_.out.back().spool = true;
    }
    FilePart& part = c_.out.back().part;
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = ::write(part.file->fd(), data + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
      part.length += static_cast<std::uint64_t>(n);
    }
    return true;
  }

  ssize_t receive(char* ptr, std::size_t size) {
    for (;;) {
      if (!waitFor(c_.fd, POLLIN, deadline_, stopFd_)) {
        timedOut_ = Clock::now() >= deadline_;
        return -1;
      }
      const ssize_t n = ::recv(c_.fd, ptr, size, 0);
      if (n >= 0) return n;
      if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    }
  }

  Connection& c_;
  Clock::time_point deadline_;
  Room& room_;
  int stopFd_;
  std::size_t headLeft_ = 0;
  std::uint64_t bodyBytes_ = 0;
  std::uint64_t written_ = 0;
  bool timedOut_ = false;
};

// Connections waiting in the poller, soonest deadline first, and the same for each peer:
// a full peer's idle connection is looked for among its own alone.
class Parked {
 public:
  using Entry = std::pair<Clock::time_point, Connection*>;
  using Set = std::set<Entry>;

  Set::const_iterator begin() const { return all_.begin(); }
  Set::const_iterator end() const { return all_.end(); }
  bool empty() const { return all_.empty(); }
  void emplace(Clock::time_point until, Connection* c) {
    all_.emplace(until, c);
    byPeer_[c->peer].emplace(until, c);
  }
  std::size_t erase(const Entry& e) {
    if (!all_.erase(e)) return 0;
    const auto peer = byPeer_.find(e.second->peer);
    peer->second.erase(e);
    if (peer->second.empty()) byPeer_.erase(peer);
    return 1;
  }
  void erase(Set::const_iterator it) { erase(Entry(*it)); }
  void clear() {
    all_.clear();
    byPeer_.clear();
  }
  // The peer's connections, soonest deadline first; empty for a peer with none parked.
  const Set& ofPeer(const std::string& peer) const {
    static const Set kNone;
    const auto it = byPeer_.find(peer);
    return it == byPeer_.end() ? kNone : it->second;
  }

 private:
  Set all_;
  std::map<std::string, Set> byPeer_;
};

std::atomic<std::uint64_t> gLookedAtToRetire{0};

// What the worker on this thread serves, for the route handlers it calls.
thread_local Connection* tServing = nullptr;
thread_local const RequestStream* tReading = nullptr;

}  // namespace

struct Connections::Impl {
  Impl(Connections& o, Limits l) : owner(o), limits(l) {}

  Connections& owner;
  Limits limits;
  int epollFd = -1;
  int stopFd = -1;  // readable once the server stops
  int wakeFd = -1;  // wakes the poller for an earlier deadline

  mutable std::mutex mutex;
  Room room{mutex, limits.maxHeldBytes};
  std::condition_variable readyCv;
  std::deque<Connection*> ready;  // has bytes to read; waits for a worker
  Parked parked;
  // Heads whose bodies wait, unread, for room, in the order they came.
  std::deque<Connection*> waiting;
  std::size_t sendingAnswers = 0;
  // Idle connections given up for newer ones of their peer; the poller closes them, so
  // that no event it has already taken names a connection that is gone.
  std::vector<Connection*> retired;
  std::map<std::string, std::size_t> perPeer;
  bool stopping = true;
  std::thread poller;
  std::vector<std::thread> workers;

  void adopt(int fd) {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    int port = 0;
    const std::string peer =
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0 ? addressText(a, port) : std::string();
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::lock_guard lock(mutex);
    auto& count = perPeer[peer];
    // A full peer (many people behind one address) gives up its oldest idle connection
    // for the new one; when every one of them is mid-request, the new one is refused.
    if (!stopping && count >= limits.maxConnectionsPerPeer) retireOldestIdle(peer, count);
    if (stopping || count >= limits.maxConnectionsPerPeer) {
      if (count == 0) perPeer.erase(peer);
      ::close(fd);
      return;
    }
    ++count;
    auto* c = new Connection;
    c->fd = fd;
    c->peer = peer;
    c->peerPort = port;
    park(c);
  }

  // With `mutex` held: the peer's connection that has waited longest for its next request
  // leaves the peer's count and goes to the poller to be closed.
  void retireOldestIdle(const std::string& peer, std::size_t& count) {
    for (const auto& entry : parked.ofPeer(peer)) {
      ++gLookedAtToRetire;
      Connection* c = entry.second;
      char next;
      if (c->requestDeadline || ::recv(c->fd, &next, 1, MSG_PEEK | MSG_DONTWAIT) > 0) continue;
      parked.erase(Parked::Entry(entry));
      c->counted = false;
      --count;
      retired.push_back(c);
      const std::uint64_t one = 1;
      [[maybe_unused]] auto n = ::write(wakeFd, &one, sizeof one);
      return;
    }
  }

  // With `mutex` held. The connection waits without a worker: for its next request, or the
  // rest of one, until the request's deadline or for `idleTimeout`, a body also keeping to
  // the floor; or for its client to take more of its answer, within `writeTimeout` and the
  // same floor.
  void park(Connection* c) {
    std::uint32_t events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    if (c->sending()) {
      if (!c->inSending) ++sendingAnswers;
      c->inSending = true;
      clientTookMore(c);
      c->parkedUntil = c->lastTaken + toDuration(limits.writeTimeout);
      if (limits.minBodyRate > 0)
        c->parkedUntil = std::min(c->parkedUntil, floorDeadline(c->answerStart, c->answerTaken));
      events = EPOLLOUT | EPOLLONESHOT;
    } else {
      c->parkedUntil = c->requestDeadline.value_or(Clock::now() + toDuration(limits.idleTimeout));
      if (c->bodyStart && limits.minBodyRate > 0)
        c->parkedUntil = std::min(c->parkedUntil, floorDeadline(*c->bodyStart, c->in.size() - c->headBytes));
    }
    parked.emplace(c->parkedUntil, c);
    epoll_event ev{};
    ev.events = events;
    ev.data.ptr = c;
    ::epoll_ctl(epollFd, c->registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c->fd, &ev);
    c->registered = true;
    if (parked.begin()->second == c) {
      const std::uint64_t one = 1;
      [[maybe_unused]] auto n = ::write(wakeFd, &one, sizeof one);
    }
  }

  // Whether the client has taken more of its answer since last seen. What the system has
  // been handed and not yet taken counts for nothing: the socket may take a piece of it
  // again only seconds after the client began taking it.
  bool clientTookMore(Connection* c) {
    int unsent = 0;
    if (::ioctl(c->fd, SIOCOUTQ, &unsent) != 0) unsent = 0;
    const std::uint64_t took =
        c->answerHanded - std::min(c->answerHanded, static_cast<std::uint64_t>(std::max(unsent, 0)));
    if (took <= c->answerTaken) return false;
    c->answerTaken = took;
    c->lastTaken = Clock::now();
    return true;
  }

  // A body, sent or taken, that began at `start` and has moved `moved` bytes must move its
  // next by then: at `minBodyRate` once `bodyGrace` has passed.
  Clock::time_point floorDeadline(Clock::time_point start, std::uint64_t moved) const {
    return start + toDuration(limits.bodyGrace + static_cast<double>(moved) / limits.minBodyRate);
  }

  // With `mutex` held.
  void drop(Connection* c) {
    ::close(c->fd);
    if (c->counted) {
      auto it = perPeer.find(c->peer);
      if (it != perPeer.end() && --it->second == 0) perPeer.erase(it);
    }
    if (c->inSending) --sendingAnswers;
    giveBack(c->room + c->outHeld);
    delete c;
  }

  // With `mutex` held: memory that went leaves room for bodies that wait.
  void giveBack(std::size_t n) {
    if (n == 0) return;
    room.held -= n;
    admitWaiting();
  }

  // With `mutex` held: whether the connection's body may be read now. A small one may; a
  // larger one once there is room for all of it, after those that came before it.
  bool admit(Connection* c) {
    const std::size_t body = c->requestBytes ? *c->requestBytes - c->headBytes : 0;
    if (body > kSmallBodyBytes) {
      if (!waiting.empty() || !room.fitsBody(body)) return false;
      room.take(body);
      c->room = body;
    }
    c->admitted = true;
    return true;
  }

  // With `mutex` held: bodies that waited are read, in order, while there is room; their
  // time runs from now, the wait having been the server's.
  void admitWaiting() {
    while (!stopping && !waiting.empty()) {
      Connection* c = waiting.front();
      const std::size_t body = *c->requestBytes - c->headBytes;
      if (!room.fitsBody(body)) return;
      waiting.pop_front();
      room.take(body);
      c->room = body;
      c->admitted = true;
      const auto now = Clock::now();
      c->requestDeadline = now + toDuration(limits.readTimeout);
      c->bodyStart = now;
      park(c);
    }
  }

  // With `mutex` held: the answer is all sent. The connection closes, or goes on to its
  // next request.
  void answered(Connection* c) {
    if (c->inSending) --sendingAnswers;
    c->inSending = false;
    if (c->closeWhenSent || stopping) {
      if (c->gentle) closeGently(c->fd);
      drop(c);
      return;
    }
    c->nextRequest(limits.readTimeout);
    // A request sent behind this one is answered at once when it is here whole.
    if (arrival(*c, limits.maxBodyBytes) == Arrival::Whole) {
      ready.push_back(c);
      readyCv.notify_one();
    } else {
      park(c);
    }
  }

  void poll() {
    std::vector<epoll_event> events(64);
    std::vector<std::pair<Connection*, std::uint32_t>> arriving;
    for (;;) {
      int timeout = -1;
      {
        std::lock_guard lock(mutex);
        if (stopping) return;
        if (!parked.empty()) timeout = millisecondsUntil(parked.begin()->first);
      }
      const int n = ::epoll_wait(epollFd, events.data(), static_cast<int>(events.size()), timeout);
      arriving.clear();
      {
        std::lock_guard lock(mutex);
        for (int i = 0; i < n; ++i) {
          auto* c = static_cast<Connection*>(events[static_cast<std::size_t>(i)].data.ptr);
          if (c == nullptr) {
            std::uint64_t count;
            [[maybe_unused]] auto r = ::read(wakeFd, &count, sizeof count);
          } else if (parked.erase({c->parkedUntil, c})) {
            const std::uint32_t happened = events[static_cast<std::size_t>(i)].events;
            arriving.emplace_back(c, happened);
          }
        }
      }
      // Taken out of the parked set, these are the poller's alone until handed on.
      for (const auto& [c, happened] : arriving) c->sending() ? sent(c, happened) : arrived(c);
      std::lock_guard lock(mutex);
      for (Connection* c : retired) drop(c);
      retired.clear();
      const auto now = Clock::now();
      while (!parked.empty() && parked.begin()->first <= now) {
        Connection* c = parked.begin()->second;
        parked.erase(parked.begin());
        if (c->sending()) {
          // One that took more meanwhile is looked at again later.
          if (clientTookMore(c)) {
            park(c);
            continue;
          }
          // A client too slow to take its answer is cut off with a reset, which also frees
          // what the system holds for it.
          const linger reset{1, 0};
          ::setsockopt(c->fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        } else if (c->requestDeadline) {
          // Part of a request, and no more of it in time.
          const std::string answer = refusal(408, "请求超时");
          ::send(c->fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
          closeGently(c->fd);
        }
        drop(c);
      }
    }
  }

  // Bytes have come on a parked connection: they join its buffer, and a whole request
  // (or a head past its limits) goes to a worker; part of one waits for the rest, holding
  // no worker however slowly it comes.
  void arrived(Connection* c) {
    bool ended = false;
    for (std::size_t got = 0; got < kReadPerTurn;) {
      const Arrival sofar = arrival(*c, limits.maxBodyBytes);
      if (sofar != Arrival::Head && !c->admitted) {
        std::lock_guard lock(mutex);
        if (!admit(c)) {
          // Not read on (the poller stops watching it) until there is room.
          if (stopping) drop(c);
          else waiting.push_back(c);
          return;
        }
      }
      if (sofar == Arrival::Whole) break;
      // Straight into the buffer, which has room for the whole request once its head is
      // read (only what arrives is touched), and never past the request's end.
      if (sofar == Arrival::Body && c->in.capacity() < *c->requestBytes) c->in.reserve(*c->requestBytes);
      const std::size_t want =
          sofar == Arrival::Body ? std::min(kReadChunk, *c->requestBytes - c->in.size()) : kReadChunk;
      const std::size_t before = c->in.size();
      c->in.resize(before + want);
      const ssize_t n = ::recv(c->fd, c->in.data() + before, want, MSG_DONTWAIT);
      c->in.resize(before + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
      if (n > 0) {
        got += static_cast<std::size_t>(n);
        if (!c->requestDeadline) c->requestDeadline = Clock::now() + toDuration(limits.readTimeout);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
      break;
    }
    const bool whole = arrival(*c, limits.maxBodyBytes) == Arrival::Whole;
    std::lock_guard lock(mutex);
    if (whole) {
      // A whole request the peer then stopped sending after is still answered.
      ready.push_back(c);
      readyCv.notify_one();
    } else if (ended || stopping) {
      drop(c);
    } else {
      park(c);
    }
  }

  void work() {
    for (;;) {
      Connection* c = nullptr;
      {
        std::unique_lock lock(mutex);
        readyCv.wait(lock, [&] { return stopping || !ready.empty(); });
        if (stopping) return;
        c = ready.front();
        ready.pop_front();
      }
      serve(c);
    }
  }

  // The client took more of its answer, or can, or is gone: a connection reset under a
  // sendfile only says "try again", so its hang-up ends it.
  void sent(Connection* c, std::uint32_t happened) {
    const bool gone = happened & (EPOLLHUP | EPOLLERR);
    const Turn t = gone ? Turn{} : sendSome(*c);
    std::lock_guard lock(mutex);
    c->outHeld -= t.freed;
    giveBack(t.freed);
    if (gone || t.broken || stopping) drop(c);
    else if (c->sending()) park(c);
    else answered(c);
  }

  // Answers the connection's request; what the client does not take at once is sent
  // without the worker.
  void serve(Connection* c) {
    tServing = c;
    const bool keep = serveOne(*c);
    tServing = nullptr;
    const Turn t = sendSome(*c);
    std::lock_guard lock(mutex);
    c->outHeld -= t.freed;
    giveBack(c->room + t.freed);
    c->room = 0;
    c->closeWhenSent = !keep;
    if (t.broken || stopping) drop(c);
    else if (c->sending()) park(c);
    else answered(c);
  }

  // One request: true when the connection stays open for another.
  bool serveOne(Connection& c) {
    const auto now = Clock::now();
    const auto deadline = c.requestDeadline.value_or(now + toDuration(limits.readTimeout));
    RequestStream stream(c, deadline, room, stopFd);
    c.answerStart = c.lastTaken = now;
    c.answerHanded = c.answerTaken = 0;
    c.gentle = false;
    c.bodyFromFile.reset();
    const Head head = stream.readHead();
    switch (head.outcome) {
      case Head::Outcome::Closed: return false;
      case Head::Outcome::TimedOut: return refuse(c, stream, 408, "请求超时");
      case Head::Outcome::LineTooLong: return refuse(c, stream, head.inFirstLine ? 414 : 431, "请求无效");
      case Head::Outcome::TooLong: return refuse(c, stream, 431, "请求无效");
      case Head::Outcome::Ready: break;
    }
    if (head.contentLength && *head.contentLength > limits.maxBodyBytes)
      return refuse(c, stream, 413, "请求内容过大");
    // A body whose length is not said up front could not be known whole before a worker
    // took it.
    if (!head.framed) return refuse(c, stream, head.chunked ? 411 : 400, "请求无效");
    c.closeAfterAnswer = false;
    bool closedByClient = false;
    tReading = &stream;
    const bool answered = owner.process_request(stream, !limits.keepAlive, closedByClient, nullptr);
    tReading = nullptr;
    if (answered && c.bodyFromFile && c.bodyFromFile->length > 0) {
      c.out.emplace_back();
      c.out.back().part = std::move(*c.bodyFromFile);
    }
    c.bodyFromFile.reset();
    if (!answered && stream.timedOut() && stream.wroteNothing()) refuse(c, stream, 408, "请求超时");
    if (stream.bytesMoved() >= kTrimAfterBytes) ::malloc_trim(0);
    return answered && limits.keepAlive && !closedByClient && !c.closeAfterAnswer && head.framed &&
           stream.bodyBytes() == head.contentLength.value_or(0);
  }

  // Answers with the envelope and `status` and ends the connection without reading the
  // rest of the request. Always false: the connection does not stay.
  bool refuse(Connection& c, RequestStream& stream, int status, const std::string& msg) {
    const std::string answer = refusal(status, msg);
    stream.write(answer.data(), answer.size());
    c.gentle = true;
    return false;
  }
};

Connections::Connections(Limits limits) : d_(std::make_unique<Impl>(*this, limits)) {
  new_task_queue = [] { return new HandOver; };
  set_payload_max_length(limits.maxBodyBytes);
  // Only what the answers' Keep-Alive header tells the client.
  set_keep_alive_timeout(static_cast<time_t>(std::max(1.0, limits.idleTimeout)));
}

Connections::~Connections() { close(); }

void Connections::open() {
  // The HTTP layer listens with a backlog of five: a burst of connections would wait for
  // the kernel's retries, seconds, before they were ever accepted.
  if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
  std::lock_guard lock(d_->mutex);
  if (!d_->stopping) return;
  d_->stopping = false;
  d_->epollFd = ::epoll_create1(EPOLL_CLOEXEC);
  d_->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  d_->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.ptr = nullptr;
  ::epoll_ctl(d_->epollFd, EPOLL_CTL_ADD, d_->wakeFd, &ev);
  d_->poller = std::thread([this] {
    blockPipeSignal();
    d_->poll();
  });
  for (std::size_t i = 0; i < std::max<std::size_t>(1, d_->limits.workers); ++i)
    d_->workers.emplace_back([this] {
      blockPipeSignal();
      d_->work();
    });
}

void Connections::close() {
  {
    std::lock_guard lock(d_->mutex);
    if (d_->stopping) return;
    d_->stopping = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto a = ::write(d_->stopFd, &one, sizeof one);
    [[maybe_unused]] auto b = ::write(d_->wakeFd, &one, sizeof one);
  }
  d_->readyCv.notify_all();
  d_->poller.join();
  for (auto& w : d_->workers) w.join();
  d_->workers.clear();
  std::lock_guard lock(d_->mutex);
  for (const auto& [until, c] : d_->parked) d_->drop(c);
  d_->parked.clear();
  for (auto* c : d_->ready) d_->drop(c);
  d_->ready.clear();
  for (auto* c : d_->retired) d_->drop(c);
  d_->retired.clear();
  for (auto* c : d_->waiting) d_->drop(c);
  d_->waiting.clear();
  for (int* fd : {&d_->epollFd, &d_->stopFd, &d_->wakeFd}) {
    ::close(*fd);
    *fd = -1;
  }
}

void Connections::closeAfterAnswer() {
  if (tServing) tServing->closeAfterAnswer = true;
}

bool Connections::readTimedOut() { return tReading && tReading->timedOut(); }

void Connections::sendAfterHead(FilePart part) {
  if (tServing) tServing->bodyFromFile = std::move(part);
}

ConnectionLoad Connections::load() const {
  std::lock_guard lock(d_->mutex);
  ConnectionLoad l;
  l.heldBytes = d_->room.held;
  l.mostHeldBytes = d_->room.most;
  l.waitingBodies = d_->waiting.size();
  l.sendingAnswers = d_->sendingAnswers;
  return l;
}

std::uint64_t Connections::lookedAtToRetire() { return gLookedAtToRetire.load(); }

bool Connections::process_and_close_socket(socket_t sock) {
  d_->adopt(sock);
  return true;
}

}  // namespace standin
