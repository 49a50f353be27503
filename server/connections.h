#pragma once
// The stand-in server's connections: the HTTP layer parses and routes, this decides who
// gets served and for how long.
// - A connection waiting for its (next) request holds no worker: one poller holds it, and
//   closes it after `idleTimeout` seconds without a byte. The poller also reads the
//   request as it comes, head and body, however slowly; a worker takes it once it is
//   whole (or once its head is refused).
// - A request must arrive whole, head and body, within `readTimeout` seconds of its first
//   byte, and its body must come at `minBodyRate` bytes a second or more once `bodyGrace`
//   seconds have passed since it began (a sender too slow for either gets 408). A body
//   must say its length (Content-Length): a chunked one gets 411.
// - An answer is sent without a worker: what the client does not take at once waits with
//   its connection, the poller sends it as the client takes it, and a body kept on disk is
//   sent from there in pieces (sendAfterHead). The client must take more of it at least
//   every `writeTimeout` seconds, and take it at `minBodyRate` once `bodyGrace` has passed
//   since the answer began; a slower one is cut off.
// - What connections hold in memory for request bodies and unsent answers stays within
//   `maxHeldBytes` in all. A body past kSmallBodyBytes is read only once there is room for
//   all of it (until then it waits, unread, and its time does not run); it keeps its room
//   until its request is answered. An unsent answer past the room left waits on disk.
// - The head is read and checked before anything else sees it: a line past
//   kMaxHeadLineBytes or a head past kMaxHeadBytes is refused (414, 431), as is a
//   declared body past `maxBodyBytes` (413), without reading on.
// - One peer (an address) holds at most `maxConnectionsPerPeer` connections. A new one
//   from a full peer takes the place of the peer's oldest connection waiting for its
//   next request; when none waits, the new one is closed.
#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "server/routes.h"

namespace standin {

// The longest line of a request's head, and the longest head, ends of lines included.
constexpr std::size_t kMaxHeadLineBytes = 8192;
constexpr std::size_t kMaxHeadBytes = 64u << 10;
// Bodies up to this size (a sign-in, a signed operation) are read at once, room or not.
constexpr std::size_t kSmallBodyBytes = 64u << 10;

// What the connections hold at a moment.
struct ConnectionLoad {
  std::size_t heldBytes = 0;      // for request bodies and unsent answers, in memory
  std::size_t mostHeldBytes = 0;  // the most held at once so far
  std::size_t waitingBodies = 0;  // bodies waiting, unread, for room
  std::size_t sendingAnswers = 0;  // answers the client has not taken whole, sent without a worker
};

class Connections : public httplib::Server {
 public:
  struct Limits {
    double idleTimeout = 5;
    double readTimeout = 30;
    double writeTimeout = 5;
    double minBodyRate = 1024;  // bytes a second; 0: no floor
    double bodyGrace = 5;
    std::size_t maxConnectionsPerPeer = 16;
    std::size_t workers = 32;
    std::size_t maxBodyBytes = 32u << 20;
    std::size_t maxHeldBytes = 128u << 20;
    bool keepAlive = false;  // false: every answer closes its connection
  };
  explicit Connections(Limits limits);
  ~Connections() override;

  // Around the HTTP layer's accept loop: open() after binding and before it runs, close()
  // after it ended (every connection then closes; requests being served finish first).
  void open();
  void close();

  // From a route's handler: the connection closes after this answer (its request was not
  // read to the end).
  static void closeAfterAnswer();
  // From a route's handler: whether reading the request ran past the read time-out.
  static bool readTimedOut();
  // From a route's handler: this part of a file follows the answer's head as its body (the
  // head must say its length).
  static void sendAfterHead(FilePart part);

  ConnectionLoad load() const;

  // Parked connections looked at, in every server of the program so far, to find one a
  // full peer gives up for a newcomer (for tests: only the peer's own are looked at).
  static std::uint64_t lookedAtToRetire();

 private:
  bool process_and_close_socket(socket_t sock) override;

  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace standin
