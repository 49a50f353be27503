#include "platform/net/file_download.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/foundation/main_loop.h"
#include "platform/net/form_request.h"  // isFetchableURL

namespace platform::net {

namespace fs = std::filesystem;

namespace {

// Downloads share one access manager, made on the main thread on first use.
QNetworkAccessManager& accessManager() {
  static QPointer<QNetworkAccessManager> manager;
  if (!manager) {
    manager = new QNetworkAccessManager(QCoreApplication::instance());
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  }
  return *manager;
}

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

// The first byte of a "bytes first-last/total" Content-Range, or -1.
std::int64_t contentRangeStart(const QByteArray& header) {
  QByteArray v = header.trimmed();
  if (!v.startsWith("bytes ")) return -1;
  v = v.mid(6);
  const int dash = v.indexOf('-');
  if (dash <= 0) return -1;
  bool ok = false;
  const qint64 first = v.left(dash).trimmed().toLongLong(&ok);
  return ok ? first : -1;
}

// Puts `from` in place of `to` in one step. Across file systems the copy is made beside
// the destination first, so readers still see either the old or the new file.
bool replaceFile(const std::string& from, const std::string& to, std::string& why) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return true;
  if (ec != std::errc::cross_device_link) {
    why = ec.message();
    return false;
  }
  const std::string beside = to + ".incoming-" + std::to_string(++g_uniqueCounter);
  fs::copy_file(from, beside, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(beside, to, ec);
  if (ec) {
    why = ec.message();
    removeQuietly(beside);
    return false;
  }
  removeQuietly(from);
  return true;
}

}  // namespace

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

  // The transfer. `generation` changes with every start and cancel; outcomes posted for an
  // older generation are dropped.
  std::uint64_t generation = 0;
  std::string temporary;
  bool ownTemporary = false;  // a private name because the usual one was busy
  bool running = false;
  bool registered = false;
  QNetworkReply* reply = nullptr;
  QMetaObject::Connection readyReadConnection;
  QMetaObject::Connection finishedConnection;
  QFile file;
  bool headersHandled = false;
  bool restartedWithoutRange = false;
  bool resumedFlag = false;
  std::int64_t offset = 0;    // bytes kept from an earlier attempt
  std::int64_t received = 0;  // bytes written by this attempt
  std::int64_t expected = -1;
  int status = 0;
  Timer idle;

  ~Impl() { stop(false); }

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
    if (!isFetchableURL(url)) {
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
    if (ownTemporary) removeQuietly(temporary);
    inUse.insert(temporary);
    registered = true;
    running = true;
    ++g_running;
    request(resumable && !ownTemporary);
  }

  void request(bool allowRange) {
    headersHandled = false;
    received = 0;
    expected = -1;
    offset = allowRange ? fileSize(temporary) : 0;
    if (!allowRange) removeQuietly(temporary);

    QNetworkRequest req{QUrl(QString::fromStdString(url))};
    // Bytes as stored: a compressed transfer could not be continued by byte ranges.
    req.setRawHeader("Accept-Encoding", "identity");
    if (offset > 0) req.setRawHeader("Range", "bytes=" + QByteArray::number(static_cast<qint64>(offset)) + "-");
    reply = accessManager().get(req);
    readyReadConnection = QObject::connect(reply, &QNetworkReply::readyRead, [this] { onReadyRead(); });
    finishedConnection = QObject::connect(reply, &QNetworkReply::finished, [this] { onFinished(); });
    armIdleTimer();
  }

  void armIdleTimer() {
    idle.cancel();
    std::weak_ptr<Impl> weak = weak_from_this();
    const auto gen = generation;
    idle = MainLoop::main().after(timeout, weak, [weak, gen]() {
      auto self = weak.lock();
      if (self && self->generation == gen && self->running) self->onTimeout();
    });
  }

  void dropReply() {
    idle.cancel();
    // No more signals from the reply (aborting it emits some at once).
    QObject::disconnect(readyReadConnection);
    QObject::disconnect(finishedConnection);
    if (reply) {
      // A reply with an error status is failing inside Qt already and must not be aborted
      // on top of that; deleting it ends the transfer just the same.
      const int answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      if (reply->error() == QNetworkReply::NoError && answered < 400) reply->abort();
      reply->deleteLater();
      reply = nullptr;
    }
  }

