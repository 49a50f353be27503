// The toolkit's small views: runs of text, the side-menu cell, the picture overlay and the
// custom tab item, with pictures of them.
#include <gtest/gtest.h>

#include <cmath>

#include "Toolkit/SmallWidgets.h"
#include "platform/foundation/notification_center.h"
#include "platform/qt/render.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Lays the view out first, because the run labels only exist after layout. Only Label subviews are
// kept, in subview order, and the tests take that order as the order of the runs in the text.
std::vector<std::shared_ptr<Label>> runLabels(MultiTextView& v) {
  v.layoutIfNeeded();
  std::vector<std::shared_ptr<Label>> out;
  for (const auto& s : v.subviews())
    if (auto l = std::dynamic_pointer_cast<Label>(s)) out.push_back(l);
  return out;
}

// A made-up photograph: sky, a field and a caption, 240 x 160.
Image samplePicture() {
  // Renders a 240 by 160 view at a scale of 2. ClickImage expects the resulting picture to show at
  // 240 by 160 points, which is its own size.
  auto v = std::make_shared<View>(Rect{0, 0, 240, 160});
  v->setBackgroundColor(Color::hex(0x7fb8e8));
  auto field = std::make_shared<View>(Rect{0, 100, 240, 60});
  field->setBackgroundColor(Color::hex(0x5c9e3a));
  v->addSubview(field);
  auto sun = std::make_shared<View>(Rect{170, 20, 40, 40});
  sun->setBackgroundColor(Color::hex(0xffd24a));
  sun->setCornerRadius(20);
  v->addSubview(sun);
  auto caption = std::make_shared<Label>(Rect{10, 120, 220, 30});
  caption->setText("门店外景 3月10日");
  caption->setTextColor(Color::white());
  v->addSubview(caption);
  return qt::renderView(*v, 2);
}

}  // namespace

// Alignment type 32 puts the runs on the left, 33 centres them, 34 puts them on the right, and any
// other value puts them on the left. The settings list is matched to the runs by position. An
// entry that is not a Setting, or a key whose value has the wrong type, leaves that run with the
// 16-point system font in black.
TEST(MultiTextView, RunsSideBySideAlignedAsAWhole) {
  const Font big = Font::boldSystemFont(20);
  const Color red = Color::hex(0xd03030);
  struct Case {
    const char* name;
    int type;
    std::vector<std::any> settings;
    std::vector<Font> fonts;
    std::vector<Color> colours;
  };
  const std::vector<Case> cases = {
      {"no settings, left", 32, {}, {Font::systemFont(16), Font::systemFont(16)}, {Color::black(), Color::black()}},
      {"centred", 33, {}, {Font::systemFont(16), Font::systemFont(16)}, {Color::black(), Color::black()}},
      {"right", 34, {}, {Font::systemFont(16), Font::systemFont(16)}, {Color::black(), Color::black()}},
      {"any other type aligns left", 7, {}, {Font::systemFont(16), Font::systemFont(16)},
       {Color::black(), Color::black()}},
      {"colour only keeps the default font; no dictionary is ignored", 32,
       {MultiTextView::Setting{{"Color", red}}, std::any(5)},
       {Font::systemFont(16), Font::systemFont(16)},
       {red, Color::black()}},
      {"font and colour; a wrong value is a default", 32,
       {std::any(5), MultiTextView::Setting{{"Font", big}, {"Color", std::string("red")}}},
       {Font::systemFont(16), big},
       {Color::black(), Color::black()}},
  };
  for (const auto& c : cases) {
    fstest::Harness h;
    // The frame is 300.5 wide, but the expected spare width below starts from 300, so the layout
    // uses the truncated width of the view.
    auto v = std::make_shared<MultiTextView>(Rect{0, 0, 300.5, 40});
    v->setAlignmentType(c.type);
    v->setShowText(std::any(std::string("订单|已付款")), std::any(c.settings));
    auto labels = runLabels(*v);
    ASSERT_EQ(labels.size(), 2u) << c.name;
    const Size s0 = c.fonts[0].measure("订单"), s1 = c.fonts[1].measure("已付款");
    // Only the first run's width is truncated before it is added, then the sum is truncated. For
    // example, widths 32.4 and 48.7 give trunc(32 + 48.7) = 80, which leaves 220 spare, and
    // centring then starts at x 110.
    const double total = std::trunc(std::trunc(s0.width) + s1.width);
    const double spare = 300 - total;
    const double x0 = c.type == 34 ? spare : c.type == 33 ? std::trunc(spare / 2) : 0;
    const double tallest = std::max(s0.height, s1.height);
    EXPECT_EQ(labels[0]->text(), "订单");
    EXPECT_EQ(labels[1]->text(), "已付款");
    // The vertical offset is trunc((tallest + 40 - 2h) / 2), which is the run centred in the
    // 40-point height and moved down by half of (tallest - h). With tallest 24 and h 19, that is
    // trunc(26 / 2) = 13. The width and height are the unrounded measured size.
    EXPECT_EQ(labels[0]->frame(), (Rect{x0, std::trunc((tallest + 40 - 2 * s0.height) / 2), s0.width, s0.height}))
        << c.name;
    // The second run starts where the first one ends, and that sum is truncated as well.
    EXPECT_EQ(labels[1]->frame().x(), std::trunc(x0 + s0.width)) << c.name;
    EXPECT_EQ(labels[1]->frame().y(), std::trunc((tallest + 40 - 2 * s1.height) / 2)) << c.name;
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(labels[i]->font().pointSize(), c.fonts[i].pointSize()) << c.name;
      EXPECT_EQ(labels[i]->textColor(), c.colours[i]) << c.name;
      // Each label centres its text within its own frame, whatever the alignment type.
      EXPECT_EQ(labels[i]->textAlignment(), TextAlignment::Center);
    }
  }
}

