/*
 * Tests the photo download centre by posting download requests as notifications and listening for
 * the finish announcements it posts back, against a local picture host the harness controls. The
 * fixture builds the user-avatar centre, calls setUp on it before each test and records every
 * announcement under the same prefix. Requests pass through the centre's working and standby
 * minions into the local file cache, where the tests read the results. The tests cover the
 * concurrency limit and queue order, merging of repeated requests, error and dropped answers, the
 * sixty-second timeout, ignored requests and a stopped or released centre. The last test drives
 * one FileDownloadMinion directly and cancels it mid-transfer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "Core/LocalFileManager.h"
#include "Model/PhotoObj.h"
#include "Toolkit/FileDownloadMinion.h"
#include "Toolkit/PhotoDownloadCenter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "support/files.h"
#include "support/harness.h"
#include "support/picture_host.h"

using platform::NotificationCenter;
using fstest::pictureRef;

namespace {

// The path the local file manager gives a picture address; tests read or check this file, so they
// rely on the centre storing each download at the same path.
std::string cached(const std::string& url) { return LocalFileManager::manager()->pathForImageFile(url); }

using fstest::readFile;

// The announcements of one prefix, in order.
struct Announcements {
  // A fresh shared int serves as the observer identity. The callback captures this, so an
  // Announcements must stay where it was built: a copy or move would leave the callback writing
  // into the old object.
  explicit Announcements(const std::string& prefix) : owner(std::make_shared<int>(0)) {
    NotificationCenter::defaultCenter().addObserver(
        owner, PhotoDownloadCenter::finishPhotoDownloadName(prefix),
        [this](const platform::Notification& n) { ids.push_back(std::any_cast<std::string>(n.object)); });
  }
  // Counts repeats, since one id can be announced more than once when it stands for several files.
  int count(const std::string& id) const { return static_cast<int>(std::count(ids.begin(), ids.end(), id)); }
  std::shared_ptr<int> owner;
  std::vector<std::string> ids;
};

// Posts under the request name for the prefix, with the picture as the notification object; the
// default prefix is the fixture centre's.
void ask(const std::shared_ptr<PhotoObj>& p, const std::string& prefix = "userAvatar") {
  NotificationCenter::defaultCenter().post(PhotoDownloadCenter::photoDownloadName(prefix), p);
}

class PhotoDownloadCenterTest : public ::testing::Test {
 protected:
  fstest::Harness h;
  fstest::PictureHost host;
  // Members are built in declaration order, so the harness and host exist before the centre and
  // the observer, and outlive them when the fixture is destroyed.
  std::shared_ptr<PhotoDownloadCenter> center = PhotoDownloadCenter::userAvatarCenter();
  Announcements announced{"userAvatar"};

  // Runs before each test body, so the centre is ready before the first ask.
  void SetUp() override { center->setUp(); }
};

}  // namespace

TEST(PhotoDownloadCenterMade, FactoriesAndPlainInit) {
  fstest::Harness h;
  const std::vector<std::pair<std::shared_ptr<PhotoDownloadCenter>, std::string>> made = {
      {PhotoDownloadCenter::userAvatarCenter(), "userAvatar"}, {PhotoDownloadCenter::episodeCenter(), "episode"},
      {PhotoDownloadCenter::coverCenter(), "cover"},           {PhotoDownloadCenter::photoCenter(), "photo"},
      {PhotoDownloadCenter::giftCenter(), "gift"}};
  for (const auto& [center, prefix] : made) {
    EXPECT_EQ(center->notifyPrefix(), prefix);
    // Every factory centre allows 7 transfers at once, while a plainly built one allows 10.
    EXPECT_EQ(center->concurrencyCount(), 7);
    EXPECT_FALSE(center->LIFD());
    EXPECT_FALSE(center->working());
  }
  auto plain = std::make_shared<PhotoDownloadCenter>();
  EXPECT_EQ(plain->notifyPrefix(), "");
  EXPECT_EQ(plain->concurrencyCount(), 10);
}

TEST_F(PhotoDownloadCenterTest, SevenTransfersAtOnceAndTheRestWaitInOrder) {
  std::vector<std::shared_ptr<PhotoObj>> pictures;
  for (int i = 0; i < 9; ++i) {
    const std::string name = "p" + std::to_string(i) + ".png";
    host.put(name, "picture " + std::to_string(i));
    // Only p0 answers at once, so id0 is the one that finishes first and frees a slot.
    if (i != 0) host.stall(name);  // the first answers at once, the others hold on
    pictures.push_back(pictureRef("id" + std::to_string(i), host.url(name)));
  }
  // Only eight are asked at first, so the ninth shows that a later request joins the back of the
  // standby queue.
  for (int i = 0; i < 8; ++i) ask(pictures[i]);

  EXPECT_TRUE(center->working());
  EXPECT_EQ(center->workingMinions().size(), 7u);
  ASSERT_EQ(center->standbyMinions().size(), 1u);
  EXPECT_EQ(center->standbyMinions()[0]->mid(), "id7");
  ask(pictures[8]);
  ASSERT_EQ(center->standbyMinions().size(), 2u);
  EXPECT_EQ(center->standbyMinions()[1]->mid(), "id8");

  // The first finishing frees one slot: the oldest waiting one starts, no more.
  ASSERT_TRUE(h.runUntil([&] { return announced.count("id0") == 1; }));
  EXPECT_EQ(center->workingMinions().size(), 7u);
  ASSERT_EQ(center->standbyMinions().size(), 1u);
  EXPECT_EQ(center->standbyMinions()[0]->mid(), "id8");
  // The minion started in the freed slot goes to the end of the working list.
  EXPECT_EQ(center->workingMinions().back()->mid(), "id7");
  EXPECT_EQ(readFile(cached(pictures[0]->imgURL())), "picture 0");

  // Released only once every held request has reached the host (six at once, then the one
  // started in the slot the first freed; the last still waits for a slot): one arriving
  // after the release would be held on.
  ASSERT_TRUE(h.runUntil([&] { return host.stalledCount() == 7; }));
  host.release();
  ASSERT_TRUE(h.runUntil([&] { return announced.ids.size() == 9; }));
  EXPECT_TRUE(center->minionsDic().empty());
  EXPECT_TRUE(center->workingMinions().empty());
  for (int i = 0; i < 9; ++i) EXPECT_EQ(readFile(cached(pictures[i]->imgURL())), "picture " + std::to_string(i));
  // The address opens the picture without signing in: the log names only the host.
  EXPECT_TRUE(h.logContains("Info: new download task, " + platform::Log::maskAddress(pictures[3]->imgURL())));
  EXPECT_FALSE(h.logContains(pictures[3]->imgURL()));
}

TEST_F(PhotoDownloadCenterTest, LastInFirstDoneQueuesAtTheFront) {
  center->setLIFD(true);
  center->setConcurrencyCount(1);
  for (int i = 0; i < 3; ++i) {
    host.put("p" + std::to_string(i), "x");
    host.stall("p" + std::to_string(i));
    ask(pictureRef("id" + std::to_string(i), host.url("p" + std::to_string(i))));
  }
  ASSERT_EQ(center->standbyMinions().size(), 2u);
  EXPECT_EQ(center->standbyMinions()[0]->mid(), "id2");
}

TEST_F(PhotoDownloadCenterTest, OnePictureAskedForManyTimesIsFetchedOnceAndEveryIdIsAnnounced) {
  host.put("shared.png", "the picture");
  host.put("other.png", "another picture");
  auto a = pictureRef("A", host.url("shared.png"));
  // The same address under a second id, and the same id for a different address.
  auto b = pictureRef("B", host.url("shared.png"));
  auto a2 = pictureRef("A", host.url("other.png"));
  for (int i = 0; i < 20; ++i) ask(a);
  ask(b);
  ask(a2);
  EXPECT_EQ(center->minionsDic().size(), 2u);
  EXPECT_EQ(center->waitingIds(cached(a->imgURL())), (std::vector<std::string>{"A", "B"}));

  ASSERT_TRUE(h.runUntil([&] { return announced.ids.size() == 3; }));
  // Runs another 0.2 s with a predicate that never holds, so a duplicate request still in flight
  // would reach the host before the counts are checked.
  h.runUntil([] { return false; }, 0.2);
  EXPECT_EQ(host.requests("shared.png"), 1);
  EXPECT_EQ(host.requests("other.png"), 1);
  // A is asked for under two addresses, and each of them announces A once.
  EXPECT_EQ(announced.count("A"), 2);  // once for each of its files
  EXPECT_EQ(announced.count("B"), 1);
  EXPECT_EQ(readFile(cached(b->imgURL())), "the picture");
  EXPECT_EQ(readFile(cached(a2->imgURL())), "another picture");

  // Once back, a picture can be fetched again.
  ask(a);
  ASSERT_TRUE(h.runUntil([&] { return host.requests("shared.png") == 2; }));
}

TEST_F(PhotoDownloadCenterTest, ErrorAnswersCacheNothingAndALaterGoodAnswerIsCached) {
  host.put("p.png", "the real picture");
  auto p = pictureRef("P", host.url("p.png"));
  for (int status : {404, 500}) {
    SCOPED_TRACE(status);
    // Only the next answer for p.png takes this status; the final ask after the loop gets the real
    // picture.
    host.answerNext("p.png", status);
    ask(p);
    ASSERT_TRUE(h.runUntil([&] { return center->minionsDic().empty(); }));
    EXPECT_FALSE(std::filesystem::exists(cached(p->imgURL())));
    EXPECT_TRUE(announced.ids.empty());
    EXPECT_TRUE(h.logContains("Error: failed download: " + platform::Log::maskAddress(p->imgURL())));
    EXPECT_FALSE(h.logContains(p->imgURL()));
  }
  // Failed transfers leave nothing behind in the temporary folder either.
  EXPECT_TRUE(std::filesystem::is_empty(LocalFileManager::manager()->tempPath()));

  ask(p);
  ASSERT_TRUE(h.runUntil([&] { return announced.count("P") == 1; }));
  EXPECT_EQ(readFile(cached(p->imgURL())), "the real picture");
}

TEST_F(PhotoDownloadCenterTest, ANewerPictureReplacesTheCachedFile) {
  host.put("p.png", "new picture");
  auto p = pictureRef("P", host.url("p.png"));
  {
    // A file already at the cache path does not stop the fetch: the download overwrites it.
    std::ofstream out(cached(p->imgURL()), std::ios::binary);
    out << "unreadable old file";
  }
  ask(p);
  ASSERT_TRUE(h.runUntil([&] { return announced.count("P") == 1; }));
  EXPECT_EQ(readFile(cached(p->imgURL())), "new picture");
}

TEST_F(PhotoDownloadCenterTest, ADroppedTransferResumes) {
  std::string body(200 * 1024, '\0');
  // The bytes vary with position, so a resumed transfer that put data at the wrong offset would
  // not compare equal to the body.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 13 % 251);
  host.put("big.png", body);
  host.dropNext("big.png");
  auto p = pictureRef("P", host.url("big.png"));
  ask(p);
  ASSERT_TRUE(h.runUntil([&] { return center->minionsDic().empty(); }));
  EXPECT_TRUE(announced.ids.empty());
  EXPECT_FALSE(std::filesystem::exists(cached(p->imgURL())));

  ask(p);
  ASSERT_TRUE(h.runUntil([&] { return announced.count("P") == 1; }));
  EXPECT_TRUE(readFile(cached(p->imgURL())) == body);
  EXPECT_EQ(host.requests("big.png"), 2);
  // A range header on the second request shows it resumed from the data the dropped transfer kept.
  EXPECT_NE(host.lastRange("big.png"), "");
}

TEST_F(PhotoDownloadCenterTest, ASilentServerFreesTheSlotAfterSixtySeconds) {
  host.put("p.png", "x");
  host.stall("p.png");
  auto p = pictureRef("P", host.url("p.png"));
  ask(p);
  ASSERT_TRUE(h.runUntil([&] { return host.stalledCount() == 1; }));
  // At 59 s the transfer still holds its slot; 1.5 s more passes the sixty-second limit.
  h.advance(59);
  EXPECT_EQ(center->workingMinions().size(), 1u);
  h.advance(1.5);
  EXPECT_TRUE(center->workingMinions().empty());
  EXPECT_TRUE(center->minionsDic().empty());
  EXPECT_TRUE(announced.ids.empty());
}

TEST_F(PhotoDownloadCenterTest, RequestsWithoutAPictureAreIgnored) {
  // Neither a post without an object nor one carrying a string rather than a picture starts
  // anything.
  NotificationCenter::defaultCenter().post(PhotoDownloadCenter::photoDownloadName("userAvatar"));
  NotificationCenter::defaultCenter().post(PhotoDownloadCenter::photoDownloadName("userAvatar"), std::string("P"));
  ask(nullptr);
  EXPECT_TRUE(center->minionsDic().empty());
  // No address, as for a person who never set an avatar: nothing to fetch, nothing fails.
  ask(pictureRef("P", ""));
  EXPECT_TRUE(center->minionsDic().empty());
  EXPECT_FALSE(center->working());
  EXPECT_FALSE(h.logContains("new download task"));
  // Another prefix is another centre's business.
  ask(pictureRef("P", host.url("p.png")), "cover");
  EXPECT_TRUE(center->minionsDic().empty());
}

TEST_F(PhotoDownloadCenterTest, AStoppedOrReleasedCentreAnnouncesNothing) {
  host.put("a.png", "a");
  host.put("b.png", "b");
  host.stall("a.png");
  host.stall("b.png");
  ask(pictureRef("A", host.url("a.png")));
  ASSERT_TRUE(h.runUntil([&] { return host.stalledCount() == 1; }));
  center->stop();
  EXPECT_TRUE(center->minionsDic().empty());
  EXPECT_TRUE(center->workingMinions().empty());
  // After stop the centre still takes new requests: B reaches the host.
  ask(pictureRef("B", host.url("b.png")));
  ASSERT_TRUE(h.runUntil([&] { return host.stalledCount() == 2; }));
  center.reset();
  // Dropping the fixture's pointer leaves nobody observing the request name.
  EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(PhotoDownloadCenter::photoDownloadName("userAvatar")), 0);
  host.release();
  h.runUntil([] { return false; }, 0.3);
  // Advancing past 61 s gives the timeout path its chance as well as the released answers.
  h.advance(61);
  EXPECT_TRUE(announced.ids.empty());
  EXPECT_FALSE(std::filesystem::exists(cached(host.url("a.png"))));
  EXPECT_FALSE(std::filesystem::exists(cached(host.url("b.png"))));
}

TEST(FileDownloadMinionTest, CancelledDuringTheTransferSendsNoActionAndLeavesNoFile) {
  fstest::Harness h;
  fstest::PictureHost host;
  host.put("p.png", std::string(100 * 1024, 'x'));
  host.stall("p.png");
  auto target = std::make_shared<platform::Object>();
  auto minion = std::make_shared<FileDownloadMinion>();
  int told = 0;
  minion->setMid("P");
  minion->setFileURL(host.url("p.png"));
  minion->setFilePath(cached(host.url("p.png")));
  minion->setTarget(target);
  minion->setAction([&](const std::shared_ptr<FileDownloadMinion>&) { ++told; });
  minion->startWork();
  // The temporary path is derived from the file name of the final path.
  EXPECT_EQ(minion->tempPath(), LocalFileManager::manager()->tempPathForFile(
                                    std::filesystem::path(minion->filePath()).filename().string()));
  ASSERT_TRUE(h.runUntil([&] { return host.stalledCount() == 1; }));
  minion->cancel();
  // Cancelling clears the target, so no action can reach it once the held answer is released.
  EXPECT_EQ(minion->target(), nullptr);
  host.release();
  h.runUntil([] { return false; }, 0.3);
  EXPECT_EQ(told, 0);
  EXPECT_FALSE(minion->succeed());
  EXPECT_FALSE(std::filesystem::exists(minion->filePath()));
  EXPECT_FALSE(std::filesystem::exists(minion->tempPath()));
}
