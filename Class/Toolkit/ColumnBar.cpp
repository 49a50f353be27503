/*
 * Builds and drives the tab strip. reloadData asks the data source for titles and lays out one
 * button per tab in the scroll view. buttonClicked turns a touch, or selectTabAtIndex's
 * programmatic choice, into a position, an order and a delegate call, and moveToFrame places the
 * marker and the arrow. The caps are refreshed after each rebuild, each scroll and each
 * programmatic choice. Only moveToFrame puts the marker and the arrow into the scroll view, and
 * reloadData removes them with the tabs.
 */
#include "Toolkit/ColumnBar.h"

#include <algorithm>

#include "Toolkit/Palette.h"
#include "platform/graphics/font.h"

using namespace platform;
using namespace platform::ui;

namespace ColumnBarLook {
// A tab is a fixed 160-point button; the next one starts its title's width plus this
// much further on, so short titles overlap their neighbours' empty ends.
constexpr double kTabWidth = 160;
constexpr double kTabGap = 20 + 100;
constexpr double kTitleFontSize = 15;
constexpr Color kTitleColor = Palette::kTertiaryText;  // a1a1a1
constexpr EdgeInsets kImageInsets{10, 0, 10, 0};
// The marker: a line under the chosen tab, near the strip's foot.
constexpr double kMarkerY = 32;
constexpr double kMarkerWidth = 149;
constexpr double kMarkerHeight = 1;
constexpr double kMarkerDuration = 0.5;
// How far past a tab's frame a chosen tab is scrolled into sight, and how far the
// content must lie beyond an edge before its cap shows.
constexpr double kRevealMargin = 25;
constexpr double kCapSlack = 10;
constexpr const char* kArrowUp = "ColumnBar_down";  // the order is up: the arrow points down
constexpr const char* kArrowDown = "ColumnBar_up";
}  // namespace ColumnBarLook

using namespace ColumnBarLook;

ColumnBar::ColumnBar(platform::ConstructionKey<ColumnBar>, const Rect& frame) : ImageView(frame) {}

std::shared_ptr<ColumnBar> ColumnBar::initWithFrame(const Rect& frame) {
  auto bar = std::make_shared<ColumnBar>(platform::ConstructionKey<ColumnBar>{}, frame);
  bar->setUserInteractionEnabled(true);
  const Rect b = bar->bounds();
  bar->scrollView_ = std::make_shared<ScrollView>(b);
  bar->scrollView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  bar->scrollView_->setShowsHorizontalScrollIndicator(false);
  bar->scrollView_->setShowsVerticalScrollIndicator(false);
  bar->scrollView_->setScrollsToTop(false);
  bar->scrollView_->setDelegate(bar->weakAs<ScrollViewDelegate>());
  bar->addSubview(bar->scrollView_);

  const EdgeInsets inset = bar->scrollView_->contentInset();
  // The caps are exactly as wide as the scroll view's content insets, so with zero insets they
  // have no width.
  bar->leftCap_ = std::make_shared<ImageView>(Rect{0, 0, inset.left, b.height()});
  bar->leftCap_->setAutoresizingMask(Autoresizing::FlexibleRightMargin);
  bar->addSubview(bar->leftCap_);
  bar->rightCap_ = std::make_shared<ImageView>(Rect{b.width() - inset.right, 0, inset.right, b.height()});
  bar->rightCap_->setAutoresizingMask(Autoresizing::FlexibleLeftMargin);
  bar->addSubview(bar->rightCap_);

  // The marker and the arrow are made here but stay out of the view tree until the first
  // moveToFrame.
  bar->mover_ = std::make_shared<ImageView>(Rect{0, kMarkerY, kMarkerWidth, kMarkerHeight});
  bar->mover_->setClipsToBounds(true);
  bar->up_ = std::make_shared<ImageView>(Rect{});
  return bar;
}

