// Binding a trace entry to a customer on virtual time against the stand-in server: the
// customers page by page, a single choice that moves but is never undone and that a reload
// keeps, "No Name" rows, confirming without a choice, a binding that returns to the trace
// a second later, and every failure of the list and of the binding.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/ESettingManager.h"
#include "Home/ZOVNavigationController.h"
#include "Model/CLMessage.h"
#include "Reports/ZOVWorkReport_bindCustomerViewController.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/UlvRefreshTableBottomView.h"
#include "platform/foundation/text.h"
#include "platform/graphics/font.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "server/customers.h"
#include "server/instructions.h"
#include "server/server.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using namespace platform;
using namespace platform::ui;
using standin::Fault;
using BindScreen = ZOVWorkReport_bindCustomerViewController;

namespace {

constexpr const char* kBindRoute = "API/spot/instruction/group/list/customer.do";
constexpr const char* kBindListRoute = "API/spot/customer/list.do";

class BindOpener : public BaseViewController {};

class BindCustomer : public ::testing::Test {
 protected:
  void SetUp() override {
    who = fstest::signIn(h, s);
    company = text::intValue(ESettingManager::manager()->UserInforCompanyId());
    entryId = standin::instructions::addInstruction(
        s->db(), {who.userId, "signin", "", "签到", 3, 39.9, 116.4, "", "北京市", static_cast<std::int64_t>(fstest::kDefaultStart) - 600});
    opener = std::make_shared<BindOpener>();
    nav = std::make_shared<ZOVNavigationController>(opener);
    h.showRoot(nav);
    h.advance(0.1);
  }

  // `n` customers of the signed-in person, named 客户1..客户n (newest listed first).
  void seedCustomers(int n, int from = 1) {
    for (int i = from; i < from + n; ++i)
      ids.push_back(standin::customers::addCustomer(
          s->db(), {company, who.userId, "客户" + std::to_string(i), i % 6, "", 0, 0, static_cast<std::int64_t>(fstest::kDefaultStart)}));
  }
  std::shared_ptr<BindScreen> open() {
    auto entry = std::make_shared<CLMessage>();
    entry->setInstructionId(static_cast<std::int32_t>(entryId));
    auto screen = std::make_shared<BindScreen>();
    screen->setMassage(entry);
    screen->setDelegate(std::static_pointer_cast<BaseViewController>(opener));
    nav->pushViewController(screen, true);
    h.advance(0.5);
    settle();
    EXPECT_EQ(h.topScreen(), screen);
    return screen;
  }
  void settle() {
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 30));
    h.advance(0.4);
  }
  std::shared_ptr<TableViewCell> cell(BindScreen& screen, int row) {
    return screen.tableView()->cellForRowAtIndexPath(IndexPath::forRow(row, 0));
  }
  bool ticked(BindScreen& screen, int row) {
    auto c = cell(screen, row);
    auto button = c ? BindScreen::checkButtonOf(*c) : nullptr;
    return button && button->isSelected();
  }
  std::vector<int> tickedRows(BindScreen& screen) {
    std::vector<int> rows;
    for (int r = 0; r < static_cast<int>(screen.messArray().size()); ++r)
      if (screen.messArray()[static_cast<std::size_t>(r)]->rowSelected) rows.push_back(r);
    return rows;
  }
  std::optional<nlohmann::json> boundRow() { return standin::instructions::instructionRow(s->db(), entryId); }
  std::size_t bindRequests() { return s->requests(kBindRoute).size(); }

  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::SignedIn who;
  std::int64_t company = 0;
  std::int64_t entryId = 0;
  std::vector<std::int64_t> ids;
  std::shared_ptr<BindOpener> opener;
  std::shared_ptr<ZOVNavigationController> nav;
};

TEST_F(BindCustomer, ListsPagesOfTwentyWithNamelessCustomersInItalics) {
  seedCustomers(24);
  standin::customers::addCustomer(
      s->db(), {company, who.userId, " \n ", 0, "", 0, 0, static_cast<std::int64_t>(fstest::kDefaultStart)});
  auto screen = open();
  const auto asked = s->requests(kBindListRoute).at(0).data();
  EXPECT_EQ(asked.value("page", ""), "1");
  EXPECT_EQ(asked.value("pageSize", ""), "20");
  EXPECT_FALSE(asked.contains("status")) << "every stage";
  ASSERT_EQ(screen->messArray().size(), 20u);
  EXPECT_TRUE(screen->isHasnext());
  ASSERT_TRUE(screen->paging()->refreshBottomView());
  EXPECT_FALSE(screen->paging()->refreshBottomView()->isHidden()) << "a full page offers more";
  EXPECT_EQ(screen->tableView()->rowHeight(), 54);

  auto nameless = cell(*screen, 0);
  ASSERT_TRUE(nameless);
  EXPECT_EQ(nameless->textLabel()->text(), "No Name");
  EXPECT_TRUE(nameless->textLabel()->font().isItalic());
  EXPECT_EQ(cell(*screen, 1)->textLabel()->text(), "客户24");
  EXPECT_FALSE(cell(*screen, 1)->textLabel()->font().isItalic());
  EXPECT_EQ(BindScreen::checkButtonOf(*cell(*screen, 1))->frame().size, (Size{28, 28}));

  // The next page through the footer: five more, no further page.
  screen->paging()->reloadTableViewDataSource();
  settle();
  EXPECT_EQ(screen->messArray().size(), 25u);
  EXPECT_FALSE(screen->isHasnext());
  EXPECT_TRUE(screen->paging()->refreshBottomView()->isHidden());
}

