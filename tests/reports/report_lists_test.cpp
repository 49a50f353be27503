// The report lists end to end on virtual time against the stand-in server: the staff's
// daily reports by day for a manager and for staff, a row opening the detail with the very
// record, one person's history paged through the footer, a staff member's reports, and
// every way their list request can fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/CLAccount.h"
#include "Reports/ReportListLook.h"
#include "Reports/ZOVHistoryWorkReportCell.h"
#include "Reports/ZOVWorkReportCell.h"
#include "Reports/ZOVWorkReportManager.h"
#include "Reports/ZOVWorkReportViewController.h"
#include "Reports/ZOVWorkReport_contentController.h"
#include "Reports/ZOVWorkReport_historyViewController.h"
#include "Reports/ZOVWorkReport_staffViewController.h"
#include "Toolkit/FeatureScreen.h"
#include "Toolkit/UlvRefreshTableBottomView.h"
#include "platform/foundation/dates.h"
#include "platform/graphics/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "server/instructions.h"
#include "server/reports.h"
#include "server/server.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;
using namespace platform;
using namespace platform::ui;
using standin::Fault;

namespace {

constexpr const char* kListsPath = ZOVWorkReportManager::kListPath;
// Seconds per day. report() steps back from the virtual day's start in whole multiples of it, so a
// report 2 days back at hour 18 has date dayStart - 172800 + 64800.
constexpr std::int64_t kListsDay = 86400;

// A whole drag: begin, move, end. The tests drag to -70 for a pull-down, and to 70 past the last
// full screen to load more.
void listsDragTo(ScrollView& table, double y) {
  table.beginDragging();
  table.setContentOffset({0, y});
  table.endDragging();
}

// A signed-in person on the stand-in server with a navigation stack whose root stands for
// the home; reports are written straight into the server's tables.
class ReportLists : public ::testing::Test {
 protected:
  // Builds a fresh navigation stack on each call, so a test may sign in again on the same harness.
  // The half second lets the root appear before anything is pushed.
  void signInAs(const std::string& roleIds, const std::string& mobile = "13912345678") {
    who = fstest::signIn(h, s, roleIds, mobile);
    // The new person's company is read back so that colleague() creates people in the same
    // company.
    company = (*s->db().queryOne("SELECT company_id FROM users WHERE id = ?", {who.userId}))["company_id"]
                  .get<std::int64_t>();
    home = std::make_shared<FeatureScreen>("首页");
    nav = std::make_shared<NavigationController>(home);
    h.showRoot(nav);
    h.advance(0.5);
  }
  // A person of the company, below `above` when one is given.
  std::int64_t colleague(const std::string& name, std::int64_t above = 0) {
    // The counter keeps mobiles distinct: the first colleague gets 13800001001, the next
    // 13800001002. Every colleague gets role "|3|".
    const auto id = s.addUser("1380000" + std::to_string(1000 + ++colleagues_), "pw", "|3|", name, company);
    // With above left at 0, no superior is set, so that person is under nobody.
    if (above) s->db().run("UPDATE users SET sup_user = ? WHERE id = ?", {above, id});
    return id;
  }
  // A report of `author` `daysBack` days before the virtual day, written at `hour`.
  std::int64_t report(std::int64_t author, int daysBack, int hour = 18, const std::string& text = "拜访客户") {
    standin::reports::NewReport r;
    r.userId = author;
    r.content = text;
    // Date and add time are one moment. For daysBack 0 and hour 18 this is dayStart + 64800, which
    // the history row shows as 18:00.
    r.date = r.addTime =
        standin::instructions::dayStart(static_cast<std::int64_t>(fstest::kDefaultStart)) - daysBack * kListsDay +
        hour * 3600;
    // Today's report gets 1 and older ones count up. That 1 is the trace count on today's rows.
    r.instructionNum = daysBack + 1;
    return standin::reports::storeReport(s->db(), r).id;
  }
  // Waits out the push animation, then settles, so the screen's first list request has been
  // answered before the caller checks it.
  template <class Screen>
  std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
    nav->pushViewController(screen, true);
    h.advance(0.5);
    settle();
    return screen;
  }
  // Every answer handled, then the lists' short delays.
  void settle() {
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 30));
    // The 1.1 s covers the lists' own delays after an answer. The layout pass then brings the rows
    // up to date before cells are read.
    h.advance(1.1);
    h.window()->layoutIfNeeded();
  }
  // Gives an empty json when nothing has been sent, so contains() checks on it come out false.
  json lastSent() {
    const auto sent = s->requests(kListsPath);
    return sent.empty() ? json() : sent.back().data();
  }
  // Settles after popping, so any reload the list starts when it shows again has been answered
  // before the checks.
  void back() {
    nav->popViewControllerAnimated(true);
    h.advance(0.5);
    settle();
  }

  // Harness, server fixture and signed-in person are shared by every helper. The navigation fields
  // are replaced on each signInAs.
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::SignedIn who;
  std::int64_t company = 0;
  std::shared_ptr<FeatureScreen> home;
  std::shared_ptr<NavigationController> nav;

 private:
  // Counts the colleagues made so far. Only colleague() uses it, to number the mobiles.
  int colleagues_ = 0;
};

}  // namespace

