// The tasks screen end to end on virtual time: a person's tasks given from above on the
// stand-in server, listed by day, unfolded, completed by kind (text, picture from the camera
// stand-in, voice from the fed microphone, check-in), and read from the cache when the
// server cannot be reached.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Core/ESettingManager.h"
#include "Core/Utility.h"
#include "Home/ZOVTaskViewController.h"
#include "Model/BaseDao/TaskDao.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/text.h"
#include "platform/media/audio_devices.h"
#include "platform/media/image_picker.h"
#include "platform/media/picture_file.h"
#include "platform/media/video.h"
#include "platform/media/wav.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "server/instructions.h"
#include "server/users.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using namespace platform;
using namespace platform::ui;
using platform::media::AudioDevices;
namespace fs = std::filesystem;

namespace {

const std::string kSendTextPath = ZOVChatMessageManager::pathForType("text");
const std::string kSendImagePath = ZOVChatMessageManager::pathForType("image");
const std::string kSendVoicePath = ZOVChatMessageManager::pathForType("voice");
constexpr const char* kListPath = "API/spot/instruction/list.do";

// What the home hears of completed tasks.
struct Heard : TaskViewControllerDelegate {
  std::vector<std::tuple<std::optional<std::string>, std::optional<std::string>, bool>> calls;
  void finishSendMessage(const std::optional<std::string>& msg, const std::optional<std::string>& msgType,
                         bool isShow) override {
    calls.emplace_back(msg, msgType, isShow);
  }
};

// `seconds` of a voice-like tone at 8000 Hz, mono, as the microphone's input.
std::string voiceWav(double seconds) {
  const std::string path = Sandbox::join(Sandbox::tmp(), "fed.wav");
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 8000));
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(i) * 0.15));
  platform::media::WavWriter writer;
  EXPECT_TRUE(writer.open(path, 8000, 1, nullptr));
  writer.append(samples.data(), samples.size());
  EXPECT_TRUE(writer.finish());
  return path;
}

class TaskScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    who = fstest::signIn(h, s, "|3|", "13700001001", "pw");
    const auto company = s->db().queryOne("SELECT company_id FROM users WHERE id = ?", {who.userId});
    standin::users::NewUser boss;
    boss.mobile = "13700001000";
    boss.password = "pw";
    boss.realname = "老板";
    boss.roleIds = "|1|";
    boss.companyId = (*company)["company_id"].get<std::int64_t>();
    bossId = standin::users::addUser(s->db(), boss);
    s->db().run("UPDATE users SET sup_user = ? WHERE id = ?", {bossId, who.userId});
    ESettingManager::manager()->updateLocation(
        {{"latitudeValue", 30.2741}, {"longitudeValue", 120.1551}, {"country", "中国"}, {"province", "浙江省"},
         {"city", "杭州市"}, {"district", "西湖区"}, {"addressValue", "浙江省杭州市西湖区文三路"}});
    today = static_cast<std::int64_t>(Clock::now());
  }
  void TearDown() override {
    AudioDevices::setInputFile("");
    unsetenv("FIELDSTAFF_CAMERA_DIR");
  }

  std::int64_t task(const std::string& type, const std::string& description, std::int64_t at) {
    auto id = standin::instructions::addTask(s->db(), {who.userId, bossId, type, description, at});
    EXPECT_TRUE(id);
    return id.value_or(0);
  }

  // The screen pushed over a plain root, as the home's menu pushes it; waits for the list.
  void open() {
    screen = std::make_shared<ZOVTaskViewController>();
    screen->setDelegate(heard);
    auto root = std::make_shared<ViewController>();
    nav = std::make_shared<NavigationController>(root);
    h.showRoot(nav);
    nav->pushViewController(screen, false);
    h.window()->layoutIfNeeded();
    ASSERT_TRUE(h.runUntil([&] { return !screen->activityIndicatorView()->isAnimating(); }));
    h.advance(0.5);
    h.window()->layoutIfNeeded();
  }

  std::shared_ptr<ZOVTaskCell> cellOf(std::int64_t taskId) {
    auto table = screen->tableview();
    for (int s = 0; s < table->numberOfSections(); ++s)
      for (int r = 0; r < table->numberOfRowsInSection(s); ++r) {
        const IndexPath p{s, r};
        auto cell = std::dynamic_pointer_cast<ZOVTaskCell>(table->cellForRowAtIndexPath(p));
        if (!cell) {
          table->scrollToRowAtIndexPath(p, TableViewScrollPosition::Top, false);
          h.window()->layoutIfNeeded();
          cell = std::dynamic_pointer_cast<ZOVTaskCell>(table->cellForRowAtIndexPath(p));
        }
        if (cell && cell->clmessage() && cell->clmessage()->instructionId() == taskId) return cell;
      }
    ADD_FAILURE() << "no row for task " << taskId;
    return nullptr;
  }

  // The camera stand-in's folder, made and named to the client.
  fs::path cameraFolder() {
    const fs::path camera = fs::path(h.sandbox()) / "camera";
    fs::create_directories(camera);
    setenv("FIELDSTAFF_CAMERA_DIR", camera.c_str(), 1);
    return camera;
  }
  // A tap on the task's tab opens the camera: the picker the screen presents.
  std::shared_ptr<media::ImagePickerController> cameraFor(std::int64_t taskId) {
    EXPECT_TRUE(h.tap(cellOf(taskId)->stateView()));
    h.advance(1);
    auto picker = std::dynamic_pointer_cast<media::ImagePickerController>(screen->presentedViewController());
    EXPECT_TRUE(picker && h.runUntil([&] { return picker->isLoaded(); }, 30));
    return picker;
  }

  std::optional<std::string> sentId(const std::string& path, std::size_t i = 0) {
    auto sent = s->requests(path);
    if (sent.size() <= i) return std::nullopt;
    auto data = sent[i].data();
    return data.contains("id") ? std::optional(data["id"].get<std::string>()) : std::nullopt;
  }
  int storedStatus(std::int64_t id) {
    auto row = standin::instructions::instructionRow(s->db(), id);
    return row ? (*row)["status"].get<int>() : -1;
  }

  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::SignedIn who;
  std::int64_t bossId = 0;
  std::int64_t today = 0;
  std::shared_ptr<Heard> heard = std::make_shared<Heard>();
  std::shared_ptr<NavigationController> nav;
  std::shared_ptr<ZOVTaskViewController> screen;
};