// The defaults are alignment 32 and a clear background. Only a string text together with a
// settings list takes effect. A Setting passed on its own, or text that is not a string, is
// ignored, so "a|b" and its two labels stay.
TEST(MultiTextView, SettingsThatAreNoListChangeNothing) {
  fstest::Harness h;
  auto v = std::make_shared<MultiTextView>(Rect{0, 0, 300, 40});
  EXPECT_EQ(v->alignmentType(), 32);
  EXPECT_TRUE(v->backgroundColor().isClear());
  v->setShowText(std::any(std::string("a|b")), std::any(std::vector<std::any>{}));
  v->setShowText(std::any(std::string("c|d|e")), std::any(MultiTextView::Setting{}));
  v->setShowText(std::any(42), std::any(std::vector<std::any>{}));
  EXPECT_EQ(v->showText(), "a|b");
  EXPECT_EQ(runLabels(*v).size(), 2u);
  // An empty string measures to zero in both directions.
  EXPECT_EQ(MultiTextView::getStringSizeByFont(Font::systemFont(16), ""), (Size{0, 0}));
}

// The 17 by 17 icon sits at x 10 and is centred in the 50-point height: (50 - 17) / 2 = 16.5. Both
// texts start at 37, which is 10 + 17 + 10.
TEST(LeftCell, IconAtTheLeftTextsFromThirtySevenAndTwoHundredWide) {
  fstest::Harness h;
  auto cell = std::make_shared<LeftCell>(TableViewCellStyle::Subtitle, "menu");
  cell->setFrame({0, 0, 320, 50});
  cell->imageView()->setImage(Image::named("telicon.png"));
  cell->textLabel()->setText("我的客户");
  cell->detailTextLabel()->setText("12 位");
  h.window()->addSubview(cell);
  h.window()->layoutIfNeeded();
  EXPECT_EQ(cell->imageView()->frame(), (Rect{10, 16.5, 17, 17}));
  EXPECT_EQ(cell->imageView()->contentMode(), ContentMode::ScaleAspectFit);
  EXPECT_EQ(cell->textLabel()->frame().x(), 37);
  EXPECT_EQ(cell->detailTextLabel()->frame().x(), 37);
  EXPECT_TRUE(cell->textLabel()->backgroundColor().isClear());
  // The 320-point frame that was set is narrowed to 200 once the cell is laid out.
  EXPECT_EQ(cell->frame(), (Rect{0, 0, 200, 50}));
}

