// Comments on a report: the rows and their heights, the reply button, the comment field
// (reply text with the keyboard, return typing nothing, empty comments refused) and the
// failures of the list and the send, on virtual time against the stand-in server.
#include <gtest/gtest.h>

#include "Core/CLAccount.h"
#include "Core/Utility.h"
#include "Home/ZOVViewController.h"
#include "Reports/ReportCommentBar.h"
#include "comment_fault_cases.h"
#include "Reports/ZOVWorkReport_messageView.h"
#include "Toolkit/FeatureScreen.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "server/server.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/home_client.h"
#include "support/server_fixture.h"

using namespace platform;
using namespace platform::ui;
using standin::Fault;

namespace {

constexpr const char* kCmtAdd = ZOVCommentManager::kAddPath;
constexpr const char* kCmtList = ZOVCommentManager::kListPath;

std::shared_ptr<ZOVComment> cmtComment(const std::string& name, const std::string& content, std::int32_t uid = 7) {
  auto c = std::make_shared<ZOVComment>();
  c->userName = name;
  c->content = content;
  c->userId = uid;
  c->addTime = 1773072000;
  return c;
}

struct CmtReplies : ZOVCommenCellDelegate {
  std::vector<std::string> heard;
  void replyComment(const std::string& text) override { heard.push_back(text); }
};

// One line of the row's text style, measured as the row measures it.
double cmtLine() {
  Label probe(Rect{});
  Utility::seta1_12ForUiLabel(probe);
  return probe.font().measure("评", Size{290, 2000}).height;
}

TEST(ZOVWorkReport_messageView, RowsTheirHeightsAndTheReplyButton) {
  fstest::Harness h;
  auto replies = std::make_shared<CmtReplies>();
  auto none = ZOVWorkReport_messageView::initWithFrame({0, 0, 320, 416});
  none->initUid(0, 1);
  EXPECT_EQ(none->commantable(), nullptr) << "no object: no table";

  auto view = ZOVWorkReport_messageView::initWithFrame({0, 0, 320, 416});
  view->initUid(15, 1);
  view->setDelegate(replies);
  h.window()->addSubview(view);
  ASSERT_TRUE(view->commantable());
  EXPECT_EQ(view->commantable()->frame(), (Rect{0, 0, 320, 416}));
  const double line = cmtLine();
  const std::string threeLines = std::string(3 * 24, 'a').insert(24, "\n").insert(49, "\n");
  struct Case {
    std::string name, content;
    double height;
  };
  const std::vector<Case> cases = {
      {"李四", "", 53},
      {"王五", "好", 53 + line + 14},
      {"赵六", "一\n二\n三", 53 + 3 * line + 14},
  };
  std::vector<std::shared_ptr<ZOVComment>> list;
  for (const auto& c : cases) list.push_back(cmtComment(c.name, c.content));
  view->finishGetCommentList(list);
  EXPECT_FALSE(view->commantable()->isHidden());
  h.pump();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto cell = std::dynamic_pointer_cast<ZOVCommenCell>(
        view->commantable()->cellForRowAtIndexPath(IndexPath::forRow(static_cast<int>(i), 0)));
    ASSERT_TRUE(cell) << i;
    EXPECT_NEAR(cell->frame().height(), cases[i].height, 1e-6) << cases[i].content;
    EXPECT_NEAR(view->commantable()->rectForRowAtIndexPath(IndexPath::forRow(static_cast<int>(i), 0)).height(),
                cases[i].height, 1e-6);
    EXPECT_EQ(cell->nameLabel()->text(), cases[i].name);
    EXPECT_EQ(cell->avatarIV()->photoObj()->poid(), "Staff7");
    ASSERT_TRUE(h.tap(cell->infoImg()));
    EXPECT_EQ(replies->heard.back(), "回复" + cases[i].name + ":");
  }
  // A row given the comment it shows stays as it is; given another it follows it, reply too.
  auto cell = std::dynamic_pointer_cast<ZOVCommenCell>(view->commantable()->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
  cell->setInfo(list[0]);
  EXPECT_EQ(cell->frame().height(), 53);
  cell->setInfo(list[2]);
  EXPECT_EQ(cell->nameLabel()->text(), "赵六");
  cell->replyAction(*cell->infoImg());
  EXPECT_EQ(replies->heard.back(), "回复赵六:");

  // No comments: the table hides and the last ones stay; new ones show it again.
  view->finishGetCommentList({});
  EXPECT_TRUE(view->commantable()->isHidden());
  EXPECT_EQ(view->commentArray().size(), 3u);
  view->finishGetCommentList({cmtComment("孙七", "新的")});
  EXPECT_FALSE(view->commantable()->isHidden());
  EXPECT_EQ(view->commentArray().size(), 1u);
}

// A report screen of the barest kind: its comments and the comment field, as the report
// detail composes them.
class CmtScreen : public FeatureScreen {
 public:
  explicit CmtScreen(std::int32_t report) : FeatureScreen("日报"), report_(report) {}
  void viewDidLoad() override {
    FeatureScreen::viewDidLoad();
    list = ZOVWorkReport_messageView::initWithFrame({0, 0, 320, 416});
    view()->addSubview(list);
    std::weak_ptr<CmtScreen> weak = std::static_pointer_cast<CmtScreen>(shared_from_this());
    bar = ReportCommentBar::make(std::static_pointer_cast<BaseViewController>(shared_from_this()), report_, [weak] {
      if (auto self = weak.lock()) {
        ++self->added;
        self->list->show();
      }
    });
    bar->install();
    list->initUid(report_, 1);
    list->setDelegate(bar);
    list->show();
  }
  void viewWillAppear(bool animated) override {
    FeatureScreen::viewWillAppear(animated);
    bar->addObserver();
  }
  void viewWillDisappear(bool animated) override {
    FeatureScreen::viewWillDisappear(animated);
    bar->dropClient();
    bar->removeObserver();
  }
  std::shared_ptr<ZOVWorkReport_messageView> list;
  std::shared_ptr<ReportCommentBar> bar;
  int added = 0;

