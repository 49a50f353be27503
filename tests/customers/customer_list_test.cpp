// The customer list end to end on virtual time, opened from the home's menu by people of
// each role against the stand-in server's demonstration company: the ranges each role is
// offered and the customers each range holds, the subordinate's name, stage and sort
// starting again at page 1, the footer of a full page, the screens a row and the add button
// open, the list's failures; then the drop-down bar and the row on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/ESettingManager.h"
#include "Customers/ZOVCustomerCell.h"
#include "Customers/ZOVCustomerViewController.h"
#include "Customers/ZOVCustomer_ContentViewController.h"
#include "Customers/ZOVCustomer_StaffViewController.h"
#include "Customers/ZOVCustomer_addController.h"
#include "Customers/ZOVCustomer_add_chargeController.h"
#include "Home/EcouseListView.h"
#include "Toolkit/CustomActionSheetButton.h"
#include "Toolkit/CustomPicker.h"
#include "Toolkit/DropDownListView.h"
#include "Toolkit/UlvRefreshTableBottomView.h"
#include "platform/foundation/text.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "server/customers.h"
#include "server/server.h"
#include "server/users.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/home_client.h"
#include "support/server_fixture.h"

using nlohmann::json;
using namespace platform;
using namespace platform::ui;
using standin::Fault;
using List = ZOVCustomerViewController;

namespace {

constexpr const char* kListPath = ZOVCustomerManager::kListPath;
// The demonstration people: a boss, a manager under the boss, two staff under the manager.
constexpr const char* kListBoss = standin::users::kDemoMobile;
constexpr const char* kListManager = "13800000002";
constexpr const char* kListZhang = "13800000003";
constexpr const char* kListLiu = "13800000004";

// Drags the list to rest at `y`, as a finger would, and lets go.
void listDragTo(ScrollView& table, double y) {
  table.beginDragging();
  table.setContentOffset({0, y});
  table.endDragging();
}

std::vector<std::string> listSorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

class CustomerList : public ::testing::Test {
 protected:
  void signInAs(const char* mobile) {
    client = std::make_unique<fstest::HomeClient>(h, server);
    client->signIn(mobile);
  }
  // The list opened from the home's "我的客户" entry, its first page answered.
  std::shared_ptr<List> open() {
    std::shared_ptr<View> entry;
    for (const auto& b : client->home()->classView()->buttons())
      if (b->tag() == 3) entry = b;
    EXPECT_TRUE(entry) << "the menu offers the customers";
    if (!entry || !h.tap(entry)) return nullptr;
    h.advance(0.5);
    auto list = std::dynamic_pointer_cast<List>(h.topScreen());
    EXPECT_TRUE(list);
    if (list) settle();
    return list;
  }
  void backHome() {
    client->app->navigationController()->popToRootViewControllerAnimated(false);
    h.advance(0.5);
  }
  // Every answer handled, then the list's done step.
  void settle() {
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 60));
    h.advance(0.5);
  }
  // Opens the bar's list and taps its option `row`.
  void choose(DropDownListView& bar, int row) {
    ASSERT_TRUE(h.tap(bar.sectionButton(0)));
    h.window()->layoutIfNeeded();
    ASSERT_TRUE(bar.isShow());
    auto cell = bar.mTableView()->cellForRowAtIndexPath(IndexPath::forRow(row, 0));
    ASSERT_TRUE(cell) << "option " << row;
    ASSERT_TRUE(h.tap(cell));
    settle();
  }
  // The parameters of the last list request, and what a list request of the signed-in
  // person carries with `extra`.
  json lastAsked() {
    const auto requests = server->requests(kListPath);
    return requests.empty() ? json() : requests.back().data();
  }
  json asked(const json& extra) {
    json keys = {{"userId", ESettingManager::manager()->UserInforid()},
                 {"companyId", ESettingManager::manager()->UserInforCompanyId()},
                 {"pageSize", "20"}};
    keys.update(extra);
    return keys;
  }
  std::int64_t idOf(const std::string& mobile) {
    return (*server->db().queryOne("SELECT id FROM users WHERE mobile = ?", {mobile}))["id"].get<std::int64_t>();
  }
  std::vector<std::string> names(const std::string& sql, const std::vector<standin::Value>& args) {
    std::vector<std::string> out;
    for (const auto& r : server->db().query(sql, args)) out.push_back(r["name"].get<std::string>());
    return listSorted(out);
  }
  std::vector<std::string> ownedBy(const std::string& mobile) {
    return names("SELECT name FROM customers WHERE user_id = ? AND del = 0", {idOf(mobile)});
  }
  std::vector<std::string> followedBy(const std::string& mobile) {
    return names("SELECT c.name FROM customers c JOIN customer_followers f ON f.customer_id = c.id WHERE f.user_id = ?",
                 {idOf(mobile)});
  }
  static std::vector<std::string> shown(const List& list) {
    std::vector<std::string> out;
    for (const auto& c : list.messArray()) out.push_back(c->name);
    return listSorted(out);
  }
  static std::vector<std::string> rangeTitles(const List& list) {
    std::vector<std::string> out;
    for (const auto& r : list.ranges()) out.push_back(r.title);
    return out;
  }
  bool noticeShown(const List& list) { return !list.paging()->noMessageView()->isHidden(); }
  bool footerShown(const List& list) {
    const auto& footer = list.paging()->refreshBottomView();
    return footer && !footer->isHidden();
  }
  // More customers of the person, changed long ago (they list after the others).
  void addCustomersOf(const std::string& mobile, int n) {
    const auto owner = idOf(mobile);
    const auto company =
        (*server->db().queryOne("SELECT company_id FROM users WHERE id = ?", {owner}))["company_id"].get<std::int64_t>();
    for (int i = 0; i < n; ++i)
      standin::customers::addCustomer(server->db(), {company, owner, "追加客户" + std::to_string(i), i % 6, "", 0, 0,
                                                     1700000000 + i});
  }

  fstest::Harness h;
  fstest::ServerFixture server{true};
  std::unique_ptr<fstest::HomeClient> client;
};

}  // namespace

