#include "platform/ui/toolbar.h"

#include <algorithm>

#include "platform/graphics/painter.h"

namespace platform::ui {

std::shared_ptr<BarButtonItem> BarButtonItem::flexibleSpace() {
  auto item = std::make_shared<BarButtonItem>(std::string(), BarButtonItemStyle::Plain, std::weak_ptr<const void>{},
                                              Action{});
  item->flexible_ = true;
  return item;
}

Toolbar::Toolbar() : Toolbar(Rect{0, 0, 320, kHeight}) {}

Toolbar::Toolbar(const Rect& frame) : View(frame) { setBackgroundColor(Color::rgb255(247, 247, 247)); }

void Toolbar::setBarStyle(BarStyle s) {
  barStyle_ = s;
  setBackgroundColor(s == BarStyle::Black ? Color::rgb255(20, 20, 20, 0.92) : Color::rgb255(247, 247, 247));
  rebuild();
}

Color Toolbar::tint() const { return barStyle_ == BarStyle::Black ? Color::white() : Color::rgb255(0, 122, 255); }

void Toolbar::setItems(const std::vector<std::shared_ptr<BarButtonItem>>& items, bool) {
  items_ = items;
  rebuild();
}

void Toolbar::rebuild() {
  for (auto& v : views_)
    if (v) v->removeFromSuperview();
  views_.clear();
  for (auto& item : items_) {
    std::shared_ptr<View> v;
    if (item && !item->isFlexibleSpace()) {
      v = item->barView(tint());
      addSubview(v);
    }
    views_.push_back(v);
  }
  setNeedsLayout();
}

std::shared_ptr<View> Toolbar::viewForItem(const std::shared_ptr<BarButtonItem>& item) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == item) return views_[i];
  return nullptr;
}

void Toolbar::layoutSubviews() {
  const Rect b = bounds();
  double fixed = 0;
  int spaces = 0;
  for (auto& v : views_) {
    if (v) fixed += v->frame().width();
    else ++spaces;
  }
  const double spare = std::max(0.0, b.width() - 2 * kMargin - fixed);
  const double space = spaces ? spare / spaces : 0;
  double x = b.x() + kMargin;
  for (auto& v : views_) {
    if (!v) {
      x += space;
      continue;
    }
    const double w = v->frame().width();
    const double h = std::min(v->frame().height(), b.height());
    v->setFrame({x, b.y() + (b.height() - h) / 2, w, h});
    x += w;
  }
}

void Toolbar::draw(Painter& painter, const Rect&) {
  const Rect b = bounds();
  const Color line = barStyle_ == BarStyle::Black ? Color::gray(0, 1) : Color::gray(0.7);
  painter.drawLine({b.x(), b.y() + 0.25}, {b.maxX(), b.y() + 0.25}, line, 0.5);
}

}  // namespace platform::ui
