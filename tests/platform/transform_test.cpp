/*
 * Checks how a view's affine transform shapes its frame, hit testing, point conversion, painting
 * and reported display damage, all on the `Bar` fixture. The fixture turns or scales the bar about
 * its centre (160, 200) while its bounds stay 100 x 20. The file also checks a label's text shadow
 * and an animated scroll-view content inset. Each test builds a harness before any views.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/qt/render.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr double kQuarterTurn = std::numbers::pi / 2;

// Compares component by component within 1e-9, because turning through multiples of pi / 2 leaves
// rounding residue such as cos(pi / 2) being about 6e-17, which exact equality would reject.
void expectNear(const Rect& a, const Rect& b) {
  EXPECT_NEAR(a.x(), b.x(), 1e-9);
  EXPECT_NEAR(a.y(), b.y(), 1e-9);
  EXPECT_NEAR(a.width(), b.width(), 1e-9);
  EXPECT_NEAR(a.height(), b.height(), 1e-9);
}

// A white 320 x 400 root holding a red 100 x 20 bar centred on (160, 200), with a blue
// 20 x 20 square at the bar's left end.
struct Bar {
  std::shared_ptr<Window> window = std::make_shared<Window>(Rect{0, 0, 320, 400});
  // A 100 x 20 frame at (110, 190) puts the centre at (110 + 50, 190 + 10) = (160, 200), the point
  // every transform below turns or scales about.
  std::shared_ptr<View> bar = std::make_shared<View>(Rect{110, 190, 100, 20});
  std::shared_ptr<View> end = std::make_shared<View>(Rect{0, 0, 20, 20});
  Bar() {
    window->setBackgroundColor(Color::white());
    bar->setBackgroundColor(Color::rgb255(255, 0, 0));
    end->setBackgroundColor(Color::rgb255(0, 0, 255));
    window->addSubview(bar);
    bar->addSubview(end);
    window->layoutIfNeeded();
  }
};

}  // namespace

TEST(Transform, TheFrameIsTheUprightRectangleAroundTheTransformedBounds) {
  fstest::Harness h;
  Bar s;
  struct Case {
    const char* name;
    AffineTransform t;
    Rect frame;
  };
  // Frames are the box around the transformed bounds about (160, 200). A quarter turn gives 20 x
  // 100, so x = 160 - 10 and y = 200 - 50. Scale (2, 1) then turning gives 200 x 20 stood up as 20
  // x 200. An eighth turn of half-extents (50, 10) reaches (50 + 10) / sqrt 2 each way.
  const Case cases[] = {
      {"quarter turn", AffineTransform::rotation(kQuarterTurn), {150, 150, 20, 100}},
      {"half turn", AffineTransform::rotation(std::numbers::pi), {110, 190, 100, 20}},
      {"scale 2", AffineTransform::scale(2, 2), {60, 180, 200, 40}},
      {"scale then turn", AffineTransform::scale(2, 1).concat(AffineTransform::rotation(kQuarterTurn)),
       {150, 100, 20, 200}},
      {"eighth turn", AffineTransform::rotation(std::numbers::pi / 4),
       {160 - 60 / std::sqrt(2.0), 200 - 60 / std::sqrt(2.0), 120 / std::sqrt(2.0), 120 / std::sqrt(2.0)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s.bar->setTransform(c.t);
    expectNear(s.bar->frame(), c.frame);
    EXPECT_EQ(s.bar->bounds(), (Rect{0, 0, 100, 20}));
    EXPECT_EQ(s.bar->center(), (Point{160, 200}));
  }
  // Setting the frame of a turned view moves its centre; the bounds keep their size.
  s.bar->setTransform(AffineTransform::rotation(kQuarterTurn));
  // Under the quarter turn, a frame of 20 x 100 is what 100 x 20 bounds already make, so only the
  // centre moves, to (10, 50).
  s.bar->setFrame({0, 0, 20, 100});
  expectNear(s.bar->frame(), {0, 0, 20, 100});
  EXPECT_EQ(s.bar->center(), (Point{10, 50}));
  s.bar->setTransform(AffineTransform::identity());
  // Upright again about (10, 50), the 100 x 20 bounds give x = 10 - 50 = -40 and y = 50 - 10 = 40.
  EXPECT_EQ(s.bar->frame(), (Rect{-40, 40, 100, 20}));
}

TEST(Transform, HitTestingAndConversionsFollowTheTurnedAndScaledView) {
  fstest::Harness h;
  Bar s;
  s.bar->setTransform(AffineTransform::rotation(kQuarterTurn));
  struct Case {
    Point p;  // window coordinates
    View* hit;
  };
  // Turned clockwise: the bar stands upright and its left end (the blue square) is on top.
  const Case turned[] = {
      {{160, 240}, s.bar.get()},    {{160, 165}, s.end.get()},    {{160, 145}, s.window.get()},
      {{200, 200}, s.window.get()}, {{165, 245}, s.bar.get()},    {{175, 200}, s.window.get()},
  };
  // Stood up, the bar spans x 150..170 and y 150..250, and the end square spans y 150..170. (160,
  // 145) lies above the top, (200, 200) is where the upright bar lay, and (175, 200) is past the
  // right edge.
  for (const auto& c : turned) EXPECT_EQ(s.window->hitTest(c.p).get(), c.hit) << c.p.x << "," << c.p.y;

  // (160, 165) is (0, -35) from the centre, and undoing the turn gives (-35, 0). Adding the bounds
  // centre (50, 10) gives (15, 10), which is inside the end square.
  const Point inBar = s.bar->convertPointFrom({160, 165}, nullptr);
  EXPECT_NEAR(inBar.x, 15, 1e-9);
  EXPECT_NEAR(inBar.y, 10, 1e-9);
  const Point back = s.bar->convertPoint(inBar, nullptr);
  EXPECT_NEAR(back.x, 160, 1e-9);
  EXPECT_NEAR(back.y, 165, 1e-9);
  // The end square covers bar x -50..-30 about the centre, and turned that becomes window y
  // 150..170 around x 160.
  expectNear(s.end->convertRect(s.end->bounds(), nullptr), {150, 150, 20, 20});

  // Twice as large: points past the untransformed ends belong to it; scaled to nothing,
  // nothing does.
  s.bar->setTransform(AffineTransform::scale(2, 2));
  // Doubled, the bar covers x 60..260 and y 180..220, and the end square covers x 60..100.
  EXPECT_EQ(s.window->hitTest({255, 200}).get(), s.bar.get());
  EXPECT_EQ(s.window->hitTest({65, 182}).get(), s.end.get());
  s.bar->setTransform(AffineTransform::scale(0, 0));
  EXPECT_EQ(s.window->hitTest({160, 200}).get(), s.window.get());
}

TEST(Transform, TurnedAndScaledViewsArePaintedTurnedAndScaled) {
  fstest::Harness h;
  Bar s;
  // Rendering at scale 2 makes each point two pixels, so points are doubled before sampling.
  // Blended edge pixels read as '?'.
  auto colourAt = [](const Image& img, double x, double y) {
    const Color c = img.pixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2));
    if (c == Color::white()) return 'w';
    if (c == Color::rgb255(255, 0, 0)) return 'r';
    if (c == Color::rgb255(0, 0, 255)) return 'b';
    return '?';
  };
  s.bar->setTransform(AffineTransform::rotation(kQuarterTurn));
  Image img = qt::renderView(*s.window, 2);
  EXPECT_EQ(colourAt(img, 160, 240), 'r');
  EXPECT_EQ(colourAt(img, 160, 155), 'b');  // the left end went to the top
  EXPECT_EQ(colourAt(img, 200, 200), 'w');  // where the bar lay unturned
  EXPECT_EQ(colourAt(img, 160, 145), 'w');

  // Halved, the bar covers x 135..185 and y 195..205, and the end square covers x 135..145.
  s.bar->setTransform(AffineTransform::scale(0.5, 0.5));
  img = qt::renderView(*s.window, 2);
  EXPECT_EQ(colourAt(img, 180, 200), 'r');
  EXPECT_EQ(colourAt(img, 190, 200), 'w');
  EXPECT_EQ(colourAt(img, 137, 200), 'b');
  EXPECT_EQ(colourAt(img, 160, 193), 'w');
}

TEST(Transform, DamageCoversTheTransformedFrame) {
  fstest::Harness h;
  Bar s;
  // Drains the damage left by building the fixture, so the next take holds only what the transform
  // caused.
  takeDisplayDamage();
  s.bar->setTransform(AffineTransform::rotation(kQuarterTurn));
  // A rect counts as covered if one damage rect, grown by 1e-9 against rounding, contains it, or
  // if the damage is flagged as everything.
  auto covered = [](const DisplayDamage& d, const Rect& r) {
    for (const auto& have : d.rects)
      if (have.insetBy(-1e-9, -1e-9).containsRect(r)) return true;
    return d.everything;
  };
  DisplayDamage d = takeDisplayDamage();
  EXPECT_TRUE(covered(d, {110, 190, 100, 20})) << "where it was";
  EXPECT_TRUE(covered(d, {150, 150, 20, 100})) << "where it is";

  // Moving and repainting a turned view report the turned area, not the unturned one.
  s.bar->setCenter({100, 100});
  d = takeDisplayDamage();
  EXPECT_TRUE(covered(d, {150, 150, 20, 100}));
  // Turned about (100, 100), the 20 x 100 box starts at (90, 50).
  EXPECT_TRUE(covered(d, {90, 50, 20, 100}));
  s.end->setNeedsDisplay();
  d = takeDisplayDamage();
  ASSERT_EQ(d.rects.size(), 1u);
  // The end square's repaint is mapped through the turn to window x 90..110 and y 50..70, and is
  // reported as a single rect.
  expectNear(d.rects.front(), {90, 50, 20, 20});
}

TEST(Label, ShadowIsDrawnInItsColourAtItsOffset) {
  fstest::Harness h;
  auto label = std::make_shared<Label>(Rect{0, 0, 120, 40});
  label->setBackgroundColor(Color::white());
  label->setFont(Font::boldSystemFont(30));
  label->setText("HH");
  // Renders the label at scale 2 and counts the pixels the predicate accepts. The predicate also
  // gets the pixel row, so it can track rows as it goes.
  auto count = [&](auto&& wanted) {
    const Image img = qt::renderView(*label, 2);
    int n = 0;
    for (int y = 0; y < img.pixelHeight(); ++y)
      for (int x = 0; x < img.pixelWidth(); ++x) n += wanted(img.pixelAt(x, y), y) ? 1 : 0;
    return n;
  };
  auto pureRed = [](const Color& c, int) { return c.red255() > 200 && c.green255() < 60 && c.blue255() < 60; };
  EXPECT_EQ(count(pureRed), 0);
  label->setShadowColor(Color::rgb255(255, 0, 0));
  label->setShadowOffset({0, 4});
  EXPECT_GT(count(pureRed), 20);
  // The shadow shows below the text: its lowest red row is below the lowest black one.
  int lowestRed = 0, lowestDark = 0;
  count([&](const Color& c, int y) {
    if (pureRed(c, y)) lowestRed = std::max(lowestRed, y);
    // Red below 60 catches the black text but neither the white background nor the red shadow.
    if (c.red255() < 60) lowestDark = std::max(lowestDark, y);
    return false;
  });
  // An offset of 4 points at scale 2 should be 8 pixel rows, give or take one for antialiasing.
  EXPECT_NEAR(lowestRed - lowestDark, 8, 1);  // 4 points at 2x
  label->setShadowColor(Color::clear());
  EXPECT_EQ(count(pureRed), 0);
}

TEST(ScrollView, AnimatedContentInsetTakesItsEndAtOnceAndCompletesAfterTheDuration) {
  fstest::Harness h;
  auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 320, 400});
  scroll->setContentSize({320, 1000});
  int done = 0;
  // A finished completion adds 1 and an unfinished one adds 100, so a wrong or duplicate call
  // cannot pass as 1.
  scroll->setContentInset({0, 0, 65, 0}, 0.2, [&](bool finished) { done += finished ? 1 : 100; });
  EXPECT_EQ(scroll->contentInset(), (EdgeInsets{0, 0, 65, 0}));
  // The reported value jumps straight to the end: the maximum offset is content 1000 + bottom
  // inset 65 - height 400 = 665.
  EXPECT_EQ(scroll->maximumContentOffset().y, 1000 + 65 - 400);
  h.advance(0.19);
  EXPECT_EQ(done, 0);
  // 0.19 + 0.02 = 0.21 seconds passes the 0.2 second duration, so the completion runs once, with
  // finished set to true.
  h.advance(0.02);
  EXPECT_EQ(done, 1);
}
