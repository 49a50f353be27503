#pragma once
// The picture download centre. Picture views ask for a picture by posting
// prefix + "photoDownload" with its PhotoObj; the centre fetches it into the thumbnails
// cache with a bounded number of transfers at a time and posts prefix +
// "finishPhotoDownload" with the picture's poid once it is there, upon which every view
// showing that picture loads it from the cache.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/object.h"

class FileDownloadMinion;

class PhotoDownloadCenter : public platform::Object {
 public:
  // A centre with no prefix and 10 transfers at a time; the factories below are the usual
  // way to make one.
  PhotoDownloadCenter();
  ~PhotoDownloadCenter() override;  // stops every download and stops observing

  // New centres, first in first out, 7 transfers at a time.
  static std::shared_ptr<PhotoDownloadCenter> userAvatarCenter();  // "userAvatar"
  static std::shared_ptr<PhotoDownloadCenter> episodeCenter();     // "episode"
  static std::shared_ptr<PhotoDownloadCenter> coverCenter();       // "cover"
  static std::shared_ptr<PhotoDownloadCenter> photoCenter();       // "photo"
  static std::shared_ptr<PhotoDownloadCenter> giftCenter();        // "gift"

  // Starts observing prefix + "photoDownload".
  void setUp();
  // A picture asked for (the notification's object is a std::shared_ptr<PhotoObj>).
  void gotNewTask(const platform::Notification& notification);
  // A download reported back.
  void downloadDone(const std::shared_ptr<FileDownloadMinion>& minion);
  // Starts the first waiting download.
  void nextup();
  // Cancels every download, queued or running.
  void stop();

  const std::string& notifyPrefix() const { return notifyPrefix_; }
  void setNotifyPrefix(const std::string& v) { notifyPrefix_ = v; }
  int concurrencyCount() const { return concurrencyCount_; }
  void setConcurrencyCount(int v) { concurrencyCount_ = v; }
  // Last in, first done: new waiting downloads go to the front.
  bool LIFD() const { return LIFD_; }
  void setLIFD(bool v) { LIFD_ = v; }
  bool working() const { return working_; }
  // Kept for callers; the centre never posts it.
  const std::string& allDownloadNotifyName() const { return allDownloadNotifyName_; }
  void setAllDownloadNotifyName(const std::string& v) { allDownloadNotifyName_ = v; }

  // Every download queued or running, by the cache file it fills.
  const std::map<std::string, std::shared_ptr<FileDownloadMinion>>& minionsDic() const { return minionsDic_; }
  const std::vector<std::shared_ptr<FileDownloadMinion>>& workingMinions() const { return workingMinions_; }
  const std::vector<std::shared_ptr<FileDownloadMinion>>& standbyMinions() const { return standbyMinions_; }
  // The picture ids waiting for one cache file, in the order they asked.
  std::vector<std::string> waitingIds(const std::string& filePath) const;

  static std::string photoDownloadName(const std::string& prefix) { return prefix + "photoDownload"; }
  static std::string finishPhotoDownloadName(const std::string& prefix) { return prefix + "finishPhotoDownload"; }

 private:
  static std::shared_ptr<PhotoDownloadCenter> makeCenter(const std::string& prefix);

  // Keyed by cache file rather than by picture id: pictures are cached by address, so two
  // ids with one address share one transfer (and both are announced), and one id never
  // hides another picture that happens to carry it.
  std::map<std::string, std::shared_ptr<FileDownloadMinion>> minionsDic_;
  std::map<std::string, std::vector<std::string>> waitingIds_;
  std::vector<std::shared_ptr<FileDownloadMinion>> workingMinions_;
  std::vector<std::shared_ptr<FileDownloadMinion>> standbyMinions_;
  std::string notifyPrefix_;
  bool working_ = false;
  int concurrencyCount_ = 10;
  bool LIFD_ = false;
  std::string allDownloadNotifyName_;
};