TEST_F(BindCustomer, TheChoiceMovesStaysAndOutlivesAReload) {
  seedCustomers(5);
  auto screen = open();
  // Confirming without a choice asks for one and sends nothing.
  screen->save();
  EXPECT_EQ(h.promptText(), "请选择要关联的客户");
  EXPECT_EQ(bindRequests(), 0u);
  h.advance(2.5);

  ASSERT_TRUE(h.tap(cell(*screen, 1)));  // 客户4
  EXPECT_TRUE(ticked(*screen, 1));
  EXPECT_EQ(tickedRows(*screen), std::vector<int>{1});
  ASSERT_TRUE(h.tap(BindScreen::checkButtonOf(*cell(*screen, 3))));  // 客户2, by its tick button
  EXPECT_FALSE(ticked(*screen, 1));
  EXPECT_TRUE(ticked(*screen, 3));
  ASSERT_TRUE(h.tap(cell(*screen, 3)));  // again: stays chosen
  EXPECT_TRUE(ticked(*screen, 3));
  EXPECT_EQ(tickedRows(*screen), std::vector<int>{3});
  EXPECT_EQ(screen->curCustomer()->name, "客户2");

  // A newer customer pushes the chosen one down; after the pull-down it is ticked again.
  seedCustomers(1, 6);
  screen->paging()->startPullDown();
  settle();
  h.advance(1);
  ASSERT_EQ(screen->messArray().size(), 6u);
  EXPECT_EQ(tickedRows(*screen), std::vector<int>{4});
  EXPECT_TRUE(ticked(*screen, 4));
  EXPECT_FALSE(ticked(*screen, 3));
  ASSERT_TRUE(screen->curIndexPath());
  EXPECT_EQ(screen->curIndexPath()->row, 4);

  // Bound: the server's word, then back to the trace a second later, which reloads.
  screen->save();
  EXPECT_TRUE(h.overlayShowing("正在关联中.."));
  settle();
  EXPECT_EQ(h.promptText(), "关联成功");
  EXPECT_EQ(h.topScreen(), screen);
  h.advance(0.7);
  EXPECT_EQ(h.topScreen(), opener);
  EXPECT_TRUE(opener->isNeedDisplay());
  const auto row = boundRow();
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)["is_bind"], 1);
  EXPECT_EQ((*row)["customer_id"], ids.at(1));
  EXPECT_EQ((*row)["customer_name"], "客户2");
  EXPECT_EQ(bindRequests(), 1u);
  const auto sent = s->requests(kBindRoute).at(0).data();
  EXPECT_EQ(sent.value("instructionId", ""), std::to_string(entryId));
  EXPECT_EQ(sent.value("userId", ""), std::to_string(who.userId));
}