TEST_F(TaskScreenTest, TasksOfThreeDaysGiveThreeSectionsNewestFirstAndAreCached) {
  // The demonstration company's tasks: every kind over three days, the oldest done.
  const auto old = task("text", "本周内回访三家重点客户，把客户的反馈整理后发给我", today - 2 * 86400);
  const auto y1 = task("signin", "明天上午九点前到文三路门店签到", today - 86400 - 3600);
  const auto y2 = task("image", "拍一张新品陈列的照片", today - 86400);
  const auto t1 = task("voice", "用语音说一下今天拜访的情况", today - 120);
  task("video", "录一段门店客流的视频", today - 60);
  s->db().run("UPDATE instructions SET status = 3 WHERE id = ?", {old});
  open();

  const auto day = [](std::int64_t t) { return Utility::timeStringFromFormatWithTI("yyyy-MM-dd", double(t)); };
  EXPECT_EQ(screen->keyArray(),
            (std::vector<std::string>{day(today - 60), day(today - 86400), day(today - 2 * 86400)}));
  auto table = screen->tableview();
  ASSERT_EQ(table->numberOfSections(), 3);
  EXPECT_EQ(table->numberOfRowsInSection(1), 2);
  // Within a day, the server's order (newest first).
  EXPECT_EQ(screen->cities().at(day(today - 86400))[0]->instructionId(), y2);
  EXPECT_EQ(screen->cities().at(day(today - 86400))[1]->instructionId(), y1);
  EXPECT_TRUE(screen->paging()->noMessageView()->isHidden());
  EXPECT_FALSE(screen->paging()->refreshBottomView()) << "no footer: the list call carries no page";

  // An open task shows its tab, the open icon and "末完成"; a completed one hides the tab.
  auto open = cellOf(t1);
  ASSERT_TRUE(open);
  EXPECT_FALSE(open->stateView()->isHidden());
  EXPECT_EQ(open->taskLab()->text(), "末完成");
  EXPECT_EQ(open->contentLab()->text(), "任务详情");
  EXPECT_EQ(open->titleLabel()->text(), Utility::timeStringFromFormatWithTI("yyyy.MM.dd", double(today - 60)));
  auto done = cellOf(old);
  ASSERT_TRUE(done);
  EXPECT_TRUE(done->stateView()->isHidden());
  EXPECT_EQ(done->taskLab()->text(), "已完成");
  done->action();  // a completed task does nothing
  EXPECT_FALSE(h.promptText());
  EXPECT_EQ(s->requestCount(kSendTextPath), 0u);

  // The list went into the cache for the person.
  EXPECT_EQ(TaskDao().getQalProduct(static_cast<std::int32_t>(who.userId)).size(), 5u);

  // docs/screens/tasks.png is a copy of this picture: yesterday's picture task unfolded.
  screen->tableview()->setContentOffset({0, 0});
  h.window()->layoutIfNeeded();
  ASSERT_TRUE(h.tap(cellOf(y2)->frameView()));
  screen->tableview()->setContentOffset({0, 0});
  h.window()->layoutIfNeeded();
  h.screenshot("tasks");

  // A task given at time 0 falls under 1970-01-01 of the device's time zone, last.
  task("text", "很久以前", 0);
  screen->refreshWaiter();
  ASSERT_TRUE(h.runUntil([&] { return screen->messArray().size() == 6; }));
  EXPECT_EQ(screen->keyArray().back(), "1970-01-01");
}

TEST_F(TaskScreenTest, ATapUnfoldsARowAndASecondTapFoldsIt) {
  const std::string longText =
      "本周内回访三家重点客户，把客户的反馈整理后发给我。重点问清楚价格、交货期和售后三个方面的意见，"
      "并记录对方负责人的联系方式。";
  const auto a = task("text", longText, today - 100);
  const auto b = task("text", "", today - 200);
  open();
  auto table = screen->tableview();
  const IndexPath pa{0, 0}, pb{0, 1};

  ASSERT_TRUE(h.tap(cellOf(a)->frameView()));
  ASSERT_EQ(screen->isExpanded(), pa);
  const double h1 = ZOVTaskCell::descriptionHeight(longText);
  EXPECT_GT(h1, 40) << "the description wraps";
  EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(pa).height(), h1 + 50);
  h.window()->layoutIfNeeded();
  auto cell = cellOf(a);
  EXPECT_EQ(cell->frameView()->frame().height(), h1 + 45);
  EXPECT_EQ(cell->contentLab()->text(), longText);
  EXPECT_TRUE(cell->iconImage()->isHidden());

  // Another row unfolds instead; its empty description keeps the height 74.
  ASSERT_TRUE(h.tap(cellOf(b)->frameView()));
  EXPECT_EQ(screen->isExpanded(), pb);
  EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(pa).height(), 74);
  EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(pb).height(), 74);
  // The same row again folds it.
  ASSERT_TRUE(h.tap(cellOf(b)->frameView()));
  EXPECT_FALSE(screen->isExpanded());
  h.window()->layoutIfNeeded();
  EXPECT_FALSE(cellOf(b)->iconImage()->isHidden());
}

