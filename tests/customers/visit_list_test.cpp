// A customer's visit list on a plain host screen against the stand-in server on virtual
// time: pages of 20 then 7 with pull-down and load-more, the replies of one open row at a
// time, replies that arrive after a pull-down, the scroll signals, the reply button, and
// the failures of each request, which the list does not show.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/ESettingManager.h"
#include "Customers/ZOVCustomer_traceManager.h"
#include "Customers/customer_traceView.h"
#include "Home/ZOVCommentManager.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/PullToRefreshControl.h"
#include "Toolkit/UlvRefreshTableBottomView.h"
#include "platform/foundation/text.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_overlay.h"
#include "server/customers.h"
#include "server/messages.h"
#include "server/server.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;
using namespace platform;
using namespace platform::ui;
using standin::Fault;

namespace {

// The paths are taken from the managers' own constants, so the test follows whatever routes they
// use.
constexpr const char* kVisitsPath = ZOVCustomer_traceManager::kTraceListPath;
constexpr const char* kVisitRepliesPath = ZOVCommentManager::kListPath;

// A plain screen holding the list, recording what the list tells it.
class VisitListHost : public BaseViewController, public customer_traceViewDelegate {
 public:
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    setNavigationTitle("客户详情");
    list = std::make_shared<customer_traceView>(Rect{0, 0, 320, 452});
    list->setDelegate(weakAs<customer_traceViewDelegate>());
    view()->addSubview(list);
  }
  void scrollViewTitle() override { signals.push_back("title"); }
  void scrollViewTop() override { signals.push_back("top"); }
  void replyTrace(const std::shared_ptr<ZOVCustomer_trace>& trace) override { replied.push_back(trace); }

  std::shared_ptr<customer_traceView> list;
  std::vector<std::string> signals;
  std::vector<std::shared_ptr<ZOVCustomer_trace>> replied;
};

class VisitList : public ::testing::Test {
 protected:
  void SetUp() override {
    who = fstest::signIn(h, server);
    // The company is read from what the client stored at sign-in, so the customer is in the
    // company the client's requests name.
    company = text::intValue(ESettingManager::manager()->UserInforCompanyId());
    customer = standin::customers::addCustomer(server->db(), {company, who.userId, "明远贸易", 1, "", 0, 0, 1700000000});
    host = std::make_shared<VisitListHost>();
    h.showRoot(std::make_shared<NavigationController>(host));
    h.advance(0.5);
  }

