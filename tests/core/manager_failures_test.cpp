// Every way a call can fail, for a call of each reply family (L, S, U, D) of the base
// Manager, with a real screen as its delegate: the screen's wait overlay goes, the
// failure shows as the base screen presents it, the screen takes touches again, and the
// server gets the call at most once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/Manager.h"
#include "Toolkit/BaseViewController.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/progress_overlay.h"
#include "support/client_fixture.h"

using nlohmann::json;
using standin::Fault;

namespace {

constexpr const char* kItemPath = "API/spot/test/item.do";
constexpr const char* kLoginPath = "API/spot/user/login.do";
constexpr const char* kWaiting = "加载中..";

// A feature screen: shows its wait overlay, then makes one call with itself as delegate.
class CallScreen : public BaseViewController {
 public:
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    button = std::make_shared<platform::ui::Button>();
    button->setFrame({60, 300, 200, 60});
    button->addTarget(weak_from_this(), [this](platform::ui::Control&) { ++taps; },
                      platform::ui::ControlEvent::TouchUpInside);
    view()->addSubview(button);
  }
  // A screen of family D reads the reply itself; it ends its wait first.
  void getCallBackForDictionary(const json& reply) override {
    hideLoadingView();
    replies.push_back(reply);
  }
  bool waiting() const { return hudView != nullptr; }

  std::shared_ptr<platform::ui::Button> button;
  int taps = 0;
  std::vector<json> replies;
};

enum class Outcome { Refused, Unreadable, Transport, ReLoginRefused };

struct Family {
  const char* name;
  std::function<void(Manager&)> send;
  std::string refused;     // the prompt of a refusal ("" for family D: the screen gets the reply)
  std::string unreadable;  // the prompt of a body that is not JSON
};

struct FailureRow {
  const char* name;
  std::function<void(fstest::ServerFixture&)> arrange;
  Outcome outcome;
  double waitForFailure = 0;  // virtual seconds until the failure
};

using fstest::anyRecord;

}  // namespace

TEST(ManagerFailures, EveryFamilyEndsEveryFailureOnTheScreen) {
  fstest::Online o(kItemPath);
  auto& h = o.h;
  auto& s = o.s;
  auto screen = std::make_shared<CallScreen>();
  h.showRoot(screen);
  int logOffs = 0;
  auto observer = std::make_shared<int>();
  platform::NotificationCenter::defaultCenter().addObserver(observer, "UserWantLogOff",
                                                            [&](const auto&) { ++logOffs; });

  const std::string failed = "操作失败，请稍后再试";
  const std::vector<Family> families = {
      {"L", [](Manager& m) { m.sendListCall(kItemPath, {{"page", "1"}}, anyRecord); }, "没有权限", failed},
      {"S", [](Manager& m) { m.sendStatusCall(kItemPath, {{"id", "1"}}); }, "没有权限", failed},
      {"U",
       [](Manager& m) {
         Manager::CallOptions options;
         options.minionID = "T1";
         options.files.push_back({"file", "a.jpg", "", "jpeg", ""});
         m.sendUploadCall(kItemPath, {{"type", "image"}}, "resId", nullptr, nullptr, options);
       },
       "没有权限", "数据解析失败"},
      {"D", [](Manager& m) { m.sendDictionaryCall(kItemPath, {{"id", "1"}}); }, "", ""},
  };
  // The refused re-login comes last: it deletes the account, and each family after the
  // first then ends in loginFailed without asking the server.
  const std::vector<FailureRow> rows = {
      {"refused", [](auto& s) { s->addFault(Fault::refuse(3, "没有权限", kItemPath)); }, Outcome::Refused},
      {"HTML 500", [](auto& s) { s->addFault(Fault::serverErrorPage(kItemPath)); }, Outcome::Unreadable},
      {"not JSON", [](auto& s) { s->addFault(Fault::notJson(kItemPath)); }, Outcome::Unreadable},
      {"dropped connection", [](auto& s) { s->addFault(Fault::drop(kItemPath)); }, Outcome::Transport},
      {"stall", [](auto& s) { s->addFault(Fault::stall(kItemPath)); }, Outcome::Transport, 12.5},
      {"session expired, re-login refused",
       [](auto& s) {
         s->addFault(Fault::refuse(1, "会话过期", kItemPath));
         s->addFault(Fault::refuse(2, "密码错误", kLoginPath));
       },
       Outcome::ReLoginRefused},
  };

  for (const auto& row : rows) {
    for (const auto& family : families) {
      SCOPED_TRACE(std::string(row.name) + ", family " + family.name);
      s->clearRecord();
      screen->replies.clear();
      logOffs = 0;
      row.arrange(s);
      auto manager = std::make_shared<Manager>();
      manager->setDelegate(screen->weakAs<ManagerDelegate>());
      screen->showLoadingViewWithText(kWaiting);
      family.send(*manager);

      if (row.waitForFailure > 0) {
        ASSERT_TRUE(h.runUntil([&] { return s->requestCount(kItemPath) >= 1; }));
        h.advance(row.waitForFailure);
      }
      ASSERT_TRUE(h.runUntil([&] { return !screen->waiting(); })) << "the wait overlay stayed";
      EXPECT_FALSE(h.overlayShowing(kWaiting));

      const bool replyToScreen = family.refused.empty() &&
                                 (row.outcome == Outcome::Refused || row.outcome == Outcome::Unreadable);
      switch (row.outcome) {
        case Outcome::Refused:
          if (replyToScreen) EXPECT_EQ(screen->replies, (std::vector<json>{{{"errorcode", 3}, {"msg", "没有权限"}}}));
          else EXPECT_EQ(h.promptText(), family.refused);
          break;
        case Outcome::Unreadable:
          if (replyToScreen) EXPECT_EQ(screen->replies, std::vector<json>{json()});
          else EXPECT_EQ(h.promptText(), family.unreadable);
          break;
        case Outcome::Transport:
          EXPECT_EQ(h.promptText(), "网络好像有点问题");
          break;
        case Outcome::ReLoginRefused:
          EXPECT_EQ(logOffs, 1);  // the home answers it with the login sheet
          EXPECT_EQ(h.promptText(), std::nullopt);
          break;
      }
      h.advance(2.5);  // a prompt hides itself
      EXPECT_TRUE(h.visibleOverlays().empty());
      const int taps = screen->taps;
      ASSERT_TRUE(h.tap(screen->button));
      EXPECT_EQ(screen->taps, taps + 1);

      s->releaseStalls();
      h.runUntil([] { return false; }, 0.2);
      EXPECT_LE(s->requestCount(kItemPath), 1u);
      s->clearFaults();
    }
  }
}
