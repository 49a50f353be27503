/*
 * Builds an HTTP request from form fields and file parts, runs it through the engine and hands the
 * answer to a finish or fail handler on the main loop. Fields and parts are only collected until
 * startAsynchronous, which encodes them as a URL-encoded or multipart body. A request goes from
 * Ready to Running, then to Done or Cancelled. While it runs it holds a reference to itself and
 * sits in the in-flight list that the test reset walks. It must be owned by a shared_ptr
 * (requestWithURL makes one), because starting uses shared_from_this.
 */
#include "platform/net/form_request.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>

#include "platform/foundation/main_loop.h"
#include "platform/foundation/resettable.h"
#include "platform/net/http_engine.h"

namespace platform::net {

namespace {

constexpr const char* kOctetStream = "application/octet-stream";

// The bytes that stay as they are, by value: one look-up a byte.
constexpr auto kUnreserved = [] {
  // Filled at compile time. True only for letters, digits and "-._~".
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == '_' || c == '~';
  return table;
}();

// Requests started and not yet delivered or cancelled. Main thread only.
std::vector<FormRequest*>& inFlight() {
  // Never deleted, so the list stays usable even while other statics are torn down.
  static auto* list = new std::vector<FormRequest*>();
  return *list;
}

void forget(FormRequest* r) {
  auto& l = inFlight();
  // Removes every entry for `r`. A request not in the list leaves it unchanged.
  l.erase(std::remove(l.begin(), l.end(), r), l.end());
}

// Nothing of a finished test may reach the next one.
void registerReset() {
  // The static's initializer runs once, so the reset hook is added once however many requests
  // start.
  static bool done = [] {
    Resettable::add([] {
      // Iterates a copy because cancelling calls forget(), which erases from the live list.
      auto copy = inFlight();
      for (auto* r : copy) {
        // A request whose last owner is already gone locks to null and is skipped.
        auto alive = r->weak_from_this().lock();
        if (alive) alive->clearDelegatesAndCancel();
      }
      inFlight().clear();
    });
    return true;
  }();
  (void)done;
}

std::string randomBoundary() {
  static std::mt19937_64 rng{std::random_device{}()};
  static const char digits[] = "0123456789abcdef";
  std::string b = "----fieldstaff-";
  // 24 hex digits drawn from the generator, which is seeded once per process.
  for (int i = 0; i < 24; ++i) b += digits[rng() % 16];
  return b;
}

// Quotes in a field or file name would end the header's quoted text early.
std::string quotedName(const std::string& s) {
  std::string out;
  for (char c : s) {
    // For example, a"b becomes a%22b, so the name cannot close the quoted header value.
    if (c == '"') out += "%22";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

std::optional<std::string> readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  // bad() catches a read that failed partway. An empty file still gives "".
  if (in.bad()) return std::nullopt;
  return ss.str();
}

}  // namespace

std::string percentEncode(std::string_view bytes) {
  static const char hex[] = "0123456789ABCDEF";
  // Written through a pointer into room for the worst case: every request is signed over
  // this text, so it runs once per byte of every request.
  std::string out(bytes.size() * 3, '\0');
  char* p = out.data();
  for (unsigned char c : bytes) {
    if (kUnreserved[c]) {
      *p++ = static_cast<char>(c);
    } else {
      p[0] = '%';
      p[1] = hex[c >> 4];
      // The high and low nibble as hex: a space (0x20) becomes "%20".
      p[2] = hex[c & 0x0F];
      p += 3;
    }
  }
  // Trims the worst-case room: "a b" reserves 9 bytes and keeps 5 ("a%20b").
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

bool isFetchableURL(const std::string& url) { return engine::isFetchableURL(url); }

// Collects the answer as it arrives and hands it to the request through the main loop.
struct FormRequest::Transfer : engine::Sink, std::enable_shared_from_this<FormRequest::Transfer> {
  std::weak_ptr<FormRequest> request;
  // While the transfer runs.
  int status = 0;
  std::string body;
  // The request's side.
  engine::TransferId id = 0;
  Timer timer;

  bool onHead(const engine::Head& head) override {
    status = static_cast<int>(head.status);
    return true;
  }
  bool onBody(const char* data, std::size_t size) override {
    body.append(data, size);
    return true;
  }
  void onEnd(const engine::End& end) override {
    std::weak_ptr<FormRequest> weak = request;
    auto self = shared_from_this();
    // The answer is checked on the main loop. Capturing `self` keeps this Transfer alive until the
    // posted task has run.
    MainLoop::main().post(weak, [weak, self, end] {
      auto r = weak.lock();
      // Dropped when the request is gone, no longer Running (cancelled, timed out or failed) or
      // served by a newer transfer.
      if (!r || r->state_ != State::Running || r->transfer_.get() != self.get()) return;
      self->timer.cancel();
      if (end.complete) {
        r->status_ = self->status;
        r->body_ = std::move(self->body);
        r->deliver(true);
      } else if (end.tooLarge) {
        r->fail(Failure::TooLarge, end.error);
      } else if (end.badScheme) {
        r->fail(Failure::InvalidURL, end.error);
      } else {
        r->fail(Failure::ConnectionFailed, end.error);
      }
    });
  }
};

FormRequest::FormRequest(std::string url) : url_(std::move(url)) {}

std::shared_ptr<FormRequest> FormRequest::requestWithURL(const std::string& url) {
  return std::shared_ptr<FormRequest>(new FormRequest(url));
}

FormRequest::~FormRequest() {
  stopTransfer();
  forget(this);
}

void FormRequest::addPostValue(const std::string& key, const std::string& value) {
  fields_.emplace_back(key, value);
}

std::optional<std::string> FormRequest::getPostValueforKey(const std::string& key) const {
  for (const auto& [k, v] : fields_)
    if (k == key) return v;
  return std::nullopt;
}

void FormRequest::addData(const std::string& bytes, const std::string& fileName, const std::string& contentType,
                          const std::string& key) {
  // An empty content type becomes application/octet-stream. Bytes given here leave the path empty,
  // which buildPostBody uses to tell the two kinds apart.
  files_.push_back(FilePart{key, fileName, contentType.empty() ? kOctetStream : contentType, bytes, {}});
}

void FormRequest::addFile(const std::string& path, const std::string& fileName, const std::string& contentType,
                          const std::string& key) {
  files_.push_back(FilePart{key, fileName, contentType.empty() ? kOctetStream : contentType, {}, path});
}

void FormRequest::setOwner(std::weak_ptr<const void> owner) {
  hasOwner_ = true;
  owner_ = std::move(owner);
}

std::optional<FormRequest::Body> FormRequest::buildPostBody() const {
  Body body;
  // URL-encoded only without file parts. Any file part forces multipart, whatever the format
  // setting.
  if (files_.empty() && format_ == PostFormat::URLEncoded) {
    body.contentType = "application/x-www-form-urlencoded; charset=utf-8";
    for (const auto& [k, v] : fields_) {
      // '&' goes only between pairs: a=1 and b="x y" give "a=1&b=x%20y".
      if (!body.bytes.empty()) body.bytes += '&';
      body.bytes += percentEncode(k);
      body.bytes += '=';
      body.bytes += percentEncode(v);
    }
    return body;
  }
  const std::string boundary = randomBoundary();
  body.contentType = "multipart/form-data; charset=utf-8; boundary=" + boundary;
  for (const auto& [k, v] : fields_) {
    body.bytes += "--" + boundary + "\r\n";
    body.bytes += "Content-Disposition: form-data; name=\"" + quotedName(k) + "\"\r\n\r\n";
    body.bytes += v;
    body.bytes += "\r\n";
  }
  for (const auto& f : files_) {
    std::string content;
    if (!f.path.empty()) {
      auto read = readWholeFile(f.path);
      // One unreadable file part makes the whole body fail.
      if (!read) return std::nullopt;
      content = std::move(*read);
    } else {
      content = f.data;
    }
    body.bytes += "--" + boundary + "\r\n";
    body.bytes += "Content-Disposition: form-data; name=\"" + quotedName(f.key) + "\"; filename=\"" +
                  quotedName(f.fileName) + "\"\r\n";
    body.bytes += "Content-Type: " + f.contentType + "\r\n\r\n";
    body.bytes += content;
    body.bytes += "\r\n";
  }
  // The closing delimiter has two trailing dashes.
  body.bytes += "--" + boundary + "--\r\n";
  return body;
}

// Sets the answer directly without changing the state or calling any handler.
void FormRequest::setResponseForTesting(int status, std::string body) {
  status_ = status;
  body_ = std::move(body);
  failure_ = Failure::None;
  errorText_.clear();
}

void FormRequest::startAsynchronous() {
  // Only a Ready request starts. Repeated calls do nothing.
  if (state_ != State::Ready) return;
  registerReset();
  state_ = State::Running;
  // The request owns itself until deliver or cancel, so the caller may drop its pointer.
  keepAlive_ = shared_from_this();
  inFlight().push_back(this);

  // The failure comes after registration, so deliver sees Running and removes the request from the
  // list.
  if (!isFetchableURL(url_)) {
    fail(Failure::InvalidURL, "only http and https addresses are fetched: " + url_);
    return;
  }
  engine::Call call;
  call.url = url_;
  call.method = method_;
  call.headers = extraHeaders_;
  // Zero leaves the engine's default limit.
  if (maxResponse_) call.maxBodyBytes = maxResponse_;
  if (method_ != "GET" && method_ != "HEAD") {
    auto body = buildPostBody();
    if (!body) {
      fail(Failure::FileUnreadable, "a file part could not be read");
      return;
    }
    call.headers.push_back("Content-Type: " + body->contentType);
    call.body = std::move(body->bytes);
  }
  auto transfer = std::make_shared<Transfer>();
  transfer->request = weak_from_this();
  transfer_ = transfer;
  if (timeOut_ > 0) {
    std::weak_ptr<FormRequest> weak = weak_from_this();
    // On firing, stopTransfer resets transfer_, so a late onEnd from the cancelled transfer fails
    // the pointer check and is ignored.
    transfer->timer = MainLoop::main().after(timeOut_, weak, [weak]() {
      auto self = weak.lock();
      if (!self || self->state_ != State::Running) return;
      self->stopTransfer();
      self->fail(Failure::TimedOut, "the request timed out");
    });
  }
  transfer->id = engine::start(std::move(call), transfer);
}

void FormRequest::fail(Failure kind, const std::string& text) {
  failure_ = kind;
  errorText_ = text;
  std::weak_ptr<FormRequest> weak = weak_from_this();
  // Posted, so a failure reaches the handler later on the main loop, never inside
  // startAsynchronous.
  MainLoop::main().post(weak, [weak]() {
    if (auto s = weak.lock()) s->deliver(false);
  });
}

void FormRequest::deliver(bool finished) {
  // Only the first outcome is delivered. A failure and a completion can both be posted, and the
  // later one finds Done.
  if (state_ != State::Running) return;
  state_ = State::Done;
  forget(this);
  // Moved into a local so the request stays alive while the handler runs, even if the handler
  // drops it.
  auto self = std::move(keepAlive_);  // keeps this alive through the handler
  const bool ownerAlive = !hasOwner_ || !owner_.expired();
  // A copy, so the handler may replace or clear the stored one while it runs.
  Handler handler = finished ? onFinish_ : onFail_;
  if (ownerAlive && handler) handler(self);
}

void FormRequest::stopTransfer() {
  if (!transfer_) return;
  transfer_->timer.cancel();
  engine::cancel(transfer_->id);  // closes the connection of an unfinished transfer
  transfer_.reset();
}

void FormRequest::cancel() {
  if (state_ == State::Done || state_ == State::Cancelled) return;
  state_ = State::Cancelled;
  stopTransfer();
  forget(this);
  onFinish_ = nullptr;
  onFail_ = nullptr;
  // When this was the last reference, the object is destroyed at the closing brace. Nothing
  // touches members after this line.
  auto last = std::move(keepAlive_);  // may be the last reference: released on return
}

void FormRequest::clearDelegatesAndCancel() {
  onFinish_ = nullptr;
  onFail_ = nullptr;
  hasOwner_ = false;
  owner_.reset();
  // Clearing the owner and handlers first leaves no path by which a test's handler could run after
  // the reset.
  cancel();
}

int FormRequest::inFlightCount() { return static_cast<int>(inFlight().size()); }

void FormRequest::closeIdleConnections() { engine::closeIdleConnections(); }

}  // namespace platform::net
