/*
 * Keeps one file download per cache name in running_ and passes each one's progress and end to
 * observers held weakly. start builds the transfer with its cache path and temporary path, and
 * attaches progress, finish and failure handlers. Those handlers reach back to this object through
 * a weak pointer and find their entry by cache name. ended removes the entry and then tells the
 * observers. progress answers from the figures stored in the entry, as long as the entry exists.
 */
#include "Customers/ShareResourceDownloads.h"

#include <algorithm>

#include "Core/LocalFileManager.h"
#include "Core/SharedInstance.h"
#include "platform/foundation/main_loop.h"

using platform::net::DownloadError;
using platform::net::FileDownload;

std::shared_ptr<ShareResourceDownloads> ShareResourceDownloads::shared() {
  // The holder is allocated once and never deleted, so every call to shared() asks the same holder
  // and hands it the maker for the instance.
  static auto* slot = new SharedInstance<ShareResourceDownloads>();
  return slot->get([] { return std::make_shared<ShareResourceDownloads>(); });
}

ShareResourceDownloads::Start ShareResourceDownloads::start(const ZOVShareResource& resource) {
  // The cache name is checked to stay inside its folder and is only made for http and
  // https addresses: anything else is never fetched.
  const auto name = resource.cacheFileName();
  if (!name) return Start::NotFetchable;
  // A second start for a name already in running_ leaves that transfer alone and starts nothing
  // new.
  if (running_.count(*name)) return Start::AlreadyRunning;
  auto files = LocalFileManager::manager();
  Running entry;
  entry.download = std::make_unique<FileDownload>(resource.url, files->pathForShareresource(*name));
  entry.download->setTemporaryPath(files->tempPathForFile(*name));
  entry.download->setResumable(true);
  entry.download->setOwner(weak_from_this());
  // The handlers hold only a weak pointer, so a callback that arrives after this object is gone
  // does nothing and does not keep it alive.
  std::weak_ptr<ShareResourceDownloads> weak = std::static_pointer_cast<ShareResourceDownloads>(shared_from_this());
  const std::string key = *name;
  entry.download->setProgressHandler([weak, key](std::int64_t received, std::int64_t expected) {
    auto self = weak.lock();
    if (!self) return;
    auto it = self->running_.find(key);
    // Progress that arrives for a name that has already ended is dropped.
    if (it == self->running_.end()) return;
    it->second.progress = {received, expected};
    self->tellObservers([&](ShareResourceDownloadsObserver& o) { o.downloadProgressed(key, received, expected); });
  });
  entry.download->setFinishHandler([weak, key] {
    if (auto self = weak.lock()) self->ended(key, true);
  });
  entry.download->setFailureHandler([weak, key](const DownloadError&) {
    if (auto self = weak.lock()) self->ended(key, false);
  });
  // The entry is stored before start() so that a handler that fires during start already finds it
  // in running_.
  auto& placed = running_[key] = std::move(entry);
  placed.download->start();
  return Start::Started;
}

void ShareResourceDownloads::ended(const std::string& cacheName, bool finished) {
  auto it = running_.find(cacheName);
  if (it == running_.end()) return;
  // The transfer is finished with; it goes once the handler that called us has returned.
  std::shared_ptr<FileDownload> done(std::move(it->second.download));
  running_.erase(it);
  // The empty task holds the last reference to the transfer. Erasing the unique_ptr alone would
  // destroy the download inside its own callback.
  platform::MainLoop::main().post([done] {});
  // Observers are told only after the entry is removed, so isRunning and progress already report
  // the file as gone.
  tellObservers([&](ShareResourceDownloadsObserver& o) {
    if (finished) o.downloadFinished(cacheName);
    else o.downloadFailed(cacheName);
  });
}

std::optional<ShareResourceDownloads::Progress> ShareResourceDownloads::progress(const std::string& cacheName) const {
  auto it = running_.find(cacheName);
  if (it == running_.end()) return std::nullopt;
  return it->second.progress;
}

void ShareResourceDownloads::addObserver(std::weak_ptr<ShareResourceDownloadsObserver> observer) {
  observers_.push_back(std::move(observer));
}

template <class Tell>
void ShareResourceDownloads::tellObservers(const Tell& tell) {
  // Dead observers are pruned on each notification, not at the moment they die.
  std::erase_if(observers_, [](const auto& o) { return o.expired(); });
  // A copy: an observer may add another while it is told.
  const auto observers = observers_;
  for (const auto& weak : observers)
    if (auto o = weak.lock()) tell(*o);
}