  // `n` visits of the customer, the last one newest; their ids, oldest first.
  std::vector<std::int64_t> addVisits(int n, std::int64_t customerId = 0) {
    // Visits are spaced 60 seconds apart from `base`, and `base` moves past them so a later call
    // adds newer visits. For example, `addVisits(3)` from 1773000000 stamps 1773000000, 1773000060
    // and 1773000120, then sets `base` to 1773000180. A `customerId` of 0 means the fixture's
    // customer.
    std::vector<std::int64_t> ids;
    for (int i = 0; i < n; ++i)
      ids.push_back(standin::customers::addVisit(
          server->db(), {customerId ? customerId : customer, who.userId, "拜访" + std::to_string(i), "", base + i * 60}));
    base += n * 60;
    return ids;
  }
  // Replies to a visit, through the server's route, so that the visit counts them.
  void addReplies(std::int64_t visit, int n) {
    for (int i = 0; i < n; ++i) {
      // The post is signed with the session code and uses refType "2", the same value the list
      // sends when it asks for a visit's replies. Any non-zero errorcode fails with the body
      // shown.
      const auto answer = fstest::postForm(
          h, server.url(ZOVCommentManager::kAddPath),
          fstest::signedFields(json{{"userId", std::to_string(who.userId)},
                                    {"companyId", std::to_string(company)},
                                    {"content", "回复" + std::to_string(i)},
                                    {"refId", std::to_string(visit)},
                                    {"refType", "2"}}
                                   .dump(),
                               who.sessionCode));
      ASSERT_EQ(answer.json.value("errorcode", -1), 0) << answer.body;
    }
  }
  void showList(std::int32_t customerId) {
    host->list->setCustomerId(customerId);
    host->list->show();
    settle();
  }
  // Waits up to 60 units of virtual time for the network to go idle, then half a second more so
  // anything timed after an answer runs.
  void settle() {
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 60));
    h.advance(0.5);
  }
  json lastAsked(const char* path) {
    const auto requests = server->requests(path);
    // Returns the data of the latest request at that path, or a null JSON when none was recorded.
    return requests.empty() ? json() : requests.back().data();
  }
  bool footerShown() {
    const auto& footer = host->list->paging()->refreshBottomView();
    // A footer that does not exist counts as not shown.
    return footer && !footer->isHidden();
  }
  bool noticeShown() { return !host->list->paging()->noMessageView()->isHidden(); }
  std::vector<std::int64_t> shownIds() {
    std::vector<std::int64_t> out;
    for (const auto& v : host->list->messArray()) out.push_back(v->traceID);
    return out;
  }
  // Dragging 80 points past the bottom, with begin and end of a drag, is how load-more is set off.
  void dragPastEnd() {
    auto& table = *host->list->tableView();
    table.beginDragging();
    table.setContentOffset({0, table.contentSize().height - table.bounds().height() + 80});
    table.endDragging();
  }
  std::shared_ptr<ZOVCustomer_traceCell> row(int r) {
    auto& table = *host->list->tableView();
    // A cell exists only for a visible row, so the row is first scrolled to the top. The cast
    // gives null if the cell is of another kind.
    table.scrollToRowAtIndexPath({0, r}, TableViewScrollPosition::Top, false);
    table.layoutIfNeeded();
    return std::dynamic_pointer_cast<ZOVCustomer_traceCell>(table.cellForRowAtIndexPath({0, r}));
  }

  fstest::Harness h;
  fstest::ServerFixture server;
  fstest::SignedIn who;
  std::int64_t company = 0;
  std::int64_t customer = 0;
  std::int64_t base = 1773000000;
  std::shared_ptr<VisitListHost> host;
};

}  // namespace

TEST_F(VisitList, PagesOfTwentyThenSevenWithPullDownAndLoadMore) {
  // No customer: nothing is asked.
  showList(0);
  // With customer 0, no request is sent and no table is created.
  EXPECT_EQ(server->requestCount(kVisitsPath), 0u);
  EXPECT_FALSE(host->list->tableView());

  // 27 visits make one full page of 20 and a second page of 7.
  auto ids = addVisits(27);
  showList(static_cast<std::int32_t>(customer));
  EXPECT_EQ(lastAsked(kVisitsPath), fstest::accountKeys(who, {{"customerId", std::to_string(customer)},
                                                               {"page", "1"},
                                                               {"pageSize", "20"}}));
  ASSERT_EQ(shownIds().size(), 20u);
  // The rows are newest first, so the last id added is on top.
  EXPECT_EQ(shownIds().front(), ids.back()) << "newest first";
  EXPECT_TRUE(footerShown());
  EXPECT_FALSE(noticeShown());
  EXPECT_TRUE(h.promptText() == std::nullopt);

  dragPastEnd();
  settle();
  EXPECT_EQ(lastAsked(kVisitsPath)["page"], "2");
  ASSERT_EQ(shownIds().size(), 27u);
  EXPECT_EQ(shownIds().back(), ids.front());
  EXPECT_FALSE(footerShown()) << "7 is not a full page";

  // A pull-down starts again at page 1, and the footer loads further pages after it.
  host->list->paging()->startPullDown();
  settle();
  h.advance(1);
  EXPECT_EQ(lastAsked(kVisitsPath)["page"], "1");
  EXPECT_EQ(shownIds().size(), 20u);
  dragPastEnd();
  settle();
  EXPECT_EQ(lastAsked(kVisitsPath)["page"], "2");
  EXPECT_EQ(shownIds().size(), 27u);

  // A customer without visits says so.
  const auto other = standin::customers::addCustomer(server->db(), {company, who.userId, "青禾科技", 0, "", 0, 0, 1700000000});
  showList(static_cast<std::int32_t>(other));
  EXPECT_TRUE(shownIds().empty());
  EXPECT_TRUE(noticeShown());
}

