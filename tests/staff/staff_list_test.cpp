// The staff list end to end on virtual time, opened from the home's "我的员工" entry by the
// stand-in server's demonstration boss: sections by role and the tiles, the pages, the
// action sheet of a manager and of a staff member and the screens it opens, calls and text
// messages, the people below one person until a pull-down, and the list's failures.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/ESettingManager.h"
#include "Reports/ZOVWorkReport_LocusViewController.h"
#include "Reports/ZOVWorkReport_staffViewController.h"
#include "Staff/ZOVStaffCell.h"
#include "Toolkit/PhotoView.h"
#include "Staff/ZOVStaffViewController.h"
#include "Staff/ZOVStaff_AddType.h"
#include "Staff/ZOVStaff_AddViewController.h"
#include "Staff/ZOVStaff_TraceViewController.h"
#include "Staff/staffShareView.h"
#include "Toolkit/PullToRefreshControl.h"
#include "Toolkit/UlvRefreshTableBottomView.h"
#include "platform/foundation/serial_queue.h"
#include "platform/graphics/image.h"
#include "platform/services/message_compose.h"
#include "platform/services/telephone.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_view.h"
#include "platform/ui/window.h"
#include "server/server.h"
#include "server/staff.h"
#include "server/users.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/list_faults.h"
#include "support/home_client.h"
#include "support/server_fixture.h"

using nlohmann::json;
using namespace platform;
using namespace platform::ui;
using standin::Fault;
using StaffList = ZOVStaffViewController;

namespace {

constexpr const char* kStaffListPath = ZOVStaffManager::kListPath;
constexpr const char* kStaffBelowPath = ZOVStaffManager::kSubordinatePath;
constexpr int kStaffMenuTag = 7;
// The demonstration people: the boss, a manager under the boss, two staff under the
// manager, the second of whom has never signed in on a phone.
constexpr const char* kStaffManagerMobile = "13800000002";
constexpr const char* kStaffZhangMobile = "13800000003";

void staffDragTo(ScrollView& table, double y) {
  table.beginDragging();
  table.setContentOffset({0, y});
  table.endDragging();
}

class StaffListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    client = std::make_unique<fstest::HomeClient>(h, server);
    client->signIn();
    services::Telephone::shared().setOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    services::Telephone::shared().setHandlerProbe([this](const std::string&) { return smsHandler; });
  }
  void TearDown() override {
    SerialQueue::waitForNamedQueues();
    services::Telephone::shared().reset();
  }

  std::shared_ptr<StaffList> open() {
    std::shared_ptr<View> entry;
    for (const auto& b : client->home()->classView()->buttons())
      if (b->tag() == kStaffMenuTag) entry = b;
    EXPECT_TRUE(entry) << "the menu offers the staff list";
    if (!entry || !h.tap(entry)) return nullptr;
    h.advance(0.5);
    auto list = std::dynamic_pointer_cast<StaffList>(h.topScreen());
    EXPECT_TRUE(list);
    if (list) settle();
    return list;
  }
  void settle() {
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 60));
    h.advance(0.5);
    h.window()->layoutIfNeeded();
  }
  void backHome() {
    client->app->navigationController()->popToRootViewControllerAnimated(false);
    h.advance(0.5);
  }
  json lastAsked(const std::string& path) {
    const auto requests = server->requests(path);
    return requests.empty() ? json() : requests.back().data();
  }
  std::int64_t idOf(const std::string& mobile) {
    return (*server->db().queryOne("SELECT id FROM users WHERE mobile = ?", {mobile}))["id"].get<std::int64_t>();
  }
  // People of the demonstration company under `sup`, signed in, with role 3.
  void addPeople(int n, std::int64_t sup) {
    const auto company = (*server->db().queryOne("SELECT company_id FROM users WHERE id = ?", {sup}))["company_id"];
    for (int i = 0; i < n; ++i) {
      standin::users::NewUser u;
      u.mobile = "1590000" + std::to_string(1000 + i);
      u.password = "pw";
      u.realname = "新员工" + std::to_string(i);
      u.roleIds = "|3|";
      u.companyId = company.get<std::int64_t>();
      u.supUser = sup;
      const auto id = standin::users::addUser(server->db(), u);
      server->db().run("UPDATE users SET is_login = 1 WHERE id = ?", {id});
    }
  }
  // The tile of the person with this mobile, as the list draws it.
  const ZOVStaffCell::Tile* tileOf(StaffList& list, const std::string& mobile) {
    for (int s = 0; s < static_cast<int>(list.sectionKeys().size()); ++s)
      for (int i = 0;; ++i) {
        auto staff = list.appForSection(s, 0, i);
        if (!staff) break;
        if (staff->mobile() != mobile) continue;
        list.tableView()->scrollToRowAtIndexPath(IndexPath::forRow(i / 2, s), TableViewScrollPosition::Top, false);
        h.window()->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<ZOVStaffCell>(list.tableView()->cellForRowAtIndexPath(IndexPath::forRow(i / 2, s)));
        return cell ? &cell->tile(i % 2) : nullptr;
      }
    return nullptr;
  }
  bool tapTile(StaffList& list, const std::string& mobile) {
    auto tile = tileOf(list, mobile);
    EXPECT_TRUE(tile) << mobile;
    if (!tile || !h.tap(tile->tapArea)) return false;
    h.advance(0.5);
    return true;
  }
  // Taps the sheet's button `action` (the sheet must be up).
  bool tapAction(StaffList& list, staffShareView::Action action) {
    auto sheet = list.shareView();
    EXPECT_TRUE(sheet);
    if (!sheet || static_cast<std::size_t>(action) >= sheet->buttons().size()) return false;
    const bool tapped = h.tap(sheet->buttons()[static_cast<std::size_t>(action)]);
    h.advance(0.5);
    return tapped;
  }
  static std::vector<std::string> names(const StaffList& list) {
    std::vector<std::string> out;
    for (const auto& p : list.messArray()) out.push_back(p->realname());
    return out;
  }
  bool footerShown(const StaffList& list) {
    const auto& footer = list.paging()->refreshBottomView();
    return footer && !footer->isHidden();
  }

  fstest::Harness h;
  fstest::ServerFixture server{true};
  std::unique_ptr<fstest::HomeClient> client;
  std::vector<std::string> opened;
  bool smsHandler = false;
};

}  // namespace