// The thumb's rectangle becomes defaultRect, the place the picture grows from and flies back to.
// Here it equals the thumb's frame, because the screen sits at the window's origin.
TEST(ClickImage, GrowsFromTheTappedSpotZoomsByPinchAndFliesBack) {
  fstest::Harness h;
  auto screen = std::make_shared<View>(Rect{0, 0, 320, 568});
  h.window()->addSubview(screen);
  auto thumb = std::make_shared<View>(Rect{20, 300, 60, 40});
  screen->addSubview(thumb);
  auto overlay = ClickImage::initWithFrame({0, 0, 320, 568});
  screen->addSubview(overlay);
  const Image picture = samplePicture();
  overlay->showImage(*thumb, picture);
  auto pictureView = overlay->imageView();
  ASSERT_TRUE(pictureView);
  EXPECT_EQ(overlay->defaultRect(), (Rect{20, 300, 60, 40}));
  EXPECT_EQ(pictureView->tag(), 1);
  // Shown (animations end at once): the picture at its own size, centred on the screen.
  EXPECT_EQ(pictureView->convertRect(pictureView->bounds(), nullptr), (Rect{40, 204, 240, 160}));
  EXPECT_TRUE(overlay->gestureRecognizers().size() == 1) << "the pinch comes when the growing ends";
  h.advance(0.3);
  // The pinch recogniser is only added once the 0.3-second growing animation is over.
  ASSERT_EQ(overlay->gestureRecognizers().size(), 2u);

  // A pinch to twice the span; when it ends the applied scale starts over, so the second
  // pinch scales from the picture's current size.
  ASSERT_TRUE(h.pinch(overlay, {160, 284}, 80, 160));
  // lastScale goes back to 1 when each pinch ends. Because of that, the second pinch multiplies
  // the transform by the same factor again, giving once × once.
  EXPECT_EQ(overlay->lastScale(), 1);
  const double once = pictureView->transform().a;
  EXPECT_GT(once, 1.5);
  ASSERT_TRUE(h.pinch(overlay, {160, 284}, 80, 160));
  EXPECT_NEAR(pictureView->transform().a, once * once, 1e-9);
  EXPECT_EQ(overlay->myScrollView()->frame().width(), 320) << "the zoom area stops at the screen";

  // A tap flies the picture back and the overlay goes once that is over.
  pictureView->setTransform(AffineTransform::identity());
  // A tap anywhere on the overlay starts the fly-back to defaultRect.
  h.touchDown({160, 100});
  h.touchUp({160, 100});
  EXPECT_EQ(pictureView->convertRect(pictureView->bounds(), nullptr), overlay->defaultRect());
  EXPECT_TRUE(overlay->superview());
  // The overlay only leaves its superview after the 0.3-second duration has passed.
  h.advance(0.3);
  EXPECT_FALSE(overlay->superview());
}

TEST(ClickImage, RecognisesTogetherWithAllButPans) {
  fstest::Harness h;
  auto overlay = ClickImage::initWithFrame({0, 0, 320, 568});
  TapGestureRecognizer tap;
  PinchGestureRecognizer pinch;
  PanGestureRecognizer pan;
  // Every pair of recognisers may recognise together except pairs that involve a pan.
  EXPECT_TRUE(overlay->gestureRecognizerShouldRecognizeSimultaneouslyWith(pinch, tap));
  EXPECT_FALSE(overlay->gestureRecognizerShouldRecognizeSimultaneouslyWith(pinch, pan));
  EXPECT_EQ(overlay->duration(), 0.3);
}

