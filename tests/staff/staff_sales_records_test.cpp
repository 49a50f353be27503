// A staff member's sales records end to end on virtual time against the stand-in server:
// the pages of 20 with the footer, the empty list's notice, a failed load-more asked
// again, a row opening its customer (the id as a number or as text), and the failures.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Customers/ZOVCustomer_ContentViewController.h"
#include "Reports/ZQWorkReport_CustomerTracesCell.h"
#include "Staff/ZOVStaff_TraceViewController.h"
#include "Toolkit/FeatureScreen.h"
#include "Toolkit/UlvRefreshTableBottomView.h"
#include "platform/foundation/serial_queue.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "server/customers.h"
#include "server/server.h"
#include "server/users.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/list_faults.h"
#include "support/server_fixture.h"

using nlohmann::json;
using namespace platform;
using namespace platform::ui;
using standin::Fault;
using Records = ZOVStaff_TraceViewController;

namespace {

// Every request count and lastAsked below reads the server's log for this path alone, so loads on
// other paths never change them.
constexpr const char* kSalesPath = ZOVStaffManager::kTracePath;

// The offset change is wrapped in a begin and an end of dragging, as a finger would make it,
// rather than being set on its own.
void salesDragTo(ScrollView& table, double y) {
  table.beginDragging();
  table.setContentOffset({0, y});
  table.endDragging();
}

// A manager signed in, with a staff member below who has visited `customers` customers.
class SalesRecords : public ::testing::Test {
 protected:
  // Signs in a manager with role "|2|", then adds a staff member in the same company whose
  // superior is that manager. The plain root screen in its own navigation controller gives open()
  // a stack to push onto and lets tests pop back to it.
  void SetUp() override {
    who = fstest::signIn(h, s, "|2|", "13912345678");
    company = (*s->db().queryOne("SELECT company_id FROM users WHERE id = ?", {who.userId}))["company_id"].get<std::int64_t>();
    standin::users::NewUser u;
    u.mobile = "13955550001";
    u.password = "pw";
    u.realname = "赵敏";
    u.companyId = company;
    u.supUser = who.userId;
    staffId = standin::users::addUser(s->db(), u);
    root = std::make_shared<FeatureScreen>("首页");
    nav = std::make_shared<NavigationController>(root);
    h.showRoot(nav);
    h.advance(0.5);
  }
  // Waiting for the named queues keeps work started by one test from running into the next
  // fixture.
  void TearDown() override { SerialQueue::waitForNamedQueues(); }

  // Customers of the staff member, each visited (i % 3) + 1 times, the first the latest.
  void visits(int customers) {
    // Customer i gets (i % 3) + 1 visits stamped 1773090000 - i*100 - v, so customer 0 is the
    // latest. For example, customer 2 gets three visits, which is the "记录 3" checked on row 2.
    for (int i = 0; i < customers; ++i) {
      const auto c = standin::customers::addCustomer(
          s->db(), {company, staffId, "客户" + std::to_string(i), i % 6, "", 0, 0, 1773000000});
      for (int v = 0; v <= i % 3; ++v)
        standin::customers::addVisit(s->db(), {c, staffId, "拜访", "", 1773090000 - i * 100 - v});
    }
  }
  // The record carries only an id and a name, so the screen can learn everything else only from
  // the server. Passing id 0 gives the case where no staff id is sent.
  std::shared_ptr<Records> open(std::int32_t id) {
    auto staff = std::make_shared<ZOVStaff>();
    staff->setStaffID(id);
    staff->setRealname("赵敏");
    auto screen = std::make_shared<Records>();
    screen->setCurStaff(staff);
    nav->pushViewController(screen, false);
    h.advance(0.1);
    settle();
    return screen;
  }
  // Waits up to 60 virtual seconds for the client to go idle, then lays out the window so cells
  // can be read.
  void settle() {
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 60));
    h.advance(0.5);
    h.window()->layoutIfNeeded();
  }
  // Dragging 80 points past the last row asks the paging for its next page.
  void loadMore(Records& r) {
    auto table = r.tableView();
    salesDragTo(*table, table->contentSize().height - table->bounds().height() + 80);
  }
  json lastAsked() {
    const auto requests = s->requests(kSalesPath);
    return requests.empty() ? json() : requests.back().data();
  }
  // A footer that was never made counts as hidden.
  bool footerShown(const Records& r) {
    const auto& footer = r.paging()->refreshBottomView();
    return footer && !footer->isHidden();
  }
  bool noticeShown(const Records& r) { return !r.paging()->noMessageView()->isHidden(); }

  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::SignedIn who;
  std::int64_t company = 0;
  std::int64_t staffId = 0;
  std::shared_ptr<FeatureScreen> root;
  std::shared_ptr<NavigationController> nav;
};

}  // namespace

