#pragma once
// One HTTP(S) GET into a file. The body is written to a temporary file first and replaces
// the destination in one rename only when the whole body of a 2xx answer has arrived, so a
// destination is never half written and never holds an error page. A transfer that breaks
// off leaves its temporary file behind, with the answer's validator (its strong ETag, else
// its Last-Modified) in a file beside it (temporary path + ".validator"). The next start for
// the same temporary file asks for the rest with Range and If-Range, so the server sends the
// rest only of the very same file; a partial file without a validator is started over, and
// so is one the server answers in full. An error status in between (an error page) leaves
// the partial file as it was. Every file written is readable by its owner only.
//
// Progress, completion and failure are delivered on the main thread through MainLoop::post.
// After cancel(), after the download object is destroyed, or once the owner set with
// setOwner() has died, no handler runs any more.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::net {

struct DownloadError {
  enum class Kind {
    BadURL,      // not an http or https URL
    Transport,   // connection refused, reset or dropped before the body was complete
    HttpStatus,  // the server answered with a status outside 200..299
    Timeout,     // nothing arrived for the time-out
    File,        // the temporary file or the destination could not be written
  };
  Kind kind = Kind::Transport;
  int httpStatus = 0;  // the answer's status when there was one
  std::string message;
};

class FileDownload {
 public:
  FileDownload();
  FileDownload(std::string url, std::string destination);
  ~FileDownload();  // cancels a running transfer
  FileDownload(const FileDownload&) = delete;
  FileDownload& operator=(const FileDownload&) = delete;

  void setURL(std::string url);
  const std::string& url() const;
  void setDestination(std::string path);
  const std::string& destination() const;
  // Where the body goes while it arrives; the default is the destination with ".download"
  // appended. When another running transfer already writes this file, this transfer uses a
  // name of its own instead (see temporaryPath()).
  void setTemporaryPath(std::string path);
  // The temporary file of the current or last transfer.
  const std::string& temporaryPath() const;
  // Seconds without any data after which the transfer fails (60 by default; MainLoop time).
  void setTimeout(double seconds);
  double timeout() const;
  // Continue a partial temporary file that has a validator (on by default).
  void setResumable(bool resumable);
  // Handlers are skipped once this object has died.
  void setOwner(std::weak_ptr<const void> owner);

  // Bytes of the file so far and the expected total (-1 when the server does not say).
  using ProgressHandler = std::function<void(std::int64_t received, std::int64_t expected)>;
  using FinishHandler = std::function<void()>;
  using FailureHandler = std::function<void(const DownloadError& error)>;
  void setProgressHandler(ProgressHandler handler);
  void setFinishHandler(FinishHandler handler);
  void setFailureHandler(FailureHandler handler);

  // Starts the transfer (a running one is cancelled first). Outcomes arrive later, on the
  // main thread, never from inside start().
  void start();
  // Stops the transfer silently; a partial temporary file stays for a later resume.
  void cancel();

  bool isRunning() const;
  // Status of the last answer (0 before one arrived).
  int statusCode() const;
  // Whether the last transfer continued a partial file instead of starting from byte 0.
  bool resumed() const;

  // Transfers running in this process (tests, benchmarks).
  static int runningCount();
  // Closes kept-alive connections that no transfer uses (before a server shuts down).
  static void closeIdleConnections();

  struct Impl;

 private:
  std::shared_ptr<Impl> d_;
};

}  // namespace platform::net