TEST_F(CustomerList, StaffSeeTheirOwnCustomersAndThoseTheyFollow) {
  signInAs(kListZhang);
  auto list = open();
  ASSERT_TRUE(list);
  EXPECT_EQ(rangeTitles(*list), (std::vector<std::string>{"我的客户", "联合跟进"}));
  EXPECT_EQ(list->titleDropDown()->sectionTitle(0), "我的客户");
  EXPECT_EQ(list->stageDropDown()->sectionTitle(0), "客户状态");
  EXPECT_TRUE(list->subordinateBox()->isHidden());
  EXPECT_EQ(lastAsked(), asked({{"page", "1"}, {"flag", "0"}})) << "no stage, name or sort at first";
  ASSERT_FALSE(ownedBy(kListZhang).empty());
  EXPECT_EQ(shown(*list), ownedBy(kListZhang));
  EXPECT_FALSE(noticeShown(*list));
  EXPECT_FALSE(footerShown(*list)) << "a short first page has no more";

  choose(*list->titleDropDown(), 1);
  EXPECT_EQ(list->titleDropDown()->sectionTitle(0), "联合跟进");
  EXPECT_EQ(lastAsked(), asked({{"page", "1"}, {"flag", "2"}}));
  ASSERT_FALSE(followedBy(kListZhang).empty());
  EXPECT_EQ(shown(*list), followedBy(kListZhang));
  EXPECT_NE(shown(*list), ownedBy(kListZhang));
  EXPECT_TRUE(list->subordinateBox()->isHidden());
}

