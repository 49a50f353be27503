#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Home/EAppDelegate.h"
#include "Home/EScrollView.h"
#include "Home/EcouseListView.h"
#include "Home/ZOVViewController.h"
#include "Toolkit/CustomActionSheetButton.h"
#include "platform/foundation/sandbox.h"
#include "platform/location/geocode_search.h"
#include "platform/location/position_source.h"
#include "platform/qt/render.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/pixels.h"
#include "support/server_fixture.h"

using namespace platform;
using namespace platform::ui;

// The home's own views report every change they make: a frame that repaints only what
// changed is the frame that painting everything gives, through the touches a person makes.
TEST(HomeFrames, RepaintingWhatChangedKeepsTheHomeAsPaintingEverythingShowsIt) {
  fstest::Harness h;
  fstest::ServerFixture server(true);
  location::GeocodeSearch::setServiceUrl(server.url("geocode/reverse"));
  // Positions come from a recorded walk, read from the sandbox's resource path.
  location::PositionSource::setNmeaFile(Sandbox::resourcePath() + "/tracks/beijing-walk.nmea");
  fstest::signIn(h, server, "|1|");
  auto app = std::make_shared<EAppDelegate>();
  ASSERT_TRUE(app->applicationDidFinishLaunchingWithOptions(nlohmann::json::object()));
  h.advance(0.5);
  auto home = app->mainControoler();
  auto window = app->window();
  qt::FrameCanvas canvas(Device::current().scale());
  // This first full paint is the base that every later paint updates.
  canvas.paint(*window);

  const auto& menu = home->classView()->buttons();
  ASSERT_FALSE(menu.empty());
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"a menu entry held down", [&] { h.touchDown(menu[4]->convertPoint(menu[4]->center(), nullptr)); }},
      {"and let go outside it", [&] {
         // (5, 540) lies outside the entry, so the release ends the press without opening the
         // entry's screen.
         h.touchMove({5, 540});
         h.touchUp({5, 540});
       }},
      {"the carousel dragged half a page", [&] {
         h.touchDown({300, 200});
         // Each step moves 4 points at 60 frames a second. From 296 down to 140 that is 40 moves,
         // and with the touch-down at 300 the drag covers 160 points, half a 320-point page.
         for (double x = 296; x >= 140; x -= 4) {
           h.advance(1.0 / 60);
           h.touchMove({x, 200});
         }
       }},
      {"and let go: it pages", [&] {
         h.touchUp({140, 200});
         h.advance(1);
       }},
      {"back to the check-in page", [&] {
         // The pan runs from left to right, the other way from the drag above, so the carousel
         // goes back to the check-in page.
         h.pan(home->scrollView()->scrollView(), {20, 200}, {300, 200});
         h.advance(1);
       }},
      {"the check-in held", [&] {
         auto b = home->scrollView()->clickBtu();
         h.touchDown(b->convertPoint({b->bounds().midX(), b->bounds().midY()}, nullptr));
         // The button is held for 0.6 s, so the hold is painted partway through.
         h.advance(0.6);
       }},
      {"and the check-in answered", [&] {
         auto b = home->scrollView()->clickBtu();
         h.touchUp(b->convertPoint({b->bounds().midX(), b->bounds().midY()}, nullptr));
         // The caption only turns to kCheckInDone after the server answers. The 3 s that follow
         // give the prompts time to hide before the frame is compared.
         EXPECT_TRUE(h.runUntil(
             [&] { return home->scrollView()->locouseLab()->text() == ZOVViewController::kCheckInDone; }));
         h.advance(3);
       }},
  };
  for (const auto& [what, step] : steps) {
    SCOPED_TRACE(what);
    step();
    canvas.paint(*window);
    // After each step, the repainted canvas must match a fresh render of the whole window exactly,
    // with zero differing pixels.
    EXPECT_EQ(fstest::differingPixels(canvas.image(), qt::renderWindow(*window)), 0);
  }
}
