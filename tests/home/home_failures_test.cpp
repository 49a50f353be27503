// Every way a one-touch check-in can fail, through the real home screen and the stand-in
// server: the "打卡中.." overlay goes, the failure shows as its code says, the home takes
// touches again, and the server never holds a second check-in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/CLAccount.h"
#include "Home/ZOVViewController.h"
#include "Toolkit/CustomActionSheetButton.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_overlay.h"
#include "support/harness.h"
#include "support/home_client.h"
#include "support/server_fixture.h"

using standin::Fault;

namespace {

using fstest::kCheckInPath;
constexpr const char* kLoginPath = "API/spot/user/login.do";
constexpr const char* kCheckingIn = "打卡中..";
const std::string kTransport = "网络好像有点问题,有网络的情况下会自动上传";

enum class Shows { Prompt, Alert, LoginSheet };

struct Row {
  const char* name;
  std::function<void(fstest::ServerFixture&)> arrange;
  Shows shows;
  std::string text;               // the prompt's text or the alert's title
  double waitForFailure = 0;      // virtual seconds the failure takes to arrive
};

}  // namespace

TEST(HomeFailures, EveryFailedCheckInEndsCleanly) {
  fstest::Harness h;
  fstest::ServerFixture server(true, /*keepAlive=*/true);
  fstest::HomeClient c(h, server);
  c.signIn();
  auto nav = c.app->navigationController();

  const std::vector<Row> rows = {
      {"refused", [](auto& s) { s->addFault(Fault::refuse(3, "今天已签到", kCheckInPath)); }, Shows::Prompt,
       "今天已签到"},
      {"refused without msg", [](auto& s) { s->addFault(Fault::refuse(5, "", kCheckInPath)); }, Shows::Prompt,
       "操作失败，请稍后再试"},
      {"session expired, re-login refused",
       [](auto& s) {
         s->addFault(Fault::refuse(1, "会话过期", kCheckInPath));
         s->addFault(Fault::refuse(2, "密码错误", kLoginPath));
       },
       Shows::LoginSheet, ""},
      {"session expired, re-login refused otherwise",
       [](auto& s) {
         s->addFault(Fault::refuse(1, "会话过期", kCheckInPath));
         s->addFault(Fault::refuse(4, "账号已停用", kLoginPath));
       },
       Shows::LoginSheet, ""},
      {"HTML 500", [](auto& s) { s->addFault(Fault::serverErrorPage(kCheckInPath)); }, Shows::Prompt,
       "操作失败，请稍后再试"},
      {"not JSON", [](auto& s) { s->addFault(Fault::notJson(kCheckInPath)); }, Shows::Prompt, "操作失败，请稍后再试"},
      {"dropped connection", [](auto& s) { s->addFault(Fault::drop(kCheckInPath)); }, Shows::Alert, kTransport},
      {"stall", [](auto& s) { s->addFault(Fault::stall(kCheckInPath)); }, Shows::Alert, kTransport, 12.5},
  };

  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    server->clearRecord();
    const auto storedBefore = c.storedCheckIns();
    row.arrange(server);

    ASSERT_TRUE(h.press(c.checkInButton(), 2.0));
    ASSERT_TRUE(h.runUntil([&] { return c.checkIns() >= 1; }));
    if (row.waitForFailure > 0) {
      EXPECT_TRUE(h.overlayShowing(kCheckingIn));
      h.advance(row.waitForFailure);
    }
    switch (row.shows) {
      case Shows::Prompt:
        ASSERT_TRUE(h.runUntil([&] { return h.promptText() == row.text; })) << h.promptText().value_or("(none)");
        EXPECT_FALSE(h.overlayShowing(kCheckingIn));
        h.advance(2.5);  // the prompt hides itself
        break;
      case Shows::Alert:
        ASSERT_TRUE(h.runUntil([&] { return h.visibleAlert() != nullptr; }));
        EXPECT_EQ(h.visibleAlert()->title(), row.text);
        EXPECT_EQ(h.alertButtonTitles(), std::vector<std::string>{"确定"});
        EXPECT_FALSE(h.overlayShowing(kCheckingIn));
        ASSERT_TRUE(h.tapAlertButton("确定"));
        break;
      case Shows::LoginSheet:
        // The refused re-login deletes the account; the sheet follows 0.1 s later.
        ASSERT_TRUE(h.runUntil([&] { return !CLAccount::curAccount()->legalUser(); }));
        h.advance(0.2);
        ASSERT_TRUE(c.loginSheetUp());
        EXPECT_FALSE(h.overlayShowing(kCheckingIn));
        c.signIn();  // the way back for the user: sign in again through the sheet
        break;
    }
    EXPECT_TRUE(h.visibleOverlays().empty());
    EXPECT_EQ(h.visibleAlert(), nullptr);

    // Nothing lies over the home: a menu entry opens its screen.
    ASSERT_TRUE(h.tap(c.home()->classView()->buttons().front()));
    h.advance(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    nav->popViewControllerAnimated(true);
    h.advance(0.5);

    server->releaseStalls();
    h.runUntil([] { return false; }, 0.2);
    // A stalled check-in the client gave up on is still stored once the server answers.
    EXPECT_LE(c.checkIns(), 1u);
    EXPECT_LE(c.storedCheckIns(), storedBefore + 1);
    server->clearFaults();
  }
}