// With a screen to click to, the picture fades into the full screen and the nearest screen
// holding the overlay presents that screen, once.
TEST(ClickImage, PresentsItsScreenOnceFromTheNearestScreen) {
  // With a screen set to click to, the picture starts invisible at full-screen size, and fakeImage
  // holds what is shown in its place.
  fstest::Harness h;
  class Counted : public ViewController {
   public:
    // Counts viewDidAppear calls, so the test can show that the detail screen is presented only
    // once.
    int appeared = 0;
    void viewDidAppear(bool) override { ++appeared; }
  };
  auto home = std::make_shared<ViewController>();
  auto nav = std::make_shared<NavigationController>(home);
  h.showRoot(nav);
  auto detail = std::make_shared<Counted>();
  auto thumb = std::make_shared<View>(Rect{20, 100, 60, 40});
  home->view()->addSubview(thumb);
  auto overlay = ClickImage::initWithFrame({0, 0, 320, 568});
  overlay->setClickToViewController(detail);
  home->view()->addSubview(overlay);
  overlay->showImage(*thumb, samplePicture());
  EXPECT_EQ(overlay->imageView()->alpha(), 0);
  EXPECT_EQ(overlay->imageView()->convertRect(overlay->imageView()->bounds(), nullptr), (Rect{0, 0, 320, 568}));
  EXPECT_FALSE(overlay->fakeImage().isNull());
  // Nothing is presented at 0.3 seconds. The presentation comes 0.15 seconds later, after the fade
  // into the full screen.
  h.advance(0.3);
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  h.advance(0.15);
  EXPECT_EQ(nav->presentedViewController(), detail);
  EXPECT_EQ(detail->appeared, 1);
  // The view holding the overlay resolves to the home screen, which is the nearest screen that can
  // present the detail screen.
  EXPECT_EQ(home->view()->viewController(), home);
}

// The last argument of setTitle becomes the tag and sets the position: x = 80 × 2 = 160 in an 80
// by 44 frame. The highlight and the icon are found by fixed tags.
TEST(TapTabBarItemView, ATouchAnnouncesTheItemAndHighlightsIt) {
  fstest::Harness h;
  auto item = std::make_shared<TapTabBarItemView>();
  item->setTitle("客户", "telicon.png", "msgicon.png", 2);
  h.window()->addSubview(item);
  EXPECT_EQ(item->frame(), (Rect{160, 0, 80, 44}));
  EXPECT_EQ(item->tag(), 2);
  auto highlight = item->viewWithTag(TapTabBarItemView::kHighlightTag);
  auto icon = std::dynamic_pointer_cast<ImageView>(item->viewWithTag(TapTabBarItemView::kIconTag));
  ASSERT_TRUE(highlight && icon);
  EXPECT_TRUE(highlight->isHidden());
  EXPECT_EQ(icon->frame(), (Rect{21, 4, 30, 27}));

  std::vector<int> heard;
  // owner is the object the observer is registered under. Each notification's object is expected
  // to hold the item's tag as an int.
  auto owner = std::make_shared<int>(0);
  NotificationCenter::defaultCenter().addObserver(owner, "changetabbarview", [&](const Notification& n) {
    heard.push_back(std::any_cast<int>(n.object));
  });
  // A finger that slides off before lifting selects nothing.
  h.touchDown({200, 22});
  // A finger that slides to y 200 has left the 44-point item before it lifts.
  h.touchMove({200, 200});
  h.touchUp({200, 200});
  EXPECT_TRUE(heard.empty());
  // A completed tap posts the tag once, shows the highlight and highlights the icon.
  ASSERT_TRUE(h.tap(item));
  EXPECT_EQ(heard, (std::vector<int>{2}));
  EXPECT_FALSE(highlight->isHidden());
  EXPECT_TRUE(icon->isHighlighted());
}