  // Ends the transfer; the temporary file stays for a resume unless `removeTemporary` (or it
  // is a private one that no later attempt would find).
  void stop(bool removeTemporary) {
    dropReply();
    if (file.isOpen()) file.close();
    if (registered) {
      temporariesInUse().erase(temporary);
      registered = false;
    }
    if (running) {
      running = false;
      --g_running;
      if (removeTemporary || ownTemporary) removeQuietly(temporary);
    }
  }

  void cancel() {
    ++generation;
    stop(false);
  }

  void fail(DownloadError::Kind kind, std::string message, bool removeTemporary) {
    stop(removeTemporary);
    deliverFailure({kind, status, std::move(message)});
  }

  // --- the answer ----------------------------------------------------------------------

  // Looks at the status once, before the first byte is kept. Returns false when the
  // transfer ended or started over instead.
  bool handleHeaders() {
    if (headersHandled) return true;
    headersHandled = true;
    status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 416 && offset > 0 && !restartedWithoutRange) {
      // The partial file does not fit what the server has now: fetch it all again.
      restartWithoutRange();
      return false;
    }
    if (status < 200 || status > 299) {
      // An error page is never kept as the file, and no later attempt continues it.
      fail(DownloadError::Kind::HttpStatus, "HTTP status " + std::to_string(status), true);
      return false;
    }
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Truncate;
    if (status == 206) {
      const std::int64_t first = contentRangeStart(reply->rawHeader("Content-Range"));
      if (first != offset) {
        if (restartedWithoutRange) {
          fail(DownloadError::Kind::Transport, "unexpected partial answer", true);
        } else {
          restartWithoutRange();
        }
        return false;
      }
      if (offset > 0) {
        mode = QIODevice::WriteOnly | QIODevice::Append;
        resumedFlag = true;
      }
    } else {
      offset = 0;  // the whole body again: start the file over
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    expected = length.isValid() ? offset + length.toLongLong() : -1;
    file.setFileName(QString::fromStdString(temporary));
    if (!file.open(mode)) {
      fail(DownloadError::Kind::File, "cannot write " + temporary, true);
      return false;
    }
    return true;
  }

  void restartWithoutRange() {
    restartedWithoutRange = true;
    dropReply();
    if (file.isOpen()) file.close();
    request(false);
  }

  // Appends what arrived; false when writing failed (the transfer has then ended).
  bool writeAvailable() {
    const QByteArray data = reply->readAll();
    if (data.isEmpty()) return true;
    if (file.write(data) != data.size()) {
      fail(DownloadError::Kind::File, "cannot write " + temporary, true);
      return false;
    }
    received += data.size();
    const std::int64_t total = offset + received;
    const std::int64_t whole = expected;
    deliver([total, whole](Impl& self) {
      auto handler = self.onProgress;
      if (handler) handler(total, whole);
    });
    return true;
  }

  void onReadyRead() {
    if (!handleHeaders()) return;
    if (!writeAvailable()) return;
    armIdleTimer();
  }

  void onFinished() {
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (reply->error() != QNetworkReply::NoError) {
      if (!answered) {
        fail(DownloadError::Kind::Transport, reply->errorString().toStdString(), false);
        return;
      }
      if (!handleHeaders()) return;
      // Keep every byte that made it, so the next attempt asks only for the rest.
      if (!writeAvailable()) return;
      fail(DownloadError::Kind::Transport, reply->errorString().toStdString(), false);
      return;
    }
    if (!handleHeaders()) return;
    if (!writeAvailable()) return;
    if (expected >= 0 && offset + received != expected) {
      fail(DownloadError::Kind::Transport, "body ended early", false);
      return;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
      fail(DownloadError::Kind::File, "cannot write " + temporary, true);
      return;
    }
    std::string why;
    if (!replaceFile(temporary, destination, why)) {
      fail(DownloadError::Kind::File, "cannot move into " + destination + ": " + why, true);
      return;
    }
    stop(false);
    deliver([](Impl& self) {
      auto handler = self.onFinish;
      if (handler) handler();
    });
  }

  void onTimeout() {
    // Whatever arrived stays for a resume.
    if (reply && headersHandled && file.isOpen()) writeAvailable();
    if (!running) return;
    fail(DownloadError::Kind::Timeout, "timed out after " + std::to_string(static_cast<int>(timeout)) + " s", false);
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

void FileDownload::closeIdleConnections() {
  if (QCoreApplication::instance()) accessManager().clearConnectionCache();
}

}  // namespace platform::net