// With 27 customers, page 1 holds 20 and keeps the footer. The dropped page 2 leaves the 20 rows.
// The retry is the third request: page 1, the dropped page 2 and page 2 again. It appends the
// remaining 7, and since 7 is fewer than 20, the footer goes.
TEST_F(SalesRecords, TwentyRowsThenSevenAndAFailedPageAskedAgain) {
  visits(27);
  auto r = open(static_cast<std::int32_t>(staffId));
  EXPECT_EQ(r->title(), "赵敏销售记录");
  EXPECT_EQ(lastAsked(), fstest::accountKeys(who, {{"staffId", std::to_string(staffId)}, {"page", "1"}, {"pageSize", "20"}}));
  ASSERT_EQ(r->messArray().size(), 20u);
  EXPECT_EQ(r->messArray()[0]["customerName"], "客户0") << "the latest visited first";
  EXPECT_FALSE(noticeShown(*r));
  EXPECT_TRUE(footerShown(*r));
  auto cell = std::dynamic_pointer_cast<ZQWorkReport_CustomerTracesCell>(
      r->tableView()->cellForRowAtIndexPath(IndexPath::forRow(2, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->nameLabel()->text(), "客户2");
  EXPECT_EQ(cell->traceNumLabel()->text(), "记录 3");

  // Page 2 dropped: the next load-more asks for page 2 again, and the seven are appended.
  s->addFault(Fault::drop(kSalesPath));
  loadMore(*r);
  settle();
  EXPECT_EQ(h.promptText(), std::optional<std::string>("网络好像有点问题"));
  EXPECT_EQ(lastAsked()["page"], "2");
  EXPECT_EQ(r->messArray().size(), 20u);
  // Virtual time passes beyond the prompt shown above before the next drag.
  h.advance(2.5);
  loadMore(*r);
  settle();
  EXPECT_EQ(s->requestCount(kSalesPath), 3u);
  EXPECT_EQ(lastAsked()["page"], "2");
  ASSERT_EQ(r->messArray().size(), 27u);
  EXPECT_EQ(r->messArray()[20]["customerName"], "客户20");
  EXPECT_FALSE(footerShown(*r));
  EXPECT_FALSE(noticeShown(*r));

  // A pull-down: page 1 again, replacing the rows, with a working footer.
  r->paging()->startPullDown();
  settle();
  h.advance(1.0);
  EXPECT_EQ(lastAsked()["page"], "1");
  EXPECT_EQ(r->messArray().size(), 20u);
  EXPECT_TRUE(footerShown(*r));
}

// A staff member with no visits yields an empty first page, so the notice shows instead of a
// footer.
TEST_F(SalesRecords, NoRecordsShowTheNoticeAndNoFooter) {
  auto r = open(static_cast<std::int32_t>(staffId));
  EXPECT_TRUE(r->messArray().empty());
  EXPECT_TRUE(noticeShown(*r));
  EXPECT_FALSE(footerShown(*r));
  // A record without an id asks without "staffId": the signed-in person's own.
  nav->popViewControllerAnimated(false);
  h.advance(0.5);
  open(0);
  EXPECT_FALSE(lastAsked().contains("staffId"));
}

// The customer's id as a number or as text opens the same customer.
TEST_F(SalesRecords, ARowOpensItsCustomerWhateverTheIdsForm) {
  // The canned answer holds one row with numeric fields, one with the same fields as text, and an
  // entry that is not an object. All three are kept, which is why three rows are expected.
  const std::string rows =
      R"({"errorcode":0,"ret":[{"customerId":42,"customerName":"甲","status":1,"traceNum":2},)"
      R"({"customerId":"42","customerName":"乙","status":"2","traceNum":"1"},"not a row"]})";
  s->addFault(Fault::answer(fstest::body(rows), kSalesPath));
  auto r = open(static_cast<std::int32_t>(staffId));
  ASSERT_EQ(r->messArray().size(), 3u);
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    ASSERT_TRUE(h.tap(r->tableView()->cellForRowAtIndexPath(IndexPath::forRow(row, 0))));
    h.advance(0.5);
    auto detail = std::dynamic_pointer_cast<ZOVCustomer_ContentViewController>(h.topScreen());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->customerId(), 42);
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    EXPECT_FALSE(r->commentManager()) << "the client goes with the covered screen";
    nav->popViewControllerAnimated(false);
    h.advance(0.5);
    // The count stays at 1 after both rows, since the only request was the first load.
    EXPECT_EQ(s->requestCount(kSalesPath), 1u) << "no reload on return";
  }
  // A row that is not a dictionary is drawn empty, not a crash.
  auto odd = std::dynamic_pointer_cast<ZQWorkReport_CustomerTracesCell>(
      r->tableView()->cellForRowAtIndexPath(IndexPath::forRow(2, 0)));
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->nameLabel()->text(), "");
}

// For each armed failure, fstest::sent(c, n) gives the number of requests expected after n loads,
// counting any replay. The pull-down must then fill all three rows, whatever the first load did.
TEST_F(SalesRecords, FailedPagesSayWhyAndLeaveTheScreenUsable) {
  visits(3);
  const auto cases = fstest::listFaults(kSalesPath);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fstest::arm(s, c);
    auto r = open(static_cast<std::int32_t>(staffId));
    h.pump();
    EXPECT_EQ(h.promptText(), c.prompt);
    EXPECT_FALSE(h.overlayShowing(Records::kLoading));
    EXPECT_EQ(s->requestCount(kSalesPath), fstest::sent(c, 1));
    EXPECT_EQ(r->messArray().size(), c.fault ? 0u : 3u);
    h.advance(2.5);
    r->paging()->startPullDown();
    settle();
    h.advance(1.0);
    EXPECT_EQ(s->requestCount(kSalesPath), fstest::sent(c, 2));
    EXPECT_EQ(r->messArray().size(), 3u);
    ASSERT_TRUE(h.tap(r->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0)))) << "rows take touches";
    h.advance(0.5);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZOVCustomer_ContentViewController>(h.topScreen()));
    // Popping to the root leaves an empty stack, so the next case pushes a fresh screen.
    nav->popToRootViewControllerAnimated(false);
    h.advance(0.5);
  }
}

// docs/screens/staff-sales-records.png is a copy of this picture.
TEST_F(SalesRecords, Screenshot) {
  // Eight customers fit on one page, so the picture shows every row and no load-more.
  visits(8);
  auto r = open(static_cast<std::int32_t>(staffId));
  ASSERT_EQ(r->messArray().size(), 8u);
  EXPECT_FALSE(h.screenshot("staff-sales-records").empty());
}
