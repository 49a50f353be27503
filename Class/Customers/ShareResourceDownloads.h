#pragma once
// The shared files on their way into the cache, one per cache name, for the whole
// process: a download goes on when the list that started it is gone, a second start of a
// file already on its way starts nothing, and any list showing that file is told how far
// it has come, whichever row shows it by then.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Customers/ZOVShareResource.h"
#include "platform/foundation/object.h"
#include "platform/net/file_download.h"

// What a list hears of the downloads; it finds the rows showing the file by its cache name.
class ShareResourceDownloadsObserver {
 public:
  virtual ~ShareResourceDownloadsObserver() = default;
  // Bytes of the file so far and its expected total.
  virtual void downloadProgressed(const std::string& cacheName, std::int64_t received, std::int64_t total) {}
  // The file is in the cache.
  virtual void downloadFinished(const std::string& cacheName) {}
  virtual void downloadFailed(const std::string& cacheName) {}
};

class ShareResourceDownloads : public platform::Object {
 public:
  static std::shared_ptr<ShareResourceDownloads> shared();

  enum class Start { Started, AlreadyRunning, NotFetchable };
  // Fetches the resource's file into the cache, continuing a partial file of an earlier try.
  Start start(const ZOVShareResource& resource);

  struct Progress {
    std::int64_t received = 0;
    std::int64_t total = 0;
  };
  // How far the file under this cache name has come, while it is on its way.
  std::optional<Progress> progress(const std::string& cacheName) const;
  bool isRunning(const std::string& cacheName) const { return running_.count(cacheName) > 0; }
  std::size_t runningCount() const { return running_.size(); }

  // Observers are held weakly and forgotten when they die.
  void addObserver(std::weak_ptr<ShareResourceDownloadsObserver> observer);

 private:
  struct Running {
    std::unique_ptr<platform::net::FileDownload> download;
    Progress progress;
  };
  template <class Tell>
  void tellObservers(const Tell& tell);
  void ended(const std::string& cacheName, bool finished);

  std::map<std::string, Running> running_;
  std::vector<std::weak_ptr<ShareResourceDownloadsObserver>> observers_;
};