TEST_F(ReportLists, DailyListShowsAManagersStaffByDayNewestFirstAndARowOpensItsVeryRecord) {
  // Role "|2|" signs in the manager whose staff are listed below.
  signInAs("|2|");
  const auto wang = colleague("王伟", who.userId), li = colleague("李娜", who.userId);
  // This person gets no superior.
  colleague("赵强");  // not below the manager: not listed
  for (int back = 0; back < 4; ++back) {
    report(wang, back, 17);
    report(li, back, 18);
  }
  report(who.userId, 1, 20, "我自己的日报");
  // 9 rows are expected: 4 days of 王伟 and 李娜 make 8, plus the manager's own report from one day
  // back.
  auto screen = push(std::make_shared<ZOVWorkReportViewController>());

  // List parameters are compared as strings: the id, page 1 and page size 20.
  EXPECT_EQ(lastSent()["searchUserId"], std::to_string(who.userId)) << "a manager asks with the own id";
  EXPECT_EQ(lastSent()["page"], "1");
  EXPECT_EQ(lastSent()["pageSize"], "20");
  EXPECT_NE(h.labelWithText("员工日报"), nullptr);
  ASSERT_EQ(screen->messArray().size(), 9u);
  // One key per daysBack 0 to 3, newest day first.
  const std::vector<std::string> days{"2026-03-10", "2026-03-09", "2026-03-08", "2026-03-07"};
  EXPECT_EQ(screen->keyArray(), days);
  // Each day's rows in the server's order (newest written first).
  std::vector<std::string> names;
  for (const auto& r : screen->cities().at("2026-03-09")) names.push_back(r->realname);
  // On the day one back, the manager wrote at 20, 李娜 at 18 and 王伟 at 17. Newest first this gives
  // the signed-in person's name, then 李娜, then 王伟.
  EXPECT_EQ(names, (std::vector<std::string>{"测试员", "李娜", "王伟"}));
  auto table = screen->tableview();
  // The table fills the width and the window height less 64.
  EXPECT_EQ(table->frame(), (Rect{0, 0, 320, 568 - 64}));
  auto header = table->headerViewForSection(0);
  ASSERT_TRUE(header);
  EXPECT_EQ(table->rectForHeaderInSection(0).height(), 32);
  EXPECT_NE(h.labelWithText("2026-03-10"), nullptr);

  // The first row: 李娜's today, unread, dark, with two blanks in the counts.
  auto first = std::dynamic_pointer_cast<ZOVWorkReportCell>(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
  ASSERT_TRUE(first);
  auto record = first->address();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->realname, "李娜");
  EXPECT_EQ(first->countLabel()->text(), "销售0  轨迹1");
  EXPECT_FALSE(first->showsRead());
  // Kept so the color after reading can be compared against it.
  const auto unreadColor = first->nameLabel()->textColor();
  EXPECT_EQ(first->frame().height(), 64);

  ASSERT_TRUE(h.tap(first));
  h.advance(0.5);
  auto detail = std::dynamic_pointer_cast<ZOVWorkReport_contentController>(h.topScreen());
  ASSERT_TRUE(detail);
  // Pointer equality: the detail gets the list's own record, not a copy.
  EXPECT_EQ(detail->workReport(), record) << "the very record of the list";
  const auto asked = s->requestCount(kListsPath);
  back();
  EXPECT_EQ(s->requestCount(kListsPath), asked) << "the daily list keeps its rows on return";
  EXPECT_EQ(screen->messArray()[0], record);
  // Unless something saved from a screen it opened asks for page 1 again, once.
  ASSERT_TRUE(h.tap(table->cellForRowAtIndexPath(IndexPath::forRow(1, 0))));
  h.advance(0.5);
  // Stands for a screen the list opened having saved. The flag makes the return reload page 1 and
  // is then cleared.
  screen->setIsNeedDisplay(true);
  back();
  EXPECT_EQ(s->requestCount(kListsPath), asked + 1);
  EXPECT_EQ(lastSent()["page"], "1");
  EXPECT_FALSE(screen->isNeedDisplay());
  // The reload replaced the records, so the row-0 record is read again before opening it once
  // more.
  record = screen->messArray()[0];
  ASSERT_TRUE(h.tap(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0))));
  h.advance(0.5);
  back();

  // Scrolled out and in, the row is drawn again: read, grey.
  table->setContentOffset({0, table->contentSize().height - table->bounds().height()});
  h.window()->layoutIfNeeded();
  table->setContentOffset({0, 0});
  h.window()->layoutIfNeeded();
  auto again = std::dynamic_pointer_cast<ZOVWorkReportCell>(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->showsRead());
  EXPECT_NE(again->nameLabel()->textColor(), unreadColor);

  // A pull-down whose answer is empty: the rows stay, with "暂无记录" over them.
  s->addFault(Fault::answer(fstest::body(R"({"errorcode":0,"ret":[]})"), kListsPath));
  listsDragTo(*table, -70);
  settle();
  EXPECT_EQ(screen->messArray().size(), 9u);
  EXPECT_EQ(table->numberOfSections(), 4);
  EXPECT_FALSE(screen->paging()->noMessageView()->isHidden());
  // With no footer in this case, the list offers no paging.
  EXPECT_FALSE(screen->paging()->refreshBottomView()) << "one page, no footer";
}