// docs/screens/widgets/multi-text.png and click-image.png are copies of these pictures.
TEST(SmallWidgets, Screenshots) {
  // Each block builds one screen, adds it to the window and saves a 640-pixel-wide screenshot,
  // which is the 320-point window at a scale of 2.
  fstest::Harness h;
  {
    auto screen = std::make_shared<View>(Rect{0, 0, 320, 568});
    screen->setBackgroundColor(Color::white());
    h.window()->addSubview(screen);
    const Color grey = Color::hex(0x7c7c7c), blue = Color::hex(0x1b87e0), red = Color::hex(0xd03030);
    struct Row {
      int type;
      const char* text;
      std::vector<std::any> settings;
    };
    const std::vector<Row> rows = {
        {32, "今日签到|08:52|准时", {MultiTextView::Setting{{"Color", grey}}, MultiTextView::Setting{{"Font", Font::boldSystemFont(20)}, {"Color", blue}}}},
        {33, "本月业绩|¥12,800|↑12%", {MultiTextView::Setting{{"Color", grey}}, MultiTextView::Setting{{"Font", Font::boldSystemFont(22)}}, MultiTextView::Setting{{"Color", red}, {"Font", Font::systemFont(13)}}}},
        {34, "待办|3|项", {MultiTextView::Setting{{"Font", Font::systemFont(14)}}, MultiTextView::Setting{{"Font", Font::boldSystemFont(24)}, {"Color", red}}, MultiTextView::Setting{{"Font", Font::systemFont(14)}}}},
    };
    // The rows sit in boxes 56 points apart, at y 40, 96 and 152, above the menu at 220.
    double y = 40;
    for (const auto& r : rows) {
      auto box = std::make_shared<View>(Rect{15, y, 290, 44});
      box->setBorderColor(Color::hex(0xe0e0e0));
      box->setBorderWidth(1);
      screen->addSubview(box);
      auto v = std::make_shared<MultiTextView>(Rect{10, 0, 270, 44});
      v->setAlignmentType(r.type);
      v->setShowText(std::any(std::string(r.text)), std::any(r.settings));
      box->addSubview(v);
      y += 56;
    }
    auto menu = std::make_shared<View>(Rect{0, 220, 200, 150});
    menu->setBackgroundColor(Color::hex(0x2f3640));
    screen->addSubview(menu);
    const char* entries[][2] = {{"telicon.png", "电话回访"}, {"msgicon.png", "短信通知"}, {"telicon.png", "客户来电"}};
    for (int i = 0; i < 3; ++i) {
      auto cell = std::make_shared<LeftCell>(TableViewCellStyle::Default, "menu");
      // The 320-point width is narrowed to 200 by LeftCell's layout, which matches the menu's
      // width.
      cell->setFrame({0, 50.0 * i, 320, 50});
      cell->setBackgroundColor(Color::clear());
      cell->imageView()->setImage(Image::named(entries[i][0]));
      cell->textLabel()->setText(entries[i][1]);
      cell->textLabel()->setTextColor(Color::white());
      menu->addSubview(cell);
    }
    auto bar = std::make_shared<View>(Rect{0, 524, 320, 44});
    bar->setBackgroundColor(Color::hex(0x2f3640));
    screen->addSubview(bar);
    const char* tabs[][3] = {{"首页", "telicon.png", "telicon.png"}, {"消息", "msgicon.png", "msgicon.png"},
                             {"电话", "telicon.png", "telicon.png"}, {"通知", "msgicon.png", "msgicon.png"}};
    std::shared_ptr<TapTabBarItemView> second;
    for (int i = 0; i < 4; ++i) {
      auto item = std::make_shared<TapTabBarItemView>();
      // The index is the tag, so the four 80-point items sit at x 0, 80, 160 and 240 and fill the
      // bar.
      item->setTitle(tabs[i][0], tabs[i][1], tabs[i][2], i);
      bar->addSubview(item);
      if (i == 1) second = item;
    }
    // Tapping the second item makes its highlight part of the picture.
    ASSERT_TRUE(h.tap(second));
    EXPECT_EQ(Image::fromFile(h.screenshot("multi-text")).pixelWidth(), 640);
    // The first screen is removed, so the second screenshot shows only its own screen.
    screen->removeFromSuperview();
  }
  {
    auto screen = std::make_shared<View>(Rect{0, 0, 320, 568});
    screen->setBackgroundColor(Color::hex(0xf2f2f2));
    h.window()->addSubview(screen);
    auto thumb = std::make_shared<ImageView>(Rect{15, 80, 90, 60});
    const Image picture = samplePicture();
    thumb->setImage(picture);
    screen->addSubview(thumb);
    auto overlay = ClickImage::initWithFrame({0, 0, 320, 568});
    screen->addSubview(overlay);
    // With no screen to click to, the picture grows to its own size. Advancing 0.3 seconds lets
    // that finish before the screenshot.
    overlay->showImage(*thumb, picture);
    h.advance(0.3);
    EXPECT_EQ(Image::fromFile(h.screenshot("click-image")).pixelWidth(), 640);
  }
}