TEST_F(CustomerList, AManagerPicksASubordinateAndANameOutsideTheChainFindsNothing) {
  signInAs(kListManager);
  auto list = open();
  ASSERT_TRUE(list);
  EXPECT_EQ(rangeTitles(*list), (std::vector<std::string>{"我的客户", "下属客户", "联合跟进"}));
  EXPECT_EQ(shown(*list), ownedBy(kListManager));

  choose(*list->titleDropDown(), 1);
  EXPECT_FALSE(list->subordinateBox()->isHidden());
  EXPECT_EQ(lastAsked(), asked({{"page", "1"}, {"flag", "1"}}));
  auto below = ownedBy(kListZhang);
  for (const auto& n : ownedBy(kListLiu)) below.push_back(n);
  EXPECT_EQ(shown(*list), listSorted(below));

  // The subordinate chosen in the picker, by a tap on the row and its save.
  ASSERT_TRUE(h.tap(list->subordinateButton()));
  h.advance(0.5);
  auto picker = std::dynamic_pointer_cast<ZOVCustomer_StaffViewController>(h.topScreen());
  ASSERT_TRUE(picker);
  ASSERT_TRUE(h.runUntil([&] { return fstest::idle() && !picker->isGrouping() && !picker->keyArray().empty(); }, 60));
  h.advance(0.5);
  std::optional<IndexPath> zhang;
  for (std::size_t sec = 0; sec < picker->keyArray().size(); ++sec)
    for (std::size_t row = 0; row < picker->sections().groups.at(picker->keyArray()[sec]).size(); ++row) {
      const auto path = IndexPath::forRow(static_cast<int>(row), static_cast<int>(sec));
      if (picker->memberAt(path)->realname() == "张伟") zhang = path;
    }
  ASSERT_TRUE(zhang) << "the picker offers the subordinate";
  picker->tableView()->scrollToRowAtIndexPath(*zhang, TableViewScrollPosition::Top, false);
  h.window()->layoutIfNeeded();
  ASSERT_TRUE(h.tap(picker->tableView()->cellForRowAtIndexPath(*zhang)));
  ASSERT_TRUE(h.tap(picker->navigationItem()->rightBarButtonItem()->customView()));
  settle();
  ASSERT_EQ(h.topScreen(), list);
  EXPECT_EQ(lastAsked(), asked({{"page", "1"}, {"flag", "1"}, {"subName", "张伟"}}));
  EXPECT_EQ(shown(*list), ownedBy(kListZhang));

  // The boss is above the manager, not below: nothing, and the notice says so.
  list->selectStaffCallBack("王建国", static_cast<std::int32_t>(idOf(kListBoss)));
  settle();
  EXPECT_EQ(lastAsked()["subName"], "王建国");
  EXPECT_TRUE(list->messArray().empty());
  EXPECT_TRUE(noticeShown(*list));
  EXPECT_TRUE(h.labelWithText("暂无记录"));

  // Another range forgets the name.
  choose(*list->titleDropDown(), 0);
  EXPECT_EQ(lastAsked(), asked({{"page", "1"}, {"flag", "0"}}));
  EXPECT_TRUE(list->subordinateBox()->isHidden());
  EXPECT_EQ(shown(*list), ownedBy(kListManager));
  EXPECT_FALSE(noticeShown(*list));
}

TEST_F(CustomerList, ABossSeesTheCompanyAndNothingOfAnotherCompany) {
  standin::users::NewUser other;
  other.mobile = "13900000088";
  other.password = "pw";
  other.realname = "外人";
  other.roleIds = "|1|";
  const auto outsider = standin::users::addUser(server->db(), other);
  const auto otherCompany =
      (*server->db().queryOne("SELECT company_id FROM users WHERE id = ?", {outsider}))["company_id"].get<std::int64_t>();
  standin::customers::addCustomer(server->db(), {otherCompany, outsider, "别家公司的客户", 1, "", 0, 0, 1773000000});

  signInAs(kListBoss);
  auto list = open();
  ASSERT_TRUE(list);
  EXPECT_EQ(rangeTitles(*list), (std::vector<std::string>{"所有客户", "下属客户"}));
  EXPECT_EQ(list->titleDropDown()->sectionTitle(0), "所有客户");
  const auto company = names("SELECT name FROM customers WHERE company_id = ?",
                             {text::intValue(ESettingManager::manager()->UserInforCompanyId())});
  ASSERT_EQ(company.size(), 12u);
  EXPECT_EQ(shown(*list), company);

  choose(*list->titleDropDown(), 1);
  auto below = company;
  for (const auto& n : ownedBy(kListBoss)) below.erase(std::find(below.begin(), below.end(), n));
  EXPECT_EQ(shown(*list), below);
  list->selectStaffCallBack("外人", static_cast<std::int32_t>(outsider));
  settle();
  EXPECT_TRUE(list->messArray().empty());
  EXPECT_TRUE(noticeShown(*list));
}

