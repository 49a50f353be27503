/*
 * Puts a pull-to-refresh header and a growing "drop" circle above a scroll view's content, in a
 * frame at negative y. The owner forwards the list's scroll and end-of-drag callbacks. The header
 * decides when a pull triggers a refresh and calls back here. That sets `refreshing_`, fills the
 * drop and runs `startRefresh_`, and the owner calls `endRefreshing` when its load is done.
 * `look_` is copied into the drop whenever a look setter changes a value.
 */
#include "Toolkit/PullToRefreshControl.h"

#include <algorithm>

#include "platform/foundation/clock.h"
#include "platform/graphics/painter.h"
#include "platform/ui/scroll_view.h"

using platform::Color;
using platform::Rect;
using platform::ui::ScrollView;
using platform::ui::assignIfChanged;

namespace PullToRefreshLook {
// The control is at least this tall, or as tall as the list if that is more.
constexpr double kMinimumHeight = 65;
// The drop sits right of the texts, level with the status line.
constexpr double kDropSide = 26;
// The drop's frame is measured from the right and bottom edges: x is the width minus 40, y is the
// height minus 44.
constexpr double kDropRightMargin = 40;
constexpr double kDropBottomMargin = 44;
}  // namespace PullToRefreshLook

// A circle that grows with the pull, with a soft shadow made of fading rings.
class PullToRefreshControl::Drop : public platform::ui::View {
 public:
  // Touches pass through the drop to the header and list.
  explicit Drop(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }
  // Redraws only when the clamped value changes, so a pull giving 1.5 and then 1.8 redraws once,
  // at 1.
  void setFill(double fill) {
    if (assignIfChanged(fill_, std::clamp(fill, 0.0, 1.0))) setNeedsDisplay();
  }
  double fill() const { return fill_; }
  void setLook(const Look& look) {
    look_ = look;
    setNeedsDisplay();
  }
  void draw(platform::Painter& painter, const Rect&) override {
    if (fill_ <= 0) return;
    // The shadow blur is taken off the side so the rings fit. With a 26x26 drop, blur 4 and fill
    // 0.5, side is 22 and r is 5.5.
    const double side = std::min(bounds().size.width, bounds().size.height) - look_.shadowBlur;
    const double r = side / 2 * fill_;
    const platform::Point c{bounds().size.width / 2, bounds().size.height / 2};
    // Rings run from the blur width (truncated) down to 1, each shifted down a point. A ring's
    // alpha is the shadow's times 0.25/ring, so 1/16 at ring 4 and 1/4 at ring 1, stacking where
    // they overlap. A blur under 1 draws no rings.
    for (int ring = static_cast<int>(look_.shadowBlur); ring > 0; --ring) {
      Color shade = look_.shadow;
      shade.a *= 0.25 / ring;
      painter.fillEllipse({c.x - r - ring, c.y - r - ring + 1, 2 * (r + ring), 2 * (r + ring)}, shade);
    }
    const Rect circle{c.x - r, c.y - r, 2 * r, 2 * r};
    painter.fillEllipse(circle, look_.body);
    painter.strokeEllipse(circle, look_.skin, look_.lineWidth);
  }

 private:
  double fill_ = 0;
  Look look_;
};

std::shared_ptr<PullToRefreshControl> PullToRefreshControl::initInScrollView(const std::shared_ptr<ScrollView>& list) {
  const double width = list->frame().size.width;
  const double height = std::max(list->frame().size.height, PullToRefreshLook::kMinimumHeight);
  // Placed a full height above the list's content, so the control is hidden until the list is
  // pulled down.
  auto control = std::make_shared<PullToRefreshControl>(platform::ConstructionKey<PullToRefreshControl>{}, Rect{0, -height, width, height});
  control->build();
  // The weak self comes from `weakAs`, called once `make_shared` owns the control.
  control->header_->setDelegate(control->weakAs<UlvRefreshTableHeaderDelegate>());
  control->list_ = list;
  list->addSubview(control);
  return control;
}

