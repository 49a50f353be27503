#pragma once
// The client's one HTTP engine: one libcurl multi handle on the main thread, driven by the
// main loop's socket watches and socket deadline (no thread hop per request), so every
// form request, file download and address lookup shares one connection pool and one
// policy (http and https only, redirects followed for GET and HEAD only, compressed
// answers accepted and inflated, loopback never through a proxy). Time-outs are not the
// engine's business: callers run them on MainLoop timers and cancel().
//
// A request whose body went out is never sent again by libcurl's own retry on a fresh
// connection (when a reused one died before any answer byte): the engine refuses that
// connection, and the transfer fails instead.
//
// Every answer is bounded: its body as the sink receives it (after inflating, so a small
// compressed body cannot grow without end) and its head. A longer one ends the transfer
// with End::tooLarge.
//
// Internal to platform/net; no libcurl type shows here.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::net::engine {

// The status and headers of the final answer (after any redirect that was followed).
struct Head {
  long status = 0;
  // The header lines of the answer as they came, each ending in CRLF; read them through
  // header().
  std::string lines;
  // The value of the first header of that name (any case), without surrounding blanks;
  // "" when absent.
  std::string header(std::string_view name) const;
};

// The longest body a transfer takes unless its call says otherwise: as large as the
// biggest request the server itself accepts.
inline constexpr std::size_t kDefaultMaxBodyBytes = std::size_t{32} << 20;
// The most header bytes of one answer kept (redirects and interim answers included).
inline constexpr std::size_t kMaxHeadBytes = std::size_t{256} << 10;

struct End {
  bool complete = false;  // the whole answer arrived
  bool tooLarge = false;  // the body or the head passed its bound
  bool stopped = false;   // a callback of the sink stopped the transfer
  bool badScheme = false; // a redirect pointed at a scheme other than http or https
  std::string error;      // why the transfer failed, when it did
};

// Told about one transfer, on the main thread, from inside the main loop's socket work.
class Sink {
 public:
  virtual ~Sink() = default;
  // Once, before the first byte of the body (or at the end of an answer without one).
  // Returning false stops the transfer.
  virtual bool onHead(const Head& head) { return true; }
  // A piece of the (inflated) body. Returning false stops the transfer.
  virtual bool onBody(const char* data, std::size_t size) = 0;
  // The last call, unless the transfer was cancelled first.
  virtual void onEnd(const End& end) = 0;
};

struct Call {
  std::string url;
  std::string method = "GET";
  std::vector<std::string> headers;  // "Name: value"
  std::string body;                  // sent for every method but GET and HEAD
  bool compressed = true;            // ask for gzip or deflate (the stored bytes otherwise)
  // The longest body taken, counted as the sink receives it; 0: no bound (for a body
  // that goes to a file, asked for uncompressed).
  std::size_t maxBodyBytes = kDefaultMaxBodyBytes;
  // Bytes read from the socket at a time; 0: libcurl's default (16 KiB). libcurl reads up
  // to 100 of these for one ready socket, all in one main-loop turn, so a long body that
  // streams in at loopback speed asks for less to keep each turn short.
  long receiveBufferBytes = 0;
};

using TransferId = std::uint64_t;

// Queues the transfer; it starts on the main loop's next turn. Main thread only, like
// everything below. The engine holds the sink until its onEnd() has returned or the
// transfer was cancelled.
TransferId start(Call call, std::shared_ptr<Sink> sink);
// Stops the transfer and closes its connection (a half-used connection is never reused).
// When this returns, no callback of that transfer runs any more. Not for use from a sink.
void cancel(TransferId id);
// Closes the pooled connections (at once when no transfer runs, else once none does).
void closeIdleConnections();

// True for an absolute http or https URL with a host.
bool isFetchableURL(const std::string& url);

}  // namespace platform::net::engine
