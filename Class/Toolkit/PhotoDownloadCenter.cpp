#include "Toolkit/PhotoDownloadCenter.h"

#include <algorithm>

#include "Core/LocalFileManager.h"
#include "Model/PhotoObj.h"
#include "Toolkit/FileDownloadMinion.h"
#include "platform/foundation/log.h"

namespace {
constexpr int kConcurrency = 7;
}

PhotoDownloadCenter::PhotoDownloadCenter() = default;

PhotoDownloadCenter::~PhotoDownloadCenter() {
  stop();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  notifyPrefix_.clear();
}

std::shared_ptr<PhotoDownloadCenter> PhotoDownloadCenter::makeCenter(const std::string& prefix) {
  auto center = std::make_shared<PhotoDownloadCenter>();
  center->notifyPrefix_ = prefix;
  center->concurrencyCount_ = kConcurrency;
  center->LIFD_ = false;
  return center;
}

std::shared_ptr<PhotoDownloadCenter> PhotoDownloadCenter::userAvatarCenter() { return makeCenter("userAvatar"); }
std::shared_ptr<PhotoDownloadCenter> PhotoDownloadCenter::episodeCenter() { return makeCenter("episode"); }
std::shared_ptr<PhotoDownloadCenter> PhotoDownloadCenter::coverCenter() { return makeCenter("cover"); }
std::shared_ptr<PhotoDownloadCenter> PhotoDownloadCenter::photoCenter() { return makeCenter("photo"); }
std::shared_ptr<PhotoDownloadCenter> PhotoDownloadCenter::giftCenter() { return makeCenter("gift"); }

void PhotoDownloadCenter::setUp() {
  std::weak_ptr<PhotoDownloadCenter> weak = std::static_pointer_cast<PhotoDownloadCenter>(shared_from_this());
  platform::NotificationCenter::defaultCenter().addObserver(
      weak, photoDownloadName(notifyPrefix_), [weak](const platform::Notification& n) {
        if (auto self = weak.lock()) self->gotNewTask(n);
      });
}

std::vector<std::string> PhotoDownloadCenter::waitingIds(const std::string& filePath) const {
  auto it = waitingIds_.find(filePath);
  return it == waitingIds_.end() ? std::vector<std::string>{} : it->second;
}

void PhotoDownloadCenter::gotNewTask(const platform::Notification& notification) {
  const auto* photo = std::any_cast<std::shared_ptr<PhotoObj>>(&notification.object);
  if (!photo || !*photo) return;
  const PhotoObj& p = **photo;
  // A picture without an address (a person who never set an avatar) has nothing to fetch:
  // a transfer for it could only fail.
  if (p.imgURL().empty()) return;
  const std::string filePath = LocalFileManager::manager()->pathForImageFile(p.imgURL());

  // A file is fetched at most once at a time, however many views and ids ask for it;
  // every id that asked is announced when it arrives.
  if (auto busy = minionsDic_.find(filePath); busy != minionsDic_.end()) {
    auto& ids = waitingIds_[filePath];
    if (std::find(ids.begin(), ids.end(), p.poid()) == ids.end()) ids.push_back(p.poid());
    return;
  }

  // The address of an uploaded picture opens it without signing in: not for the log.
  platform::Log::info(" new download task, " + platform::Log::maskAddress(p.imgURL()));
  auto minion = std::make_shared<FileDownloadMinion>();
  minion->setMid(p.poid());
  minion->setFileURL(p.imgURL());
  minion->setFilePath(filePath);
  std::weak_ptr<PhotoDownloadCenter> weak = std::static_pointer_cast<PhotoDownloadCenter>(shared_from_this());
  minion->setTarget(weak);
  minion->setAction([weak](const std::shared_ptr<FileDownloadMinion>& m) {
    if (auto self = weak.lock()) self->downloadDone(m);
  });

  if (static_cast<int>(workingMinions_.size()) < concurrencyCount_) {
    working_ = true;
    workingMinions_.push_back(minion);
    minion->startWork();
  } else if (LIFD_) {
    standbyMinions_.insert(standbyMinions_.begin(), minion);
  } else {
    standbyMinions_.push_back(minion);
  }
  minionsDic_[filePath] = minion;
  waitingIds_[filePath] = {p.poid()};
}

void PhotoDownloadCenter::downloadDone(const std::shared_ptr<FileDownloadMinion>& minion) {
  const std::string filePath = minion->filePath();
  auto entry = minionsDic_.find(filePath);
  if (entry == minionsDic_.end() || entry->second != minion) return;  // stopped meanwhile
  std::vector<std::string> ids = std::move(waitingIds_[filePath]);
  minionsDic_.erase(entry);
  waitingIds_.erase(filePath);
  workingMinions_.erase(std::remove(workingMinions_.begin(), workingMinions_.end(), minion), workingMinions_.end());
  nextup();
  // Announced after the slot is free, so a view told of its picture can ask again at once.
  if (minion->succeed()) {
    for (const auto& id : ids)
      platform::NotificationCenter::defaultCenter().post(finishPhotoDownloadName(notifyPrefix_), id);
  }
}

void PhotoDownloadCenter::nextup() {
  // One finished download starts at most one waiting one.
  if (standbyMinions_.empty() || static_cast<int>(workingMinions_.size()) >= concurrencyCount_) return;
  auto minion = standbyMinions_.front();
  standbyMinions_.erase(standbyMinions_.begin());
  workingMinions_.push_back(minion);
  minion->startWork();
}

void PhotoDownloadCenter::stop() {
  auto all = std::move(minionsDic_);
  minionsDic_.clear();
  waitingIds_.clear();
  workingMinions_.clear();
  standbyMinions_.clear();
  for (auto& [path, minion] : all) minion->cancel();
}
