#pragma once
// A toolbar: a 44-point bar of items laid out from left to right, text items as buttons in
// the bar's tint, custom views as they are, fixed spaces by their width and the free width
// shared among the flexible spaces.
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

  static constexpr double kHeight = 44;
  // Between the bar's ends and the outer items, and between neighbouring items.
  static constexpr double kMargin = 12;
  static constexpr double kSpacing = 10;

  const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
  BarStyle barStyle() const { return style_; }
  void setBarStyle(BarStyle s);
  // The colour of text items (white on black bars unless set).
  const Color& tintColor() const { return tint_; }
  void setTintColor(const Color& c);

  // The view shown for an item (none for spaces or items not on the bar).
  std::shared_ptr<View> viewForItem(const BarButtonItem& item) const;

  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  void rebuild();

  std::vector<std::shared_ptr<BarButtonItem>> items_;
  std::vector<std::shared_ptr<View>> views_;  // one per item, null for spaces
  BarStyle style_ = BarStyle::Default;
  Color tint_ = Color::rgb255(0x00, 0x7a, 0xff);
  bool tintSet_ = false;
};

}  // namespace platform::ui