TEST_F(BindCustomer, FailuresShowTheirTextAndKeepTheScreenAndTheChoice) {
  seedCustomers(3);
  struct Case {
    const char* name;
    std::optional<Fault> fault;  // none: the sessions expire first
    const char* shown;           // the prompt after the answer
    bool bound;
    std::size_t requests;  // binding requests that reached the server
  };
  const std::vector<Case> cases = {
      {"refused with msg", Fault::refuse(3, "客户已停用", kBindRoute), "客户已停用", false, 1},
      {"refused without msg", Fault::refuse(3, "", kBindRoute), "操作失败", false, 1},
      {"not JSON", Fault::notJson(kBindRoute), "操作失败，请稍后再试", false, 1},
      {"dropped", Fault::drop(kBindRoute), "网络好像有点问题", false, 1},
      {"session expired, then the replay", std::nullopt, "关联成功", true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto base = bindRequests();
    s->db().run("UPDATE instructions SET is_bind = 0, customer_id = 0 WHERE id = ?", {entryId});
    auto screen = open();
    ASSERT_TRUE(h.tap(cell(*screen, 0)));
    if (c.fault) s->addFault(*c.fault);
    else s->expireSessions();
    screen->save();
    settle();
    EXPECT_EQ(h.promptText(), c.shown);
    EXPECT_FALSE(h.overlayShowing("正在关联中.."));
    EXPECT_EQ(bindRequests() - base, c.requests);
    EXPECT_EQ((*boundRow())["is_bind"], c.bound ? 1 : 0);
    if (c.bound) {
      h.advance(1);
      EXPECT_EQ(h.topScreen(), opener);
      continue;
    }
    h.advance(2.5);
    // The screen stays with the choice and takes touches.
    EXPECT_EQ(h.topScreen(), screen);
    EXPECT_TRUE(ticked(*screen, 0));
    // A sign-in again on this screen (its list meets an expired session) sends nothing
    // that failed before.
    s->expireSessions();
    screen->paging()->startPullDown();
    settle();
    h.advance(1);
    EXPECT_EQ(bindRequests() - base, c.requests);
    EXPECT_TRUE(ticked(*screen, 0)) << "kept over the reload";
    // Confirming again binds once.
    ASSERT_TRUE(h.tap(cell(*screen, 1)));
    EXPECT_TRUE(ticked(*screen, 1));
    screen->save();
    settle();
    EXPECT_EQ(h.promptText(), "关联成功");
    EXPECT_EQ(bindRequests() - base, c.requests + 1);
    h.advance(1);
    EXPECT_EQ(h.topScreen(), opener);
  }
}

// The next page held out at the server while the binding is answered: the binding's
// outcome shows as the binding's, and the page is still taken from its own answer.
TEST_F(BindCustomer, ABindingsOutcomeWhileAPageIsOutLeavesThatPageItsOwnAnswer) {
  seedCustomers(25);
  struct Case {
    const char* name;
    std::optional<Fault> fault;  // none: bound
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"bound", std::nullopt, "关联成功"},
      {"refused", Fault::refuse(3, "客户已停用", kBindRoute), "客户已停用"},
      {"not JSON", Fault::notJson(kBindRoute), "操作失败，请稍后再试"},
      {"dropped", Fault::drop(kBindRoute), "网络好像有点问题"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s->db().run("UPDATE instructions SET is_bind = 0, customer_id = 0 WHERE id = ?", {entryId});
    auto screen = open();
    ASSERT_EQ(screen->messArray().size(), 20u);
    ASSERT_TRUE(h.tap(cell(*screen, 0)));
    const auto pages = s->requestCount(kBindListRoute);
    s->addFault(Fault::stall(kBindListRoute));
    screen->paging()->reloadTableViewDataSource();
    ASSERT_TRUE(h.runUntil([&] { return s->requestCount(kBindListRoute) == pages + 1; }, 30));
    if (c.fault) s->addFault(*c.fault);
    screen->save();
    ASSERT_TRUE(h.runUntil([&] { return h.promptText() == c.shown; }, 30));
    s->releaseStalls();
    settle();
    EXPECT_EQ(screen->messArray().size(), 25u) << "the held page's rows";
    EXPECT_FALSE(screen->isHasnext());
    EXPECT_FALSE(h.overlayShowing("加载信息"));
    EXPECT_FALSE(h.overlayShowing("正在关联中.."));
    EXPECT_EQ((*boundRow())["is_bind"], c.fault ? 0 : 1);
    h.advance(2.5);
    if (!c.fault) {
      EXPECT_EQ(h.topScreen(), opener);
      continue;
    }
    EXPECT_EQ(h.topScreen(), screen);
    EXPECT_TRUE(ticked(*screen, 0));
    nav->popViewControllerAnimated(false);
    h.advance(0.5);
  }
}

// A pull-down while the binding is held at the server and a load-more is out: the pull-down
// leaves the load-more's client behind, but not the binding, which is answered and returns.
TEST_F(BindCustomer, APageAskedWhileTheBindingIsOutLeavesTheBindingAlone) {
  seedCustomers(25);
  auto screen = open();
  ASSERT_TRUE(h.tap(cell(*screen, 0)));
  const auto pages = s->requestCount(kBindListRoute);
  s->addFault(Fault::stall(kBindListRoute));
  screen->paging()->reloadTableViewDataSource();
  ASSERT_TRUE(h.runUntil([&] { return s->requestCount(kBindListRoute) == pages + 1; }, 30));
  s->addFault(Fault::stall(kBindRoute));
  screen->save();
  ASSERT_TRUE(h.runUntil([&] { return bindRequests() == 1; }, 30));
  screen->paging()->startPullDown();
  ASSERT_TRUE(h.runUntil([&] { return s->requestCount(kBindListRoute) == pages + 2; }, 30));
  s->releaseStalls();
  settle();
  EXPECT_EQ(h.promptText(), "关联成功");
  EXPECT_EQ(screen->messArray().size(), 20u) << "page 1 of the pull-down";
  EXPECT_EQ((*boundRow())["is_bind"], 1);
  h.advance(1);
  EXPECT_EQ(h.topScreen(), opener);
  EXPECT_TRUE(opener->isNeedDisplay());
}

TEST_F(BindCustomer, AFailedPageKeepsTheRows) {
  seedCustomers(3);
  auto screen = open();
  ASSERT_TRUE(h.tap(cell(*screen, 2)));
  for (const auto& fault : {Fault::refuse(3, "稍后再试", kBindListRoute), Fault::notJson(kBindListRoute)}) {
    s->addFault(fault);
    screen->paging()->startPullDown();
    settle();
    EXPECT_TRUE(h.promptText());
    EXPECT_FALSE(h.overlayShowing("加载信息"));
    EXPECT_EQ(screen->messArray().size(), 3u);
    EXPECT_TRUE(ticked(*screen, 2));
    h.advance(2.5);
  }
  EXPECT_FALSE(h.screenshot("bind-customer").empty());
}

}  // namespace