void ColumnBar::reloadData() {
  // The loop walks a copy of the list because removeFromSuperview changes it; the marker and the
  // arrow go too.
  for (auto v : std::vector(scrollView_->subviews())) v->removeFromSuperview();
  auto ds = dataSource();
  const int count = ds ? ds->numberOfTabsInColumnBar(*this) : 0;
  const Font font = Font::systemFont(kTitleFontSize);
  const double H = bounds().height();
  double x = 0;
  for (int i = 0; i < count; ++i) {
    const std::string title = ds->columnBarTitleForTabAtIndex(*this, i);
    auto button = std::make_shared<Button>(Rect{x, 0, kTabWidth, H}, ButtonType::Custom);
    button->setTitle(title, ControlState::Normal);
    button->titleLabel()->setFont(font);
    button->setTitleColor(kTitleColor, ControlState::Normal);
    button->setImageEdgeInsets(kImageInsets);
    button->addTarget(weak_from_this(), [this](Control& b) { buttonClicked(b); }, ControlEvent::TouchUpInside);
    scrollView_->addSubview(button);
    // Example: with titles 45 and 30 points wide, the tabs start at 0, 165 and 315. The second
    // 160-point button ends at 325, so it overlaps the third by 10.
    x += font.measure(title).width + kTabGap;
  }
  // The content width is the final x, so it ends one gap past the last title and not at the last
  // button's edge.
  scrollView_->setContentSize({x, scrollView_->bounds().height()});
  setupCaps();
}

void ColumnBar::setupCaps() {
  const double W = scrollView_->bounds().width();
  const double C = scrollView_->contentSize().width;
  const double o = scrollView_->contentOffset().x;
  const EdgeInsets inset = scrollView_->contentInset();
  // Example with zero insets, W = 320 and C = 600: at o = 0 the left cap is hidden and the right
  // one shows (600 > 330); at o = 280 the right cap hides too (600 > 610 fails).
  if (C <= W - inset.left - inset.right) {
    leftCap_->setHidden(true);
    rightCap_->setHidden(true);
    return;
  }
  leftCap_->setHidden(!(o > kCapSlack - inset.left));
  rightCap_->setHidden(!(C > W + o + kCapSlack));
}

void ColumnBar::scrollViewDidScroll(ScrollView&) { setupCaps(); }

void ColumnBar::selectTabAtIndex(int index) {
  const auto& views = scrollView_->subviews();
  // This rejects negative positions and positions at or past the end. Once a choice has been made,
  // position 0 is the marker.
  if (index < 0 || static_cast<std::size_t>(index) + 1 > views.size()) return;
  auto keep = self();
  auto v = views[static_cast<std::size_t>(index)];
  const Rect f = v->frame();
  scrollView_->scrollRectToVisible({f.minX() - kRevealMargin, f.minY(), f.width() + 2 * kRevealMargin, f.height()}, true);
  // The flag is set before buttonClicked so the delegate receives true; buttonClicked clears it
  // afterwards.
  isScroll_ = true;
  setupCaps();
  moveToFrame(v->frame(), false);
  buttonClicked(*v);
}

void ColumnBar::buttonClicked(View& tab) {
  auto keep = self();
  const auto& views = scrollView_->subviews();
  const auto it = std::find_if(views.begin(), views.end(), [&](const auto& v) { return v.get() == &tab; });
  if (it == views.end()) return;
  const int p = static_cast<int>(it - views.begin());
  // selectedIndex_ starts at 0. The first touch on the first tab (position 0, before the marker
  // exists) therefore flips the order to true without asking the delegate.
  if (p == selectedIndex_) {
    isUp_ = !isUp_;
  } else {
    selectedIndex_ = p;
    auto d = delegate();
    isUp_ = (d ? d->columnBarIsUpForTabAtIndex(*this, p - 1) : std::nullopt).value_or(true);
  }
  moveToFrame(tab.frame(), true);
  // The cast skips the marker and the arrow, which share the scroll view with the buttons.
  for (const auto& v : scrollView_->subviews())
    if (auto b = std::dynamic_pointer_cast<Button>(v)) b->setSelected(false);
  if (auto b = dynamic_cast<Button*>(&tab)) b->setSelected(true);
  if (auto d = delegate()) d->columnBarDidSelectedTabAtIndex(*this, p, isUp_, isScroll_);
  isScroll_ = false;
}

void ColumnBar::moveToFrame(const Rect& frame, bool animated) {
  // Removing and re-adding the marker inside the block moves it into the scroll view if reloadData
  // dropped it. Its width stays 149 whatever the tab's width.
  View::animate(animated ? kMarkerDuration : 0, [&] {
    mover_->removeFromSuperview();
    mover_->setFrame({frame.minX(), kMarkerY, kMarkerWidth, kMarkerHeight});
    scrollView_->addSubview(mover_);
  });
  up_->setImage(Image::named(isUp_ ? kArrowUp : kArrowDown));
  // Re-adding the arrow puts it in front, and sending the marker to the back gives it position 0.
  up_->removeFromSuperview();
  scrollView_->addSubview(up_);
  scrollView_->sendSubviewToBack(mover_);
}
