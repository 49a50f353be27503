// The report detail end to end on virtual time against the stand-in server: a manager opens
// a staff report from the daily list, sees its text, photos, voice and video, walks its
// sections (customers, the author's trace, reviewers, comments), comments it, and finds it
// read on return; the head's layout for reports of every shape; the comment list and the
// comment failing every way through the screen.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/CLAccount.h"
#include "Customers/ZOVCustomer_ContentViewController.h"
#include "Home/AudioManager.h"
#include "Reports/ZOVWorkReportCell.h"
#include "Reports/ZOVWorkReportManager.h"
#include "Reports/ZOVWorkReportViewController.h"
#include "Reports/ZOVWorkReport_LocusViewController.h"
#include "Reports/ZOVWorkReport_contentController.h"
#include "Toolkit/DirectionMPMoviePlayerViewController.h"
#include "Toolkit/FeatureScreen.h"
#include "Toolkit/PhotoDownloadCenter.h"
#include "Toolkit/UserAvatarView.h"
#include "comment_fault_cases.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "server/instructions.h"
#include "server/messages.h"
#include "server/pictures.h"
#include "server/reports.h"
#include "server/server.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;
using namespace platform;
using namespace platform::ui;

namespace {

constexpr const char* kRdAdd = ZOVCommentManager::kAddPath;
constexpr const char* kRdList = ZOVCommentManager::kListPath;
constexpr std::int64_t kRdDay = 86400;

// Three seconds of AMR-NB frames.
std::string rdVoiceBytes() {
  std::string out = "#!AMR\n";
  for (int i = 0; i < 150; ++i) out += std::string(1, '\x3c') + std::string(31, '\0');
  return out;
}

// Counts the notifications of one name while it lives.
struct RdHeard {
  explicit RdHeard(const char* name) : owner(std::make_shared<int>(0)) {
    NotificationCenter::defaultCenter().addObserver(std::weak_ptr<const void>(owner), name,
                                                    [this](const Notification&) { ++count; });
  }
  ~RdHeard() { NotificationCenter::defaultCenter().removeObserver(owner.get()); }
  std::shared_ptr<int> owner;
  int count = 0;
};

// One finger on `view`: down, moved about inside it, up.
void rdFidget(fstest::Harness& h, const std::shared_ptr<View>& view) {
  const Rect r = view->convertRect(view->bounds(), nullptr);
  const Point c{r.x() + r.width() / 2, r.y() + r.height() / 2};
  h.touchDown(c);
  for (double dx : {2.0, -2.0, 3.0, 0.0}) h.touchMove({c.x + dx, c.y + 1});
  h.touchUp(c);
}

// A manager over a staff member ("王伟"), over them a boss who has read the report; the
// staff member's report of today with text, three photos, a voice note, a video, two
// customers and two comments.
class ReportDetail : public ::testing::Test {
 protected:
  void SetUp() override {
    who = fstest::signIn(h, s, "|2|");
    company = (*s->db().queryOne("SELECT company_id FROM users WHERE id = ?", {who.userId}))["company_id"]
                  .get<std::int64_t>();
    boss = s.addUser("13800001001", "pw", "|1|", "张总", company);
    s->db().run("UPDATE users SET sup_user = ? WHERE id = ?", {boss, who.userId});
    staff = s.addUser("13800001002", "pw", "|3|", "王伟", company);
    s->db().run("UPDATE users SET sup_user = ? WHERE id = ?", {who.userId, staff});
    for (int i = 0; i < 3; ++i)
      standin::pictures::put(s.server(), "files/rd-photo-" + std::to_string(i) + ".png",
                               standin::pictures::png(120, 90, static_cast<std::uint32_t>(i + 1)), "image/png");
    standin::pictures::put(s.server(), "files/rd-voice.amr", rdVoiceBytes(), "audio/amr");
    standin::pictures::put(s.server(), "files/rd-clip.mov", "not really a movie", "video/quicktime");
    // The picture downloads, as the application starts them.
    avatars = PhotoDownloadCenter::userAvatarCenter();
    avatars->setUp();
    home = std::make_shared<FeatureScreen>("首页");
    nav = std::make_shared<NavigationController>(home);
    h.showRoot(nav);
    h.advance(0.5);
  }
  std::int64_t dayStart() const { return standin::instructions::dayStart(static_cast<std::int64_t>(fstest::kDefaultStart)); }
  standin::reports::NewReport fullReport(int daysBack = 0) {
    standin::reports::NewReport r;
    r.userId = staff;
    r.content = "上午拜访客户，下午整理报价资料。";
    r.date = r.addTime = dayStart() - daysBack * kRdDay + 9 * 3600;
    r.address = "浙江省杭州市西湖区文三路";
    r.customerTraces = json::array({{{"customerId", 31}, {"customerName", "华东物流"}, {"status", 2}, {"traceNum", 3}},
                                    {{"customerId", 32}, {"customerName", "西湖茶业"}, {"status", 0}, {"traceNum", 1}}});
    r.images = {"files/rd-photo-0.png", "files/rd-photo-1.png", "files/rd-photo-2.png"};
    r.voice = "files/rd-voice.amr";
    r.video = "files/rd-clip.mov";
    r.instructionNum = 4;
    return r;
  }
  std::int64_t store(const standin::reports::NewReport& r) { return standin::reports::storeReport(s->db(), r).id; }
  // Every answer handled, then the short delays of lists and animations.
  void settle() {
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 30));
    h.advance(1.1);
    h.window()->layoutIfNeeded();
  }
  void back() {
    nav->popViewControllerAnimated(true);
    h.advance(0.5);
    settle();
  }
  // The record as the daily list makes it, straight on the detail.
  std::shared_ptr<ZOVWorkReport_contentController> openDirect(const json& element) {
    auto detail = std::make_shared<ZOVWorkReport_contentController>();
    detail->setWorkReport(element.is_null() ? nullptr : ZOVWorkReportManager::reportFromReply(element));
    nav->pushViewController(detail, true);
    h.advance(0.5);
    settle();
    return detail;
  }
  json element(std::int64_t id, const json& over = json::object()) {
    json e = {{"id", id}, {"userId", staff}, {"content", "拜访客户"}, {"date", dayStart() + 9 * 3600}};
    e.update(over);
    return e;
  }
  std::vector<std::string> stored(std::int64_t report) {
    std::vector<std::string> out;
    for (const auto& r : s->db().query("SELECT content, user_id, ref_type FROM messages WHERE ref_id = ? ORDER BY id",
                                       {report}))
      out.push_back(r["content"].get<std::string>() + "@" + std::to_string(r["user_id"].get<std::int64_t>()) + "/" +
                    std::to_string(r["ref_type"].get<std::int64_t>()));
    return out;
  }
  std::shared_ptr<Button> titleButton(const ZOVWorkReport_contentController& d, int section) {
    return d.myKivrel()->kivrelCellForIndex(section)->TitleButton();
  }

  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::SignedIn who;
  std::int64_t company = 0, boss = 0, staff = 0;
  std::shared_ptr<PhotoDownloadCenter> avatars;
  std::shared_ptr<FeatureScreen> home;
  std::shared_ptr<NavigationController> nav;
};

}  // namespace

