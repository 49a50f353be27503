#pragma once
// A form request of the HTTP client: URL, method, time-out, ordered posted fields, file
// parts, a URL-encoded or multipart body, a caller tag, and finish and failure handlers
// that run on the main thread. The transfer runs in the main loop's socket work.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform::net {

// RFC 3986 percent-escape: A-Z a-z 0-9 "-" "." "_" "~" stay, every other byte becomes "%XX"
// with upper-case hexadecimal digits. Spaces become "%20" and "+" becomes "%2B".
std::string percentEncode(std::string_view bytes);

// True for an absolute http or https URL with a host: the only ones this client fetches.
bool isFetchableURL(const std::string& url);

struct FilePart {
  std::string key;          // the form field name
  std::string fileName;
  std::string contentType;  // "application/octet-stream" when none was given
  std::string data;         // the bytes ...
  std::string path;         // ... or a file read when the request starts (when not empty)
};

enum class PostFormat { URLEncoded, Multipart };

enum class Failure {
  None,
  InvalidURL,        // not an http or https URL
  ConnectionFailed,  // refused, dropped, unreachable, TLS or protocol failure
  TimedOut,
  FileUnreadable,    // a file part's file could not be read
  TooLarge,          // the answer was longer than the request accepts
};

class FormRequest : public std::enable_shared_from_this<FormRequest> {
 public:
  using Handler = std::function<void(const std::shared_ptr<FormRequest>&)>;
  static constexpr double kDefaultTimeOut = 10.0;

  static std::shared_ptr<FormRequest> requestWithURL(const std::string& url);
  ~FormRequest();
  FormRequest(const FormRequest&) = delete;
  FormRequest& operator=(const FormRequest&) = delete;

  const std::string& url() const { return url_; }
  const std::string& requestMethod() const { return method_; }
  void setRequestMethod(const std::string& method) { method_ = method; }
  // Seconds from start until the transfer is given up (0: no limit). Runs on the main
  // loop's clock, so virtual time drives it in tests. A request that times out has its
  // connection closed.
  double timeOutSeconds() const { return timeOut_; }
  void setTimeOutSeconds(double seconds) { timeOut_ = seconds; }
  // The longest answer body taken, counted after inflating; a longer one fails with
  // TooLarge. 0 (the default) keeps the network engine's bound of 32 MiB: the body is held
  // in memory, so there is always one.
  void setMaxResponseBytes(std::size_t bytes) { maxResponse_ = bytes; }
  // Extra request headers ("Name: value").
  void addRequestHeader(const std::string& line) { extraHeaders_.push_back(line); }

  // Posted fields in posting order; a key may appear several times.
  void addPostValue(const std::string& key, const std::string& value);
  const std::vector<std::pair<std::string, std::string>>& postFields() const { return fields_; }
  // The value of the first field posted under exactly this key; nothing when none was.
  std::optional<std::string> getPostValueforKey(const std::string& key) const;

  // File parts; an empty content type means "application/octet-stream".
  void addData(const std::string& bytes, const std::string& fileName, const std::string& contentType,
               const std::string& key);
  void addFile(const std::string& path, const std::string& fileName, const std::string& contentType,
               const std::string& key);
  const std::vector<FilePart>& getFileData() const { return files_; }

  // A request with file parts is always sent as multipart, whatever this says.
  PostFormat postFormat() const { return format_; }
  void setPostFormat(PostFormat format) { format_ = format; }

  // The caller's tag.
  const std::string& minionID() const { return minionID_; }
  void setMinionID(const std::string& tag) { minionID_ = tag; }
  // Free values the caller keeps with the request.
  nlohmann::json& userInfo() { return userInfo_; }
  const nlohmann::json& userInfo() const { return userInfo_; }

  // The object the handlers belong to: once it has died no handler runs.
  void setOwner(std::weak_ptr<const void> owner);
  void setDidFinishHandler(Handler handler) { onFinish_ = std::move(handler); }
  void setDidFailHandler(Handler handler) { onFail_ = std::move(handler); }
  // The handlers stay with the request after it was answered, so that a caller can send
  // it again as a new request with the same handlers.
  const Handler& didFinishHandler() const { return onFinish_; }
  const Handler& didFailHandler() const { return onFail_; }

  // Starts the transfer. A GET or HEAD follows redirects (to http and https only); other
  // methods never do, and their body is never sent a second time by the network layer: a
  // connection lost after it went out is a ConnectionFailed failure. Exactly one handler follows on the main thread (finish when an
  // answer arrived, whatever its HTTP status; failure otherwise), unless the request is
  // cancelled or detached first or its owner dies. A request is started once.
  void startAsynchronous();
  // Stops the transfer; no handler runs afterwards.
  void cancel();
  // Drops the handlers and the owner, then cancels.
  void clearDelegatesAndCancel();

  bool isExecuting() const { return state_ == State::Running; }
  bool isFinished() const { return state_ == State::Done; }
  bool isCancelled() const { return state_ == State::Cancelled; }

  // The answer (after the finish handler was called).
  int responseStatusCode() const { return status_; }
  // Sets the status and body as if an answer had arrived; no transfer, no handler call.
  void setResponseForTesting(int status, std::string body);
  // The body, already inflated when the server compressed it.
  const std::string& responseData() const { return body_; }
  // The failure (after the failure handler was called).
  Failure failure() const { return failure_; }
  const std::string& errorText() const { return errorText_; }

  // The body as it goes on the wire and its content type; nothing when a file part's
  // file cannot be read.
  struct Body {
    std::string contentType;
    std::string bytes;
  };
  std::optional<Body> buildPostBody() const;

  // Requests started and neither delivered nor cancelled yet (tests, shutdown).
  static int inFlightCount();
  // Closes the connections kept open for reuse (before a server goes away).
  static void closeIdleConnections();

 private:
  explicit FormRequest(std::string url);
  enum class State { Ready, Running, Done, Cancelled };

  void fail(Failure kind, const std::string& text);
  void deliver(bool finished);
  void stopTransfer();

  std::string url_;
  std::string method_ = "GET";
  double timeOut_ = kDefaultTimeOut;
  std::vector<std::pair<std::string, std::string>> fields_;
  std::vector<FilePart> files_;
  PostFormat format_ = PostFormat::URLEncoded;
  std::string minionID_;
  nlohmann::json userInfo_ = nlohmann::json::object();
  bool hasOwner_ = false;
  std::weak_ptr<const void> owner_;
  Handler onFinish_;
  Handler onFail_;

  State state_ = State::Ready;
  int status_ = 0;
  std::string body_;
  Failure failure_ = Failure::None;
  std::string errorText_;

  std::size_t maxResponse_ = 0;
  std::vector<std::string> extraHeaders_;
  struct Transfer;  // the network engine's side
  std::shared_ptr<Transfer> transfer_;
  std::shared_ptr<FormRequest> keepAlive_;  // held while the transfer runs
};

}  // namespace platform::net