TEST_F(TaskScreenTest, TheDayLabelFloatsWhileTheListMovesOnAndASmallPullSpringsBack) {
  for (int i = 0; i < 3; ++i) task("text", "今天的任务", today - 60 - i);
  for (int i = 0; i < 8; ++i) task("text", "昨天的任务", today - 86400 - i);
  open();
  auto table = screen->tableview();
  auto label = screen->textSection();
  EXPECT_TRUE(label->isHidden());

  // Moving on to later rows shows the day of the row under the label; standing hides it.
  table->beginDragging();
  table->dragBy(0, -100);
  EXPECT_FALSE(label->isHidden());
  EXPECT_EQ(label->text(), screen->keyArray()[0]);
  table->dragBy(0, -200);
  EXPECT_EQ(label->text(), screen->keyArray()[1]);
  table->dragBy(0, 100);
  EXPECT_TRUE(label->isHidden()) << "moving back";
  table->endDragging();
  h.advance(2);

  // A small pull from the top is let go: the list comes back to its first row.
  table->setContentOffset({0, 0});
  table->dragAndRelease(0, 30);
  h.advance(2);
  EXPECT_DOUBLE_EQ(table->contentOffset().y, 0);
  EXPECT_DOUBLE_EQ(table->contentInset().top, 0);

  // A long pull asks for the list again.
  const auto asked = s->requestCount(kListPath);
  table->beginDragging();
  table->dragBy(0, 300);
  h.window()->layoutIfNeeded();
  h.screenshot("tasks-pull");
  table->endDragging();
  ASSERT_TRUE(h.runUntil([&] { return s->requestCount(kListPath) == asked + 1; }));
  h.advance(2);
  EXPECT_EQ(screen->messArray().size(), 11u);
  EXPECT_DOUBLE_EQ(table->contentOffset().y, 0) << "the list goes back up once the refresh ends";
}

TEST_F(TaskScreenTest, ATextTaskGoesOutWithItsIdAndTextAndTellsTheHomeOnce) {
  const auto id = task("text", "回访客户", today - 100);
  open();
  ASSERT_TRUE(h.tap(cellOf(id)->stateView()));
  auto sheet = screen->textView();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(screen->curMessage()->instructionId(), id);
  h.advance(1);
  ASSERT_TRUE(h.type("已回访三家"));

  // A refused send: "提交中.." goes, the sheet stays and can send again.
  s->addFault(standin::Fault::refuse(5, "服务器忙", kSendTextPath));
  ASSERT_TRUE(h.tap(sheet->sendButton()));
  ASSERT_TRUE(h.runUntil([&] { return h.promptText() == std::optional<std::string>("服务器忙"); }));
  EXPECT_FALSE(h.overlayShowing(ZOVTaskViewController::kSubmitting));
  EXPECT_TRUE(sheet->sendButton()->isEnabled());
  EXPECT_TRUE(heard->calls.empty());
  EXPECT_EQ(screen->curMessage()->status(), 0) << "not done: the row stays open";
  h.window()->layoutIfNeeded();
  EXPECT_EQ(cellOf(id)->taskLab()->text(), "末完成");
  h.advance(3);

  // While the text is on its way, the refusal of another task's send leaves its button off:
  // the same text would go out twice.
  s->addFault(standin::Fault::stall(kSendTextPath));
  ASSERT_TRUE(h.tap(sheet->sendButton()));
  ASSERT_TRUE(h.runUntil([&] { return s->requests(kSendTextPath).size() == 2; }));
  screen->sendFailed("服务器忙", std::nullopt);
  EXPECT_FALSE(sheet->sendButton()->isEnabled());
  s->releaseStalls();
  ASSERT_TRUE(h.runUntil([&] { return !heard->calls.empty(); }));
  auto sent = s->requests(kSendTextPath);
  ASSERT_EQ(sent.size(), 2u);
  const auto data = sent[1].data();
  EXPECT_EQ(data["id"], std::to_string(id));
  EXPECT_EQ(data["textString"], "已回访三家");
  EXPECT_EQ(data["type"], "text");
  EXPECT_EQ(storedStatus(id), 3);
  EXPECT_FALSE(screen->textView()) << "the sheet closed";
  EXPECT_FALSE(h.overlayShowing(ZOVTaskViewController::kSubmitting));
  h.window()->layoutIfNeeded();
  EXPECT_EQ(cellOf(id)->taskLab()->text(), "已完成");
  EXPECT_TRUE(cellOf(id)->stateView()->isHidden());
  h.advance(5);
  ASSERT_EQ(heard->calls.size(), 1u);
  EXPECT_EQ(std::get<1>(heard->calls[0]), std::optional<std::string>("text"));
  EXPECT_FALSE(std::get<2>(heard->calls[0]));
}