TEST_F(VisitList, OneRowOpenAtATimeWithItsReplies) {
  const auto ids = addVisits(3);  // rows: ids[2], ids[1], ids[0]
  addReplies(ids[2], 3);
  addReplies(ids[1], 2);
  showList(static_cast<std::int32_t>(customer));
  ASSERT_EQ(shownIds(), (std::vector<std::int64_t>{ids[2], ids[1], ids[0]}));
  // Reply counts come from the replies posted above. The third visit has none, so its button is
  // hidden.
  EXPECT_EQ(row(0)->repliesButton()->currentTitle(), "3条回复");
  EXPECT_EQ(row(1)->repliesButton()->currentTitle(), "2条回复");
  EXPECT_TRUE(row(2)->repliesButton()->isHidden());

  // Opening a row asks for that visit's replies by `refId`, with refType "2".
  ASSERT_TRUE(h.tap(row(0)->repliesButton()));
  settle();
  EXPECT_EQ(lastAsked(kVisitRepliesPath)["refId"], std::to_string(ids[2]));
  EXPECT_EQ(lastAsked(kVisitRepliesPath)["refType"], "2");
  EXPECT_TRUE(row(0)->isOpen());
  ASSERT_EQ(row(0)->replyLabels().size(), 3u);
  // Each reply label joins the author's name and the content with " : ", in the order posted.
  EXPECT_EQ(row(0)->replyLabels()[0]->text(), "测试员 : 回复0");
  EXPECT_EQ(row(0)->repliesButton()->currentTitle(), "隐藏回复");

  // Opening the second row closes the first.
  ASSERT_TRUE(h.tap(row(1)->repliesButton()));
  settle();
  EXPECT_FALSE(row(0)->isOpen());
  EXPECT_EQ(row(0)->repliesButton()->currentTitle(), "3条回复");
  EXPECT_TRUE(row(1)->isOpen());
  EXPECT_EQ(row(1)->replyLabels().size(), 2u);

  // A second tap closes it without asking again.
  const auto asked = server->requestCount(kVisitRepliesPath);
  ASSERT_TRUE(h.tap(row(1)->repliesButton()));
  settle();
  EXPECT_FALSE(row(1)->isOpen());
  EXPECT_EQ(row(1)->repliesButton()->currentTitle(), "2条回复");
  EXPECT_EQ(server->requestCount(kVisitRepliesPath), asked);

  // The reply button hands its visit to the screen.
  ASSERT_TRUE(h.tap(row(2)->replyButton()));
  ASSERT_EQ(host->replied.size(), 1u);
  EXPECT_EQ(host->replied[0]->traceID, ids[0]);
}

TEST_F(VisitList, RepliesAnsweredAfterAPullDownLandOnTheirVisit) {
  const auto ids = addVisits(2);  // rows: ids[1], ids[0]
  addReplies(ids[0], 2);
  showList(static_cast<std::int32_t>(customer));
  // The replies answer is held back until released. The wait only confirms the request reached the
  // server.
  server->addFault(Fault::stall(kVisitRepliesPath));
  ASSERT_TRUE(h.tap(row(1)->repliesButton()));
  ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kVisitRepliesPath) == 1; }));

  // A newer visit comes in and a pull-down brings it: the asked visit moves to row 2.
  const auto newer = addVisits(1)[0];
  host->list->paging()->startPullDown();
  ASSERT_TRUE(h.runUntil([&] { return shownIds().size() == 3; }));
  h.advance(1);
  ASSERT_EQ(shownIds(), (std::vector<std::int64_t>{newer, ids[1], ids[0]}));
  // The pull-down clears the open state, and `openIndex` falls back to -1.
  EXPECT_FALSE(host->list->cellOpen()) << "a pull-down closes the open row";
  EXPECT_EQ(host->list->openIndex(), -1);

  server->releaseStalls();
  // The held answer is attached to the visit it was asked for, now at index 2, not to whatever
  // sits at the old row 1. No row is reopened.
  settle();
  const auto& visits = host->list->messArray();
  EXPECT_EQ(visits[2]->commentList.size(), 2u) << "the replies land on the visit they were asked for";
  EXPECT_TRUE(visits[1]->commentList.empty());
  EXPECT_TRUE(visits[0]->commentList.empty());
  EXPECT_FALSE(row(1)->isOpen());
}

