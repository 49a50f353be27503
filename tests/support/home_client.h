#pragma once
// The whole client started against the stand-in server: the application delegate, its
// home screen and the login sheet, driven through the harness as a user would. Shared by
// every area whose tests start from the signed-in home.
#include <cstddef>
#include <memory>
#include <string>

#include "Home/EAppDelegate.h"
#include "Home/ZOVNavigationController.h"
#include "Home/ZOVViewController.h"
#include "platform/ui/button.h"
#include "server/users.h"
#include "support/harness.h"
#include "support/server_fixture.h"

namespace fstest {

class HomeClient {
 public:
  static constexpr const char* kCheckInPath = "API/spot/instruction/add.do";

  // Launches the client with the shipped Beijing walk as its position and the server's
  // reverse geocoding. Use a demonstration server (ServerFixture(true)) to sign in.
  HomeClient(Harness& harness, ServerFixture& server);

  Harness& h;
  ServerFixture& server;
  std::shared_ptr<EAppDelegate> app;

  void launch();
  std::shared_ptr<ZOVViewController> home() const { return app->mainControoler(); }
  std::shared_ptr<platform::ui::Button> checkInButton() const { return home()->scrollView()->clickBtu(); }
  std::string caption() const;
  bool loginSheetUp();
  // Check-in requests that reached the server, and check-ins it stored.
  std::size_t checkIns();
  std::size_t storedCheckIns();
  bool waitForCheckIns(std::size_t n);
  bool waitForAddress();
  // Signs the demonstration boss (or another demonstration person, by mobile) in through
  // the login sheet; the sheet closes itself.
  void signIn(const std::string& mobile = standin::users::kDemoMobile);
  // Pushes the trace screen and comes back: the home appears again.
  void visitAndReturn();
};

inline constexpr const char* kCheckInPath = HomeClient::kCheckInPath;

}  // namespace fstest
