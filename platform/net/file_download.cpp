#include "platform/net/file_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/foundation/main_loop.h"
#include "platform/foundation/owner_only_file.h"
#include "platform/net/http_engine.h"

namespace platform::net {

namespace fs = std::filesystem;

namespace {

// Bytes read from the socket at a time (libcurl takes up to 100 reads for one ready socket).
constexpr long kReceiveBufferBytes = 4096;

// Temporary files written by running transfers: two transfers never share one.
std::set<std::string>& temporariesInUse() {
  static auto* inUse = new std::set<std::string>();
  return *inUse;
}

int g_running = 0;
std::uint64_t g_uniqueCounter = 0;

std::int64_t fileSize(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return 0;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : static_cast<std::int64_t>(size);
}

void removeQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

std::string readSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The first byte of a "bytes first-last/total" Content-Range, or -1.
std::int64_t contentRangeStart(const std::string& header) {
  if (header.rfind("bytes ", 0) != 0) return -1;
  std::int64_t first = 0;
  std::size_t i = 6;
  while (i < header.size() && header[i] == ' ') ++i;
  const std::size_t digits = i;
  for (; i < header.size() && header[i] >= '0' && header[i] <= '9'; ++i) {
    if (first > (INT64_MAX - 9) / 10) return -1;
    first = first * 10 + (header[i] - '0');
  }
  return i > digits && i < header.size() && header[i] == '-' ? first : -1;
}

std::int64_t contentLength(const std::string& header) {
  if (header.empty()) return -1;
  std::int64_t n = 0;
  for (char c : header) {
    if (c < '0' || c > '9' || n > (INT64_MAX - 9) / 10) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// What identifies the version of the file an answer carries: its strong ETag, else its
// Last-Modified; "" when it has neither (a weak ETag does not promise the same bytes).
std::string validatorOf(const engine::Head& head) {
  std::string etag = head.header("ETag");
  if (!etag.empty() && etag.rfind("W/", 0) != 0) return etag;
  return head.header("Last-Modified");
}

// How a transfer ended, as the engine saw it.
struct Outcome {
  enum class Kind { Complete, Transport, Restart, HttpStatus, File, Unexpected };
  Kind kind = Kind::Transport;
  int status = 0;
  std::int64_t total = 0;     // bytes in the temporary file
  std::int64_t expected = -1;
  bool resumed = false;
  std::string error;
};

}  // namespace

// One request of a download: writes the body into the temporary file as it arrives (in the
// main loop's socket work) and posts progress and the outcome to the main loop.
struct DownloadJob : engine::Sink {
  // Set before the transfer starts.
  std::function<void(std::int64_t, std::int64_t)> progress;  // posts to the main loop
  std::function<void(Outcome)> ended;                         // posts to the main loop
  std::string temporary;
  std::string validatorPath;
  std::int64_t offset = 0;  // bytes asked to be continued (0: the whole file)
  std::string validator;    // sent as If-Range with a continuation

  // While the transfer runs.
  int fd = -1;
  Outcome outcome;
  std::int64_t received = 0;

  ~DownloadJob() override {
    if (fd >= 0) ::close(fd);
  }

  bool stopWith(Outcome::Kind kind) {
    outcome.kind = kind;
    return false;
  }

  bool onHead(const engine::Head& head) override {
    outcome.status = static_cast<int>(head.status);
    const int status = outcome.status;
    if (status == 416 && offset > 0) return stopWith(Outcome::Kind::Restart);
    if (status < 200 || status > 299) return stopWith(Outcome::Kind::HttpStatus);
    int flags = O_WRONLY | O_CREAT;
    if (status == 206) {
      // Only the rest of the very file the partial one came from is appended.
      if (offset == 0) return stopWith(Outcome::Kind::Unexpected);
      const std::string etag = head.header("ETag");
      const bool otherFile = validator.front() == '"' && !etag.empty() && etag != validator;
      if (contentRangeStart(head.header("Content-Range")) != offset || otherFile)
        return stopWith(Outcome::Kind::Restart);
      flags |= O_APPEND;
      outcome.resumed = true;
    } else {
      // The whole file (also as the answer to a continuation): start it over, and keep what
      // identifies this version for a later continuation.
      offset = 0;
      flags |= O_TRUNC;
      const std::string v = validatorOf(head);
      if (v.empty()) removeQuietly(validatorPath);
      else if (!OwnerOnlyFile::write(validatorPath, v, OwnerOnlyFile::Durability::Cached))
        return stopWith(Outcome::Kind::File);
    }
    fd = OwnerOnlyFile::open(temporary, flags);
    if (fd < 0) return stopWith(Outcome::Kind::File);
    const std::int64_t length = contentLength(head.header("Content-Length"));
    outcome.expected = length >= 0 && head.header("Content-Encoding").empty() ? offset + length : -1;
    return true;
  }

  bool onBody(const char* data, std::size_t size) override {
    if (!OwnerOnlyFile::writeAll(fd, data, size)) return stopWith(Outcome::Kind::File);
    received += static_cast<std::int64_t>(size);
    progress(offset + received, outcome.expected);
    return true;
  }

  void onEnd(const engine::End& end) override {
    if (fd >= 0 && ::close(fd) != 0 && end.complete) outcome.kind = Outcome::Kind::File;
    else if (end.complete) outcome.kind = Outcome::Kind::Complete;
    else if (!end.stopped) outcome.kind = Outcome::Kind::Transport;
    fd = -1;
    outcome.total = offset + received;
    outcome.error = end.error;
    if (outcome.kind == Outcome::Kind::Complete && outcome.expected >= 0 && outcome.total != outcome.expected) {
      outcome.kind = Outcome::Kind::Transport;
      outcome.error = "body ended early";
    }
    ended(std::move(outcome));
  }
};

struct FileDownload::Impl : std::enable_shared_from_this<Impl> {
  // Settings.
  std::string url;
  std::string destination;
  std::string requestedTemporary;
  double timeout = 60;
  bool resumable = true;
  bool hasOwner = false;
  std::weak_ptr<const void> owner;
  ProgressHandler onProgress;
  FinishHandler onFinish;
  FailureHandler onFailure;

  // The transfer. `generation` changes with every request, start and cancel; outcomes
  // posted for an older generation are dropped.
  std::uint64_t generation = 0;
  std::string temporary;
  bool ownTemporary = false;  // a private name because the usual one was busy
  bool running = false;
  bool registered = false;
  engine::TransferId transfer = 0;
  bool restartedWithoutRange = false;
  bool resumedFlag = false;
  int status = 0;
  Timer idle;

  ~Impl() { stop(false); }

  std::string validatorPath() const { return temporary + ".validator"; }

  // --- delivering outcomes -------------------------------------------------------------

  void deliver(std::function<void(Impl&)> fn) {
    std::weak_ptr<Impl> weak = weak_from_this();
    const auto gen = generation;
    MainLoop::main().post([weak, gen, fn = std::move(fn)]() {
      auto self = weak.lock();
      if (!self || self->generation != gen) return;
      if (self->hasOwner && self->owner.expired()) return;
      fn(*self);
    });
  }

  void deliverFailure(DownloadError error) {
    deliver([error = std::move(error)](Impl& self) {
      auto handler = self.onFailure;
      if (handler) handler(error);
    });
  }

  // --- starting and stopping -----------------------------------------------------------

  void start() {
    stop(false);
    ++generation;
    status = 0;
    resumedFlag = false;
    restartedWithoutRange = false;
    if (!engine::isFetchableURL(url)) {
      deliverFailure({DownloadError::Kind::BadURL, 0, "not an http or https URL: " + url});
      return;
    }
    if (destination.empty()) {
      deliverFailure({DownloadError::Kind::File, 0, "no destination file"});
      return;
    }
    const std::string wanted = requestedTemporary.empty() ? destination + ".download" : requestedTemporary;
    auto& inUse = temporariesInUse();
    ownTemporary = inUse.count(wanted) > 0;
    temporary = ownTemporary ? wanted + "." + std::to_string(++g_uniqueCounter) : wanted;
    inUse.insert(temporary);
    registered = true;
    running = true;
    ++g_running;
    request(resumable && !ownTemporary);
  }

  void request(bool allowRange) {
    const auto gen = ++generation;
    auto job = std::make_shared<DownloadJob>();
    job->temporary = temporary;
    job->validatorPath = validatorPath();
    if (allowRange) {
      const std::int64_t size = fileSize(temporary);
      std::string validator = readSmallFile(job->validatorPath);
      if (size > 0 && !validator.empty() && validator.find_first_of("\r\n") == std::string::npos) {
        job->offset = size;
        job->validator = std::move(validator);
      }
    }
    if (job->offset == 0) {
      // Without a validator a partial file could belong to another version: start over.
      removeQuietly(temporary);
      removeQuietly(job->validatorPath);
    }
    std::weak_ptr<Impl> weak = weak_from_this();
    job->progress = [weak, gen](std::int64_t total, std::int64_t expected) {
      MainLoop::main().post([weak, gen, total, expected] {
        auto self = weak.lock();
        if (self && self->generation == gen) self->onProgressed(total, expected);
      });
    };
    job->ended = [weak, gen](Outcome outcome) {
      MainLoop::main().post([weak, gen, outcome = std::move(outcome)] {
        auto self = weak.lock();
        if (self && self->generation == gen) self->onEnded(outcome);
      });
    };
    engine::Call call;
    call.url = url;
    call.compressed = false;  // bytes as stored: ranges count those
    // A file may be large and goes to disk as it arrives, never inflated: what it takes
    // there is what came over the wire, and a stall ends at the idle time-out.
    call.maxBodyBytes = 0;
    // Written on the main thread as it arrives: small reads keep each turn of the loop short
    // (at most about 400 KiB a turn instead of 1.6 MiB).
    call.receiveBufferBytes = kReceiveBufferBytes;
    if (job->offset > 0) {
      call.headers.push_back("Range: bytes=" + std::to_string(job->offset) + "-");
      call.headers.push_back("If-Range: " + job->validator);
    }
    armIdleTimer();
    transfer = engine::start(std::move(call), std::move(job));
  }

  void armIdleTimer() {
    idle.cancel();
    std::weak_ptr<Impl> weak = weak_from_this();
    const auto gen = generation;
    idle = MainLoop::main().after(timeout, weak, [weak, gen]() {
      auto self = weak.lock();
      if (self && self->generation == gen && self->running)
        self->fail(DownloadError::Kind::Timeout,
                   "timed out after " + std::to_string(static_cast<int>(self->timeout)) + " s", false);
    });
  }

  // Stops the network transfer: its connection is closed and its job has let go of the
  // temporary file when this returns.
  void dropTransfer() {
    idle.cancel();
    if (transfer) engine::cancel(transfer);
    transfer = 0;
  }

  // Ends the transfer; the temporary file stays for a resume unless `removeTemporary` (or it
  // is a private one that no later attempt would find).
  void stop(bool removeTemporary) {
    dropTransfer();
    if (registered) {
      temporariesInUse().erase(temporary);
      registered = false;
    }
    if (running) {
      running = false;
      --g_running;
      if (removeTemporary || ownTemporary) {
        removeQuietly(temporary);
        removeQuietly(validatorPath());
      }
    }
  }

  void cancel() {
    ++generation;
    stop(false);
  }

  void fail(DownloadError::Kind kind, std::string message, bool removeTemporary) {
    stop(removeTemporary);
    ++generation;  // nothing more of this transfer is taken
    deliverFailure({kind, status, std::move(message)});
  }

  // --- the answer ----------------------------------------------------------------------

  void onProgressed(std::int64_t total, std::int64_t expected) {
    armIdleTimer();
    if (onProgress && (!hasOwner || !owner.expired())) {
      auto handler = onProgress;
      handler(total, expected);
    }
  }

  void onEnded(const Outcome& o) {
    transfer = 0;
    status = o.status;
    resumedFlag = o.resumed;
    switch (o.kind) {
      case Outcome::Kind::Restart:
        if (!restartedWithoutRange) {
          // The partial file does not fit what the server has now: fetch it all again.
          restartedWithoutRange = true;
          request(false);
        } else {
          fail(DownloadError::Kind::Transport, "unexpected partial answer", true);
        }
        return;
      case Outcome::Kind::Unexpected:
        fail(DownloadError::Kind::Transport, "unexpected partial answer", true);
        return;
      case Outcome::Kind::HttpStatus:
        // An error page is never kept as the file. It never reached the partial file either
        // (nothing is written before a 2xx head), so what an earlier try brought stays for
        // the next one to continue: a passing 404 or 500 costs no bytes already fetched.
        fail(DownloadError::Kind::HttpStatus, "HTTP status " + std::to_string(status), false);
        return;
      case Outcome::Kind::File:
        fail(DownloadError::Kind::File, "cannot write " + temporary, true);
        return;
      case Outcome::Kind::Transport:
        // Every byte that made it stays, so the next attempt asks only for the rest.
        fail(DownloadError::Kind::Transport, o.error, false);
        return;
      case Outcome::Kind::Complete:
        break;
    }
    std::string why;
    // Readers see the old file or the whole new one, also across file systems.
    if (!OwnerOnlyFile::replace(temporary, destination, &why)) {
      fail(DownloadError::Kind::File, "cannot move into " + destination + ": " + why, true);
      return;
    }
    removeQuietly(validatorPath());
    stop(false);
    deliver([](Impl& self) {
      auto handler = self.onFinish;
      if (handler) handler();
    });
  }
};

FileDownload::FileDownload() : d_(std::make_shared<Impl>()) {}

FileDownload::FileDownload(std::string url, std::string destination) : FileDownload() {
  d_->url = std::move(url);
  d_->destination = std::move(destination);
}

FileDownload::~FileDownload() { d_->cancel(); }

void FileDownload::setURL(std::string url) { d_->url = std::move(url); }
const std::string& FileDownload::url() const { return d_->url; }
void FileDownload::setDestination(std::string path) { d_->destination = std::move(path); }
const std::string& FileDownload::destination() const { return d_->destination; }
void FileDownload::setTemporaryPath(std::string path) { d_->requestedTemporary = std::move(path); }

const std::string& FileDownload::temporaryPath() const {
  return d_->temporary.empty() && !d_->requestedTemporary.empty() ? d_->requestedTemporary : d_->temporary;
}

void FileDownload::setTimeout(double seconds) { d_->timeout = seconds > 0 ? seconds : 60; }
double FileDownload::timeout() const { return d_->timeout; }
void FileDownload::setResumable(bool resumable) { d_->resumable = resumable; }

void FileDownload::setOwner(std::weak_ptr<const void> owner) {
  d_->hasOwner = true;
  d_->owner = std::move(owner);
}

void FileDownload::setProgressHandler(ProgressHandler handler) { d_->onProgress = std::move(handler); }
void FileDownload::setFinishHandler(FinishHandler handler) { d_->onFinish = std::move(handler); }
void FileDownload::setFailureHandler(FailureHandler handler) { d_->onFailure = std::move(handler); }

void FileDownload::start() { d_->start(); }
void FileDownload::cancel() { d_->cancel(); }
bool FileDownload::isRunning() const { return d_->running; }
int FileDownload::statusCode() const { return d_->status; }
bool FileDownload::resumed() const { return d_->resumedFlag; }
int FileDownload::runningCount() { return g_running; }

void FileDownload::closeIdleConnections() { engine::closeIdleConnections(); }

}  // namespace platform::net
