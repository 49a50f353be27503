#include "platform/ui/view.h"

#include <algorithm>

namespace platform::ui {

View::~View() = default;

void View::setFrame(const Rect& frame) {
  if (frame_ == frame) return;
  const bool resized = frame_.size != frame.size;
  frame_ = frame;
  if (resized) setNeedsLayout();
}

void View::setCenter(Point c) {
  setFrame({c.x - frame_.size.width / 2, c.y - frame_.size.height / 2, frame_.size.width, frame_.size.height});
}

void View::setHidden(bool h) { hidden_ = h; }
void View::setAlpha(double a) { alpha_ = std::clamp(a, 0.0, 1.0); }
void View::setBackgroundColor(const Color& c) { backgroundColor_ = c; }

void View::addSubview(const std::shared_ptr<View>& v) { insertSubview(v, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& v, std::size_t index) {
  if (!v || v.get() == this) return;
  auto keep = v;  // the view may be our own child already
  keep->removeFromSuperview();
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
  keep->superview_ = std::static_pointer_cast<View>(shared_from_this());
  keep->didMoveToSuperview();
}

void View::removeFromSuperview() {
  auto parent = superview_.lock();
  if (!parent) return;
  auto self = std::static_pointer_cast<View>(shared_from_this());
  std::erase(parent->subviews_, self);
  superview_.reset();
  didMoveToSuperview();
}

void View::bringSubviewToFront(const std::shared_ptr<View>& v) {
  auto it = std::find(subviews_.begin(), subviews_.end(), v);
  if (it == subviews_.end()) return;
  std::rotate(it, it + 1, subviews_.end());
}

std::shared_ptr<View> View::viewWithTag(int tag) {
  if (tag_ == tag) return std::static_pointer_cast<View>(shared_from_this());
  for (auto& s : subviews_)
    if (auto found = s->viewWithTag(tag)) return found;
  return nullptr;
}

void View::setNeedsLayout() {}
void View::setNeedsDisplay() {}

void View::sizeToFit() {
  const Size s = sizeThatFits({0, 0});
  setFrame({frame_.origin, s});
}

}  // namespace platform::ui
