/*
 * Tests that view changes report the screen areas they damage, that a FrameCanvas repainting only
 * damaged areas gives the same pixels as a full render, that pictures land on whole device pixels
 * with resizable caps kept, and that work queued for after the first frame waits for it when the
 * back end draws frames. DrawnScreen builds a fixed view tree and then takes the pending damage,
 * so each case starts with nothing reported.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/qt/render.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "support/harness.h"
#include "support/pixels.h"

using namespace platform;
using namespace platform::ui;

namespace {

// A window with a container holding a label and a child that reaches out of it, a
// scroll view of clipped content, and a view not in any window.
struct DrawnScreen {
  std::shared_ptr<Window> window = std::make_shared<Window>(Rect{0, 0, 320, 568});
  std::shared_ptr<View> box = std::make_shared<View>(Rect{10, 100, 200, 200});
  std::shared_ptr<Label> label = std::make_shared<Label>(Rect{5, 5, 100, 20});
  // Reaches past the bounds of box, so hiding box must also damage where spill extends beyond it.
  std::shared_ptr<View> spill = std::make_shared<View>(Rect{150, 150, 100, 100});  // reaches x 260, y 350
  std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect{0, 400, 320, 100});
  std::shared_ptr<View> content = std::make_shared<View>(Rect{0, 0, 320, 400});
  std::shared_ptr<View> loose = std::make_shared<View>(Rect{0, 0, 50, 50});

  DrawnScreen() {
    window->addSubview(box);
    box->addSubview(label);
    box->addSubview(spill);
    window->addSubview(scroll);
    // The content is 400 points tall but the scroll view shows 100, so most of the content is
    // clipped.
    scroll->setContentSize({320, 400});
    scroll->addSubview(content);
    // Layout runs before the damage is taken, so damage from layout never shows up in a case.
    window->layoutIfNeeded();
    // takeDisplayDamage returns the damage gathered so far and clears it.
    takeDisplayDamage();
  }
};

// A 2x picture: `w` x `h` points, a `edge`-point red frame around a white middle.
Image framedPicture(double w, double h, double edge) {
  auto v = std::make_shared<View>(Rect{0, 0, w, h});
  v->setBackgroundColor(Color::rgb255(255, 0, 0));
  auto middle = std::make_shared<View>(Rect{edge, edge, w - 2 * edge, h - 2 * edge});
  middle->setBackgroundColor(Color::white());
  v->addSubview(middle);
  // Rendered at scale 2, so each point becomes 2 device pixels.
  return qt::renderView(*v, 2);
}

}  // namespace

TEST(Frames, ViewChangesReportTheAreaTheyCoverOnScreen) {
  fstest::Harness h;
  struct Case {
    std::string what;
    std::function<void(DrawnScreen&)> change;
    std::vector<Rect> damage;
  };
  // Damage rects are in window coordinates: label (5,5) inside box (10,100) gives (15,105). Hiding
  // box gives the union of box and spill: from (10,100) to (260,350), which is 250 by 250. A
  // scroll damages only the scroll view's visible rect.
  const std::vector<Case> cases = {
      {"a label's text", [](DrawnScreen& s) { s.label->setText("new"); }, {{15, 105, 100, 20}}},
      {"a move: where it was and where it is",
       [](DrawnScreen& s) { s.label->setFrame({50, 5, 100, 20}); },
       {{15, 105, 100, 20}, {60, 105, 100, 20}}},
      {"hiding a view: its subviews too, also where they reach out of it",
       [](DrawnScreen& s) { s.box->setHidden(true); }, {{10, 100, 250, 250}}},
      {"an unchanged value", [](DrawnScreen& s) { s.box->setHidden(false); }, {}},
      {"scrolling: only what the scroll view shows",
       [](DrawnScreen& s) { s.scroll->setContentOffset({0, 50}); }, {{0, 400, 320, 100}}},
      {"inside a hidden view", [](DrawnScreen& s) {
         s.box->setHidden(true);
         // Clears the damage from hiding, so only the changes inside the hidden view are measured,
         // and they must report nothing.
         takeDisplayDamage();
         s.label->setText("unseen");
         s.label->setFrame({0, 0, 10, 10});
       }, {}},
      {"a view in no window", [](DrawnScreen& s) { s.loose->setBackgroundColor(Color::white()); }, {}},
      {"a view added, then one removed",
       [](DrawnScreen& s) {
         s.window->addSubview(s.loose);
         // spill's window rect is box's origin plus spill's frame: 10+150 and 100+150.
         s.spill->removeFromSuperview();
       },
       {{0, 0, 50, 50}, {160, 250, 100, 100}}},
      {"a fade", [](DrawnScreen& s) { s.label->setAlpha(0.5); }, {{15, 105, 100, 20}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh screen, so no case sees another case's changes.
    DrawnScreen s;
    c.change(s);
    const DisplayDamage damage = takeDisplayDamage();
    EXPECT_FALSE(damage.everything);
    EXPECT_EQ(damage.rects, c.damage);
  }

  // A new key window, or the status bar, is everything.
  DrawnScreen s;
  // Making a window key reports the whole screen as damaged.
  s.window->makeKeyAndVisible();
  EXPECT_TRUE(takeDisplayDamage().everything);
}

TEST(Frames, RepaintingWhatChangedGivesTheFrameThatPaintingEverythingGives) {
  fstest::Harness h;
  DrawnScreen s;
  s.box->setBackgroundColor(Color::rgb255(0x2f, 0x86, 0xd0));
  s.box->setCornerRadius(8);
  s.label->setText("姓名: 王建国");
  s.spill->setBackgroundColor(Color::rgb255(0xf2, 0x64, 0x64));
  s.content->setBackgroundColor(Color::gray(0.9));
  // A fractional frame, so the edges of the picture fall between device pixels.
  auto picture = std::make_shared<ImageView>(Rect{10, 10, 33.3, 21.7});
  picture->setImage(framedPicture(20, 20, 3));
  s.content->addSubview(picture);
  auto button = std::make_shared<Button>(Rect{200, 20, 90, 30}, ButtonType::System);
  button->setTitle("签到", ControlState::Normal);
  button->setBorderWidth(1);
  button->setCornerRadius(5);
  s.content->addSubview(button);

  // The canvas keeps the last frame at scale 2. paint returns the share of it that was repainted.
  qt::FrameCanvas canvas(2);
  EXPECT_EQ(canvas.paint(*s.window), 1.0) << "the first frame is all of it";
  EXPECT_EQ(canvas.paint(*s.window), 0.0) << "nothing changed";

  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"text", [&] { s.label->setText("姓名: 李四 员工编号: 7"); }},
      {"move over another view", [&] { s.spill->setFrame({120, 80, 100, 100}); }},
      {"scroll", [&] { s.scroll->setContentOffset({0, 7.5}); }},
      {"highlight", [&] { button->setHighlighted(true); }},
      {"fade and hide", [&] {
         s.box->setAlpha(0.4);
         picture->setHidden(true);
       }},
      {"bring to front and resize", [&] {
         s.window->bringSubviewToFront(s.box);
         s.box->setFrame({20, 120, 180.5, 150});
       }},
      {"removed", [&] { s.spill->removeFromSuperview(); }},
  };
  for (const auto& [what, step] : steps) {
    SCOPED_TRACE(what);
    step();
    const double share = canvas.paint(*s.window);
    EXPECT_GT(share, 0);
    EXPECT_LT(share, 0.5) << "a small change repaints a small part";
    // The incrementally updated canvas must match a fresh full render pixel for pixel.
    EXPECT_EQ(fstest::differingPixels(canvas.image(), qt::renderWindow(*s.window)), 0);
  }
}

TEST(Frames, PicturesAreDrawnAtWholeDevicePixelsKeepingTheirCaps) {
  fstest::Harness h;
  auto root = std::make_shared<View>(Rect{0, 0, 80, 40});
  root->setBackgroundColor(Color::black());
  // Half a pixel off at 2x: the picture starts on a whole pixel, with no blended edge.
  auto plain = std::make_shared<ImageView>(Rect{10.3, 5, 20, 20});
  plain->setImage(framedPicture(20, 20, 3));
  root->addSubview(plain);
  const Image shot = qt::renderView(*root, 2);
  EXPECT_EQ(shot.pixelAt(20, 20), Color::black());
  EXPECT_EQ(shot.pixelAt(21, 20), Color::rgb255(255, 0, 0));
  EXPECT_EQ(shot.pixelAt(41, 30), Color::white());

  // A resizable picture drawn larger keeps its 3-point frame; so does the copy made for a
  // second size, and drawing the first size again gives the same pixels.
  auto stretched = std::make_shared<ImageView>(Rect{0, 0, 60, 30});
  // Caps of 3 points on each side of a 10-point picture, so only the middle 4 points stretch.
  stretched->setImage(framedPicture(10, 10, 3).resizable({3, 3, 3, 3}));
  root->addSubview(stretched);
  // 60, then 40, then 60 again checks that the copy made for 40 does not change what is drawn at
  // 60.
  for (double width : {60.0, 40.0, 60.0}) {
    SCOPED_TRACE(width);
    stretched->setFrame({0, 0, width, 30});
    const Image img = qt::renderView(*stretched, 2);
    EXPECT_EQ(img.pixelAt(1, 1), Color::rgb255(255, 0, 0));
    EXPECT_EQ(img.pixelAt(5, 30), Color::rgb255(255, 0, 0)) << "2.5 points in: the frame";
    EXPECT_EQ(img.pixelAt(13, 30), Color::white()) << "6.5 points in: the middle";
    // Device x equal to width is the horizontal middle in points: row 1 falls in the top cap
    // (red), row 30 in the middle (white).
    EXPECT_EQ(img.pixelAt(static_cast<int>(width), 1), Color::rgb255(255, 0, 0));
    EXPECT_EQ(img.pixelAt(static_cast<int>(width), 30), Color::white());
    // 2*width-2 and row 58 lie 1 point inside the right and bottom edges, in the cap.
    EXPECT_EQ(img.pixelAt(static_cast<int>(width * 2) - 2, 58), Color::rgb255(255, 0, 0));
  }
}

// Work that start-up leaves until the first frame is on screen.
TEST(Frames, WorkAfterTheFirstFrameWaitsForItWhenTheBackEndDrawsFrames) {
  fstest::Harness h;
  auto& app = Application::sharedApplication();
  std::vector<std::string> ran;
  auto owner = std::make_shared<int>(0);
  auto gone = std::make_shared<int>(0);

  // No back end drawing frames (tests, benchmarks): on the next turn of the main loop.
  app.afterFirstFrame(owner, [&] { ran.push_back("at once"); });
  EXPECT_TRUE(ran.empty());
  h.pump();
  EXPECT_EQ(ran, std::vector<std::string>{"at once"});

  ran.clear();
  app.setFramesDrawnByBackEnd(true);
  app.afterFirstFrame(owner, [&] { ran.push_back("kept"); });
  // This owner is gone before the first frame, so its callback is dropped.
  app.afterFirstFrame(gone, [&] { ran.push_back("owner died"); });
  gone.reset();
  h.pump();
  EXPECT_TRUE(ran.empty()) << "no frame yet";
  // Releases the waiting callbacks; they run on the next pump.
  app.firstFrameDrawn();
  h.pump();
  EXPECT_EQ(ran, std::vector<std::string>{"kept"});
  // Once the first frame has been drawn, new requests run on the next pump.
  app.afterFirstFrame(owner, [&] { ran.push_back("later"); });
  h.pump();
  EXPECT_EQ(ran, (std::vector<std::string>{"kept", "later"}));
  // Turns back-end frame drawing off again, so later tests get the no-back-end behaviour.
  app.setFramesDrawnByBackEnd(false);
}
