/*
 * Turns a toolbar's items into subviews and places them in one row. Changing the items, the style
 * or the tint rebuilds every item view: rebuild asks each item for its view in the current tint
 * and requests layout. layoutSubviews then spreads the views from the left margin and centres them
 * vertically. views_ stays index-aligned with items_, and both viewForItem and layout rely on
 * that.
 */
#include "platform/ui/toolbar.h"

#include <cmath>

#include "platform/graphics/painter.h"
#include "platform/ui/button.h"

namespace platform::ui {

Toolbar::Toolbar() : View(Rect{0, 0, 320, kHeight}) {}
Toolbar::Toolbar(const Rect& frame) : View(frame) {}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
  items_ = std::move(items);
  rebuild();
}

void Toolbar::setBarStyle(BarStyle s) {
  if (!assignIfChanged(style_, s)) return;
  // The tint follows the style only until setTintColor is called; after that it stays as set.
  if (!tintSet_) tint_ = s == BarStyle::Black ? Color::white() : Color::rgb255(0x00, 0x7a, 0xff);
  rebuild();
}

void Toolbar::setTintColor(const Color& c) {
  if (!assignIfChanged(tint_, c)) return;
  tintSet_ = true;
  rebuild();
}

void Toolbar::rebuild() {
  // Old item views are detached first, so each rebuild replaces them instead of stacking
  // duplicates.
  for (const auto& v : views_)
    if (v) v->removeFromSuperview();
  views_.clear();
  for (const auto& item : items_) {
    // A null item gets a null view, so views_ stays aligned with items_.
    auto v = item ? item->barView(tint_) : nullptr;
    // A text item without an action is a caption: it does not take touches.
    if (auto b = std::dynamic_pointer_cast<Button>(v); b && item && !item->customView()) {
      // Done items get the bold font.
      b->titleLabel()->setFont(item->style() == BarButtonItemStyle::Done ? Font::boldSystemFont(16)
                                                                          : Font::systemFont(16));
      b->setTitleColor(tint_, ControlState::Normal);
      b->setUserInteractionEnabled(item->hasAction());
    }
    views_.push_back(v);
    if (v) addSubview(v);
  }
  setNeedsLayout();
}

std::shared_ptr<View> Toolbar::viewForItem(const BarButtonItem& item) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == &item) return views_[i];
  return nullptr;
}

void Toolbar::layoutSubviews() {
  const Rect b = bounds();
  double fixed = 0;
  int flexible = 0;
  int placed = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const auto& item = items_[i];
    if (!item) continue;
    if (item->isFlexibleSpace()) ++flexible;
    else if (item->isSpace()) fixed += item->width();
    else if (views_[i]) fixed += views_[i]->frame().width();
    if (!item->isSpace()) ++placed;
  }
  // Width 320 with items [60-wide button, flexible space, 80-wide button] gives fixed 140, two
  // placed items and one gap of 10, so free is 320-24-140-10 = 146. The buttons land at 12 and
  // 228, and the last one ends at 308, the right margin.
  const double gaps = placed > 1 ? (placed - 1) * kSpacing : 0;
  const double free = std::max(0.0, b.width() - 2 * kMargin - fixed - gaps);
  const double share = flexible > 0 ? free / flexible : 0;
  double x = kMargin;
  bool first = true;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const auto& item = items_[i];
    if (!item) continue;
    if (item->isSpace()) {
      x += item->isFlexibleSpace() ? share : item->width();
      continue;
    }
    // Spacing goes only between placed items; spaces add only their own width or share.
    if (!first) x += kSpacing;
    first = false;
    if (const auto& v = views_[i]) {
      const Rect f = v->frame();
      // Rounded to whole points; the item view keeps its own width and height.
      v->setFrame({std::round(x), std::round((b.height() - f.height()) / 2), f.width(), f.height()});
      x += f.width();
    }
  }
}

void Toolbar::draw(Painter& p, const Rect&) {
  const Rect b = bounds();
  if (style_ == BarStyle::Black) {
    p.fillRect(b, Color::rgb255(0x1c, 0x1c, 0x1e, 0.96));
  } else {
    // The default style adds a half-point hairline along the top edge; the black style has none.
    p.fillRect(b, Color::rgb255(0xf7, 0xf7, 0xf7, 0.98));
    p.fillRect({0, 0, b.width(), 0.5}, Color::gray(0.7));
  }
}

}  // namespace platform::ui