TEST_F(TaskScreenTest, PictureAndCheckInTasksComplete) {
  ASSERT_TRUE(media::writeSamplePicture((cameraFolder() / "IMG_0001.jpg").string(), 1600, 1200));
  const auto first = task("image", "拍门头", today - 100);
  const auto second = task("image", "拍陈列", today - 200);
  const auto checkIn = task("signin", "到店签到", today - 300);
  open();

  // A pick that is cancelled, then the other picture task: the one tapped is completed.
  auto picker = cameraFor(first);
  ASSERT_TRUE(picker);
  EXPECT_FALSE(AudioManager::manager()->delegate()) << "the recorder is let go while the camera is up";
  ASSERT_TRUE(h.tap(picker->cancelButton()));
  h.advance(1);
  EXPECT_EQ(AudioManager::manager()->delegate().get(), static_cast<AudioManagerDelegate*>(screen.get()))
      << "and taken again on coming back";

  picker = cameraFor(second);
  ASSERT_TRUE(picker);
  ASSERT_EQ(picker->entries().size(), 1u);
  ASSERT_TRUE(h.tap(picker->entries()[0].cell));
  ASSERT_TRUE(h.runUntil([&] { return heard->calls.size() == 1; }, 30));
  EXPECT_EQ(sentId(kSendImagePath), std::to_string(second));
  const auto upload = s->requests(kSendImagePath).at(0);
  ASSERT_EQ(upload.files.size(), 1u);
  EXPECT_EQ(upload.files[0].fileName, "image.jpg");
  EXPECT_EQ(storedStatus(second), 3);
  EXPECT_EQ(storedStatus(first), 0);

  // Any other kind: a check-in from the last position. Lost on the way the first time: the
  // alert says so, and the task stays open to be sent again.
  h.advance(3);
  s->addFault(standin::Fault::drop(kSendTextPath));
  ASSERT_TRUE(h.tap(cellOf(checkIn)->stateView()));
  ASSERT_TRUE(h.runUntil([&] { return h.visibleAlert() != nullptr; }));
  EXPECT_EQ(h.visibleAlert()->title(), ZOVChatMessageManager::kTransportFailure);
  EXPECT_FALSE(h.overlayShowing(ZOVTaskViewController::kSubmitting));
  ASSERT_TRUE(h.tapAlertButton("确定"));
  EXPECT_EQ(heard->calls.size(), 1u);
  h.window()->layoutIfNeeded();
  EXPECT_EQ(cellOf(checkIn)->taskLab()->text(), "末完成");
  EXPECT_EQ(cellOf(second)->taskLab()->text(), "已完成") << "the picture task sent before stays done";
  ASSERT_TRUE(h.tap(cellOf(checkIn)->stateView()));
  ASSERT_TRUE(h.runUntil([&] { return heard->calls.size() == 2; }));
  const auto data = s->requests(kSendTextPath).back().data();
  EXPECT_EQ(data["id"], std::to_string(checkIn));
  EXPECT_EQ(data["type"], "signin");
  EXPECT_EQ(data["city"], "杭州市");
  EXPECT_NEAR(text::doubleValue(data["latitude"].get<std::string>()), 30.2741, 1e-3) << "the stored position goes out";
  EXPECT_NEAR(text::doubleValue(data["longitude"].get<std::string>()), 120.1551, 1e-3);
  EXPECT_EQ(storedStatus(checkIn), 3);
  EXPECT_EQ(std::get<1>(heard->calls[1]), std::optional<std::string>("signin"));
}

