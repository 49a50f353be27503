/*
 * Checks the view tree and its controls: hit testing, coordinate conversion through frames and
 * scrolled bounds, autoresizing, subview ordering and tags, and painting of backgrounds, rounded
 * corners, borders, clipping and alpha. Labels are checked for text layout and glyph-following
 * shadows, and buttons for per-state titles and images, edge insets, and the control events a
 * touch sequence produces. `CountingView` counts layout passes and `ControlLog` records event
 * names in the order they are sent. Later tests check that setting an unchanged value does not
 * bump the display generation, and that layer shadows draw and repaint where they fall.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/qt/render.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Counts `layoutSubviews` calls and lays nothing out itself, so a test can see exactly how many
// layout passes a change causes.
class CountingView : public View {
 public:
  using View::View;
  int layouts = 0;
  void layoutSubviews() override { ++layouts; }
};

using fstest::addView;

}  // namespace

TEST(View, HitTestingSkipsHiddenTransparentAndNonInteractiveViews) {
  fstest::Harness h;
  auto root = std::make_shared<View>(Rect{0, 0, 320, 568});
  auto panel = addView(root, {10, 100, 200, 200});
  auto child = addView(panel, {20, 20, 50, 50});
  auto overlap = addView(panel, {40, 40, 50, 50});  // later, so in front

  // (35, 125) is panel-local (25, 25), inside the child (20..70) but not inside the overlap
  // (40..90). (55, 145) is panel-local (45, 45), inside both.
  EXPECT_EQ(root->hitTest({35, 125}), child);
  EXPECT_EQ(root->hitTest({55, 145}), overlap) << "the front-most view wins";
  EXPECT_EQ(root->hitTest({5, 5}), root);
  // x = 400 lies outside the root's 320 width, so nothing at all is hit.
  EXPECT_EQ(root->hitTest({400, 5}), nullptr);

  overlap->setHidden(true);
  EXPECT_EQ(root->hitTest({55, 145}), child);
  // Alpha 0 makes the child untouchable, so the touch goes to the panel it sits in.
  child->setAlpha(0);
  EXPECT_EQ(root->hitTest({55, 145}), panel);
  child->setAlpha(1);
  child->setUserInteractionEnabled(false);
  EXPECT_EQ(root->hitTest({55, 145}), panel) << "a view that takes no touches passes them to its parent";
  panel->setUserInteractionEnabled(false);
  EXPECT_EQ(root->hitTest({55, 145}), root) << "and so does its whole subtree";

  // Subviews outside their parent's bounds are not reached, even when drawn.
  panel->setUserInteractionEnabled(true);
  auto outside = addView(panel, {190, 0, 50, 50});
  // `outside` spans panel x 190..240, but the panel is only 200 wide. (230, 110) is panel-local
  // (220, 10), past the panel's bounds, so it reaches the root. (205, 110) is panel-local (195,
  // 10), inside both the panel and `outside`.
  EXPECT_EQ(root->hitTest({10 + 220, 110}), root);
  EXPECT_EQ(root->hitTest({10 + 195, 110}), outside);
}

TEST(View, ConvertsPointsThroughFramesAndScrolledBounds) {
  fstest::Harness h;
  auto window = h.window();
  auto a = addView(window, {10, 20, 300, 400});
  auto b = addView(a, {5, 5, 100, 100});
  // (1, 2) plus b's origin (5, 5) plus a's origin (10, 20) gives (16, 27).
  EXPECT_EQ(b->convertPoint({1, 2}, nullptr), (Point{16, 27}));
  EXPECT_EQ(b->convertPointFrom({16, 27}, nullptr), (Point{1, 2}));
  EXPECT_EQ(a->convertPoint({0, 0}, b.get()), (Point{-5, -5}));
  // A bounds origin (a scrolled view) moves the content up.
  a->setBounds({0, 50, 300, 400});
  // b's (0, 0) is a-local (5, 5). Subtracting a's bounds origin (0, 50) gives (5, -45), and adding
  // a's frame origin (10, 20) gives (15, -25).
  EXPECT_EQ(b->convertPoint({0, 0}, nullptr), (Point{15, -25}));
  EXPECT_EQ(window->hitTest({20, 30}), b) << "(5, 55) in the scrolled view";
  EXPECT_EQ(b->window(), window);
  EXPECT_EQ(std::make_shared<View>()->window(), nullptr);
}

TEST(View, AutoresizingAndLayoutOnResize) {
  fstest::Harness h;
  auto parent = std::make_shared<CountingView>(Rect{0, 0, 300, 200});
  auto fill = addView(parent, {10, 10, 280, 180});
  fill->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  auto pinnedRight = addView(parent, {250, 10, 40, 40});
  pinnedRight->setAutoresizingMask(Autoresizing::FlexibleLeftMargin);
  auto centred = addView(parent, {100, 50, 100, 100});
  centred->setAutoresizingMask(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleRightMargin);
  auto fixed = addView(parent, {0, 0, 10, 10});

  // Flushes any pending layout first, so `before` counts only what the resize causes.
  parent->layoutIfNeeded();
  const int before = parent->layouts;
  parent->setFrame({0, 0, 400, 300});
  // The parent grows by 100 each way. `fill` takes all of it, `pinnedRight` moves by 100 (250 to
  // 350), `centred` splits it into 50 per margin (100 to 150), and `fixed` keeps its frame.
  EXPECT_EQ(fill->frame(), (Rect{10, 10, 380, 280}));
  EXPECT_EQ(pinnedRight->frame(), (Rect{350, 10, 40, 40}));
  EXPECT_EQ(centred->frame(), (Rect{150, 50, 100, 100}));
  EXPECT_EQ(fixed->frame(), (Rect{0, 0, 10, 10}));

  parent->layoutIfNeeded();
  EXPECT_EQ(parent->layouts, before + 1) << "a resize lays out once";
  parent->setFrame({5, 5, 400, 300});
  parent->layoutIfNeeded();
  EXPECT_EQ(parent->layouts, before + 1) << "a move alone does not";
}

TEST(View, TreeOperationsAndTags) {
  fstest::Harness h;
  auto root = std::make_shared<View>();
  auto a = addView(root, {});
  auto b = addView(root, {});
  auto c = std::make_shared<View>();
  c->setTag(7);
  b->addSubview(c);
  EXPECT_EQ(root->viewWithTag(7), c);
  EXPECT_EQ(root->viewWithTag(8), nullptr);
  // `c` leaves `b` and goes just below `a` in the root, giving the order c, a, b.
  root->insertSubviewBelow(c, a);
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{c, a, b}));
  EXPECT_TRUE(b->subviews().empty());
  root->bringSubviewToFront(c);
  EXPECT_EQ(root->subviews().back(), c);
  // `c` is already inside `root`, so making `root` a subview of `c` would close a loop. The call
  // leaves both trees unchanged.
  c->addSubview(root);  // a cycle is refused
  EXPECT_TRUE(c->subviews().empty());
  c->removeFromSuperview();
  EXPECT_EQ(c->superview(), nullptr);
  EXPECT_EQ(root->subviews().size(), 2u);
}

TEST(View, DrawsBackgroundCornersBorderClippingAndAlpha) {
  fstest::Harness h;
  auto root = std::make_shared<View>(Rect{0, 0, 100, 100});
  root->setBackgroundColor(Color::white());
  auto box = addView(root, {10, 10, 60, 60});
  box->setBackgroundColor(Color::rgb255(255, 0, 0));
  box->setCornerRadius(20);
  box->setClipsToBounds(true);
  box->setBorderWidth(2);
  box->setBorderColor(Color::black());
  auto spill = addView(box, {30, 30, 60, 60});  // reaches outside the box
  spill->setBackgroundColor(Color::rgb255(0, 0, 255));
  auto faded = addView(root, {80, 0, 20, 20});
  faded->setBackgroundColor(Color::black());
  faded->setAlpha(0.5);

  const Image img = qt::renderView(*root, 2);
  // Rendering is at scale 2, so each point is doubled to a pixel index.
  auto at = [&](double x, double y) { return img.pixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2)); };
  EXPECT_EQ(at(40, 30).red255(), 255);                  // inside the box
  // (11, 11) is inside the box's square corner but outside its radius-20 rounding.
  EXPECT_EQ(at(11, 11), Color::white()) << "the rounded corner is cut away";
  // `spill` covers window 40..100, so (60, 60) is inside both it and the box.
  EXPECT_EQ(at(60, 60).blue255(), 255);                 // the child, inside the box
  // (80, 80) lies in `spill` but past the box's edge at 70, so clipping leaves the root's white
  // showing.
  EXPECT_EQ(at(80, 80), Color::white()) << "the child is clipped to the box";
  // The 2-point border covers y 10..12 along the box's top, so black is drawn over the red there.
  EXPECT_LT(at(40, 10.5).red255(), 60) << "the border is drawn over the edge";
  // Half-alpha black over white is about 255 / 2, which is 128.
  EXPECT_NEAR(at(90, 10).red255(), 128, 3) << "half-transparent black over white";
}

TEST(Label, LaysTextOutByItsSettings) {
  fstest::Harness h;
  Label label;
  label.setFont(Font::named("Verdana", 12));
  label.setText("姓名:张三 员工编号:007");
  // A zero size asks for the unconstrained size, which is one line tall and rounded up.
  const Size one = label.sizeThatFits({0, 0});
  EXPECT_EQ(one.height, std::ceil(label.font().lineHeight()));
  label.setNumberOfLines(0);
  // `numberOfLines` 0 sets no line limit, so text wrapped at width 60 takes several lines.
  EXPECT_GT(label.sizeThatFits({60, 0}).height, one.height);
  label.setNumberOfLines(2);
  // A limit of two lines caps the wrapped height at two line heights, rounded up.
  EXPECT_EQ(label.sizeThatFits({60, 0}).height, std::ceil(2 * label.font().lineHeight()));
  // Text sits vertically centred in the label.
  label.setNumberOfLines(1);
  label.setFrame({0, 0, 300, 40});
  const Rect r = label.textRectForBounds(label.bounds());
  EXPECT_NEAR(r.midY(), 20, 1);
  EXPECT_FALSE(label.isUserInteractionEnabled());
}

// --- buttons ---

namespace {
struct ControlLog {
  std::vector<std::string> events;
  // Registers one action per event, with no target, appending that event's name. The actions
  // capture `this`, so the log must outlive any event sent to the control.
  void watch(const std::shared_ptr<Control>& c) {
    const std::pair<unsigned, const char*> names[] = {
        {ControlEvent::TouchDown, "down"},           {ControlEvent::TouchUpInside, "up-inside"},
        {ControlEvent::TouchUpOutside, "up-outside"}, {ControlEvent::TouchDragInside, "drag-inside"},
        {ControlEvent::TouchDragOutside, "drag-outside"}, {ControlEvent::TouchDragExit, "exit"},
        {ControlEvent::TouchDragEnter, "enter"},     {ControlEvent::TouchCancel, "cancel"}};
    for (auto [event, name] : names) {
      std::string n = name;
      c->addTarget({}, [this, n](Control&) { events.push_back(n); }, event);
    }
  }
};
}  // namespace

TEST(Button, TitlesAndImagesFallBackToNormalByState) {
  fstest::Harness h;
  Button b;
  Image normal = qt::renderView(*std::make_shared<View>(Rect{0, 0, 10, 10}), 1);
  Image down = qt::renderView(*std::make_shared<View>(Rect{0, 0, 20, 20}), 1);
  // Images are set for the normal, highlighted and selected states, the title only for normal, and
  // the title colour only for disabled. Each lookup below falls back to the normal value where its
  // state has none.
  b.setImage(normal, ControlState::Normal);
  b.setImage(down, ControlState::Highlighted);
  b.setImage(down, ControlState::Selected);
  b.setTitle("录音", ControlState::Normal);
  b.setTitleColor(Color::black(), ControlState::Disabled);

  EXPECT_EQ(b.currentImage(), normal);
  b.setHighlighted(true);
  EXPECT_EQ(b.currentImage(), down);
  b.setHighlighted(false);
  b.setSelected(true);
  EXPECT_EQ(b.currentImage(), down);
  EXPECT_EQ(b.currentTitle(), "录音") << "no selected title: the normal one";
  b.setSelected(false);
  b.setEnabled(false);
  EXPECT_EQ(b.currentImage(), normal);
  EXPECT_EQ(b.currentTitleColor(), Color::black());
  // With highlight and selection cleared, disabled is the only state left.
  EXPECT_EQ(b.state(), ControlState::Disabled);
}

TEST(Button, EdgeInsetsPlaceImageAndTitle) {
  fstest::Harness h;
  auto b = std::make_shared<Button>(Rect{0, 0, 44, 44});
  Image img = qt::renderView(*std::make_shared<View>(Rect{0, 0, 44, 44}), 2);
  b->setImage(img, ControlState::Normal);
  // Drawn at half size against the left edge: the inset area is 22 x 22 at (0, 11).
  b->setImageEdgeInsets({11, 0, 11, 22});
  EXPECT_EQ(b->imageRectForBounds(b->bounds()), (Rect{0, 11, 22, 22}));
  b->setImageEdgeInsets({11, 22, 11, 0});
  EXPECT_EQ(b->imageRectForBounds(b->bounds()), (Rect{22, 11, 22, 22}));
  b->layoutIfNeeded();
  // After layout, the image view's frame takes the rect the insets give.
  EXPECT_EQ(b->imageView()->frame(), (Rect{22, 11, 22, 22}));

  // Image and title side by side, centred together; insets move each.
  auto t = std::make_shared<Button>(Rect{0, 0, 200, 40});
  Image small = qt::renderView(*std::make_shared<View>(Rect{0, 0, 20, 20}), 2);
  t->setImage(small, ControlState::Normal);
  t->setTitle("Title", ControlState::Normal);
  const Rect ir = t->imageRectForBounds(t->bounds());
  const Rect tr = t->titleRectForBounds(t->bounds());
  // The image's right edge meets the title's left edge, and the margins either side of the pair
  // are equal, so the two are centred together.
  EXPECT_DOUBLE_EQ(ir.maxX(), tr.minX());
  EXPECT_NEAR(ir.minX() - 0, 200 - tr.maxX(), 0.01);
  t->setTitleEdgeInsets({0, 10, 0, 0});
  // A left title inset of 10 narrows the area by 10, and re-centring in it moves the title by half
  // of that, 5.
  EXPECT_DOUBLE_EQ(t->titleRectForBounds(t->bounds()).minX(), tr.minX() + 5);
}

TEST(Button, TouchesSendControlEventsThroughTheWindow) {
  fstest::Harness h;
  auto window = h.window();
  auto b = std::make_shared<Button>(Rect{100, 100, 80, 40}, ButtonType::System);
  b->setTitle("OK", ControlState::Normal);
  window->addSubview(b);
  ControlLog log;
  log.watch(b);

  ASSERT_TRUE(h.tap(b));
  EXPECT_EQ(log.events, (std::vector<std::string>{"down", "up-inside"}));
  EXPECT_FALSE(b->isHighlighted());

  // Dragging far away and back, then lifting outside the touch slop.
  log.events.clear();
  h.touchDown({140, 120});
  EXPECT_TRUE(b->isHighlighted());
  // The button spans y 100..140. 150 is 10 points below it but within the touch slop, so the drag
  // still counts as inside.
  h.touchMove({140, 150});   // still within the slop
  h.touchMove({140, 300});   // out
  EXPECT_FALSE(b->isHighlighted());
  h.touchMove({140, 125});   // back in
  h.touchMove({140, 400});
  h.touchUp({140, 400});
  // Each crossing is reported as a drag event followed by exit or enter. Lifting at y 400 is
  // outside, so the touch ends with up-outside.
  EXPECT_EQ(log.events, (std::vector<std::string>{"down", "drag-inside", "drag-outside", "exit", "drag-inside",
                                                  "enter", "drag-outside", "exit", "up-outside"}));

  // A cancelled touch (the system takes it away) is a cancel, not an up.
  log.events.clear();
  h.touchDown({140, 120});
  h.touchCancel();
  EXPECT_EQ(log.events, (std::vector<std::string>{"down", "cancel"}));

  // Disabled: touches pass through to what is under it.
  log.events.clear();
  b->setEnabled(false);
  // A disabled button takes no touches, so hit testing passes it over to the window, and no events
  // reach the log.
  EXPECT_EQ(window->hitTest({140, 120}), window);
  h.touchDown({140, 120});
  h.touchUp({140, 120});
  EXPECT_TRUE(log.events.empty());
}

TEST(Button, ActionsStopWhenTheirTargetDies) {
  fstest::Harness h;
  auto b = std::make_shared<Button>();
  auto target = std::make_shared<int>(0);
  int calls = 0;
  b->addTarget(target, [&](Control&) { ++calls; }, ControlEvent::TouchUpInside);
  b->sendActionsForControlEvents(ControlEvent::TouchUpInside);
  // Once the target is gone, the test expects the action not to run and to be dropped from the
  // button.
  target.reset();
  b->sendActionsForControlEvents(ControlEvent::TouchUpInside);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(b->actionCount(ControlEvent::TouchUpInside), 0);
}

TEST(View, SettingTheValueAViewAlreadyHasNeitherLaysOutNorRepaints) {
  fstest::Harness h;
  auto label = std::make_shared<Label>(Rect{0, 0, 100, 20});
  auto button = std::make_shared<Button>(Rect{0, 0, 100, 44});
  // Each case sets a value twice: the first changes what is shown, the second must not.
  const struct {
    const char* name;
    std::function<void()> set;
  } cases[] = {
      {"background", [&] { label->setBackgroundColor(Color::hex(0x2f86d0)); }},
      {"border", [&] { label->setBorderWidth(1); }},
      {"font", [&] { label->setFont(Font::named("Verdana", 16)); }},
      {"text colour", [&] { label->setTextColor(Color::hex(0x959595)); }},
      {"alignment", [&] { label->setTextAlignment(TextAlignment::Right); }},
      {"title", [&] { button->setTitle("登 录", ControlState::Normal); }},
      {"title colour", [&] { button->setTitleColor(Color::hex(0x7c7c7c), ControlState::Highlighted); }},
      {"insets", [&] { button->setImageEdgeInsets({6.5, 11, 6.5, 11}); }},
  };
  // Each setter should bump the display generation the first time it changes a value and leave it
  // alone when it sets the same value again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = displayGeneration();
    c.set();
    const auto changed = displayGeneration();
    EXPECT_NE(changed, before);
    c.set();
    EXPECT_EQ(displayGeneration(), changed);
  }
  // An empty title for a state is a value of its own: it hides the normal title there.
  button->setTitle("", ControlState::Highlighted);
  button->setHighlighted(true);
  EXPECT_EQ(button->currentTitle(), "");
}

// A layer shadow: the view's drawing in the shadow colour, moved by the offset, softened by
// the radius and drawn at the opacity, under the view.
TEST(View, LayerShadowsDrawUnderTheViewAtTheirOffset) {
  struct Case {
    const char* name;
    double radius, opacity;
    double alphaInShadow;  // just outside the view's corner, inside the offset shadow
    bool soft;             // partly covered a few points beyond the hard shadow's edge
  };
  // The child spans 20..60 and its shadow is offset by 5 to 25..65. (62, 62) is just outside the
  // child and inside the shadow, so it reads the shadow's own opacity. An `alphaInShadow` of -1
  // skips that check for the blurred case. (67, 40) lies 2 points past the hard shadow's edge, so
  // only the blur reaches it.
  for (const Case c : {Case{"hard", 0, 1, 1, false}, Case{"half", 0, 0.5, 0.5, false}, Case{"soft", 3, 1, -1, true}}) {
    fstest::Harness h;
    auto parent = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto child = addView(parent, {20, 20, 40, 40});
    child->setBackgroundColor(Color::hex(0xcc0000));
    child->setLayerShadowColor(Color::black());
    child->setLayerShadowOffset({5, 5});
    child->setLayerShadowRadius(c.radius);
    child->setLayerShadowOpacity(c.opacity);
    const Image img = qt::renderView(*parent, 1);
    // 0xcc is 204: the opaque child is drawn over its own shadow.
    EXPECT_EQ(img.pixelAt(40, 40).red255(), 204) << c.name << ": the view covers its shadow";
    EXPECT_EQ(img.pixelAt(40, 40).a, 1) << c.name;
    if (c.alphaInShadow >= 0) {
      EXPECT_NEAR(img.pixelAt(62, 62).a, c.alphaInShadow, 0.01) << c.name;
      EXPECT_EQ(img.pixelAt(62, 62).red255(), 0) << c.name;
    }
    // The offset moves the shadow down and right, so (17, 17), above and left of the child, stays
    // clear.
    EXPECT_TRUE(img.pixelAt(17, 17).isClear()) << c.name << ": nothing on the far side";
    const double beyond = img.pixelAt(67, 40).a;
    if (c.soft) EXPECT_GT(beyond, 0.0) << c.name;
    else EXPECT_EQ(beyond, 0.0) << c.name;
  }
  // The default: no shadow at all.
  fstest::Harness h;
  auto parent = std::make_shared<View>(Rect{0, 0, 100, 100});
  auto child = addView(parent, {20, 20, 40, 40});
  child->setBackgroundColor(Color::hex(0xcc0000));
  EXPECT_FALSE(child->hasLayerShadow());
  EXPECT_TRUE(qt::renderView(*parent, 1).pixelAt(62, 62).isClear());
}

TEST(View, ALabelsShadowFollowsItsGlyphsAndAShadowRepaintsWhereItFalls) {
  fstest::Harness h;
  auto parent = std::make_shared<View>(Rect{0, 0, 100, 40});
  auto label = std::make_shared<Label>(Rect{0, 0, 100, 40});
  label->setText("I");
  label->setFont(Font::systemFont(30));
  label->setTextAlignment(TextAlignment::Center);
  label->setTextColor(Color::white());
  label->setLayerShadowColor(Color::black());
  label->setLayerShadowOffset({0, 0});
  label->setLayerShadowRadius(2);
  label->setLayerShadowOpacity(1);
  parent->addSubview(label);
  const Image img = qt::renderView(*parent, 2);
  // At scale 2, pixel (10, 40) is point (5, 20), beside the glyph. The label's clear background
  // casts no shadow there.
  EXPECT_TRUE(img.pixelAt(10, 40).isClear()) << "a clear background casts nothing";
  // Beside the letter's stem: the glow around the glyph.
  int shaded = 0;
  // Pixels 60..140 on row 40 are points 30..70 across the middle. The glyph is white, so a dark
  // pixel with some alpha can only be its shadow.
  for (int x = 60; x < 140; ++x)
    if (img.pixelAt(x, 40).a > 0 && img.pixelAt(x, 40).red255() < 128) ++shaded;
  EXPECT_GT(shaded, 0);

  h.window()->addSubview(parent);
  takeDisplayDamage();
  auto box = std::make_shared<View>(Rect{200, 200, 20, 20});
  h.window()->addSubview(box);
  // Drains the damage from adding `parent` and `box`, so the next take holds only what the shadow
  // changes cause.
  takeDisplayDamage();
  box->setLayerShadowOffset({0, 30});
  box->setLayerShadowOpacity(1);
  const DisplayDamage damage = takeDisplayDamage();
  Rect covered;
  for (const Rect& r : damage.rects) covered = covered.isEmpty() ? r : covered.unionWith(r);
  // With opacity 1 and an offset of 30, the 20 x 20 box's shadow falls at (200, 230), and the
  // union of the damage rects must include it.
  EXPECT_TRUE(damage.everything || covered.containsRect(Rect{200, 230, 20, 20}));
}