// A full first page shows the footer; the stage and the sort ask for page 1 again, with
// the filters before them; a page on its way when a screen is pushed is asked again; 19
// rows have no footer.
TEST_F(CustomerList, StageAndSortStartAgainAtPageOneAndOnlyAFullPageHasAFooter) {
  addCustomersOf(kListLiu, 20 - static_cast<int>(ownedBy(kListLiu).size()));
  ASSERT_EQ(ownedBy(kListLiu).size(), 20u);
  signInAs(kListLiu);
  auto list = open();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->messArray().size(), 20u);
  EXPECT_TRUE(list->isHasnext());
  EXPECT_TRUE(footerShown(*list));
  EXPECT_FALSE(lastAsked().contains("orderByStr"));

  // A pull past the end, and the add button while page 2 is on its way (the bar stays
  // free under the loading overlay): the page is asked again from the same place once back.
  server->addFault(Fault::stall(kListPath));
  auto table = list->tableView();
  listDragTo(*table, table->contentSize().height - table->bounds().height() + 80);
  ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kListPath) == 2; }));
  EXPECT_EQ(lastAsked()["page"], "2");
  ASSERT_TRUE(h.tap(list->navigationItem()->rightBarButtonItem()->customView()));
  h.advance(0.5);
  ASSERT_TRUE(std::dynamic_pointer_cast<ZOVCustomer_addController>(h.topScreen()));
  EXPECT_FALSE(list->customerManager()) << "the client goes with the screen";
  server->releaseStalls();
  client->app->navigationController()->popViewControllerAnimated(true);
  h.advance(0.5);
  listDragTo(*table, table->contentSize().height - table->bounds().height() + 80);
  settle();
  EXPECT_EQ(server->requestCount(kListPath), 3u);
  EXPECT_EQ(lastAsked()["page"], "2");
  EXPECT_EQ(list->messArray().size(), 20u) << "an empty later page keeps the rows";
  EXPECT_FALSE(footerShown(*list));
  EXPECT_FALSE(noticeShown(*list));

  // Each sort toggle, and then the stage, from page 2: page 1 again, with the filters
  // before them.
  auto onPageTwo = [&] {
    listDragTo(*table, table->contentSize().height - table->bounds().height() + 80);
    settle();
    ASSERT_EQ(list->currentPage(), 2);
  };
  const struct {
    const char* order;
    double arrowA;  // the arrow's transform: 1 upright (pointing down), -1 turned
  } toggles[] = {{"1", 1}, {"0", -1}, {"1", 1}};
  for (const auto& t : toggles) {
    SCOPED_TRACE(t.order);
    onPageTwo();
    ASSERT_TRUE(h.tap(list->sortButton()));
    settle();
    EXPECT_EQ(lastAsked(), asked({{"page", "1"}, {"flag", "0"}, {"orderByStr", t.order}}));
    EXPECT_EQ(list->messArray().size(), 20u);
    EXPECT_NEAR(list->sortArrow()->transform().a, t.arrowA, 1e-9);
  }
  onPageTwo();
  choose(*list->stageDropDown(), 2);
  EXPECT_EQ(list->stageDropDown()->sectionTitle(0), "正式报价");
  EXPECT_EQ(lastAsked(), asked({{"page", "1"}, {"flag", "0"}, {"status", "2"}, {"orderByStr", "1"}}));
  EXPECT_EQ(shown(*list), names("SELECT name FROM customers WHERE user_id = ? AND status = 2", {idOf(kListLiu)}));

  // One customer less: 19 rows, no footer; a new list sends no sort again.
  backHome();
  server->db().run("UPDATE customers SET del = 1 WHERE name = '追加客户0'");
  list = open();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->messArray().size(), 19u);
  EXPECT_FALSE(list->isHasnext());
  EXPECT_FALSE(footerShown(*list));
  EXPECT_EQ(lastAsked(), asked({{"page", "1"}, {"flag", "0"}}));
}

