#include "support/home_client.h"

#include <gtest/gtest.h>

#include "Core/CLAccount.h"
#include "Core/ESettingManager.h"
#include "Home/ZOVLoginViewController.h"
#include "platform/foundation/sandbox.h"
#include "platform/location/geocode_search.h"
#include "platform/location/position_source.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "server/users.h"

namespace fstest {

HomeClient::HomeClient(Harness& harness, ServerFixture& s) : h(harness), server(s) {
  // Both are static settings, made ahead of launch() so that the first launch already uses them.
  platform::location::GeocodeSearch::setServiceUrl(server.url("geocode/reverse"));
  platform::location::PositionSource::setNmeaFile(platform::Sandbox::resourcePath() + "/tracks/beijing-walk.nmea");
  launch();
}

void HomeClient::launch() {
  app = std::make_shared<EAppDelegate>();
  // A failed ASSERT returns from launch at once, so the pump is skipped.
  ASSERT_TRUE(app->applicationDidFinishLaunchingWithOptions(nlohmann::json::object()));
  h.pump();
}

std::string HomeClient::caption() const { return home()->scrollView()->locouseLab()->text(); }

bool HomeClient::loginSheetUp() {
  auto top = h.topScreen();
  return top && std::dynamic_pointer_cast<ZOVLoginViewController>(top) != nullptr;
}

std::size_t HomeClient::checkIns() { return server->requestCount(kCheckInPath); }

std::size_t HomeClient::storedCheckIns() {
  // A missing row counts as zero check-ins.
  const auto row = server->db().queryOne("SELECT COUNT(*) AS n FROM instructions WHERE type = 'signin'");
  return row ? (*row)["n"].get<std::size_t>() : 0;
}

bool HomeClient::waitForCheckIns(std::size_t n) {
  // Holds once at least n check-in requests have arrived and the home's chatMan minionsArray has
  // emptied; runUntil gives up after its default real-time timeout.
  return h.runUntil([&] { return checkIns() >= n && home()->chatMan()->minionsArray().empty(); });
}

bool HomeClient::waitForAddress() {
  // get<std::string>() requires addressValue to be stored as a string.
  return h.runUntil(
      [] { return !ESettingManager::manager()->lastestLocation()["addressValue"].get<std::string>().empty(); });
}

void HomeClient::signIn(const std::string& mobile) {
  h.advance(0.2);  // the sheet of a launch without an account is up
  auto login = std::dynamic_pointer_cast<ZOVLoginViewController>(h.topScreen());
  ASSERT_TRUE(login);
  ASSERT_TRUE(h.tap(login->usernameField()));
  ASSERT_TRUE(h.type(mobile));
  ASSERT_TRUE(h.tap(login->passwordField()));
  ASSERT_TRUE(h.type(standin::users::kDemoPassword));
  ASSERT_TRUE(h.tap(login->loginButton()));
  // Waits in real time for the login sheet over home to close, then lets half a second of virtual
  // time pass before checking the account.
  ASSERT_TRUE(h.runUntil([&] { return !home()->presentedViewController(); }));
  h.advance(0.5);
  ASSERT_TRUE(CLAccount::curAccount()->legalUser());
}

void HomeClient::visitAndReturn() {
  home()->goList();
  // Each advance gives the push and the pop virtual time to finish before the next step.
  h.advance(0.5);
  app->navigationController()->popViewControllerAnimated(true);
  h.advance(0.5);
}

}  // namespace fstest