TEST_F(StaffListTest, SectionsByRoleTilesAndPages) {
  auto list = open();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->title(), "我的员工");
  EXPECT_EQ(lastAsked(kStaffListPath),
            json({{"userId", ESettingManager::manager()->UserInforid()}, {"page", "1"}, {"pageSize", "20"}, {"customerId", "0"}}));
  EXPECT_EQ(list->sectionKeys(), (std::vector<std::string>{"1", "2", "3"}));
  std::vector<std::string> headers;
  for (int s = 0; s < 3; ++s) headers.push_back(*list->tableViewTitleForHeaderInSection(*list->tableView(), s));
  EXPECT_EQ(headers, (std::vector<std::string>{"老板", "管理层", "员工"}));
  EXPECT_EQ(list->tableViewNumberOfRowsInSection(*list->tableView(), 2), 1) << "two staff share one row";
  EXPECT_FALSE(footerShown(*list));

  // A signed-in person's tile shows the counts and the mobile; one who never signed in
  // the grey tile with the avatar and the name only.
  auto zhang = tileOf(*list, kStaffZhangMobile);
  ASSERT_TRUE(zhang);
  EXPECT_EQ(zhang->background->image(), Image::named("staff_install"));
  EXPECT_EQ(zhang->name->text(), "张伟");
  EXPECT_EQ(zhang->mobile->text(), kStaffZhangMobile);
  EXPECT_FALSE(zhang->mobile->isHidden());
  EXPECT_EQ(zhang->customerCount->text(),
            std::to_string((*server->db().queryOne("SELECT COUNT(*) AS n FROM customers WHERE user_id = ? AND del = 0",
                                                   {idOf(kStaffZhangMobile)}))["n"].get<std::int64_t>()));
  auto liu = tileOf(*list, standin::staff::kDemoNeverSignedIn);
  ASSERT_TRUE(liu);
  EXPECT_EQ(liu->background->image(), Image::named("staff_install_no"));
  EXPECT_FALSE(liu->name->isHidden());
  EXPECT_FALSE(liu->avatar->isHidden());
  for (const auto& l : {liu->mobile, liu->reportCount, liu->customerCount, liu->instructionCount}) EXPECT_TRUE(l->isHidden());

  // 21 people: a full first page with the footer, the 21st appended by a load-more and
  // grouped with the rest; five staff more in a section of seven give four rows.
  backHome();
  addPeople(17, idOf(kStaffManagerMobile));
  list = open();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->messArray().size(), 20u);
  EXPECT_TRUE(footerShown(*list));
  auto table = list->tableView();
  staffDragTo(*table, table->contentSize().height - table->bounds().height() + 80);
  settle();
  EXPECT_EQ(lastAsked(kStaffListPath)["page"], "2");
  EXPECT_EQ(list->messArray().size(), 21u);
  EXPECT_FALSE(footerShown(*list));
  EXPECT_EQ(list->groups().at("3").size(), 19u);
  EXPECT_EQ(list->tableViewNumberOfRowsInSection(*table, 2), 10);
  EXPECT_FALSE(list->appForSection(2, 9, 1)) << "the last row's right tile is empty";
  EXPECT_TRUE(list->appForSection(2, 9, 0));
}

