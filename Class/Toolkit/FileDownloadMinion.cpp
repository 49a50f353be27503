#include "Toolkit/FileDownloadMinion.h"

#include "Core/LocalFileManager.h"
#include "platform/foundation/log.h"

namespace {
constexpr double kTimeout = 60;

std::string lastPathComponent(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

FileDownloadMinion::FileDownloadMinion() {
  download_.setTimeout(kTimeout);
  download_.setFinishHandler([this] { finished(); });
  download_.setFailureHandler([this](const platform::net::DownloadError&) { failed(); });
}

FileDownloadMinion::~FileDownloadMinion() { cancel(); }

void FileDownloadMinion::startWork() {
  succeed_ = false;
  // The temporary file is named after the final one, so an attempt that broke off is
  // continued by the next one for the same file instead of starting over.
  tempPath_ = LocalFileManager::manager()->tempPathForFile(lastPathComponent(filePath_));
  download_.setURL(fileURL_);
  download_.setDestination(filePath_);
  download_.setTemporaryPath(tempPath_);
  download_.start();
  // Another transfer may already be writing that temporary file; this one then has its own.
  tempPath_ = download_.temporaryPath();
}

void FileDownloadMinion::cancel() {
  if (download_.isRunning()) {
    download_.cancel();
    LocalFileManager::removeFileAtPath(download_.temporaryPath());
  } else {
    download_.cancel();  // drops an outcome that is on its way
  }
  target_.reset();
  action_ = nullptr;
}

void FileDownloadMinion::finished() {
  succeed_ = true;
  tellTarget();
}

void FileDownloadMinion::failed() {
  // The address of an uploaded picture opens it without signing in: not for the log.
  platform::Log::error(" failed download: " + platform::Log::maskAddress(fileURL_));
  succeed_ = false;
  tellTarget();
}

void FileDownloadMinion::tellTarget() {
  // The target may let go of this download while it is told.
  auto self = std::static_pointer_cast<FileDownloadMinion>(shared_from_this());
  auto target = target_.lock();
  auto action = action_;
  if (target && action) action(self);
}