TEST_F(ReportDetail, AManagerReadsAStaffReportWalksItsSectionsCommentsAndFindsItReadOnReturn) {
  const auto id = store(fullReport());
  store([&] {
    auto older = fullReport(1);
    older.content = "昨天的日报";
    return older;
  }());
  standin::reports::markRead(s->db(), id, boss);
  standin::messages::addMessage(s->db(), company, boss, 1, id, "这周的拜访安排得不错，继续跟进。", dayStart() + 36000);
  standin::messages::addMessage(s->db(), company, staff, 1, id, "收到，周五前把报价发给客户。", dayStart() + 37000);

  auto list = std::make_shared<ZOVWorkReportViewController>();
  nav->pushViewController(list, true);
  h.advance(0.5);
  settle();
  ASSERT_EQ(list->messArray().size(), 2u);
  auto table = list->tableview();
  auto row = std::dynamic_pointer_cast<ZOVWorkReportCell>(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
  ASSERT_TRUE(row);
  auto record = row->address();
  ASSERT_EQ(record->reportID, id);
  EXPECT_FALSE(row->showsRead());
  ASSERT_TRUE(h.tap(row));
  h.advance(0.5);
  settle();
  auto d = std::dynamic_pointer_cast<ZOVWorkReport_contentController>(h.topScreen());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->workReport(), record) << "the list's very record";
  EXPECT_EQ(record->isReadStatus, 1);
  EXPECT_EQ(s->requestCount(ZOVWorkReportManager::kDetailPath), 1u) << "the report asked for once";

  // The head: title by the time of day, the text, three photos, the voice and the video.
  EXPECT_NE(h.labelWithText("09:00日报"), nullptr);
  EXPECT_EQ(d->textLabel()->text(), "上午拜访客户，下午整理报价资料。");
  ASSERT_TRUE(d->tableviewH());
  EXPECT_EQ(d->tableviewH()->contentTV()->numberOfRowsInSection(0), 3);
  auto photo = std::dynamic_pointer_cast<UserAvatarView>(
      d->tableviewH()->contentTV()->cellForRowAtIndexPath(IndexPath::forRow(1, 0)));
  ASSERT_TRUE(photo && photo->pictureView());
  EXPECT_EQ(photo->photo()->imgURL(), record->imageIndex[1].get<std::string>());
  EXPECT_TRUE(h.runUntil(
      [&] {
        for (int i = 0; i < 3; ++i) {
          auto c = std::dynamic_pointer_cast<UserAvatarView>(
              d->tableviewH()->contentTV()->cellForRowAtIndexPath(IndexPath::forRow(i, 0)));
          if (!c || !c->pictureView() || c->pictureView()->shownSize().width <= 0) return false;
        }
        return true;
      },
      30));
  h.pump();
  EXPECT_FALSE(h.screenshot("report-detail-head").empty());
  ASSERT_TRUE(h.tap(photo->pictureView()->actionButton()));
  std::shared_ptr<PhotoView> full;
  for (const auto& v : h.window()->subviews())
    if (auto p = std::dynamic_pointer_cast<PhotoView>(v); p && p->isZip()) full = p;
  ASSERT_TRUE(full) << "one photo full screen";
  EXPECT_EQ(full->frame(), (Rect{0, 0, 320, 568}));
  ASSERT_TRUE(h.tap(full->actionButton()));
  h.advance(0.6);

  // The voice: downloaded once, played; one touch, however it moves, acts once.
  ASSERT_TRUE(d->audioMV());
  EXPECT_EQ(d->audioMV()->audioMess()->aid(), std::to_string(id));
  EXPECT_NE(d->audioMV()->audioMess()->fileBaseName(), std::to_string(id)) << "named after its address";
  RdHeard focus(VoiceBubble::kFocusNotification);
  rdFidget(h, d->voiceButton());
  EXPECT_EQ(focus.count, 1);
  ASSERT_TRUE(h.runUntil([&] { return d->audioMV()->audioMess()->isPlaying(); }, 30)) << "the voice plays";
  focus.count = 0;
  rdFidget(h, d->voiceButton());
  EXPECT_EQ(focus.count, 1);
  h.advance(0.5);
  EXPECT_FALSE(d->audioMV()->audioMess()->isPlaying()) << "a second touch stops it";

  // The video: announced once and the player up, filling the screen.
  RdHeard started(DirectionMPMoviePlayerViewController::kStartNotification);
  ASSERT_TRUE(d->videoButton());
  EXPECT_EQ(d->videoButton()->tag(), 102);
  rdFidget(h, d->videoButton());
  h.advance(1);
  EXPECT_EQ(started.count, 1);
  auto player = std::dynamic_pointer_cast<DirectionMPMoviePlayerViewController>(d->presentedViewController());
  ASSERT_TRUE(player);
  EXPECT_EQ(player->scalingMode(), media::MovieScalingMode::AspectFill);
  EXPECT_EQ(player->contentPath(), record->videoIndex);
  ASSERT_TRUE(h.tap(player->doneButton()));
  h.advance(1);
  ASSERT_EQ(d->presentedViewController(), nullptr);

  // Sections: the customers open; a customer opens the customer screen.
  auto sections = d->myKivrel();
  EXPECT_TRUE(sections->isCellOpen(0));
  EXPECT_EQ(d->messArray()[1]["num"], "4");
  ASSERT_FALSE(d->CustomerTracesView()->isHidden());
  ASSERT_TRUE(h.tap(d->CustomerTracesView()->tableView()->cellForRowAtIndexPath(IndexPath::forRow(1, 0))));
  h.advance(0.5);
  auto customer = std::dynamic_pointer_cast<ZOVCustomer_ContentViewController>(h.topScreen());
  ASSERT_TRUE(customer);
  EXPECT_EQ(customer->customerId(), 32);
  back();

  // "个人轨迹": the author's trace of that day; the screen as it was on return.
  const auto open = sections->isClickedArray();
  std::vector<Rect> rows;
  for (const auto& r : sections->dataArray()) rows.push_back(r->frame());
  ASSERT_TRUE(h.tap(titleButton(*d, 1)));
  h.advance(0.5);
  auto trace = std::dynamic_pointer_cast<ZOVWorkReport_LocusViewController>(h.topScreen());
  ASSERT_TRUE(trace);
  EXPECT_EQ(trace->staffId(), staff);
  EXPECT_EQ(trace->date(), record->date);
  back();
  EXPECT_EQ(sections->isClickedArray(), open);
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(sections->dataArray()[i]->frame(), rows[i]) << i;
  EXPECT_EQ(sections->last_open_collapseCellIndex(), 0);
  EXPECT_FALSE(d->CustomerTracesView()->isHidden());

  // "审阅人": the boss who read it.
  ASSERT_TRUE(h.tap(titleButton(*d, 2)));
  h.advance(1);
  EXPECT_TRUE(sections->isCellOpen(2));
  EXPECT_TRUE(d->CustomerTracesView()->isHidden());
  EXPECT_FALSE(d->subVc()->view()->isHidden());
  ASSERT_EQ(d->subVc()->avatars().size(), 1u);
  EXPECT_NE(h.labelWithText("张总"), nullptr);

  // "评论": the list, the outer view moved to it and held.
  ASSERT_TRUE(h.tap(titleButton(*d, 3)));
  h.advance(1);
  EXPECT_FALSE(d->messageView()->isHidden());
  ASSERT_EQ(d->messageView()->commentArray().size(), 2u);
  EXPECT_FALSE(d->scrollView()->isScrollEnabled());
  EXPECT_NEAR(d->scrollView()->contentOffset().y, d->myKivrel()->frame().y() + 128, 1e-9);

  // A reply: "回复<name>:" with the keyboard; return types nothing; the dimming stays.
  auto bar = d->commentBar();
  auto first = std::dynamic_pointer_cast<ZOVCommenCell>(
      d->messageView()->commantable()->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
  ASSERT_TRUE(first);
  ASSERT_TRUE(h.tap(first->infoImg()));
  h.advance(0.5);
  EXPECT_EQ(bar->commentFile()->text(), "回复张总:");
  EXPECT_TRUE(Keyboard::shared().isVisible());
  ASSERT_TRUE(h.type("\n"));
  h.advance(0.5);
  EXPECT_EQ(bar->commentFile()->text(), "回复张总:");
  EXPECT_FALSE(Keyboard::shared().isVisible());
  EXPECT_FALSE(bar->useractionButton()->isHidden());
  h.advance(3);
  EXPECT_FALSE(bar->useractionButton()->isHidden()) << "until it is tapped";
  ASSERT_TRUE(h.tap(bar->useractionButton()));
  EXPECT_TRUE(bar->useractionButton()->isHidden());

  // A comment: stored once under the manager as a report's, one more on the title, the
  // list reloaded and in view.
  bar->commentFile()->setText("");
  ASSERT_TRUE(h.tap(bar->commentFile()));
  ASSERT_TRUE(h.type("数据很完整，辛苦了"));
  ASSERT_TRUE(h.tap(bar->sendButton()));
  ASSERT_TRUE(h.runUntil([&] { return d->messageView()->commentArray().size() == 3u; }, 30));
  settle();
  EXPECT_EQ(stored(id).back(), "数据很完整，辛苦了@" + std::to_string(who.userId) + "/1");
  EXPECT_EQ(stored(id).size(), 3u);
  EXPECT_EQ(record->msgNum, 3);
  EXPECT_EQ(sections->kivrelCellForIndex(3)->numLabel()->text(), "/3");
  EXPECT_FALSE(d->messageView()->isHidden());
  EXPECT_EQ(bar->commentFile()->text(), "");
  EXPECT_FALSE(d->scrollView()->isScrollEnabled());
  EXPECT_NEAR(d->scrollView()->contentOffset().y, d->myKivrel()->frame().y() + 128, 1e-9);
  h.pump();
  EXPECT_FALSE(h.screenshot("report-detail").empty());

  // Another section lets the outer view go, back at the top. (Its title lies above the
  // held view: tapped where it stands.)
  sections->didSelectKivrelButton(*titleButton(*d, 0));
  h.advance(1);
  EXPECT_TRUE(d->scrollView()->isScrollEnabled());
  EXPECT_EQ(d->scrollView()->contentOffset().y, 0);

  // Back: the row, drawn again, shows read; so does the server after a pull-down.
  back();
  table->setContentOffset({0, table->contentSize().height});
  h.window()->layoutIfNeeded();
  table->setContentOffset({0, 0});
  h.window()->layoutIfNeeded();
  row = std::dynamic_pointer_cast<ZOVWorkReportCell>(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->showsRead());
  table->beginDragging();
  table->setContentOffset({0, -70});
  table->endDragging();
  settle();
  ASSERT_FALSE(list->messArray().empty());
  EXPECT_NE(list->messArray()[0], record) << "fresh from the server";
  EXPECT_EQ(list->messArray()[0]->isReadStatus, 1);
  EXPECT_EQ(list->messArray()[0]->msgNum, 3);
}

TEST_F(ReportDetail, TheHeadForReportsOfEveryShapeAndTheSectionsInReach) {
  const std::string longText(2000, 'x');
  const auto id = store(fullReport());
  const std::string missing = s.url("files/rd-none.png");
  struct Case {
    const char* name;
    json over;  // null: no report at all
    const char* title;
    bool photos, voice, video;
  };
  const std::int64_t yesterday = dayStart() - kRdDay + 15 * 3600;
  const std::vector<Case> cases = {
      {"no report", json(), "05-06日报", false, false, false},
      {"text only, today", json::object(), "09:00日报", false, false, false},
      {"no date", {{"date", 0}}, "05-06日报", false, false, false},
      {"another day, photos but no customers", {{"date", yesterday}, {"imageIndexList", {missing}}},
       "03-09日报", true, false, false},
      {"customers but no photos; a blank voice",
       {{"customerTracesList", {{{"customerId", 5}, {"customerName", "甲"}}}}, {"voiceIndex", " "}}, "09:00日报", false,
       true, false},
      {"video only", {{"videoIndex", s.url("files/rd-clip.mov")}}, "09:00日报", false, false, true},
      {"a long report", {{"content", longText}}, "09:00日报", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = openDirect(c.over.is_null() ? json() : element(id, c.over));
    EXPECT_NE(h.labelWithText(c.title), nullptr);
    if (c.over.is_null()) {
      EXPECT_EQ(h.promptText(), "参数出错，请重试");
      EXPECT_EQ(d->scrollView(), nullptr) << "nothing else built";
      back();
      continue;
    }
    EXPECT_EQ(static_cast<bool>(d->tableviewH()), c.photos);
    EXPECT_EQ(static_cast<bool>(d->audioMV()), c.voice);
    EXPECT_EQ(static_cast<bool>(d->videoView()), c.video);
    const double text = d->textLabel()->frame().height();
    using L = ReportDetailLook;
    const double media = (c.photos ? L::kPhotoStrip.height() + 5 : 0) + (c.voice ? 31 : 0) + (c.video ? 54 : 0);
    EXPECT_NEAR(d->myKivrel()->frame().y(), text + 15 + media, 1e-9) << "the sections right under the head";
    EXPECT_NEAR(d->titleView()->frame().height(), text + 15 + media, 1e-9);
    // All of it in reach: the content ends with the sections, and the comments come into
    // view whatever the head's height.
    EXPECT_EQ(d->scrollView()->contentSize().height, d->myKivrel()->frame().maxY());
    // (A long head leaves the comment title below the screen: tapped where it stands.)
    d->myKivrel()->didSelectKivrelButton(*d->myKivrel()->kivrelCellForIndex(3)->TitleButton());
    h.advance(1);
    EXPECT_NEAR(d->scrollView()->contentOffset().y, d->myKivrel()->frame().y() + 128, 1e-9);
    back();
  }
}

TEST_F(ReportDetail, CommentFailuresLeaveTheScreenUsableAndEveryCommentStoredOnce) {
  const auto id = store(fullReport());
  const auto cases = fstest::commentFaultCases();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool send = c.send();
    const auto before = stored(id);
    s->clearRecord();
    // The list fails as the screen opens; the send once the screen is up.
    if (!send) {
      if (c.fault) s->addFault(*c.fault);
      else s->expireSessions();
    }
    auto d = openDirect(element(id));
    auto bar = d->commentBar();
    ASSERT_TRUE(h.tap(titleButton(*d, 3)));
    h.advance(1);
    const std::string text = std::string("评论 ") + c.name;
    bar->commentFile()->setText(text);
    if (send) {
      if (c.fault) s->addFault(*c.fault);
      else s->expireSessions();
      ASSERT_TRUE(h.tap(bar->sendButton()));
    }
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 60));
    h.pump();
    EXPECT_EQ(h.promptText(), c.prompt);
    h.advance(2.5);  // the prompt goes
    EXPECT_TRUE(h.visibleOverlays().empty());
    const bool replayed = !c.fault;
    if (send) {
      EXPECT_EQ(stored(id).size(), before.size() + (replayed ? 1 : 0)) << "stored once, or not at all";
      EXPECT_EQ(bar->commentFile()->text(), replayed ? "" : text) << "a refused comment keeps its text";
      EXPECT_EQ(s->requestCount(kRdAdd), replayed ? 2u : 1u) << "nothing sent twice but the one replay";
      EXPECT_EQ(d->workReport()->msgNum, replayed ? 1 : 0);
    } else {
      EXPECT_EQ(s->requestCount(kRdList), replayed ? 2u : 1u);
      EXPECT_EQ(d->messageView()->commentArray().size(), replayed ? before.size() : 0u);
    }
    // The screen takes touches: an empty comment is refused, a comment goes once.
    s->clearRecord();
    bar->commentFile()->setText("");
    ASSERT_TRUE(h.tap(bar->sendButton()));
    EXPECT_EQ(h.promptText(), "评论内容不能为空");
    h.advance(2.5);
    EXPECT_EQ(s->requestCount(kRdAdd), 0u);
    bar->commentFile()->setText("再试一次");
    ASSERT_TRUE(h.tap(bar->sendButton()));
    EXPECT_TRUE(h.runUntil([&] { return bar->commentFile()->text().empty(); }, 30));
    settle();
    EXPECT_EQ(s->requestCount(kRdAdd), 1u);
    EXPECT_EQ(d->messageView()->commentArray().back()->content, "再试一次");
    back();
  }
}
