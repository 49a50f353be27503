#pragma once
// What a collapsible section list asks of the screen that fills it, and what it tells that
// screen. Both section lists (the report detail's and the day list of a trace) take this one
// protocol; each reads the title object of its own kind: the report sections a dictionary
// ("icon", "name", "num") as an nlohmann::json, the day list a day group.
#include <any>
#include <memory>
#include <optional>

#include "platform/graphics/color.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

// The optional methods answer nothing by default (std::nullopt: the list's own colour).
class CollapseProductClickDelegate {
 public:
  virtual ~CollapseProductClickDelegate() = default;
  virtual int numberOfCellsForKivrel() = 0;
  virtual std::any titleForKivrelAtIndex(int index) = 0;
  virtual std::shared_ptr<platform::ui::View> viewForKivrelContentViewAtIndex(int index) = 0;
  virtual std::optional<platform::Color> colorForKivrelTitleViewAtIndex(int index) { return std::nullopt; }
  virtual std::optional<platform::Color> colorForTitleLabelAtIndex(int index) { return std::nullopt; }
  virtual std::optional<platform::Color> colorForTitleArrowAtIndex(int index) { return std::nullopt; }
  // After a tap on a title, while its animations still run.
  virtual void didClickKivrelCellAtIndex(int index, bool isNowOpen) {}
  // A tap on a title's second button.
  virtual void productKivrelButton(int index) {}
  virtual void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) {}
  virtual void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) {}
  virtual void scrollViewDidScroll(platform::ui::ScrollView& scrollView) {}
  virtual void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool decelerate) {}
};
