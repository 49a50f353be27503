// The rating scale: its build, taps, drags with their snapping, setIndex, the delayed
// colouring, the arrow, and the picture of both.
#include <gtest/gtest.h>

#include "Toolkit/JXRatingView.h"
#include "platform/qt/render.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

class RatingListener : public JXRatingViewDelegate {
 public:
  std::vector<unsigned> heard;
  void selectedRating(unsigned position) override { heard.push_back(position); }
};

struct Scale {
  std::shared_ptr<JXRatingView> view = std::make_shared<JXRatingView>();
  std::shared_ptr<RatingListener> listener = std::make_shared<RatingListener>();

  explicit Scale(fstest::Harness& h, unsigned space = 0) {
    view->setSpaceBetweenEachNo(space);
    view->setDelegate(listener);
    view->drawRatingControlWithX(5, 200);
    h.window()->addSubview(view);
  }
  // The states whose text shows the selected colour.
  std::vector<int> chosen() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < view->itemsAry().size(); ++i)
      if (view->itemsAry()[i]->textColor() == view->selectedStateTextColor()) out.push_back(static_cast<int>(i));
    return out;
  }
  double sliderX() const { return view->sliderView()->frame().x(); }
  void placeSlider(double x) {
    Rect f = view->sliderView()->frame();
    f.origin.x = x;
    view->sliderView()->setFrame(f);
  }
};

}  // namespace

TEST(JXRatingView, BuildsFiveStatesOnABarSizedFromItsProperties) {
  struct Case {
    unsigned space;
    double width;
    std::vector<std::string> positions;
    double index1;
  };
  const std::vector<Case> cases = {
      {0, 310, {"0.000000", "62.000000", "124.000000", "186.000000", "248.000000"}, 62},
      {10, 370, {"10.000000", "82.000000", "154.000000", "226.000000", "298.000000"}, 82},
  };
  for (const auto& c : cases) {
    fstest::Harness h;
    Scale s(h, c.space);
    EXPECT_EQ(s.view->frame(), (Rect{5, 200, c.width, 54}));
    EXPECT_EQ(s.view->totalNumberOfRatingViews(), 5u);
    EXPECT_EQ(s.view->containerView()->frame(), (Rect{0, 12, c.width, 30}));
    EXPECT_EQ(s.view->containerView()->cornerRadius(), 15);
    EXPECT_TRUE(s.view->containerView()->hasLayerShadow());
    EXPECT_EQ(s.view->itemsXPositionAry(), c.positions);
    ASSERT_EQ(s.view->itemsAry().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(s.view->itemsAry()[i]->frame().width(), 62);
      EXPECT_EQ(s.view->itemsAry()[i]->text(), JXRatingView::statsArray[i]);
    }
    EXPECT_EQ(s.chosen(), (std::vector<int>{0})) << "无效订单 black, the others white";
    EXPECT_EQ(s.view->itemsAry()[1]->textColor(), Color::white());
    EXPECT_EQ(s.view->sliderView()->frame(), (Rect{static_cast<double>(c.space), 0, 62, 31}));
    s.view->setIndex(1);
    EXPECT_EQ(s.sliderX(), c.index1);
  }
}

TEST(JXRatingView, ATapSlidesToTheStateColoursItHalfASecondLaterAndTellsAtOnce) {
  fstest::Harness h;
  Scale s(h);
  ASSERT_TRUE(h.tap(s.view->itemsAry()[2]));
  EXPECT_EQ(s.sliderX(), 124);
  EXPECT_EQ(s.chosen(), std::vector<int>{}) << "无效订单 turned white at once";
  EXPECT_EQ(s.listener->heard, (std::vector<unsigned>{2}));
  h.advance(0.49);
  EXPECT_EQ(s.chosen(), std::vector<int>{});
  h.advance(0.02);
  EXPECT_EQ(s.chosen(), (std::vector<int>{2}));

  // setIndex: the same move, but nobody is told.
  s.view->setIndex(3);
  EXPECT_EQ(s.sliderX(), 186);
  EXPECT_EQ(s.chosen(), std::vector<int>{});
  h.advance(0.5);
  EXPECT_EQ(s.chosen(), (std::vector<int>{3}));
  EXPECT_EQ(s.listener->heard, (std::vector<unsigned>{2}));
}

// Two quick choices each leave a colouring behind; only the state under the slider ends
// up chosen.
TEST(JXRatingView, QuickSuccessiveChoicesLeaveOneStateChosen) {
  fstest::Harness h;
  Scale s(h);
  ASSERT_TRUE(h.tap(s.view->itemsAry()[2]));
  h.advance(0.2);
  ASSERT_TRUE(h.tap(s.view->itemsAry()[4]));
  h.advance(1);
  EXPECT_EQ(s.chosen(), (std::vector<int>{4}));
  EXPECT_EQ(s.listener->heard, (std::vector<unsigned>{2, 4}));

  s.view->setIndex(1);
  h.advance(0.1);
  s.view->setIndex(3);
  h.advance(1);
  EXPECT_EQ(s.chosen(), (std::vector<int>{3}));
}