PullToRefreshControl::PullToRefreshControl(platform::ConstructionKey<PullToRefreshControl>, const Rect& frame) : View(frame) {}

void PullToRefreshControl::build() {
  const Rect frame = this->frame();
  setAutoresizingMask(platform::ui::Autoresizing::FlexibleWidth);
  header_ = UlvRefreshTableHeaderView::initWithFrame(bounds());
  addSubview(header_);
  drop_ = std::make_shared<Drop>(Rect{frame.size.width - PullToRefreshLook::kDropRightMargin,
                                      frame.size.height - PullToRefreshLook::kDropBottomMargin,
                                      PullToRefreshLook::kDropSide, PullToRefreshLook::kDropSide});
  // Keeps the drop the same distance from the right edge as the width changes.
  drop_->setAutoresizingMask(platform::ui::Autoresizing::FlexibleLeftMargin);
  drop_->setLook(look_);
  addSubview(drop_);
}

PullToRefreshControl::~PullToRefreshControl() = default;

void PullToRefreshControl::setBodyColor(const Color& c) {
  // Each look setter copies `look_` into the drop only when the value actually changes.
  if (assignIfChanged(look_.body, c)) drop_->setLook(look_);
}
void PullToRefreshControl::setSkinColor(const Color& c) {
  if (assignIfChanged(look_.skin, c)) drop_->setLook(look_);
}
void PullToRefreshControl::setLineWidth(double w) {
  if (assignIfChanged(look_.lineWidth, w)) drop_->setLook(look_);
}
void PullToRefreshControl::setShadowBlur(double b) {
  if (assignIfChanged(look_.shadowBlur, b)) drop_->setLook(look_);
}
void PullToRefreshControl::setShadowColor(const Color& c) {
  if (assignIfChanged(look_.shadow, c)) drop_->setLook(look_);
}

double PullToRefreshControl::dropFill() const { return drop_->fill(); }

void PullToRefreshControl::scrollViewDidScroll(ScrollView& list) {
  header_->ulvRefreshScrollViewDidScroll(list);
  // While refreshing, the top inset is pinned on every scroll unless `leavesWhenListGoesUp_` is
  // set, so the loading header stays in view.
  if (refreshing_ && !leavesWhenListGoesUp_) {
    auto inset = list.contentInset();
    inset.top = UlvRefreshTableHeaderView::kLoadingHeight;
    list.setContentInset(inset);
  }
  // Pulling half of `kLoadPoint` gives 0.5. Scrolling down gives a negative fill, which the drop
  // clamps to 0.
  drop_->setFill(refreshing_ ? 1.0 : -list.contentOffset().y / UlvRefreshView::kLoadPoint);
}

void PullToRefreshControl::scrollViewDidEndDragging(ScrollView& list) { header_->ulvRefreshScrollViewDidEndDragging(list); }

void PullToRefreshControl::endRefreshing() {
  // Repeated calls do nothing; the header is told only if the list still exists.
  if (!refreshing_) return;
  refreshing_ = false;
  drop_->setFill(0);
  if (auto list = list_.lock()) header_->ulvRefreshScrollViewDataSourceDidFinishedLoading(*list);
}

void PullToRefreshControl::ulvRefreshTableHeaderDidTriggerRefresh(UlvRefreshTableHeaderView&) {
  refreshing_ = true;
  drop_->setFill(1);
  if (startRefresh_) {
    // Keeps the control alive even if `startRefresh_` drops the owner's last reference to it.
    auto keepAlive = shared_from_this();
    startRefresh_(*this);
  }
}

std::optional<bool> PullToRefreshControl::ulvRefreshTableHeaderDataSourceIsLoading(UlvRefreshTableHeaderView&) {
  return refreshing_;
}

// Reports the current time each time it is asked, not the time of the last finished load.
std::optional<double> PullToRefreshControl::ulvRefreshTableHeaderDataSourceLastUpdated(UlvRefreshTableHeaderView&) {
  return platform::Clock::now();
}
