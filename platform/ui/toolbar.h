#pragma once
// A toolbar: a 44-point strip of bar items from left to right; flexible spaces share the
// width the other items leave.
#include <memory>
#include <vector>

#include "platform/ui/navigation_controller.h"
#include "platform/ui/view.h"

namespace platform::ui {

enum class BarStyle { Default = 0, Black = 1 };

class Toolbar : public View {
 public:
  Toolbar();
  explicit Toolbar(const Rect& frame);

  BarStyle barStyle() const { return barStyle_; }
  void setBarStyle(BarStyle s);
  const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
  void setItems(const std::vector<std::shared_ptr<BarButtonItem>>& items, bool animated = false);
  // The view shown for an item (null for a flexible space or an item not on the bar).
  std::shared_ptr<View> viewForItem(const std::shared_ptr<BarButtonItem>& item) const;

  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;

  static constexpr double kHeight = 44;
  static constexpr double kMargin = 8;

 private:
  Color tint() const;
  void rebuild();
  BarStyle barStyle_ = BarStyle::Default;
  std::vector<std::shared_ptr<BarButtonItem>> items_;
  std::vector<std::shared_ptr<View>> views_;  // parallel to items_ (null for spaces)
};

}  // namespace platform::ui