// A manager's tile offers seven actions in two rows, a staff member's six; each action
// opens its screen with the person, every screen but the trace without the bottom bar.
TEST_F(StaffListTest, ActionsOpenTheirScreensWithThePerson) {
  auto list = open();
  ASSERT_TRUE(list);
  auto nav = client->app->navigationController();

  ASSERT_TRUE(tapTile(*list, kStaffManagerMobile));
  auto sheet = list->shareView();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->buttons().size(), 7u);
  // Two rows of four and three, 86 apart; the second row starts under the first.
  EXPECT_EQ(sheet->buttons()[3]->frame().y(), 0);
  EXPECT_EQ(sheet->buttons()[4]->frame().y(), 86);
  EXPECT_EQ(sheet->buttons()[4]->frame().x(), sheet->buttons()[0]->frame().x());
  EXPECT_EQ(sheet->frame().height(), 172);
  EXPECT_EQ(sheet->frame().maxY(), h.window()->bounds().height()) << "slid up to the bottom edge";
  EXPECT_EQ(sheet->buttons()[6]->titleLabel()->text(), "他的下属");
  // Dismissed by the dimmed layer: nothing happens.
  ASSERT_TRUE(h.tap(sheet->closeLayer()));
  h.advance(0.5);
  EXPECT_FALSE(sheet->superview());
  EXPECT_FALSE(sheet->closeLayer()->superview());
  EXPECT_EQ(h.topScreen(), list);

  ASSERT_TRUE(tapTile(*list, kStaffZhangMobile));
  ASSERT_TRUE(list->shareView());
  EXPECT_EQ(list->shareView()->buttons().size(), 6u);
  auto zhang = list->curStaff();
  ASSERT_TRUE(zhang);
  ASSERT_TRUE(h.tap(list->shareView()->closeLayer()));
  h.advance(0.5);

  const struct {
    const char* name;
    staffShareView::Action action;
    bool hidesBottomBar;
  } pushes[] = {
      {"daily reports", staffShareView::WorkReport, true},
      {"trace", staffShareView::Locus, false},
      {"sales records", staffShareView::Trace, true},
      {"edit", staffShareView::Edit, true},
  };
  for (const auto& p : pushes) {
    SCOPED_TRACE(p.name);
    ASSERT_TRUE(tapTile(*list, kStaffZhangMobile));
    ASSERT_TRUE(tapAction(*list, p.action));
    auto top = h.topScreen();
    ASSERT_NE(top, list);
    EXPECT_EQ(top->hidesBottomBarWhenPushed(), p.hidesBottomBar);
    if (auto reports = std::dynamic_pointer_cast<ZOVWorkReport_staffViewController>(top)) {
      EXPECT_EQ(reports->searchUserId(), zhang->staffID());
      EXPECT_EQ(reports->searchUserName(), "张伟");
    } else if (auto trace = std::dynamic_pointer_cast<ZOVWorkReport_LocusViewController>(top)) {
      EXPECT_EQ(trace->staffId(), zhang->staffID());
    } else if (auto records = std::dynamic_pointer_cast<ZOVStaff_TraceViewController>(top)) {
      EXPECT_EQ(records->curStaff(), zhang);
      settle();
    } else if (auto form = std::dynamic_pointer_cast<ZOVStaff_AddViewController>(top)) {
      EXPECT_FALSE(form->isReg());
      EXPECT_EQ(form->staff(), zhang) << "the form edits the list's very record";
      EXPECT_EQ(form->delegate(), list);
    } else {
      ADD_FAILURE() << "unexpected screen";
    }
    EXPECT_EQ(zhang->staffID(), idOf(kStaffZhangMobile));
    nav->popViewControllerAnimated(false);
    h.advance(0.5);
  }

  // The add button opens the chooser with the list as its delegate; a save there brings
  // page 1 back on return, nothing saved nothing.
  const auto asks = server->requestCount(kStaffListPath);
  ASSERT_TRUE(h.tap(list->navigationItem()->rightBarButtonItem()->customView()));
  h.advance(0.5);
  auto chooser = std::dynamic_pointer_cast<ZOVStaff_AddType>(h.topScreen());
  ASSERT_TRUE(chooser);
  EXPECT_TRUE(chooser->hidesBottomBarWhenPushed());
  EXPECT_EQ(chooser->delegate(), list);
  nav->popViewControllerAnimated(false);
  settle();
  EXPECT_EQ(server->requestCount(kStaffListPath), asks);
  ASSERT_TRUE(h.tap(list->navigationItem()->rightBarButtonItem()->customView()));
  h.advance(0.5);
  chooser->delegate()->setIsNeedDisplay(true);
  nav->popViewControllerAnimated(false);
  settle();
  EXPECT_EQ(server->requestCount(kStaffListPath), asks + 1);
  EXPECT_EQ(lastAsked(kStaffListPath)["page"], "1");
}

