// The address book end to end on virtual time against the stand-in server: both pages'
// sections and side indexes, a tap opening the person shown, the pager and the tab strip
// turning pages (each page loaded once), the detail's call through the telephone service,
// and every way the list request can fail.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Customers/ZOVAddressCell.h"
#include "Customers/ZOVAddressController.h"
#include "Customers/ZOVAddressManager.h"
#include "Customers/ZOVAddressView.h"
#include "Customers/ZOVAddress_ContentController.h"
#include "Toolkit/FeatureScreen.h"
#include "platform/foundation/serial_queue.h"
#include "platform/services/telephone.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "server/server.h"
#include "server/users.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using namespace platform;
using namespace platform::ui;
using standin::Fault;
using Book = ZOVAddressController;
using Page = ZOVAddressView;
using Detail = ZOVAddress_ContentController;

namespace {

constexpr const char* kBookList = ZOVAddressManager::kListPath;

std::shared_ptr<ZOVAddress> bookEntry(const std::string& name, const std::string& department = "",
                                      const std::string& telephone = "") {
  auto a = std::make_shared<ZOVAddress>();
  a->name = name;
  a->department = department;
  a->telephone = telephone;
  return a;
}

// Each section as "key: name name ..." (department pages show the people's names too).
std::vector<std::string> bookSections(const AddressSections& s) {
  std::vector<std::string> out;
  for (const auto& key : s.keyArray) {
    std::string line = key + ":";
    for (const auto& e : s.groups.at(key)) line += " " + (e->name.empty() ? std::string("()") : e->name);
    out.push_back(line);
  }
  return out;
}

// A manager's company with two departments, the book pushed over the home screen's stand-in.
class AddressBook : public ::testing::Test {
 protected:
  void SetUp() override {
    who = fstest::signIn(h, s, "|2|", "13912345678");
    company = (*s->db().queryOne("SELECT company_id FROM users WHERE id = ?", {who.userId}))["company_id"]
                  .get<std::int64_t>();
    root = std::make_shared<FeatureScreen>("首页");
    nav = std::make_shared<NavigationController>(root);
    h.showRoot(nav);
    h.advance(0.5);
    services::Telephone::shared().setOpener([this](const std::string& url) {
      called.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    SerialQueue::waitForNamedQueues();
    services::Telephone::shared().reset();
  }

  std::int64_t department(const std::string& name) { return standin::users::addDepartment(s->db(), company, name); }
  void colleague(const std::string& name, std::int64_t dep, const std::string& mobile) {
    standin::users::NewUser u;
    u.mobile = mobile;
    u.password = "pw";
    u.realname = name;
    u.companyId = company;
    u.depId = dep;
    standin::users::addUser(s->db(), u);
  }
  // The signed-in manager (测试员, no department) and eight colleagues.
  void seed() {
    const auto sales = department("销售部"), admin = department("行政部");
    colleague("张三", sales, "13900000001");
    colleague("曾小明", admin, "13900000002");
    colleague("李四", sales, "13900000003");
    colleague("alice", 0, "13900000004");
    colleague("Bob", sales, "13900000005");
    colleague("3号", admin, "13900000006");
    colleague("", sales, "13900000007");
    colleague("刘洋", sales, "13900000008");
  }
  void settle(const std::shared_ptr<Book>& b) {
    EXPECT_TRUE(h.runUntil(
        [&] {
          for (int n = 0; n < Book::kPages; ++n)
            if (auto p = b->page(n); p && p->isGrouping()) return false;
          return fstest::idle();
        },
        30));
    h.pump();
    h.advance(0.5);
    h.window()->layoutIfNeeded();
  }
  std::shared_ptr<Book> open() {
    auto b = std::make_shared<Book>();
    nav->pushViewController(b, true);
    h.advance(0.5);
    settle(b);
    return b;
  }
  void swipe(const std::shared_ptr<Book>& b, int fromPage, bool left) {
    const auto page = b->page(fromPage);
    ASSERT_TRUE(page);
    ASSERT_TRUE(h.pan(page, left ? Point{290, 200} : Point{30, 200}, left ? Point{30, 200} : Point{290, 200}));
    h.advance(1);  // the page snaps into place; a page shown for the first time asks
    settle(b);
  }

  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::SignedIn who;
  std::int64_t company = 0;
  std::shared_ptr<FeatureScreen> root;
  std::shared_ptr<NavigationController> nav;
  std::vector<std::string> called;
};

}  // namespace

// Keys by character code (digits, upper, then lower case); a syllable's people together in
// the order received; an empty name only under its department; "#" first for no department;
// departments indexed by their initials, one entry per section even when they share one.
TEST(AddressBookGrouping, KeysSortByCodeAndEachPageIndexesItsOwnWay) {
  const std::vector<std::shared_ptr<ZOVAddress>> entries = {
      bookEntry("张三", "销售部"), bookEntry("曾小明", "行政部"), bookEntry("alice"),
      bookEntry("Bob", "销售部"),   bookEntry("3号", "行政部"),   bookEntry("", "销售部"),
      bookEntry("赵六", "采购部"), bookEntry("单田芳", ""),       bookEntry("Zoe", "12")};
  const auto [staff, staffIndex] = Page::arrange(Page::kStaff, entries);
  EXPECT_EQ(bookSections(staff), (std::vector<std::string>{"3: 3号", "B: Bob", "S: 单田芳", "Z: 张三 曾小明 赵六 Zoe",
                                                           "a: alice"}));
  EXPECT_EQ(staffIndex, staff.keyArray);

  const auto [deps, depIndex] = Page::arrange(Page::kDepartments, entries);
  EXPECT_EQ(bookSections(deps), (std::vector<std::string>{"#: alice 单田芳", "12: Zoe", "行政部: 曾小明 3号",
                                                          "采购部: 赵六", "销售部: 张三 Bob ()"}));
  EXPECT_EQ(depIndex, (std::vector<std::string>{"#", "1", "X", "C", "X"}));
}

// The staff page first, loaded once; the third row of the second section opens the person
// shown there; the pager turns to "部门", which loads once; back to "员工" loads nothing;
// touching the chosen tab keeps the page.
TEST_F(AddressBook, PagesLoadOnceAndARowOpensThePersonItShows) {
  seed();
  auto b = open();
  EXPECT_FALSE(h.overlayShowing(Page::kLoading));
  ASSERT_TRUE(b->page(0));
  EXPECT_FALSE(b->page(1)) << "the departments page waits to be shown";
  EXPECT_EQ(s->requestCount(kBookList), 1u);
  const auto sent = s->requests(kBookList).back().data();
  EXPECT_EQ(sent, (nlohmann::json{{"userId", std::to_string(who.userId)},
                                  {"alVersion", "1"},
                                  {"companyId", std::to_string(company)},
                                  {"orderByStr", "D"}}));

  const auto staff = b->page(0);
  EXPECT_EQ(bookSections(staff->sections()),
            (std::vector<std::string>{"3: 3号", "B: Bob", "C: 测试员", "L: 李四 刘洋", "Z: 张三 曾小明", "a: alice"}));
  EXPECT_TRUE(staff->tableView()->sectionIndexView());
  EXPECT_EQ(staff->indexTitles(), staff->sections().keyArray);

  // The second row of the fourth section ("L") is 刘洋, the ninth person sent.
  const auto cell = staff->tableView()->cellForRowAtIndexPath(IndexPath::forRow(1, 3));
  ASSERT_TRUE(cell);
  EXPECT_EQ(std::dynamic_pointer_cast<ZOVAddressCell>(cell)->cellIndex(), 8);
  EXPECT_FALSE(h.screenshot("addressbook-staff").empty());
  ASSERT_TRUE(h.tap(cell));
  h.advance(0.5);
  auto detail = std::dynamic_pointer_cast<Detail>(h.topScreen());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->address()->name, "刘洋");
  EXPECT_EQ(detail->telephoneLabel()->text(), "13900000008");
  EXPECT_EQ(detail->departmentLabel()->text(), "销售部");
  nav->popViewControllerAnimated(false);
  h.advance(0.5);