TEST_F(TaskScreenTest, AVideoTaskCompletesFromTheCamera) {
  std::string error;
  ASSERT_TRUE(media::writeSampleClip((cameraFolder() / "MOV_0001.mov").string(), 3, 320, 240, 15, true, &error))
      << error;
  const auto id = task("video", "录一段门店客流的视频", today - 100);
  open();
  auto picker = cameraFor(id);
  ASSERT_TRUE(picker);
  ASSERT_EQ(picker->entries().size(), 1u);
  ASSERT_TRUE(h.tap(picker->entries()[0].cell));
  ASSERT_TRUE(h.runUntil([&] { return heard->calls.size() == 1; }, 60));
  const std::string path = ZOVChatMessageManager::pathForType("video");
  EXPECT_EQ(sentId(path), std::to_string(id));
  const auto upload = s->requests(path).at(0);
  ASSERT_EQ(upload.files.size(), 1u);
  EXPECT_EQ(upload.files[0].fileName, "av.mp4");
  EXPECT_GT(upload.files[0].size, 0u);
  EXPECT_EQ(storedStatus(id), 3);
}

TEST_F(TaskScreenTest, VoiceTasksAreHeldToRecordAndTheSixtySecondStopKeepsTheTask) {
  AudioDevices::setInputFile(voiceWav(90));
  const auto id = task("voice", "说一下拜访情况", today - 100);
  open();
  auto tab = cellOf(id)->stateView();

  // A tap only says how.
  ASSERT_TRUE(h.tap(tab));
  EXPECT_EQ(h.promptText(), std::optional<std::string>(ZOVTaskCell::kVoiceHint));
  h.advance(3);

  // Under a second of recording: the alert, nothing sent.
  ASSERT_TRUE(h.press(tab, 0.9));
  ASSERT_TRUE(h.visibleAlert());
  EXPECT_EQ(h.visibleAlert()->title(), ZOVTaskViewController::kTooShort);
  EXPECT_EQ(h.alertButtonTitles(), std::vector<std::string>{"确定"});
  ASSERT_TRUE(h.tapAlertButton("确定"));
  EXPECT_FALSE(screen->audioAnimationView());

  // A press taken over by the system throws its recording away.
  h.window()->layoutIfNeeded();
  const Rect b = tab->bounds();
  const Point p = tab->convertPoint({b.midX(), b.midY()}, nullptr);
  h.touchDown(p);
  h.advance(3);
  ASSERT_TRUE(screen->audioView()) << "recording";
  h.touchCancel();
  EXPECT_FALSE(screen->audioView());
  EXPECT_FALSE(AudioManager::manager()->recorder()->isRecording());
  EXPECT_FALSE(screen->audioAnimationView());
  EXPECT_FALSE(screen->curMessage());

  // Held 5 s, then a second hold 30 s later runs to its own release, not to the first's 60 s.
  ASSERT_TRUE(h.press(tab, 5.5));
  ASSERT_TRUE(screen->audioAnimationView());
  EXPECT_NEAR(screen->duration(), 5.0, 0.01);
  screen->audioAnimationView()->dismiss();
  h.advance(30);
  ASSERT_TRUE(h.press(tab, 40.5));
  EXPECT_NEAR(screen->duration(), 40.0, 0.01);
  screen->audioAnimationView()->dismiss();
  h.advance(1);

  // Held 70 s: the recording stops at 60 s with the task still pending; the release does nothing.
  h.touchDown(p);
  h.advance(60.5);
  EXPECT_FALSE(AudioManager::manager()->recorder()->isRecording());
  EXPECT_NEAR(screen->duration(), 60.0, 0.01);
  auto sheet = screen->audioAnimationView();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(screen->curMessage());
  EXPECT_EQ(screen->curMessage()->instructionId(), id);
  h.advance(9.5);
  h.touchUp(p);
  EXPECT_EQ(screen->curMessage()->instructionId(), id);
  EXPECT_FALSE(screen->audioView());
  ASSERT_TRUE(h.tap(sheet->sendButton()));
  ASSERT_TRUE(h.runUntil([&] { return heard->calls.size() == 1; }, 30));
  EXPECT_EQ(sentId(kSendVoicePath), std::to_string(id));
  EXPECT_EQ(s->requestCount(kSendVoicePath), 1u);
  const auto upload = s->requests(kSendVoicePath).at(0);
  ASSERT_EQ(upload.files.size(), 1u);
  EXPECT_EQ(upload.files[0].size, 6u + 3000 * 32) << "60 s of AMR-NB at 12.2 kbit/s";
  EXPECT_EQ(storedStatus(id), 3);
  EXPECT_EQ(std::get<1>(heard->calls[0]), std::optional<std::string>("voice"));
}