// A row opens the customer with the row's own record, the add button an empty form; both
// make the list reload from page 1 when they report a save, and only then. The range list
// stands in the window and goes with the screen.
TEST_F(CustomerList, RowsAndTheAddButtonOpenTheirScreensAndASaveReloadsThePage) {
  signInAs(kListBoss);
  auto list = open();
  ASSERT_TRUE(list);
  auto nav = client->app->navigationController();
  const auto row = list->messArray().at(1);
  ASSERT_TRUE(h.tap(list->tableView()->cellForRowAtIndexPath(IndexPath::forRow(1, 0))));
  h.advance(0.5);
  auto detail = std::dynamic_pointer_cast<ZOVCustomer_ContentViewController>(h.topScreen());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->customer(), row) << "the very record of the row";
  EXPECT_EQ(detail->delegate(), list);
  EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
  const auto asks = server->requestCount(kListPath);
  nav->popViewControllerAnimated(true);
  settle();
  EXPECT_EQ(server->requestCount(kListPath), asks) << "nothing saved, nothing reloaded";

  ASSERT_TRUE(h.tap(list->navigationItem()->rightBarButtonItem()->customView()));
  h.advance(0.5);
  auto form = std::dynamic_pointer_cast<ZOVCustomer_addController>(h.topScreen());
  ASSERT_TRUE(form);
  EXPECT_FALSE(form->customer()) << "an empty form";
  list->setIsNeedDisplay(true);  // as the form does after its save
  nav->popViewControllerAnimated(true);
  settle();
  EXPECT_EQ(server->requestCount(kListPath), asks + 1);
  EXPECT_EQ(lastAsked()["page"], "1");

  // The range list opens in the window over the bar, and leaves with the screen.
  ASSERT_TRUE(h.tap(list->titleDropDown()->sectionButton(0)));
  auto options = list->titleDropDown()->mTableView();
  EXPECT_EQ(options->superview(), Application::sharedApplication().keyWindow());
  EXPECT_EQ(options->frame(), (Rect{100, 60, 120, 80}));
  EXPECT_TRUE(list->titleDropDown()->isShow());
  nav->popViewControllerAnimated(true);
  h.advance(0.5);
  EXPECT_FALSE(options->superview());
  EXPECT_FALSE(list->titleDropDown()->mTableBaseView()->superview());
}

// The add button's whole road: the form filled and saved, a contact through its editor,
// back a second after the prompt, and the list asking page 1 again with the new customer.
TEST_F(CustomerList, ACustomerAddedThroughTheFormIsListedOnReturn) {
  signInAs(kListZhang);
  auto list = open();
  ASSERT_TRUE(list);
  const auto before = list->messArray().size();
  const auto asks = server->requestCount(kListPath);
  ASSERT_TRUE(h.tap(list->navigationItem()->rightBarButtonItem()->customView()));
  h.advance(0.5);
  auto form = std::dynamic_pointer_cast<ZOVCustomer_addController>(h.topScreen());
  ASSERT_TRUE(form);
  ASSERT_TRUE(h.tap(form->nameField()) && h.type("新开百货"));
  ASSERT_TRUE(h.tap(form->addButton()));
  h.advance(0.5);
  auto editor = std::dynamic_pointer_cast<ZOVCustomer_add_chargeController>(h.topScreen());
  ASSERT_TRUE(editor);
  ASSERT_TRUE(h.tap(editor->nameField()) && h.type("钱七\n") && h.type("13900000007"));
  ASSERT_TRUE(h.tap(editor->saveButton()));
  h.advance(0.5);
  ASSERT_EQ(h.topScreen(), form);
  ASSERT_TRUE(h.tap(form->saveButton()));
  ASSERT_TRUE(h.runUntil([] { return fstest::idle(); }, 60));
  EXPECT_EQ(h.promptText(), std::optional<std::string>("添加成功"));
  EXPECT_EQ(h.topScreen(), form) << "the prompt is read first";
  h.advance(1.0);
  settle();
  ASSERT_EQ(h.topScreen(), list);
  EXPECT_EQ(server->requestCount(kListPath), asks + 1);
  EXPECT_EQ(lastAsked(), asked({{"page", "1"}, {"flag", "0"}}));
  ASSERT_EQ(list->messArray().size(), before + 1);
  EXPECT_EQ(shown(*list), ownedBy(kListZhang));
  const auto added = std::find_if(list->messArray().begin(), list->messArray().end(),
                                  [](const auto& c) { return c->name == "新开百货"; });
  ASSERT_NE(added, list->messArray().end());
  EXPECT_EQ((*added)->chargeName, ESettingManager::manager()->UserInforrealname()) << "the person in charge";
  EXPECT_EQ(server->requestCount(ZOVCustomerManager::kSavePath), 1u);
}

