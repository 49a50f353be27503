#include "Toolkit/HBSwipeableCell.h"

#include <algorithm>

using namespace platform;
using namespace platform::ui;

namespace SwipeCellLook {
// A tapped row flashes in the table's selection grey.
constexpr Color kHighlight = Color::gray(0.85);
// The sliding layer stops short of the row's foot, where the table's hairline between
// rows is drawn, so the white content does not hide it.
constexpr double kSeparatorGap = 0.5;
}  // namespace SwipeCellLook

HBSwipeableCell::HBSwipeableCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

HBSwipeableCell::~HBSwipeableCell() = default;

double HBSwipeableCell::leftUtilityButtonsWidth() const {
  return scrollViewButtonViewLeft_ ? scrollViewButtonViewLeft_->utilityButtonsWidth() : 0;
}

double HBSwipeableCell::rightUtilityButtonsWidth() const {
  return scrollViewButtonViewRight_ ? scrollViewButtonViewRight_->utilityButtonsWidth() : 0;
}

void HBSwipeableCell::initializer(const std::shared_ptr<TableView>& containingTableView, HBUtilityButtons left,
                                  HBUtilityButtons right) {
  containingTableView_ = containingTableView;
  if (containingTableView) height_ = containingTableView->rowHeight();
  leftUtilityButtons_ = std::move(left);
  rightUtilityButtons_ = std::move(right);
  const double W = bounds().width();
  auto weakSelf = std::static_pointer_cast<HBSwipeableCell>(self());

  auto scroll = std::make_shared<ScrollView>(Rect{0, 0, W, height_});
  scroll->setShowsHorizontalScrollIndicator(false);
  scroll->setShowsVerticalScrollIndicator(false);
  scroll->setScrollsToTop(false);
  scroll->setDelegate(weakAs<ScrollViewDelegate>());
  auto tap = std::make_shared<TapGestureRecognizer>();
  tap->addTarget(weak_from_this(), [this](GestureRecognizer& g) {
    if (g.state() == kGestureRecognized) scrollViewPressed();
  });
  scroll->addGestureRecognizer(tap);

  scrollViewButtonViewLeft_ = HBUtilityButtonView::initWithUtilityButtons(leftUtilityButtons_, weakSelf,
                                                                          &HBSwipeableCell::leftUtilityButtonHandler);
  scrollViewButtonViewRight_ = HBUtilityButtonView::initWithUtilityButtons(rightUtilityButtons_, weakSelf,
                                                                           &HBSwipeableCell::rightUtilityButtonHandler);
  scroll->addSubview(scrollViewButtonViewLeft_);
  scroll->addSubview(scrollViewButtonViewRight_);

  // Everything of the row lives in its content view; moved onto the scroll view above
  // the strips, all of it slides together.
  auto content = contentView();
  content->removeFromSuperview();
  content->setBackgroundColor(contentColor_);
  scroll->addSubview(content);
  insertSubview(scroll, 0);
  cellScrollView_ = scroll;
  scrollViewContentView_ = content;
  placeLayer(true);
}

void HBSwipeableCell::placeLayer(bool resetOffset) {
  auto scroll = cellScrollView();
  auto content = scrollViewContentView();
  if (!scroll || !content) return;
  const double W = bounds().width();
  // The row's own height where the table gave it one; the table's row height before.
  const double H = std::max(0.0, (bounds().height() > 0 ? bounds().height() : height_) - SwipeCellLook::kSeparatorGap);
  const double L = leftUtilityButtonsWidth(), R = rightUtilityButtonsWidth();
  scroll->setFrame({0, 0, W, H});
  scroll->setContentSize({W + L + R, H});
  scrollViewButtonViewLeft_->setFrame({L, 0, L, H});
  scrollViewButtonViewRight_->setFrame({W, 0, R, H});
  scrollViewButtonViewLeft_->populateUtilityButtons();
  scrollViewButtonViewRight_->populateUtilityButtons();
  content->setFrame({L, 0, W, H});
  if (resetOffset) scroll->setContentOffset({L, 0});
  scrollViewDidScroll(*scroll);
}

void HBSwipeableCell::layoutSubviews() {
  TableViewCell::layoutSubviews();  // the content's own views, within its bounds
  // The content is put back shut only when the row's width changed: layout passes come
  // for many reasons here, and an open row must not shut under the finger.
  const double W = bounds().width();
  const bool widthChanged = W != laidOutWidth_;
  laidOutWidth_ = W;
  placeLayer(widthChanged);
  if (widthChanged && state_ != HBCellState::Center) setState(HBCellState::Center);
}

void HBSwipeableCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  auto scroll = cellScrollView();
  const double L = leftUtilityButtonsWidth();
  if (scroll && scroll->contentOffset().x != L) scroll->setContentOffset({L, 0});
  if (state_ != HBCellState::Center) setState(HBCellState::Center);
}

void HBSwipeableCell::setBackgroundColor(const Color& color) {
  contentColor_ = color;
  if (auto content = scrollViewContentView()) content->setBackgroundColor(color);
  else TableViewCell::setBackgroundColor(color);
}

void HBSwipeableCell::setState(HBCellState state) {
  state_ = state;
  auto keep = self();
  if (auto d = delegate()) d->swippableTableViewCellScrollingToState(*this, state);
}