TEST_F(TaskScreenTest, APressKeepsItsTaskWhenTheListReloadsUnderIt) {
  AudioDevices::setInputFile(voiceWav(10));
  const auto id = task("voice", "说一下拜访情况", today - 100);
  open();
  auto cell = cellOf(id);
  const Rect b = cell->stateView()->bounds();
  const Point p = cell->stateView()->convertPoint({b.midX(), b.midY()}, nullptr);
  h.touchDown(p);
  h.advance(1);
  ASSERT_TRUE(screen->audioView()) << "recording";

  // A newer text task arrives while the finger is down: the pressed cell now shows it.
  const auto newer = task("text", "新任务", today - 10);
  screen->refreshWaiter();
  ASSERT_TRUE(h.runUntil([&] { return screen->messArray().size() == 2; }));
  h.window()->layoutIfNeeded();
  ASSERT_EQ(cell->clmessage()->instructionId(), newer);
  h.advance(3);
  h.touchUp(p);
  ASSERT_TRUE(screen->audioAnimationView());
  ASSERT_TRUE(h.tap(screen->audioAnimationView()->sendButton()));
  ASSERT_TRUE(h.runUntil([&] { return heard->calls.size() == 1; }, 30));
  EXPECT_EQ(sentId(kSendVoicePath), std::to_string(id));
  EXPECT_EQ(storedStatus(newer), 0);
}

TEST_F(TaskScreenTest, WithoutTheServerTheCachedTasksShowGroupedByDay) {
  task("text", "整理客户反馈", today - 2 * 86400);
  task("signin", "去门店签到", today - 86400);
  task("image", "拍陈列照片", today - 60);
  open();
  ASSERT_EQ(screen->keyArray().size(), 3u);
  const auto seen = screen->keyArray();
  // Whoever took the recorder meanwhile keeps it when the screen goes.
  auto other = std::make_shared<AudioManagerDelegate>();
  AudioManager::manager()->setDelegate(other);
  nav->popViewControllerAnimated(false);
  EXPECT_EQ(AudioManager::manager()->delegate(), other);
  screen.reset();

  s->addFault(standin::Fault::drop(kListPath, 10));
  open();
  EXPECT_EQ(screen->keyArray(), seen);
  EXPECT_EQ(screen->messArray().size(), 3u);
  EXPECT_FALSE(h.promptText()) << "nothing said to the user";
  EXPECT_FALSE(h.visibleAlert());
  EXPECT_TRUE(screen->paging()->noMessageView()->isHidden());
}

TEST_F(TaskScreenTest, AnEmptyListShowsTheNotice) {
  s->addFault(standin::Fault::drop(kListPath, 10));
  open();
  EXPECT_TRUE(screen->messArray().empty());
  EXPECT_FALSE(screen->paging()->noMessageView()->isHidden());
  EXPECT_EQ(screen->tableview()->numberOfSections(), 0);
}

}  // namespace