// The list's request failing every way: the text shown, the overlay gone, nothing sent
// twice but the one replay after a renewed session, and the screen still answers.
TEST_F(CustomerList, FailedPagesSayWhyAndLeaveTheListUsable) {
  const struct {
    const char* name;
    std::optional<Fault> fault;  // none: the session expires first
    std::optional<std::string> prompt;
  } cases[] = {
      {"refused", Fault::refuse(3, "无权查看", kListPath), "无权查看"},
      {"refused without msg", Fault::answer(fstest::body(R"({"errorcode":3})"), kListPath), "操作失败，请稍后再试"},
      {"not JSON", Fault::notJson(kListPath), "操作失败，请稍后再试"},
      {"dropped", Fault::drop(kListPath), "网络好像有点问题"},
      {"session expired", std::nullopt, std::nullopt},
  };
  signInAs(kListZhang);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->clearRecord();
    if (c.fault) server->addFault(*c.fault);
    else server->expireSessions();
    auto list = open();
    ASSERT_TRUE(list);
    h.pump();
    EXPECT_EQ(h.promptText(), c.prompt);
    EXPECT_FALSE(h.overlayShowing(List::kLoading));
    EXPECT_EQ(server->requestCount(kListPath), c.fault ? 1u : 2u);
    EXPECT_EQ(shown(*list), c.fault ? std::vector<std::string>{} : ownedBy(kListZhang));
    h.advance(2.5);  // the prompt goes

    ASSERT_TRUE(h.tap(list->sortButton()));
    settle();
    EXPECT_EQ(server->requestCount(kListPath), c.fault ? 2u : 3u);
    EXPECT_EQ(shown(*list), ownedBy(kListZhang));
    backHome();
  }
}

// The list as a boss sees it with the stage list open (docs/screens/customer-list.png is
// a copy of this picture).
TEST_F(CustomerList, Screenshot) {
  signInAs(kListBoss);
  auto list = open();
  ASSERT_TRUE(list);
  ASSERT_TRUE(h.tap(list->stageDropDown()->sectionButton(0)));
  h.advance(0.5);
  h.window()->layoutIfNeeded();
  EXPECT_FALSE(h.screenshot("customer-list").empty());
}

// ---- the drop-down bar on its own ----

namespace {

struct ListDropDownOwner : Object, DropDownChooseDataSource, DropDownChooseDelegate {
  std::optional<int> sections = 1;
  bool titles = true;
  std::vector<std::string> chosen;
  std::optional<int> numberOfSections() override { return sections; }
  std::optional<std::string> titleInSection(int, int) override {
    return titles ? std::optional<std::string>("t") : std::nullopt;
  }
  bool chooseAtSection(int section, int index, int type) override {
    chosen.push_back(std::to_string(section) + "," + std::to_string(index) + "," + std::to_string(type));
    return true;
  }
};

}  // namespace

TEST(CustomerListDropDown, MakesNoBarWithoutSectionsAndTitlesByItsType) {
  fstest::Harness h;
  auto owner = std::make_shared<ListDropDownOwner>();
  auto make = [&](int type) {
    return DropDownListView::initWithFrame({0, 0, 120, 35}, owner->weakAs<DropDownChooseDataSource>(),
                                           owner->weakAs<DropDownChooseDelegate>(), {"甲", "乙"}, type);
  };
  for (const std::optional<int> none : {std::optional<int>(0), std::optional<int>()}) {
    owner->sections = none;
    EXPECT_FALSE(make(1));
  }
  owner->sections = 1;
  EXPECT_EQ(make(1)->sectionTitle(0), "甲");
  EXPECT_EQ(make(2)->sectionTitle(0), "客户状态");
  owner->titles = false;
  EXPECT_EQ(make(1)->sectionTitle(0), "--");
}