// "电话" asks first and hands on only a plain number; "短信" needs a handler for text
// messages; a person who never signed in is reminded by either.
TEST_F(StaffListTest, CallsAndTextMessages) {
  auto list = open();
  ASSERT_TRUE(list);

  ASSERT_TRUE(tapTile(*list, kStaffZhangMobile));
  ASSERT_TRUE(tapAction(*list, staffShareView::Tel));
  ASSERT_TRUE(h.visibleAlert());
  EXPECT_EQ(h.visibleAlert()->title(), "确定要拔打13800000003？");
  EXPECT_EQ(h.alertButtonTitles(), (std::vector<std::string>{"取消", "确定"}));
  ASSERT_TRUE(h.tapAlertButton("取消"));
  h.advance(0.5);
  EXPECT_TRUE(opened.empty());
  ASSERT_TRUE(tapTile(*list, kStaffZhangMobile));
  ASSERT_TRUE(tapAction(*list, staffShareView::Tel));
  ASSERT_TRUE(h.tapAlertButton("确定"));
  h.advance(0.5);
  EXPECT_EQ(opened, (std::vector<std::string>{"tel:13800000003"}));

  // A mobile from the server that is not a plain number is never handed on.
  opened.clear();
  list->curStaff()->setMobile("138 0000;0003?x=1");
  list->tel();
  ASSERT_TRUE(h.tapAlertButton("确定"));
  h.advance(0.5);
  EXPECT_TRUE(opened.empty());
  list->curStaff()->setMobile(kStaffZhangMobile);

  // No handler for text messages: the alert, nothing sent.
  ASSERT_TRUE(tapTile(*list, kStaffZhangMobile));
  ASSERT_TRUE(tapAction(*list, staffShareView::Sms));
  ASSERT_TRUE(h.visibleAlert());
  EXPECT_EQ(h.visibleAlert()->title(), "设备没有短信功能");
  EXPECT_EQ(h.alertButtonTitles(), (std::vector<std::string>{"确定"}));
  ASSERT_TRUE(h.tapAlertButton("确定"));
  h.advance(0.5);
  EXPECT_EQ(h.topScreen(), list);

  // With one: the composer, sent through the telephone service, then "发送成功".
  smsHandler = true;
  ASSERT_TRUE(tapTile(*list, kStaffZhangMobile));
  ASSERT_TRUE(tapAction(*list, staffShareView::Sms));
  auto composer = std::dynamic_pointer_cast<services::MessageComposeViewController>(list->presentedViewController());
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->screen()->title(), "发送短信");
  EXPECT_EQ(composer->recipients(), (std::vector<std::string>{kStaffZhangMobile}));
  EXPECT_EQ(composer->body(), "您还没有安装公司管理APP,请尽快安装");
  composer->send();
  h.advance(0.1);
  EXPECT_FALSE(list->presentedViewController());
  EXPECT_EQ(h.promptText(), std::optional<std::string>("发送成功"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].rfind("sms:13800000003?body=", 0), 0u) << opened[0];
  h.advance(2.5);

  // A cancelled message says nothing.
  ASSERT_TRUE(tapTile(*list, kStaffZhangMobile));
  ASSERT_TRUE(tapAction(*list, staffShareView::Sms));
  composer = std::dynamic_pointer_cast<services::MessageComposeViewController>(list->presentedViewController());
  ASSERT_TRUE(composer);
  composer->cancel();
  h.advance(0.1);
  EXPECT_FALSE(list->presentedViewController());
  EXPECT_FALSE(h.promptText());

  // Never signed in: a reminder by text or by a call, no action grid.
  opened.clear();
  ASSERT_TRUE(tapTile(*list, standin::staff::kDemoNeverSignedIn));
  auto remind = list->remindSheet();
  ASSERT_TRUE(remind);
  EXPECT_TRUE(remind->isVisible());
  EXPECT_EQ(remind->buttonTitleAtIndex(0), "短信提醒他");
  EXPECT_EQ(remind->buttonTitleAtIndex(1), "电话提醒他");
  EXPECT_EQ(remind->buttonTitleAtIndex(remind->cancelButtonIndex()), "取消");
  ASSERT_TRUE(h.tap(remind->buttonAtIndex(1)));
  h.advance(0.5);
  EXPECT_EQ(h.visibleAlert()->title(), std::string("确定要拔打") + standin::staff::kDemoNeverSignedIn + "？");
  ASSERT_TRUE(h.tapAlertButton("确定"));
  h.advance(0.5);
  EXPECT_EQ(opened, (std::vector<std::string>{std::string("tel:") + standin::staff::kDemoNeverSignedIn}));
  ASSERT_TRUE(tapTile(*list, standin::staff::kDemoNeverSignedIn));
  ASSERT_TRUE(h.tap(list->remindSheet()->buttonAtIndex(0)));
  h.advance(0.5);
  composer = std::dynamic_pointer_cast<services::MessageComposeViewController>(list->presentedViewController());
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->recipients(), (std::vector<std::string>{standin::staff::kDemoNeverSignedIn}));
  EXPECT_EQ(composer->body(), "您还没有安装公司管理APP,请尽快安装");
  composer->cancel();
  h.advance(0.1);
}

