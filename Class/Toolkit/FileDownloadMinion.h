#pragma once
// One file fetched from an address into a path, through a temporary file in the download
// folder. The caller names itself as target and is told once, with the download as the
// argument, whether the file arrived (`succeed`) or not.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/object.h"
#include "platform/net/file_download.h"

class FileDownloadMinion : public platform::Object {
 public:
  using Action = std::function<void(const std::shared_ptr<FileDownloadMinion>& minion)>;

  FileDownloadMinion();
  ~FileDownloadMinion() override;  // cancels a running transfer first

  // The caller's id for this download, handed back untouched.
  const std::string& mid() const { return mid_; }
  void setMid(const std::string& v) { mid_ = v; }
  const std::string& fileURL() const { return fileURL_; }
  void setFileURL(const std::string& v) { fileURL_ = v; }
  // Where the file ends up.
  const std::string& filePath() const { return filePath_; }
  void setFilePath(const std::string& v) { filePath_ = v; }
  // The temporary file, set by startWork.
  const std::string& tempPath() const { return tempPath_; }
  void setTempPath(const std::string& v) { tempPath_ = v; }
  // Told when the download ends, as long as it lives.
  std::shared_ptr<platform::Object> target() const { return target_.lock(); }
  void setTarget(std::weak_ptr<platform::Object> target) { target_ = std::move(target); }
  const Action& action() const { return action_; }
  void setAction(Action action) { action_ = std::move(action); }
  // YES once the whole body of a good answer is in place at filePath.
  bool succeed() const { return succeed_; }
  void setSucceed(bool v) { succeed_ = v; }

  void startWork();
  // Ends the transfer silently: the partial file goes, and target and action are cleared.
  void cancel();
  // The failure path: logged, `succeed` NO, the target told.
  void failed();

  bool isWorking() const { return download_.isRunning(); }

 private:
  void finished();
  void tellTarget();

  std::string mid_;
  std::string fileURL_;
  std::string filePath_;
  std::string tempPath_;
  std::weak_ptr<platform::Object> target_;
  Action action_;
  bool succeed_ = false;
  platform::net::FileDownload download_;
};