TEST(CustomerListDropDown, OpensItsOptionsChoosesAndTurnsItsArrow) {
  fstest::Harness h;
  auto root = std::make_shared<ViewController>();
  h.showRoot(root);
  auto host = root->view();
  auto owner = std::make_shared<ListDropDownOwner>();
  std::vector<std::string> stages;
  for (int i = 0; i < 6; ++i) stages.push_back(CustomPicker::stageName(i));
  const struct {
    std::vector<std::string> options;
    double height;
  } sizes[] = {{stages, 240}, {{"我的客户", "联合跟进"}, 80}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.options.size());
    auto bar = DropDownListView::initWithFrame({0, 0, 110, 35}, owner->weakAs<DropDownChooseDataSource>(),
                                               owner->weakAs<DropDownChooseDelegate>(), s.options, 2);
    bar->setMSuperView(host);
    host->addSubview(bar);
    bar->hideExtendedChooseView();  // nothing open: nothing happens
    EXPECT_FALSE(bar->isShow());
    ASSERT_TRUE(h.tap(bar->sectionButton(0)));
    EXPECT_TRUE(bar->isShow());
    EXPECT_EQ(bar->mTableView()->frame(), (Rect{0, 35, 110, s.height}));
    EXPECT_EQ(bar->mTableView()->superview(), host);
    EXPECT_NEAR(bar->sectionArrow(0)->transform().a, -1, 1e-9) << "turned while open";
    // A tap outside the list closes it; the list leaves once its animation is over.
    ASSERT_TRUE(h.tap(bar->mTableBaseView()));
    EXPECT_FALSE(bar->isShow());
    EXPECT_NEAR(bar->sectionArrow(0)->transform().a, 1, 1e-9);
    h.advance(DropDownLook::kDuration);
    EXPECT_FALSE(bar->mTableView()->superview());
    bar->removeFromSuperview();
  }

  auto bar = DropDownListView::initWithFrame({0, 0, 110, 35}, owner->weakAs<DropDownChooseDataSource>(),
                                             owner->weakAs<DropDownChooseDelegate>(), stages, 2);
  bar->setMSuperView(host);
  host->addSubview(bar);
  ASSERT_TRUE(h.tap(bar->sectionButton(0)));
  h.window()->layoutIfNeeded();
  ASSERT_TRUE(h.tap(bar->mTableView()->cellForRowAtIndexPath(IndexPath::forRow(2, 0))));
  EXPECT_EQ(bar->sectionTitle(0), "正式报价");
  EXPECT_EQ(owner->chosen, std::vector<std::string>{"0,2,2"});
  EXPECT_FALSE(bar->isShow());
  EXPECT_NEAR(bar->sectionArrow(0)->transform().a, 1, 1e-9) << "down again after a choice";
  // Opened again at once: the closing that was under way leaves the list in place.
  ASSERT_TRUE(h.tap(bar->sectionButton(0)));
  h.advance(DropDownLook::kDuration + 0.1);
  EXPECT_TRUE(bar->isShow());
  EXPECT_EQ(bar->mTableView()->superview(), host);
  EXPECT_NEAR(bar->sectionArrow(0)->transform().a, -1, 1e-9);
  // The bar gone, its list goes too.
  auto options = bar->mTableView();
  bar->removeFromSuperview();
  bar.reset();
  EXPECT_FALSE(options->superview());
}

// ---- the row ----

TEST(CustomerListRow, ShowsTheStageBadgeAndKeepsALongNameClearOfThePersonInCharge) {
  fstest::Harness h;
  auto cell = std::make_shared<ZOVCustomerCell>();
  auto customer = std::make_shared<ZOVCustomer>();
  customer->name = "甲";
  customer->chargeName = "王建国";
  customer->followerNum = 2;
  customer->lastConnectTime = static_cast<std::int32_t>(fstest::kDefaultStart) - 600;
  const struct {
    int status;
    std::string badge;
    Color colour;
  } stages[] = {{7, "", Color::clear()}, {2, "正式报价", Color::hex(0x8c98cc)}, {-1, "", Color::clear()},
                {5, "流失客户", Color::hex(0xeb6876)}};
  for (const auto& s : stages) {
    SCOPED_TRACE(s.status);
    customer->status = s.status;
    cell->setAddress(customer, 0, 0);
    EXPECT_EQ(cell->stageLabel()->text(), s.badge);
    EXPECT_EQ(cell->stageLabel()->backgroundColor(), s.colour);
  }
  EXPECT_EQ(cell->nameLabel()->text(), "甲");
  EXPECT_EQ(cell->chargeLabel()->text(), "王建国");
  EXPECT_EQ(cell->contactLabel()->text(), "刚刚 跟进人:2");
  EXPECT_EQ(cell->nameLabel()->frame(), CustomerListLook::kName) << "a short name keeps its room";

  // A long name beside a long name of the person in charge.
  customer->name = "北京市海淀区中关村大街某某科技发展有限责任公司";
  customer->chargeName = "欧阳明月长卿";
  cell->setAddress(customer, 0, 0);
  const double chargeStart =
      CustomerListLook::kChargeName.maxX() - cell->chargeLabel()->font().measure(customer->chargeName).width;
  EXPECT_LE(cell->nameLabel()->frame().maxX(), chargeStart);
  EXPECT_LT(cell->nameLabel()->frame().width(), CustomerListLook::kName.width());
  EXPECT_GT(cell->nameLabel()->frame().width(), 150);
}