void HBSwipeableCell::scrollViewDidScroll(ScrollView& scrollView) {
  const double x = scrollView.contentOffset().x;
  const double W = bounds().width(), H = scrollView.bounds().height();
  const double L = leftUtilityButtonsWidth(), R = rightUtilityButtonsWidth();
  // The uncovered strip stays put at its edge of the row while the content moves over it.
  if (x > L) scrollViewButtonViewRight_->setFrame({x + W - R, 0, R, H});
  else scrollViewButtonViewLeft_->setFrame({x, 0, L, H});
}

std::optional<HBSwipeableCell::Snap> HBSwipeableCell::snapTarget(HBCellState state, double v, double t, double L,
                                                                 double R) {
  enum class To { Left, Center, Right, Stay };
  const double h = L + R / 2;
  To to = To::Stay;
  switch (state) {
    case HBCellState::Center:
      if (v >= kFlickVelocity) to = To::Right;
      else if (v <= -kFlickVelocity) to = To::Left;
      else to = t > h ? To::Right : t < L / 2 ? To::Left : To::Center;
      break;
    case HBCellState::Left:
      if (v >= kFlickVelocity) to = To::Center;
      else if (v <= -kFlickVelocity) to = To::Stay;
      else to = t >= h ? To::Right : t <= L / 2 ? To::Left : To::Center;
      break;
    case HBCellState::Right:
      if (v >= kFlickVelocity) to = To::Stay;
      else if (v <= -kFlickVelocity) to = To::Center;
      else to = t <= L / 2 ? To::Left : t < h ? To::Center : To::Right;
      break;
  }
  // A side without buttons has nothing to show: the row goes back to the centre rather
  // than staying slid open over an empty strip (where the next tap would only shut it).
  if ((to == To::Right && R <= 0) || (to == To::Left && L <= 0)) to = To::Center;
  switch (to) {
    case To::Left: return Snap{0, HBCellState::Left};
    case To::Center: return Snap{L, HBCellState::Center};
    case To::Right: return Snap{L + R, HBCellState::Right};
    case To::Stay: return std::nullopt;
  }
  return std::nullopt;
}

void HBSwipeableCell::scrollViewWillEndDragging(ScrollView&, Point velocity, Point& targetContentOffset) {
  // The scroll view speaks points per second; the thresholds are per millisecond.
  auto snap = snapTarget(state_, velocity.x / 1000, targetContentOffset.x, leftUtilityButtonsWidth(),
                         rightUtilityButtonsWidth());
  if (!snap) return;
  switch (snap->state) {
    case HBCellState::Left: scrollToLeft(targetContentOffset); break;
    case HBCellState::Center: scrollToCenter(targetContentOffset); break;
    case HBCellState::Right: scrollToRight(targetContentOffset); break;
  }
}

void HBSwipeableCell::scrollToLeft(Point& target) {
  target.x = 0;
  setState(HBCellState::Left);
}

void HBSwipeableCell::scrollToCenter(Point& target) {
  target.x = leftUtilityButtonsWidth();
  setState(HBCellState::Center);
}

void HBSwipeableCell::scrollToRight(Point& target) {
  target.x = leftUtilityButtonsWidth() + rightUtilityButtonsWidth();
  setState(HBCellState::Right);
}

void HBSwipeableCell::hideUtilityButtonsAnimated(bool animated) {
  if (auto scroll = cellScrollView()) scroll->setContentOffset({leftUtilityButtonsWidth(), 0}, animated);
  setState(HBCellState::Center);
}

void HBSwipeableCell::scrollViewPressed() {
  auto keep = self();
  if (state_ != HBCellState::Center) {
    hideUtilityButtonsAnimated(true);
    return;
  }
  if (auto table = containingTableView()) {
    auto path = table->indexPathForCell(*this);
    auto d = table->delegate();
    if (path && d) d->tableViewDidSelectRowAtIndexPath(*table, *path);
  }
  if (highlighted_) return;
  scrollViewButtonViewLeft_->setHidden(true);
  scrollViewButtonViewRight_->setHidden(true);
  highlighted_ = true;
  if (selectionStyle() != TableViewCellSelectionStyle::None)
    if (auto content = scrollViewContentView()) content->setBackgroundColor(SwipeCellLook::kHighlight);
  highlightTimer_ = MainLoop::main().after(kHighlightDuration, weak_from_this(), [this] { timerEndCellHighlight(); });
}

void HBSwipeableCell::timerEndCellHighlight() {
  if (!highlighted_) return;
  scrollViewButtonViewLeft_->setHidden(false);
  scrollViewButtonViewRight_->setHidden(false);
  highlighted_ = false;
  if (auto content = scrollViewContentView()) content->setBackgroundColor(contentColor_);
}

void HBSwipeableCell::leftUtilityButtonHandler(Button& button) {
  auto keep = self();
  if (auto d = delegate()) d->swippableTableViewCellDidTriggerLeftUtilityButtonWithIndex(*this, button.tag());
}

void HBSwipeableCell::rightUtilityButtonHandler(Button& button) {
  auto keep = self();
  if (auto d = delegate()) d->swippableTableViewCellDidTriggerRightUtilityButtonWithIndex(*this, button.tag());
}