 private:
  std::int32_t report_;
};

class ReportComments : public ::testing::Test {
 protected:
  void SetUp() override {
    client = std::make_unique<fstest::HomeClient>(h, server);
    client->signIn();
    // A demonstration report with its thread.
    auto row = server->db().queryOne("SELECT ref_id FROM messages WHERE ref_type = 1 ORDER BY id LIMIT 1");
    ASSERT_TRUE(row);
    report = static_cast<std::int32_t>((*row)["ref_id"].get<std::int64_t>());
  }
  std::shared_ptr<CmtScreen> open() {
    auto s = std::make_shared<CmtScreen>(report);
    client->home()->navigationController()->pushViewController(s, true);
    h.advance(0.5);
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 30));
    h.pump();
    return s;
  }
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    for (const auto& r : server->db().query("SELECT content, user_id FROM messages WHERE ref_type = 1 AND ref_id = ? "
                                            "ORDER BY id",
                                            {std::int64_t{report}}))
      out.push_back(r["content"].get<std::string>() + "@" + std::to_string(r["user_id"].get<std::int64_t>()));
    return out;
  }
  std::string me() { return "@" + CLAccount::curAccount()->uid(); }
  fstest::Harness h;
  fstest::ServerFixture server{true};
  std::unique_ptr<fstest::HomeClient> client;
  std::int32_t report = 0;
};