// Where a released slider comes to rest: the nearer state, a tie to the right, anything at
// or left of the first state to the first.
TEST(JXRatingView, ReleasedSliderSnapsToTheNearestState) {
  struct Case {
    double releasedAt, restsAt;
    unsigned told;
  };
  for (const Case c : {Case{100, 124, 2}, Case{93, 124, 2}, Case{-20, 0, 0}, Case{30, 0, 0}, Case{31, 62, 1},
                       Case{248, 248, 4}, Case{0, 0, 0}}) {
    fstest::Harness h;
    Scale s(h);
    s.placeSlider(c.releasedAt);
    s.view->calculateAppropriateSelectorXposition(*s.view->sliderView());
    EXPECT_EQ(s.sliderX(), c.restsAt) << "released at " << c.releasedAt;
    EXPECT_EQ(s.chosen(), (std::vector<int>{static_cast<int>(c.told)})) << "released at " << c.releasedAt;
    EXPECT_EQ(s.listener->heard, (std::vector<unsigned>{c.told})) << "released at " << c.releasedAt;
  }
}

TEST(JXRatingView, DraggingTheSliderColoursExactPositionsAndSnapsOnRelease) {
  fstest::Harness h;
  Scale s(h);
  const Point grip = s.view->sliderView()->convertPoint({31, 20}, nullptr);
  // Exactly onto 已提交: chosen at once, before the release.
  h.touchDown(grip);
  h.touchMove({grip.x + 62, grip.y});
  EXPECT_EQ(s.sliderX(), 62);
  EXPECT_EQ(s.chosen(), (std::vector<int>{1}));
  // Half a point short: no colour changes; released there it snaps on to 已提交.
  h.touchMove({grip.x + 61.5, grip.y});
  EXPECT_EQ(s.sliderX(), 61.5);
  EXPECT_EQ(s.chosen(), (std::vector<int>{1}));
  h.touchUp({grip.x + 61.5, grip.y});
  EXPECT_EQ(s.sliderX(), 62);
  EXPECT_EQ(s.listener->heard, (std::vector<unsigned>{1}));

  // A long drag stops with the slider's right edge at the bar's end, and snaps to the last.
  ASSERT_TRUE(h.pan(s.view->sliderView(), {31, 20}, {531, 20}));
  EXPECT_EQ(s.sliderX(), 248);
  EXPECT_EQ(s.listener->heard.back(), 4u);
}

TEST(JXArrow, DrawsItsTriangleUpOrDown) {
  fstest::Harness h;
  const Color fill = Color::hex(0x1b87e0);
  auto down = std::make_shared<JXArrow>(Rect{0, 0, 10, 8}, fill, fill, false);
  EXPECT_EQ(down->corners(), (std::vector<Point>{{0, 0}, {10, 0}, {5, 8}}));
  auto up = std::make_shared<JXArrow>(Rect{0, 0, 10, 8}, fill, fill, true);
  EXPECT_EQ(up->corners(), (std::vector<Point>{{5, 0}, {10, 8}, {0, 8}}));
  EXPECT_TRUE(down->backgroundColor().isClear());
  // At 4 pixels a point: the top middle of a down arrow is filled, its bottom corners are
  // not; the other way round for an up arrow.
  const Image d = qt::renderView(*down, 4), u = qt::renderView(*up, 4);
  auto filled = [&](Color c) {
    return c.a == 1 && c.red255() == fill.red255() && c.green255() == fill.green255() && c.blue255() == fill.blue255();
  };
  EXPECT_TRUE(filled(d.pixelAt(20, 4)));
  EXPECT_TRUE(d.pixelAt(2, 30).isClear());
  EXPECT_TRUE(filled(u.pixelAt(20, 28)));
  EXPECT_TRUE(u.pixelAt(2, 2).isClear());
}

// docs/screens/widgets/rating.png is a copy of this picture.
TEST(JXRatingView, Screenshot) {
  fstest::Harness h;
  auto screen = std::make_shared<View>(Rect{0, 0, 320, 568});
  screen->setBackgroundColor(Color::hex(0xf2f2f2));
  h.window()->addSubview(screen);
  auto title = std::make_shared<Label>(Rect{15, 120, 290, 24});
  title->setText("订单状态");
  title->setFont(Font::named("Verdana", 16));
  screen->addSubview(title);
  Scale s(h);
  s.view->removeFromSuperview();
  s.view->setFrame({5, 185, 310, 54});
  screen->addSubview(s.view);
  s.view->setIndex(2);
  h.advance(0.5);
  auto arrow = std::make_shared<JXArrow>(Rect{149, 250, 22, 14}, Color::rgb255(27, 135, 224), Color::white(), true);
  screen->addSubview(arrow);
  auto down = std::make_shared<JXArrow>(Rect{149, 164, 22, 14}, Color::rgb255(27, 135, 224), Color::white(), false);
  screen->addSubview(down);
  const std::string path = h.screenshot("rating");
  EXPECT_EQ(Image::fromFile(path).pixelWidth(), 640);
}
