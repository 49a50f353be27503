/*
 * Binds the shared pull-to-load view to the list's end. The labels and arrow sit near the footer's
 * top, and the pull is how far the visible bottom lies past the content. Every question or notice
 * goes to the footer delegate, which may be gone.
 */
#include "Toolkit/UlvRefreshTableBottomView.h"

#include "platform/foundation/dates.h"
#include "platform/ui/scroll_view.h"

std::shared_ptr<UlvRefreshTableBottomView> UlvRefreshTableBottomView::initWithFrame(const platform::Rect& frame) {
  auto view =
      std::make_shared<UlvRefreshTableBottomView>(platform::ConstructionKey<UlvRefreshTableBottomView>{}, frame);
  const double w = frame.size.width;
  // The status sits at y 17, over the last-updated line at y 35. With the usual zero frame the
  // width is 0, and the labels widen with the view.
  view->build(Layout{{0, 35, w, 20}, {0, 17, w, 20}, {25, 0, 30, 55}, {25, 27, 20, 20}}, kTextColor, "blueArrow.png");
  return view;
}

UlvRefreshTableBottomView::UlvRefreshTableBottomView(platform::ConstructionKey<UlvRefreshTableBottomView>,
                                                     const platform::Rect& frame)
    : UlvRefreshView(frame) {}

std::optional<bool> UlvRefreshTableBottomView::delegateIsLoading() {
  // With no delegate the answer is empty, which isLoading reads as not loading.
  auto d = delegate();
  return d ? d->ulvRefreshTableBottomDataSourceIsLoading(*this) : std::nullopt;
}

std::optional<double> UlvRefreshTableBottomView::delegateLastUpdated() {
  auto d = delegate();
  return d ? d->ulvRefreshTableBottomDataSourceLastUpdated(*this) : std::nullopt;
}

void UlvRefreshTableBottomView::tellDelegateTriggered() {
  if (auto d = delegate()) d->ulvRefreshTableBottomDidTriggerRefresh(*this);
}

std::string UlvRefreshTableBottomView::statusText(int state) const {
  switch (state) {
    case Pulling: return "放手，是一种态度";
    case Loading: return "加载中...";
    default: return "使劲...";
  }
}

std::string UlvRefreshTableBottomView::lastUpdatedText(double date) const {
  // A 12-hour clock with the morning and afternoon marks of the device's locale.
  return "最后更新: " + platform::dates::format("yyyy/MM/dd hh:mm:a", date);
}

double UlvRefreshTableBottomView::pulledBy(const platform::ui::ScrollView& sv) const {
  // Example: content 1000 high, a list 480 high and an offset of 585 give 585 + 480 − 1000 = 65
  // points beyond the last row.
  return sv.contentOffset().y + sv.frame().size.height - sv.contentSize().height;
}

bool UlvRefreshTableBottomView::movedTowardEnd(const platform::ui::ScrollView& sv) const {
  return sv.contentOffset().y > 0;
}