  swipe(b, 0, true);
  EXPECT_EQ(b->currentPage(), 1);
  EXPECT_EQ(b->columnBar()->selectedIndex(), 2) << "the \"部门\" tab chosen";
  EXPECT_DOUBLE_EQ(b->pager()->contentOffset().x, 320);
  ASSERT_TRUE(b->page(1));
  EXPECT_EQ(s->requestCount(kBookList), 2u);
  EXPECT_EQ(bookSections(b->page(1)->sections()),
            (std::vector<std::string>{"#: 测试员 alice", "行政部: 曾小明 3号", "销售部: 张三 李四 Bob () 刘洋"}));
  EXPECT_EQ(b->page(1)->indexTitles(), (std::vector<std::string>{"#", "X", "X"}));
  EXPECT_FALSE(h.screenshot("addressbook-departments").empty());

  swipe(b, 1, false);
  EXPECT_EQ(b->currentPage(), 0);
  EXPECT_EQ(b->columnBar()->selectedIndex(), 1);
  EXPECT_DOUBLE_EQ(b->pager()->contentOffset().x, 0);
  EXPECT_EQ(s->requestCount(kBookList), 2u) << "each page loads once";

  // The chosen tab touched again: same page; the other tab: its page, not loaded again.
  const auto& tabs = b->columnBar()->scrollView()->subviews();
  ASSERT_TRUE(h.tap(tabs[1]));
  h.advance(0.5);
  EXPECT_EQ(b->currentPage(), 0);
  EXPECT_DOUBLE_EQ(b->pager()->contentOffset().x, 0);
  ASSERT_TRUE(h.tap(tabs[2]));
  h.advance(0.5);
  EXPECT_EQ(b->currentPage(), 1);
  EXPECT_DOUBLE_EQ(b->pager()->contentOffset().x, 320);
  EXPECT_EQ(s->requestCount(kBookList), 2u);
}

// "确定" hands the number on as tel:; "取消" calls nothing; no number asks nothing; a
// number that is no number makes no call; no entry says so.
TEST_F(AddressBook, TheDetailCallsOnlyAConfirmedNumber) {
  auto show = [&](std::shared_ptr<ZOVAddress> a) {
    auto d = std::make_shared<Detail>();
    d->setAddress(std::move(a));
    nav->pushViewController(d, false);
    h.advance(0.5);
    h.window()->layoutIfNeeded();
    return d;
  };
  auto d = show(bookEntry("刘洋", "销售部", "139-0000 (0008)"));
  EXPECT_TRUE(h.labelWithText("刘洋")) << "the name as the title";
  EXPECT_FALSE(h.screenshot("addressbook-person").empty());
  ASSERT_TRUE(h.tap(d->callControl()));
  ASSERT_TRUE(h.visibleAlert());
  EXPECT_EQ(h.visibleAlert()->title(), "确定要拔打139-0000 (0008)？");
  EXPECT_EQ(h.alertButtonTitles(), (std::vector<std::string>{"取消", "确定"}));
  ASSERT_TRUE(h.tapAlertButton("取消"));
  h.advance(0.5);
  EXPECT_TRUE(called.empty());
  ASSERT_TRUE(h.tap(d->callControl()));
  ASSERT_TRUE(h.tapAlertButton("确定"));
  h.advance(0.5);
  EXPECT_EQ(called, std::vector<std::string>{"tel:13900000008"});

  const struct {
    const char* name;
    const char* telephone;
    bool asks;
  } cases[] = {{"no number", "", false}, {"not a number", "12345; rm -rf", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    called.clear();
    d = show(bookEntry("某人", "", c.telephone));
    ASSERT_TRUE(h.tap(d->callControl()));
    EXPECT_EQ(h.visibleAlert() != nullptr, c.asks);
    if (c.asks) ASSERT_TRUE(h.tapAlertButton("确定"));
    h.advance(0.5);
    EXPECT_TRUE(called.empty());
    EXPECT_EQ(h.topScreen(), d) << "the screen stays usable";
  }

  d = show(nullptr);
  EXPECT_EQ(h.promptText(), Detail::kNoEntry);
  EXPECT_FALSE(d->callControl());
}

// The list failing every way it can: the text shows, the overlay goes, the page stays
// empty (not "暂无记录") and takes the swipe to the other page; an expired session is
// renewed and the list asked once more; nothing else is sent twice.
TEST_F(AddressBook, FailedListsLeaveAUsableBook) {
  seed();
  const struct {
    const char* name;
    std::optional<Fault> fault;  // none: the sessions expire first
    std::optional<std::string> prompt;
  } cases[] = {
      {"refused", Fault::refuse(3, "无权查看", kBookList), "无权查看"},
      {"refused, no msg", Fault::refuse(3, "", kBookList), "操作失败，请稍后再试"},
      {"not JSON", Fault::notJson(kBookList), "操作失败，请稍后再试"},
      {"dropped", Fault::drop(kBookList), "网络好像有点问题"},
      {"after the session expired", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s->clearRecord();
    s->clearFaults();
    if (c.fault) s->addFault(*c.fault);
    else s->expireSessions();
    auto b = open();
    const bool replayed = !c.fault;
    EXPECT_EQ(h.promptText(), c.prompt);
    EXPECT_FALSE(h.overlayShowing(Page::kLoading));
    EXPECT_EQ(s->requestCount(kBookList), replayed ? 2u : 1u);
    EXPECT_EQ(b->page(0)->messArray().size(), replayed ? 9u : 0u);
    EXPECT_TRUE(b->page(0)->emptyLabel()->isHidden()) << "a failure is not an empty book";
    h.advance(2.5);  // the prompt goes

    // The screen takes touches: the other page loads (the fault was for one answer).
    s->clearFaults();
    swipe(b, 0, true);
    EXPECT_EQ(b->currentPage(), 1);
    EXPECT_EQ(b->page(1)->messArray().size(), 9u);
    EXPECT_EQ(s->requestCount(kBookList), replayed ? 3u : 2u) << "nothing sent twice but the replay";
    nav->popViewControllerAnimated(false);
    h.advance(0.5);
  }
}

// An empty company list says "暂无记录".
TEST_F(AddressBook, AnEmptyListSaysSo) {
  s->addFault(Fault::answer(fstest::body(R"({"errorcode":0,"ret":[]})"), kBookList));
  auto b = open();
  EXPECT_FALSE(b->page(0)->emptyLabel()->isHidden());
  EXPECT_TRUE(h.labelWithText(Page::kEmpty));
  EXPECT_EQ(b->page(0)->tableView()->numberOfSections(), 0);
}