// "他的下属" shows the people below the person in place of the pages, without a footer even
// for twenty of them, until a pull-down brings the full list back from page 1.
TEST_F(StaffListTest, SubordinatesReplaceTheGridUntilAPullDown) {
  addPeople(18, idOf(kStaffManagerMobile));
  auto list = open();
  ASSERT_TRUE(list);
  ASSERT_TRUE(footerShown(*list));
  auto table = list->tableView();

  // Refused first: the pages stay, and the next load-more asks for page 2 of them.
  server->addFault(Fault::refuse(3, "无权查看", kStaffBelowPath));
  ASSERT_TRUE(tapTile(*list, kStaffManagerMobile));
  ASSERT_TRUE(tapAction(*list, staffShareView::Subordinates));
  settle();
  EXPECT_EQ(h.promptText(), std::optional<std::string>("无权查看"));
  EXPECT_FALSE(list->showsSubordinates());
  EXPECT_EQ(list->messArray().size(), 20u);
  h.advance(2.5);
  staffDragTo(*table, table->contentSize().height - table->bounds().height() + 80);
  settle();
  EXPECT_EQ(server->requestCount(kStaffBelowPath), 1u);
  EXPECT_EQ(lastAsked(kStaffListPath)["page"], "2");
  EXPECT_EQ(list->messArray().size(), 22u);

  ASSERT_TRUE(tapTile(*list, kStaffManagerMobile));
  ASSERT_TRUE(tapAction(*list, staffShareView::Subordinates));
  settle();
  EXPECT_EQ(lastAsked(kStaffBelowPath),
            json({{"userId", ESettingManager::manager()->UserInforid()},
                  {"companyId", ESettingManager::manager()->UserInforCompanyId()},
                  {"id", std::to_string(idOf(kStaffManagerMobile))},
                  {"checkStaff", "true"}}));
  EXPECT_TRUE(list->showsSubordinates());
  EXPECT_EQ(list->messArray().size(), 20u);
  EXPECT_EQ(list->sectionKeys(), (std::vector<std::string>{"3"}));
  EXPECT_EQ(names(*list).front(), "张伟");
  EXPECT_FALSE(footerShown(*list)) << "twenty below are not a page";
  const auto listAsks = server->requestCount(kStaffListPath);
  staffDragTo(*table, table->contentSize().height - table->bounds().height() + 80);
  settle();
  EXPECT_EQ(server->requestCount(kStaffListPath), listAsks) << "no load-more of the full list";
  EXPECT_EQ(list->messArray().size(), 20u);

  // The pull-down: the full list, page 1, with its footer.
  list->paging()->startPullDown();
  settle();
  h.advance(1.0);
  EXPECT_FALSE(list->showsSubordinates());
  EXPECT_EQ(server->requestCount(kStaffListPath), listAsks + 1);
  EXPECT_EQ(lastAsked(kStaffListPath)["page"], "1");
  EXPECT_EQ(list->sectionKeys(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(footerShown(*list));
}

// The list's requests failing every way: the text shown, the overlay gone, nothing sent
// twice but the one replay after a renewed session, and the screen still answers.
TEST_F(StaffListTest, FailedPagesSayWhyAndLeaveTheListUsable) {
  const auto cases = fstest::listFaults(kStaffListPath);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fstest::arm(server, c);
    auto list = open();
    ASSERT_TRUE(list);
    h.pump();
    EXPECT_EQ(h.promptText(), c.prompt);
    EXPECT_FALSE(h.overlayShowing(StaffList::kLoading));
    EXPECT_EQ(server->requestCount(kStaffListPath), fstest::sent(c, 1));
    EXPECT_EQ(list->messArray().size(), c.fault ? 0u : 4u);
    h.advance(2.5);

    // The pull-down asks again, once, and the grid fills.
    list->paging()->startPullDown();
    settle();
    h.advance(1.0);
    EXPECT_EQ(server->requestCount(kStaffListPath), fstest::sent(c, 2));
    EXPECT_EQ(list->messArray().size(), 4u);
    // The subordinates' request fails the same way and leaves the grid as it was.
    if (c.fault) {
      Fault below = *c.fault;
      below.path = kStaffBelowPath;
      server->addFault(below);
      ASSERT_TRUE(tapTile(*list, kStaffManagerMobile));
      ASSERT_TRUE(tapAction(*list, staffShareView::Subordinates));
      settle();
      EXPECT_EQ(h.promptText(), c.prompt);
      EXPECT_FALSE(h.overlayShowing(StaffList::kLoading));
      EXPECT_EQ(server->requestCount(kStaffBelowPath), 1u);
      EXPECT_EQ(list->messArray().size(), 4u);
      h.advance(2.5);
      ASSERT_TRUE(tapTile(*list, kStaffZhangMobile)) << "the grid still takes touches";
      ASSERT_TRUE(list->shareView());
      ASSERT_TRUE(h.tap(list->shareView()->closeLayer()));
      h.advance(0.5);
    }
    backHome();
  }
}

// The list as the boss sees it, and the action sheet of a manager
// (docs/screens/staff-list.png and staff-actions.png are copies of these pictures).
TEST_F(StaffListTest, Screenshots) {
  auto list = open();
  ASSERT_TRUE(list);
  EXPECT_FALSE(h.screenshot("staff-list").empty());
  ASSERT_TRUE(tapTile(*list, kStaffManagerMobile));
  h.window()->layoutIfNeeded();
  EXPECT_FALSE(h.screenshot("staff-actions").empty());
}