TEST_F(ReportLists, DailyListAsksWithTheOwnIdUnlessTheSignedInPersonIsStaff) {
  // roles, mobile, and whether the list request should carry searchUserId. Each case signs in anew
  // with its own mobile.
  const struct {
    const char* roles;
    const char* mobile;
    bool sendsId;
  } cases[] = {{"|1|", "13911111111", true}, {"|2|", "13922222222", true}, {"|3|", "13933333333", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.roles);
    // Clears the request log so each case counts from zero.
    s->clearRecord();
    signInAs(c.roles, c.mobile);
    report(who.userId, 0);
    auto screen = push(std::make_shared<ZOVWorkReportViewController>());
    ASSERT_EQ(s->requestCount(kListsPath), 1u);
    // Only "|3|" sends no id.
    EXPECT_EQ(lastSent().contains("searchUserId"), c.sendsId);
    if (c.sendsId) EXPECT_EQ(lastSent()["searchUserId"], std::to_string(who.userId));
    EXPECT_EQ(screen->messArray().size(), 1u);
  }
}

TEST_F(ReportLists, HistoryPagesThroughTheFooterStartsOverOnReturnAndGoesBackHome) {
  signInAs("|3|");
  // 25 reports a day apart, against a page size of 20.
  for (int back = 0; back < 25; ++back) report(who.userId, back);
  auto history = std::make_shared<ZOVWorkReport_historyViewController>();
  // The id is set, yet the request checked just below carries no searchUserId.
  history->setSearchUserId(static_cast<std::int32_t>(who.userId));
  push(history);
  auto table = history->tableview();
  auto paging = history->paging();
  EXPECT_NE(h.labelWithText("历史日报"), nullptr);
  EXPECT_FALSE(lastSent().contains("searchUserId")) << "one's own reports";
  ASSERT_EQ(history->messArray().size(), 20u);
  ASSERT_TRUE(paging->refreshBottomView());
  EXPECT_FALSE(paging->refreshBottomView()->isHidden());
  // The footer sits at the end of the content.
  EXPECT_EQ(paging->refreshBottomView()->frame().y(), table->contentSize().height);
  EXPECT_TRUE(paging->noMessageView()->isHidden());
  auto row = std::dynamic_pointer_cast<ZOVHistoryWorkReportCell>(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->dayLabel()->text(), "18:00") << "today's shows its time";
  EXPECT_EQ(row->countLabel()->text(), "销售0 轨迹1");
  EXPECT_EQ(row->reviewLabel()->text(), "审阅0 评论0");
  // The row counts as read without any open, because it is one's own report.
  EXPECT_TRUE(row->showsRead()) << "one's own report counts as read";

  // Drags 70 past the offset where the last screenful of content shows.
  auto loadMore = [&] { listsDragTo(*table, table->contentSize().height - table->bounds().height() + 70); };
  loadMore();
  settle();
  EXPECT_EQ(lastSent()["page"], "2");
  ASSERT_EQ(history->messArray().size(), 25u) << "page 2 appended";
  // Row 20 was written 20 days before row 0, so the dates differ by exactly 20 days.
  EXPECT_EQ(history->messArray()[20]->date + 20 * kListsDay, history->messArray()[0]->date);
  // Page 2 held 5 of the 20 asked for, so the footer hides.
  EXPECT_TRUE(paging->refreshBottomView()->isHidden()) << "a short page ends the list";
  auto asked = s->requestCount(kListsPath);
  // With the footer hidden, dragging past the end sends no request.
  loadMore();
  settle();
  EXPECT_EQ(s->requestCount(kListsPath), asked) << "nothing more to ask";

  // A pull-down: page 1 again, then a working footer.
  listsDragTo(*table, -70);
  settle();
  EXPECT_EQ(lastSent()["page"], "1");
  EXPECT_EQ(history->messArray().size(), 20u);
  EXPECT_FALSE(paging->refreshBottomView()->isHidden());
  loadMore();
  settle();
  EXPECT_EQ(lastSent()["page"], "2");
  EXPECT_EQ(history->messArray().size(), 25u);

  // Back from a detail: page 1 again, once.
  table->setContentOffset({0, 0});
  h.window()->layoutIfNeeded();
  ASSERT_TRUE(h.tap(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0))));
  h.advance(0.5);
  ASSERT_TRUE(std::dynamic_pointer_cast<ZOVWorkReport_contentController>(h.topScreen()));
  asked = s->requestCount(kListsPath);
  // Unlike the daily list, the history reloads page 1 on each return, with no flag needed. It
  // keeps only 20 rows.
  back();
  EXPECT_EQ(s->requestCount(kListsPath), asked + 1);
  EXPECT_EQ(lastSent()["page"], "1");
  EXPECT_EQ(history->messArray().size(), 20u);
  EXPECT_FALSE(paging->refreshBottomView()->isHidden());

  // Back leads home, past whatever opened the history.
  nav->popToRootViewControllerAnimated(false);
  nav->pushViewController(std::make_shared<FeatureScreen>("日报"), false);
  nav->pushViewController(history, false);
  h.advance(0.5);
  settle();
  ASSERT_TRUE(h.tap(history->navigationItem()->leftBarButtonItem()->customView()));
  h.advance(0.5);
  EXPECT_EQ(h.topScreen(), home);
}