TEST_F(ReportComments, ReplyReturnEmptyAndASentComment) {
  auto s = open();
  ASSERT_EQ(s->list->commentArray().size(), 2u) << "the demonstration thread";
  auto firstRow = std::dynamic_pointer_cast<ZOVCommenCell>(
      s->list->commantable()->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
  ASSERT_TRUE(firstRow);
  const std::string name = s->list->commentArray()[0]->userName;

  // The reply button: the field takes "回复<name>:" and the keyboard; the bar rides up.
  ASSERT_TRUE(h.tap(firstRow->infoImg()));
  h.advance(0.5);
  EXPECT_EQ(s->bar->commentFile()->text(), "回复" + name + ":");
  EXPECT_TRUE(Keyboard::shared().isVisible());
  EXPECT_FALSE(s->bar->useractionButton()->isHidden());
  EXPECT_EQ(s->bar->writeCommentView()->frame().y(), 568 - 108 - Keyboard::kHeight);
  // Return closes the keyboard and types nothing; the dimming stays until it is tapped.
  ASSERT_TRUE(h.type("\n"));
  h.advance(0.5);
  EXPECT_EQ(s->bar->commentFile()->text(), "回复" + name + ":");
  EXPECT_FALSE(Keyboard::shared().isVisible());
  EXPECT_EQ(s->bar->writeCommentView()->frame().y(), 568 - 108);
  EXPECT_FALSE(s->bar->useractionButton()->isHidden());
  ASSERT_TRUE(h.tap(s->bar->useractionButton()));
  EXPECT_TRUE(s->bar->useractionButton()->isHidden());

  // An empty comment is not sent.
  s->bar->commentFile()->setText("");
  server->clearRecord();
  ASSERT_TRUE(h.tap(s->bar->sendButton()));
  EXPECT_EQ(h.promptText(), "评论内容不能为空");
  h.advance(2.5);
  EXPECT_EQ(server->requestCount(kCmtAdd), 0u);

  // A comment: stored once as the signed-in person, the field emptied, the list reloaded.
  ASSERT_TRUE(h.tap(s->bar->commentFile()));
  ASSERT_TRUE(h.type("收到，明天跟进"));
  ASSERT_TRUE(h.tap(s->bar->sendButton()));
  ASSERT_TRUE(h.runUntil([&] { return s->list->commentArray().size() == 3u; }, 30));
  EXPECT_EQ(stored().back(), "收到，明天跟进" + me());
  EXPECT_EQ(stored().size(), 3u);
  EXPECT_EQ(s->bar->commentFile()->text(), "");
  EXPECT_EQ(s->added, 1);
  EXPECT_EQ(s->list->commentArray().back()->content, "收到，明天跟进");
  h.pump();
  EXPECT_FALSE(h.screenshot("report-comments").empty());
}

TEST_F(ReportComments, FailuresLeaveTheFieldUsableAndEveryCommentStoredOnce) {
  const auto cases = fstest::commentFaultCases();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A screen of its own each time: leaving one drops its clients and what they kept.
    auto s = open();
    const auto before = stored();
    const std::string text = std::string("评论 ") + c.name;
    s->bar->commentFile()->setText(text);
    server->clearRecord();
    if (c.fault) server->addFault(*c.fault);
    else server->expireSessions();
    const bool send = c.send();
    if (send) ASSERT_TRUE(h.tap(s->bar->sendButton()));
    else s->list->show();
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 60));
    h.pump();
    EXPECT_EQ(h.promptText(), c.prompt);
    EXPECT_TRUE(h.visibleOverlays().empty() || h.promptText().has_value());
    h.advance(2.5);  // the prompt goes
    EXPECT_TRUE(h.visibleOverlays().empty());
    const bool replayed = !c.fault;
    if (send) {
      EXPECT_EQ(stored().size(), before.size() + (replayed ? 1 : 0)) << "stored once, or not at all";
      EXPECT_EQ(s->bar->commentFile()->text(), replayed ? "" : text) << "a refused comment keeps its text";
      EXPECT_EQ(server->requestCount(kCmtAdd), replayed ? 2u : 1u) << "nothing sent twice but the one replay";
    } else {
      EXPECT_EQ(stored(), before);
      EXPECT_EQ(s->list->commentArray().size(), before.size()) << "the list keeps what it showed";
      EXPECT_FALSE(s->list->commantable()->isHidden());
      EXPECT_EQ(server->requestCount(kCmtList), replayed ? 2u : 1u);
    }
    // The screen takes touches: the send button still sends.
    server->clearRecord();
    s->bar->commentFile()->setText("再试一次");
    ASSERT_TRUE(h.tap(s->bar->sendButton()));
    EXPECT_TRUE(h.runUntil([&] { return s->bar->commentFile()->text().empty(); }, 30));
    EXPECT_EQ(server->requestCount(kCmtAdd), 1u);
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 30));
    client->home()->navigationController()->popViewControllerAnimated(false);
    h.advance(0.5);
  }

  // A comment lost on the way and then sent again, the session expiring meanwhile: stored
  // once, not a second time when the client signs in again.
  auto s = open();
  const auto before = stored();
  s->bar->commentFile()->setText("只存一次");
  server->addFault(Fault::drop(kCmtAdd));
  ASSERT_TRUE(h.tap(s->bar->sendButton()));
  EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 30));
  h.pump();
  EXPECT_EQ(h.promptText(), "网络好像有点问题");
  h.advance(2.5);
  server->expireSessions();
  ASSERT_TRUE(h.tap(s->bar->sendButton()));
  EXPECT_TRUE(h.runUntil([&] { return s->bar->commentFile()->text().empty(); }, 30));
  EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 30));
  auto after = stored();
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after.back(), "只存一次" + me());
}

}  // namespace
