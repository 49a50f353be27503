/*
 * Binds the shared pull-to-load view to the list's top. The controls hang from the header's bottom
 * edge, and the pull is how far the content is dragged down. Questions and notices go to the
 * header delegate, which may be gone.
 */
#include "Toolkit/UlvRefreshTableHeaderView.h"

#include <algorithm>

#include "platform/foundation/dates.h"
#include "platform/ui/scroll_view.h"

std::shared_ptr<UlvRefreshTableHeaderView> UlvRefreshTableHeaderView::initWithFrame(const platform::Rect& frame) {
  return initWithFrame(frame, "blueArrow.png", kTextColor);
}

std::shared_ptr<UlvRefreshTableHeaderView> UlvRefreshTableHeaderView::initWithFrame(
    const platform::Rect& frame, const std::string& arrowImageName, const platform::Color& textColor) {
  auto view =
      std::make_shared<UlvRefreshTableHeaderView>(platform::ConstructionKey<UlvRefreshTableHeaderView>{}, frame);
  const double w = frame.size.width, h = frame.size.height;
  // Rows are placed from the bottom, since only the header's lower part shows while the list is
  // pulled. A height of 460 puts the last-updated line at 440, the status at 412, the arrow at 395
  // and the spinner at 422.
  view->build(Layout{{0, h - 20, w, 20}, {0, h - 48, w, 20}, {25, h - 65, 30, 55}, {25, h - 38, 20, 20}}, textColor,
              arrowImageName);
  return view;
}

UlvRefreshTableHeaderView::UlvRefreshTableHeaderView(platform::ConstructionKey<UlvRefreshTableHeaderView>,
                                                     const platform::Rect& frame)
    : UlvRefreshView(frame) {}

std::optional<bool> UlvRefreshTableHeaderView::delegateIsLoading() {
  auto d = delegate();
  return d ? d->ulvRefreshTableHeaderDataSourceIsLoading(*this) : std::nullopt;
}

std::optional<double> UlvRefreshTableHeaderView::delegateLastUpdated() {
  auto d = delegate();
  return d ? d->ulvRefreshTableHeaderDataSourceLastUpdated(*this) : std::nullopt;
}

void UlvRefreshTableHeaderView::tellDelegateTriggered() {
  if (auto d = delegate()) d->ulvRefreshTableHeaderDidTriggerRefresh(*this);
}

std::string UlvRefreshTableHeaderView::statusText(int state) const {
  switch (state) {
    case Pulling: return "放手，是一种态度";
    case Loading: return "开始加载...";
    default: return "使劲...";
  }
}

std::string UlvRefreshTableHeaderView::lastUpdatedText(double date) const {
  // The short date and short time of the device's locale.
  return "上次更新时间: " + platform::dates::format("yy/M/d ah:mm", date);
}

// An offset of −70 is a pull of 70 points.
double UlvRefreshTableHeaderView::pulledBy(const platform::ui::ScrollView& sv) const { return -sv.contentOffset().y; }

bool UlvRefreshTableHeaderView::movedTowardEnd(const platform::ui::ScrollView& sv) const {
  return sv.contentOffset().y < 0;
}

// While loading, the top inset follows the pull but stays between 0 and 60: an offset of −30 gives
// 30, −100 gives 60 and +20 gives 0. Scrolling the list up therefore lets the header slide away.
double UlvRefreshTableHeaderView::loadingEdge(const platform::ui::ScrollView& sv) const {
  return std::min(std::max(-sv.contentOffset().y, 0.0), kLoadingHeight);
}