TEST_F(ReportLists, StaffListNeedsAnIdAndIsTitledByTheName) {
  signInAs("|2|");
  const auto wang = colleague("王伟", who.userId);
  const auto li = colleague("李娜", who.userId);
  // 22 reports, more than one page of 20.
  for (int back = 0; back < 22; ++back) report(wang, back);
  const struct {
    const char* name;
    std::int64_t id;
    const char* title;
    std::size_t rows;
  } cases[] = {{"王伟", wang, "王伟日报", 20}, {"李娜", li, "李娜日报", 0}, {"", wang, "", 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    auto staff = std::make_shared<ZOVWorkReport_staffViewController>();
    staff->setSearchUserId(static_cast<std::int32_t>(c.id));
    staff->setSearchUserName(c.name);
    push(staff);
    EXPECT_EQ(staff->title(), c.title);
    // The staff list always sends the id it was given.
    EXPECT_EQ(lastSent()["searchUserId"], std::to_string(c.id));
    // Only 20 of 王伟's 22 reports show, and no footer offers the rest.
    EXPECT_EQ(staff->messArray().size(), c.rows) << "one page at most";
    EXPECT_FALSE(staff->paging()->refreshBottomView());
    EXPECT_EQ(staff->paging()->noMessageView()->isHidden(), c.rows > 0);
    back();
  }

  // No id: said so, nothing asked, no list.
  for (auto screen : std::vector<std::shared_ptr<WorkReportListScreen>>{
           std::make_shared<ZOVWorkReport_staffViewController>(), std::make_shared<ZOVWorkReport_historyViewController>()}) {
    // Screens pushed without an id: the prompt shows, no table is made, and no request is sent.
    const auto asked = s->requestCount(kListsPath);
    nav->pushViewController(screen, true);
    h.advance(0.5);
    EXPECT_EQ(h.promptText(), "参数出错，请重试");
    EXPECT_FALSE(screen->tableview());
    settle();
    EXPECT_EQ(s->requestCount(kListsPath), asked);
    back();
  }
}

TEST_F(ReportLists, EveryFailureOfAListLeavesItUsable) {
  signInAs("|2|");
  const auto wang = colleague("王伟", who.userId);
  // The daily list shows 6 rows (王伟's and the manager's over 3 days). The history and staff lists
  // show 3 each.
  for (int back = 0; back < 3; ++back) {
    report(wang, back);
    report(who.userId, back);
  }
  const struct {
    const char* name;
    std::optional<Fault> fault;  // none: the session expires instead
    const char* prompt;
    std::size_t sent;
  } faults[] = {
      {"refused with msg", Fault::refuse(3, "无权查看", kListsPath), "无权查看", 1},
      {"refused without msg", Fault::refuse(3, "", kListsPath), "操作失败，请稍后再试", 1},
      {"not JSON", Fault::notJson(kListsPath), "操作失败，请稍后再试", 1},
      {"dropped", Fault::drop(kListsPath), "网络好像有点问题", 1},
      {"session expired", std::nullopt, nullptr, 2},
  };
  enum Kind { Daily, History, Staff };
  for (const Kind kind : {Daily, History, Staff}) {
    for (const auto& f : faults) {
      // kind prints as 0, 1 or 2.
      SCOPED_TRACE(std::string(f.name) + " on list " + std::to_string(kind));
      // Faults and the request log are cleared each round, so every round starts at zero requests.
      s->clearFaults();
      s->clearRecord();
      std::shared_ptr<WorkReportListScreen> screen;
      // The manager's and 王伟's, the manager's own, 王伟's.
      const std::size_t rows = kind == Daily ? 6 : 3;
      if (kind == Daily) {
        screen = std::make_shared<ZOVWorkReportViewController>();
      } else if (kind == History) {
        auto history = std::make_shared<ZOVWorkReport_historyViewController>();
        history->setSearchUserId(static_cast<std::int32_t>(who.userId));
        screen = history;
      } else {
        auto staff = std::make_shared<ZOVWorkReport_staffViewController>();
        staff->setSearchUserId(static_cast<std::int32_t>(wang));
        screen = staff;
      }
      // An armed fault spoils only the first request here: the pull-down after it gets rows. With
      // no fault, the sessions expire instead.
      if (f.fault) s->addFault(*f.fault);
      else s->expireSessions();
      nav->pushViewController(screen, true);
      h.advance(0.5);
      EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 30));
      // Runs pending main-thread work so the prompt or rows are in place.
      h.pump();
      if (f.prompt) {
        EXPECT_EQ(h.promptText(), f.prompt);
        EXPECT_TRUE(screen->messArray().empty());
      } else {
        // An expired session leads to 2 requests, the second of which brings the rows.
        EXPECT_EQ(screen->messArray().size(), rows) << "the replay's answer shows";
      }
      EXPECT_FALSE(h.overlayShowing(WorkReportListScreen::kLoading));
      EXPECT_EQ(s->requestCount(kListsPath), f.sent) << "nothing sent twice but the replay";
      // 2.5 s lets the prompt go away before the overlays are checked.
      h.advance(2.5);
      EXPECT_TRUE(h.visibleOverlays().empty());
      // Usable: a pull-down asks again and shows the rows.
      listsDragTo(*screen->tableview(), -70);
      settle();
      EXPECT_EQ(screen->messArray().size(), rows);
      EXPECT_EQ(s->requestCount(kListsPath), f.sent + 1);
      back();
    }
  }
}