TEST_F(VisitList, ScrollingUpAndBackToTheTopTellsTheScreen) {
  addVisits(12);
  showList(static_cast<std::int32_t>(customer));
  auto& table = *host->list->tableView();
  host->signals.clear();
  // From offset 0, 20 points gives no signal and 30 gives "title", so the threshold lies between
  // them. Going back to 0 gives "top".
  table.setContentOffset({0, 20});
  EXPECT_TRUE(host->signals.empty()) << "20 points is not yet a scroll up";
  table.setContentOffset({0, 30});
  EXPECT_EQ(host->signals, (std::vector<std::string>{"title"}));
  table.setContentOffset({0, 50});
  EXPECT_EQ(host->signals.size(), 1u) << "20 more points since the last signal";
  table.setContentOffset({0, 0});
  EXPECT_EQ(host->signals, (std::vector<std::string>{"title", "top"}));
}

// Each request failing every way: the list shows nothing of it, keeps its rows, leaves no
// overlay, still loads; only an expired session sends a request twice.
TEST_F(VisitList, FailuresChangeNothingOnScreen) {
  // Three visits, with one reply on the newest, which is row 0.
  const auto ids = addVisits(3);
  addReplies(ids[2], 1);
  enum What { Page, Replies };
  const struct {
    const char* name;
    What what;
    std::optional<Fault> fault;  // none: the sessions expire first
  } cases[] = {
      {"page refused", Page, Fault::refuse(3, "暂不可用", kVisitsPath)},
      {"page refused, no msg", Page, Fault::refuse(3, "", kVisitsPath)},
      {"page not JSON", Page, Fault::notJson(kVisitsPath)},
      {"page dropped", Page, Fault::drop(kVisitsPath)},
      {"page after expiry", Page, std::nullopt},
      {"replies refused", Replies, Fault::refuse(3, "暂不可用", kVisitRepliesPath)},
      {"replies refused, no msg", Replies, Fault::refuse(3, "", kVisitRepliesPath)},
      {"replies not JSON", Replies, Fault::notJson(kVisitRepliesPath)},
      {"replies dropped", Replies, Fault::drop(kVisitRepliesPath)},
      {"replies after expiry", Replies, std::nullopt},
  };
  showList(static_cast<std::int32_t>(customer));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // From a list of three closed rows.
    host->list->show();
    settle();
    ASSERT_EQ(shownIds().size(), 3u);
    server->clearRecord();
    if (c.fault) server->addFault(*c.fault);
    else server->expireSessions();
    const char* path = c.what == Page ? kVisitsPath : kVisitRepliesPath;
    if (c.what == Page) {
      // A visit is added first, so a successful replay shows 4 rows while a failure keeps 3.
      addVisits(1);
      host->list->show();
    } else {
      // Row 0 is the newest visit and has one reply, so only the replay yields a comment.
      ASSERT_TRUE(h.tap(row(0)->repliesButton()));
    }
    settle();
    EXPECT_EQ(h.promptText(), std::nullopt);
    EXPECT_FALSE(h.visibleAlert());
    EXPECT_TRUE(h.visibleOverlays().empty());
    EXPECT_EQ(server->requestCount(path), c.fault ? 1u : 2u) << "sent again only after the sign-in";
    if (c.what == Page) {
      EXPECT_EQ(shownIds().size(), c.fault ? 3u : 4u);
    } else {
      EXPECT_EQ(host->list->messArray()[0]->commentList.size(), c.fault ? 0u : 1u);
    }
    // Still usable: the next load goes through.
    server->clearFaults();
    host->list->show();
    settle();
    EXPECT_GE(shownIds().size(), 3u);
    // Back to three rows for the next case.
    server->db().run("DELETE FROM visits WHERE id NOT IN (?, ?, ?)", {ids[0], ids[1], ids[2]});
  }
}