// The three lists as a user sees them (docs/screens/report-list.png, report-history.png
// and report-staff.png are copies of these pictures).
TEST_F(ReportLists, Screenshots) {
  signInAs("|2|");
  const auto wang = colleague("王伟", who.userId), li = colleague("李娜", who.userId);
  const char* texts[] = {"上午拜访百货商店，下午整理报价资料，明天继续跟进合同细节。",
                         "跟进重点客户，约好周四再去门店看陈列。", "参加部门例会，梳理本周的客户名单。"};
  for (int back = 0; back < 4; ++back) {
    report(wang, back, 8, texts[back % 3]);
    report(li, back, 9, texts[(back + 1) % 3]);
  }
  // Marks 王伟's reports from before today as read by the manager. His older rows draw read, while
  // today's row and 李娜's stay unread.
  s->db().run("INSERT INTO report_reads (report_id, user_id, read_time) SELECT id, ?, 0 FROM reports WHERE user_id = ? "
              "AND day < ?",
              {who.userId, wang, standin::instructions::dayStart(static_cast<std::int64_t>(fstest::kDefaultStart))});
  auto daily = push(std::make_shared<ZOVWorkReportViewController>());
  ASSERT_FALSE(daily->messArray().empty());
  EXPECT_FALSE(h.screenshot("report-list").empty());
  back();

  auto history = std::make_shared<ZOVWorkReport_historyViewController>();
  history->setSearchUserId(static_cast<std::int32_t>(wang));
  // The signed-in person's own reports, at hour 7, are written before the history is pushed, so
  // its first request finds them.
  for (int back = 0; back < 4; ++back) report(who.userId, back, 7, texts[back % 3]);
  push(history);
  ASSERT_FALSE(history->messArray().empty());
  EXPECT_FALSE(h.screenshot("report-history").empty());
  back();

  auto staff = std::make_shared<ZOVWorkReport_staffViewController>();
  staff->setSearchUserId(static_cast<std::int32_t>(wang));
  staff->setSearchUserName("王伟");
  push(staff);
  ASSERT_FALSE(staff->messArray().empty());
  EXPECT_FALSE(h.screenshot("report-staff").empty());
}
