/*
 * Holds the view tree's shared machinery: geometry (frame, bounds origin and a transform about the
 * centre), subview order and window notifications, coordinate conversion along the chain to the
 * root, hit testing, the first-responder protocol, lazy layout and display damage. A change to
 * what is drawn calls markDamaged, which clips the changed area on the way up to the window and
 * adds it to one global DisplayDamage, collected with takeDisplayDamage. displayGeneration rises
 * with each mark and with each layout request, so a changed number says another pass is due.
 * Layout uses two flags per view: setNeedsLayout marks the view and its ancestors, and
 * layoutIfNeeded walks down from the top.
 */
#include "platform/ui/view.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/foundation/main_loop.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/window.h"

namespace platform::ui {

namespace {
std::uint64_t g_displayGeneration = 1;
// Starts with everything damaged, so the first collection redraws the whole display.
DisplayDamage g_damage{true, {}};
// Past this many rectangles a new one merges with the one it grows least.
constexpr std::size_t kDamageRects = 8;

double area(const Rect& r) { return r.isEmpty() ? 0 : r.width() * r.height(); }

// Shares a size change among the flexible parts of one axis in proportion to their sizes.
void resizeAxis(double& origin, double& length, double oldParent, double newParent, bool flexLead, bool flexSize,
                bool flexTrail) {
  const double delta = newParent - oldParent;
  if (delta == 0 || !(flexLead || flexSize || flexTrail)) return;
  // Parent 100 to 150, origin 10, length 40, trailing margin 50, with a flexible leading margin
  // and width: total is 50, so the origin gains 10 and the length 40, giving 20 and 80, and the
  // trailing margin stays 50. Only origin and length are written; a flexible trailing margin takes
  // the rest as the remainder.
  const double lead = origin, trail = oldParent - origin - length;
  double total = (flexLead ? lead : 0) + (flexSize ? length : 0) + (flexTrail ? trail : 0);
  const int parts = (flexLead ? 1 : 0) + (flexSize ? 1 : 0) + (flexTrail ? 1 : 0);
  auto share = [&](bool flex, double part) {
    if (!flex) return 0.0;
    // When every flexible part is zero, the change is split evenly by count: 30 over width and
    // trailing margin gives 15 each.
    return total > 0 ? delta * part / total : delta / parts;
  };
  const double dLead = share(flexLead, lead), dSize = share(flexSize, length);
  origin += dLead;
  // The length never drops below zero when the parent shrinks; the origin still moves by its
  // share.
  length = std::max(0.0, length + dSize);
}
}  // namespace

std::uint64_t displayGeneration() { return g_displayGeneration; }

void markDisplayChanged() {
  ++g_displayGeneration;
  // Once the whole display is damaged, the rectangle list adds nothing, so it is dropped.
  g_damage.everything = true;
  g_damage.rects.clear();
}

void markDisplayChanged(const Rect& inWindow) {
  ++g_displayGeneration;
  g_damage.add(inWindow);
}

// Hands the collected damage to the caller and resets to a default-constructed DisplayDamage.
DisplayDamage takeDisplayDamage() { return std::exchange(g_damage, DisplayDamage{}); }

void DisplayDamage::add(const Rect& r) {
  // Nothing to add when the whole display is already damaged, the rectangle is empty, or an
  // existing rectangle covers it.
  if (everything || r.isEmpty()) return;
  for (const auto& have : rects)
    if (have.containsRect(r)) return;
  Rect grown = r;
  // Rectangles that the new one covers are dropped, which can free room under the cap.
  std::erase_if(rects, [&](const Rect& have) { return grown.containsRect(have); });
  // At the cap, the new rectangle merges with the one whose area grows least, and the union is
  // added again from the start, since it may now cover or be covered by others. Each round removes
  // one rectangle, so the recursion ends, and pushing only below the cap keeps the list at 8 or
  // fewer.
  if (rects.size() >= kDamageRects) {
    auto best = rects.begin();
    double bestGrowth = -1;
    for (auto it = rects.begin(); it != rects.end(); ++it) {
      const double growth = area(it->unionWith(r)) - area(*it);
      if (bestGrowth < 0 || growth < bestGrowth) {
        best = it;
        bestGrowth = growth;
      }
    }
    grown = best->unionWith(r);
    rects.erase(best);
    return add(grown);
  }
  rects.push_back(grown);
}

Rect placeContent(ContentMode mode, Size content, const Rect& b) {
  // Content with no area fills the bounds, whatever the mode.
  if (content.width <= 0 || content.height <= 0) return b;
  const double w = content.width, h = content.height;
  switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
      return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      // Content 200×100 in 100×100 bounds: fit takes scale 0.5 and gives 100×50, centred
      // vertically; fill takes 1 and gives 200×100, reaching 50 past each side.
      const double sx = b.width() / w, sy = b.height() / h;
      const double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      return {b.midX() - w * s / 2, b.midY() - h * s / 2, w * s, h * s};
    }
    case ContentMode::Center: return {b.midX() - w / 2, b.midY() - h / 2, w, h};
    case ContentMode::Top: return {b.midX() - w / 2, b.minY(), w, h};
    case ContentMode::Bottom: return {b.midX() - w / 2, b.maxY() - h, w, h};
    case ContentMode::Left: return {b.minX(), b.midY() - h / 2, w, h};
    case ContentMode::Right: return {b.maxX() - w, b.midY() - h / 2, w, h};
    case ContentMode::TopLeft: return {b.minX(), b.minY(), w, h};
    case ContentMode::TopRight: return {b.maxX() - w, b.minY(), w, h};
    case ContentMode::BottomLeft: return {b.minX(), b.maxY() - h, w, h};
    case ContentMode::BottomRight: return {b.maxX() - w, b.maxY() - h, w, h};
  }
  // Reached only for a mode value outside the enumerators.
  return b;
}

Point Touch::locationInView(const View* view) const {
  // A null view returns the stored location, which is in the root's coordinates.
  return view ? view->convertPointFrom(location_, nullptr) : location_;
}

Point Touch::previousLocationInView(const View* view) const {
  return view ? view->convertPointFrom(previous_, nullptr) : previous_;
}

View::~View() {
  // Recognisers are detached so that none still points at the destroyed view.
  for (auto& g : gestures_) g->attachTo(nullptr);
}

void View::setFrame(const Rect& frame) {
  // With a transform the frame is derived, so setting it only moves the centre; the requested size
  // is not applied.
  if (transform_.isIdentity()) return setLayoutFrame(frame);
  if (shownFrame_ == frame) return;
  setCenter({frame.midX(), frame.midY()});
}

void View::setLayoutFrame(const Rect& frame) {
  if (frame_ == frame) return;
  const Size oldSize = frame_.size;
  // Damage is marked before and after, so both the old and the new area get redrawn.
  markDamaged();
  frame_ = frame;
  // shownFrame_ is the frame as drawn: the transformed bounds in the superview.
  shownFrame_ = transform_.isIdentity() ? frame : rectToSuperview(bounds());
  // Subviews autoresize and layout is requested only when the size changed; a pure move does
  // neither.
  if (oldSize != frame.size) {
    autoresize(oldSize);
    setNeedsLayout();
  }
  markDamaged();
}

void View::setTransform(const AffineTransform& t) {
  if (transform_ == t) return;
  markDamaged();
  transform_ = t;
  shownFrame_ = t.isIdentity() ? frame_ : rectToSuperview(bounds());
  markDamaged();
}

void View::setBounds(const Rect& bounds) {
  const bool moved = boundsOrigin_ != bounds.origin;
  if (moved) markDamaged();
  boundsOrigin_ = bounds.origin;
  // A size change keeps the centre: at centre (50,50), a 20×40 size gives the frame (40,30,20,40).
  if (bounds.size != frame_.size) {
    const Point c = center();
    setLayoutFrame({c.x - bounds.width() / 2, c.y - bounds.height() / 2, bounds.width(), bounds.height()});
  } else if (moved) {
    markDamaged();
  }
}

void View::setCenter(Point c) {
  setLayoutFrame({c.x - frame_.size.width / 2, c.y - frame_.size.height / 2, frame_.size.width, frame_.size.height});
}

void View::setHidden(bool h) {
  if (hidden_ == h) return;
  // Damage is marked while the view is visible, since markDamaged ignores hidden views: before
  // hiding, after showing.
  if (h) markDamaged();
  hidden_ = h;
  if (!h) markDamaged();
}

void View::setAlpha(double a) {
  a = std::clamp(a, 0.0, 1.0);
  if (alpha_ == a) return;
  markDamaged();
  alpha_ = a;
  markDamaged();
}

void View::setBackgroundColor(const Color& c) {
  if (!assignIfChanged(backgroundColor_, c)) return;
  // Background, pattern, corners and border are marked with the view's own bounds only, not its
  // full drawn extent.
  markDamaged(true);
}

void View::setBackgroundPattern(const Image& pattern) {
  if (!assignIfChanged(backgroundPattern_, pattern)) return;
  markDamaged(true);
}

void View::setCornerRadius(double r) {
  if (!assignIfChanged(cornerRadius_, std::max(0.0, r))) return;
  markDamaged(true);
}

void View::setBorderWidth(double w) {
  if (!assignIfChanged(borderWidth_, std::max(0.0, w))) return;
  markDamaged(true);
}

void View::setBorderColor(const Color& c) {
  if (!assignIfChanged(borderColor_, c)) return;
  markDamaged(true);
}

// For changes to the drawn extent itself, such as the shadow: damaging the full extent before and
// after covers both the old and the new area.
void View::changeDrawnExtent(const std::function<void()>& change) {
  markDamaged();
  change();
  markDamaged();
}

void View::setLayerShadowColor(const Color& c) {
  if (layerShadowColor_ == c) return;
  changeDrawnExtent([&] { layerShadowColor_ = c; });
}

void View::setLayerShadowOffset(Size offset) {
  if (layerShadowOffset_ == offset) return;
  changeDrawnExtent([&] { layerShadowOffset_ = offset; });
}

void View::setLayerShadowOpacity(double opacity) {
  opacity = std::clamp(opacity, 0.0, 1.0);
  if (layerShadowOpacity_ == opacity) return;
  changeDrawnExtent([&] { layerShadowOpacity_ = opacity; });
}

void View::setLayerShadowRadius(double radius) {
  radius = std::max(0.0, radius);
  if (layerShadowRadius_ == radius) return;
  changeDrawnExtent([&] { layerShadowRadius_ = radius; });
}

Rect View::layerShadowExtent(const Rect& content) const {
  // The softening spreads a little under twice the radius each way (three box blurs).
  const double reach = 2 * layerShadowRadius_ + 1;
  // Radius 4 with offset (0,2) moves the content down 2 and grows it by 9 on every side.
  return content.offsetBy(layerShadowOffset_.width, layerShadowOffset_.height).insetBy(-reach, -reach);
}

void View::setClipsToBounds(bool c) {
  if (clipsToBounds_ == c) return;
  markDamaged();
  clipsToBounds_ = c;
  markDamaged();
}

void View::setContentMode(ContentMode m) {
  if (!assignIfChanged(contentMode_, m)) return;
  markDamaged(true);
}

void View::autoresize(Size oldSize) {
  if (!autoresizesSubviews_) return;
  // Iterates over a copy of the list, so changes to subviews_ during the resizes do not disturb
  // the loop.
  for (auto& s : std::vector<std::shared_ptr<View>>(subviews_)) {
    const unsigned m = s->autoresizingMask_;
    if (m == Autoresizing::None) continue;
    Rect f = s->frame_;
    // Each axis is resized on its own from the old and new size of this view. The subview's frame
    // is set directly, not through setFrame.
    resizeAxis(f.origin.x, f.size.width, oldSize.width, frame_.size.width, m & Autoresizing::FlexibleLeftMargin,
               m & Autoresizing::FlexibleWidth, m & Autoresizing::FlexibleRightMargin);
    resizeAxis(f.origin.y, f.size.height, oldSize.height, frame_.size.height, m & Autoresizing::FlexibleTopMargin,
               m & Autoresizing::FlexibleHeight, m & Autoresizing::FlexibleBottomMargin);
    s->setLayoutFrame(f);
  }
}

void View::addSubview(const std::shared_ptr<View>& v) {
  // Adding a view that is already a child only brings it to the front; it is not removed and
  // reinserted.
  if (v && v->superview_.lock().get() == this) {
    bringSubviewToFront(v);
    return;
  }
  insertSubview(v, subviews_.size());
}

void View::insertSubview(const std::shared_ptr<View>& v, std::size_t index) {
  // Refuses null, the view itself and any ancestor, since an ancestor would make the tree a cycle.
  if (!v || v.get() == this || isDescendantOfView(v.get())) return;
  auto keep = v;  // the view may be our own child already
  const auto oldWindow = keep->window();
  if (auto old = keep->superview_.lock()) {
    // The view leaves its old parent first, with damage at its old place; this also covers a move
    // within this same view.
    keep->markDamaged();
    old->willRemoveSubview(keep);
    std::erase(old->subviews_, keep);
    keep->superview_.reset();
  }
  // An index past the end appends.
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
  keep->superview_ = self();
  keep->markDamaged();
  keep->markSubtreeForLayout();
  setNeedsLayout();
  keep->didMoveToSuperview();
  didAddSubview(keep);
  // Window notifications go out only when the window actually changes, so a move between two views
  // of the same window sends none.
  if (keep->window() != oldWindow) keep->notifyWindowChange();
}

void View::insertSubviewBelow(const std::shared_ptr<View>& v, const std::shared_ptr<View>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  if (it == subviews_.end()) return addSubview(v);
  std::size_t index = static_cast<std::size_t>(it - subviews_.begin());
  if (v && v->superview_.lock().get() == this) {
    auto pos = std::find(subviews_.begin(), subviews_.end(), v);
    // If v already sits before the sibling, taking it out shifts the sibling down by one. In
    // [A,B,C], placing A below C takes index 2 to 1, giving [B,A,C].
    if (static_cast<std::size_t>(pos - subviews_.begin()) < index) --index;
  }
  insertSubview(v, index);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& v, const std::shared_ptr<View>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  if (it == subviews_.end()) return addSubview(v);
  std::size_t index = static_cast<std::size_t>(it - subviews_.begin()) + 1;
  if (v && v->superview_.lock().get() == this) {
    auto pos = std::find(subviews_.begin(), subviews_.end(), v);
    // The same shift: in [A,B,C], placing A above B takes index 2 to 1, giving [B,A,C].
    if (static_cast<std::size_t>(pos - subviews_.begin()) < index) --index;
  }
  insertSubview(v, index);
}

void View::removeFromSuperview() {
  auto parent = superview_.lock();
  if (!parent) return;
  // Keeps the view alive after the parent drops its reference.
  auto keep = self();
  const bool hadWindow = window() != nullptr;
  // Focus inside the subtree is dropped by force while the view is still in the window, before it
  // detaches.
  if (hadWindow) endEditing(true);
  markDamaged();
  parent->willRemoveSubview(keep);
  std::erase(parent->subviews_, keep);
  superview_.reset();
  didMoveToSuperview();
  if (hadWindow) notifyWindowChange();
}

void View::bringSubviewToFront(const std::shared_ptr<View>& v) {
  auto it = std::find(subviews_.begin(), subviews_.end(), v);
  if (it == subviews_.end()) return;
  // Later subviews are in front, and hit testing walks them from the end, so rotating v to the end
  // makes it front-most.
  std::rotate(it, it + 1, subviews_.end());
  v->markDamaged();
}

void View::sendSubviewToBack(const std::shared_ptr<View>& v) {
  auto it = std::find(subviews_.begin(), subviews_.end(), v);
  if (it == subviews_.end()) return;
  // Rotates v to the start, behind every sibling.
  std::rotate(subviews_.begin(), it, it + 1);
  v->markDamaged();
}

std::shared_ptr<Window> View::window() const {
  const View* v = this;
  std::shared_ptr<View> hold;
  // Locks each weak parent link in turn and holds the parent so the walk cannot lose it. The root
  // counts only if it is a Window.
  while (auto parent = v->superview_.lock()) {
    hold = parent;
    v = hold.get();
  }
  if (auto* w = dynamic_cast<const Window*>(v)) {
    return std::static_pointer_cast<Window>(const_cast<Window*>(w)->shared_from_this());
  }
  return nullptr;
}

bool View::isDescendantOfView(const View* v) const {
  if (!v) return false;
  const View* cur = this;
  std::shared_ptr<View> hold;
  for (;;) {
    if (cur == v) return true;
    hold = cur->superview_.lock();
    if (!hold) return false;
    cur = hold.get();
  }
}

std::shared_ptr<View> View::viewWithTag(int tag) {
  // Depth-first: the view itself before its subviews, earlier subviews first.
  if (tag_ == tag) return self();
  for (auto& s : subviews_)
    if (auto found = s->viewWithTag(tag)) return found;
  return nullptr;
}

void View::notifyWindowChange() {
  didMoveToWindow();
  // Parents hear before their subviews; a copy keeps the loop steady if didMoveToWindow changes
  // the list.
  for (auto& s : std::vector<std::shared_ptr<View>>(subviews_)) s->notifyWindowChange();
}

// --- coordinates ---

Point View::pointToSuperview(Point p) const {
  // Frame origin (10,20) and bounds origin (0,5) map the point (3,3) to (13,18).
  if (transform_.isIdentity()) return {p.x - boundsOrigin_.x + frame_.x(), p.y - boundsOrigin_.y + frame_.y()};
  // A transform applies about the centre: the point is taken relative to the bounds' centre,
  // transformed, then placed at the frame's centre.
  const Point t = transform_.apply({p.x - boundsOrigin_.x - frame_.width() / 2, p.y - boundsOrigin_.y - frame_.height() / 2});
  return {t.x + frame_.midX(), t.y + frame_.midY()};
}

Point View::pointFromSuperview(Point p) const {
  if (transform_.isIdentity()) return {p.x - frame_.x() + boundsOrigin_.x, p.y - frame_.y() + boundsOrigin_.y};
  const auto inverse = transform_.inverted();
  // A view scaled to nothing has no point of its own.
  if (!inverse) return {std::nan(""), std::nan("")};
  const Point t = inverse->apply({p.x - frame_.midX(), p.y - frame_.midY()});
  return {t.x + frame_.width() / 2 + boundsOrigin_.x, t.y + frame_.height() / 2 + boundsOrigin_.y};
}

Rect View::rectToSuperview(const Rect& r) const {
  if (transform_.isIdentity()) return r.offsetBy(frame_.x() - boundsOrigin_.x, frame_.y() - boundsOrigin_.y);
  return transform_.apply(r.offsetBy(-boundsOrigin_.x - frame_.width() / 2, -boundsOrigin_.y - frame_.height() / 2))
      .offsetBy(frame_.midX(), frame_.midY());
}

Rect View::rectFromSuperview(const Rect& r) const {
  if (transform_.isIdentity()) return r.offsetBy(boundsOrigin_.x - frame_.x(), boundsOrigin_.y - frame_.y());
  const auto inverse = transform_.inverted();
  // Without an inverse the result is an empty rectangle.
  if (!inverse) return {};
  return inverse->apply(r.offsetBy(-frame_.midX(), -frame_.midY()))
      .offsetBy(frame_.width() / 2 + boundsOrigin_.x, frame_.height() / 2 + boundsOrigin_.y);
}

namespace {
// The views from `v` up to its root, `v` first.
std::vector<std::shared_ptr<const View>> chainToRoot(const View* v) {
  std::vector<std::shared_ptr<const View>> chain;
  // Needs the view to be owned by a shared_ptr, because it uses shared_from_this.
  chain.push_back(std::static_pointer_cast<const View>(v->shared_from_this()));
  while (auto parent = chain.back()->superview()) chain.push_back(parent);
  return chain;
}

bool anyTransformed(const View* v) {
  for (const auto& u : chainToRoot(v))
    if (!u->transform().isIdentity()) return true;
  return false;
}
}  // namespace

bool View::isTransformedOnScreen() const { return anyTransformed(this); }

Point View::vectorFromWindow(Point delta) const {
  // Without transforms on the chain, conversions only translate, so a movement stays as it is.
  // Otherwise it is the difference of two mapped points, which cancels the translation.
  if (!anyTransformed(this)) return delta;
  const Point a = convertPointFrom({0, 0}, nullptr), b = convertPointFrom(delta, nullptr);
  return {b.x - a.x, b.y - a.y};
}

Point View::convertPoint(Point p, const View* to) const {
  const auto chain = chainToRoot(this);
  // Maps up through every view except the root, whose frame takes no part.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) p = chain[i]->pointToSuperview(p);
  // The root's own bounds origin shifts its content too.
  const Point rootOrigin = chain.back()->bounds().origin;
  const Point inRoot{p.x - rootOrigin.x, p.y - rootOrigin.y};
  // A null target means the root's coordinates.
  return to ? to->convertPointFrom(inRoot, nullptr) : inRoot;
}

Point View::convertPointFrom(Point p, const View* from) const {
  if (from) return from->convertPoint(p, this);
  const auto chain = chainToRoot(this);
  const Point rootOrigin = chain.back()->bounds().origin;
  p = {p.x + rootOrigin.x, p.y + rootOrigin.y};
  // Walks down from the root's child to this view; `i-- > 0` starts at size-2 and ends at 0.
  for (std::size_t i = chain.size() - 1; i-- > 0;) p = chain[i]->pointFromSuperview(p);
  return p;
}

namespace {
// The upright rectangle around `r`'s corners mapped by `map`.
template <class Map>
Rect mapCorners(const Rect& r, Map map) {
  return boundingRect({map(r.origin), map(Point{r.maxX(), r.minY()}), map(Point{r.minX(), r.maxY()}),
                       map(Point{r.maxX(), r.maxY()})});
}
}  // namespace

// Without transforms on the way a rectangle keeps its size exactly.
Rect View::convertRect(const Rect& r, const View* to) const {
  // A transform on either chain can rotate or scale. In that case the result is the upright box
  // around the four mapped corners, which can be larger than the rectangle.
  if (!anyTransformed(this) && !(to && anyTransformed(to))) return {convertPoint(r.origin, to), r.size};
  return mapCorners(r, [&](Point q) { return convertPoint(q, to); });
}

Rect View::convertRectFrom(const Rect& r, const View* from) const {
  if (from) return from->convertRect(r, this);
  if (!anyTransformed(this)) return {convertPointFrom(r.origin, nullptr), r.size};
  return mapCorners(r, [&](Point q) { return convertPointFrom(q, nullptr); });
}

// --- touches ---

bool View::pointInside(Point p) const { return bounds().contains(p); }

std::shared_ptr<View> View::hitTest(Point p) {
  // Hidden, non-interactive or nearly transparent views take no touches, and neither do their
  // subviews.
  if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
  // Checked before the subviews, so a subview outside its parent's bounds is not hit there.
  if (!pointInside(p)) return nullptr;
  // The front-most subview comes first, and each one gets the point in its own coordinates.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const auto& s = *it;
    if (auto hit = s->hitTest(s->pointFromSuperview(p))) return hit;
  }
  return self();
}

void View::touchesBegan(const TouchList& touches) {
  // Touches that are not handled go up the superview chain.
  if (auto s = superview()) s->touchesBegan(touches);
}
void View::touchesMoved(const TouchList& touches) {
  if (auto s = superview()) s->touchesMoved(touches);
}
void View::touchesEnded(const TouchList& touches) {
  if (auto s = superview()) s->touchesEnded(touches);
}
void View::touchesCancelled(const TouchList& touches) {
  if (auto s = superview()) s->touchesCancelled(touches);
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
  // Ignores null and a recogniser already attached here; one attached to another view is moved
  // here.
  if (!g || std::find(gestures_.begin(), gestures_.end(), g) != gestures_.end()) return;
  if (auto old = g->view()) old->removeGestureRecognizer(g);
  gestures_.push_back(g);
  g->attachTo(this);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
  auto it = std::find(gestures_.begin(), gestures_.end(), g);
  if (it == gestures_.end()) return;
  // Keeps a reference, so the recogniser outlives its removal from the list until it is detached.
  auto keep = *it;
  gestures_.erase(it);
  keep->attachTo(nullptr);
}

// --- first responder ---

bool View::becomeFirstResponder() {
  if (!canBecomeFirstResponder()) return false;
  auto w = window();
  if (!w) return false;
  // The window decides and records the focus.
  return w->setFirstResponder(self());
}

bool View::resignFirstResponder() { return resign(false); }

bool View::resign(bool force) {
  auto w = window();
  // A view that is not the focus has nothing to resign and reports success.
  if (!w || w->firstResponder().get() != this) return true;
  // Forcing skips canResignFirstResponder, so even a refusing view loses the focus.
  if (!force && !canResignFirstResponder()) return false;
  auto keep = self();
  // The window's focus is cleared before didResignFirstResponder runs, so inside that call the
  // view no longer reports being first responder.
  w->clearFirstResponder();
  didResignFirstResponder();
  w->firstResponderChanged();
  return true;
}

bool View::isFirstResponder() const {
  auto w = window();
  return w && w->firstResponder().get() == this;
}

bool View::endEditing(bool force) {
  auto w = window();
  if (!w) return false;
  auto fr = w->firstResponder();
  // Acts only when the focused view is this view or inside its subtree; otherwise it returns
  // false.
  if (!fr || !fr->isDescendantOfView(this)) return false;
  return force ? fr->resign(true) : fr->resignFirstResponder();
}

// --- layout and display ---

void View::markSubtreeForLayout() {
  needsLayout_ = true;
  subtreeNeedsLayout_ = true;
  for (auto& s : subviews_) s->markSubtreeForLayout();
}

void View::setNeedsLayout() {
  needsLayout_ = true;
  View* cur = this;
  std::shared_ptr<View> hold;
  // Climbs until an ancestor already carries the subtree flag, since everything above that one was
  // marked before.
  while (cur && !cur->subtreeNeedsLayout_) {
    cur->subtreeNeedsLayout_ = true;
    hold = cur->superview_.lock();
    cur = hold.get();
  }
  // Nothing is drawn differently yet; the generation brings the back end round to lay out.
  ++g_displayGeneration;
}

void View::layoutIfNeeded() {
  if (!needsLayout_ && !subtreeNeedsLayout_) return;
  auto keep = self();
  // Cleared before layoutSubviews, so a setNeedsLayout made during it marks the view again for the
  // next pass.
  subtreeNeedsLayout_ = false;
  if (needsLayout_) {
    needsLayout_ = false;
    layoutSubviews();
  }
  // The parent lays out before its subviews, so they see their final frames; the copy keeps the
  // loop steady if the list changes.
  for (auto& s : std::vector<std::shared_ptr<View>>(subviews_)) s->layoutIfNeeded();
}

// Redrawing the view's own content damages only its bounds.
void View::setNeedsDisplay() { markDamaged(true); }

Rect View::drawnExtent() const {
  const Rect own = bounds();
  Rect extent = own;
  // Unclipped subviews can draw outside the bounds, so their extents are added in this view's
  // coordinates; hidden or invisible ones are left out.
  if (!clipsToBounds_) {
    for (const auto& s : subviews_) {
      if (s->hidden_ || s->alpha_ <= 0.001) continue;
      extent = extent.unionWith(s->rectToSuperview(s->drawnExtent()));
    }
  }
  // The shadow is taken of the whole extent, subviews included.
  if (hasLayerShadow()) extent = extent.unionWith(layerShadowExtent(extent));
  return extent;
}

void View::markDamaged(bool ownBoundsOnly) const {
  // Everything is already damaged, so only the generation moves.
  if (g_damage.everything) {
    ++g_displayGeneration;
    return;
  }
  // Up to the window, keeping only what clipping ancestors let show; nothing when the view
  // is not in a window or something on the way hides it.
  const View* cur = this;
  std::shared_ptr<View> hold;
  std::optional<Rect> area;
  for (;;) {
    if (cur->hidden_ || cur->alpha_ <= 0.001) return;
    auto parent = cur->superview_.lock();
    if (!parent) break;
    // The area is taken in the view's own coordinates at the first step, then carried into each
    // parent's.
    if (!area) area = ownBoundsOnly ? cur->bounds() : cur->drawnExtent();
    area = cur->rectToSuperview(*area);
    if (parent->clipsToBounds_) area = area->intersection(parent->bounds());
    if (area->isEmpty()) return;
    hold = std::move(parent);
    cur = hold.get();
  }
  const auto* window = dynamic_cast<const Window*>(cur);
  if (!window) return;
  // An area is still missing here only when the view is the window itself.
  if (!area) area = ownBoundsOnly ? cur->bounds() : cur->drawnExtent();
  // The key window's coordinates are the screen's; a raised window lies where its frame
  // (and transform) put it.
  if (window->isKeyWindow()) markDisplayChanged(area->offsetBy(-cur->boundsOrigin_.x, -cur->boundsOrigin_.y));
  else markDisplayChanged(cur->rectToSuperview(*area));
}

void View::sizeToFit() {
  // Asks sizeThatFits with a zero size and keeps the origin.
  const Size s = sizeThatFits({0, 0});
  setLayoutFrame({frame_.origin, s});
}

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion) {
  animate(duration, 0, changes, std::move(completion));
}

void View::animate(double duration, double delay, const std::function<void()>& changes,
                   std::function<void(bool)> completion) {
  // The changes apply at once. Only the completion waits, for the duration plus the delay with
  // negative values counted as zero, and it always reports true.
  if (changes) changes();
  if (completion)
    MainLoop::main().after(std::max(0.0, duration) + std::max(0.0, delay),
                           [completion = std::move(completion)] { completion(true); });
}

}  // namespace platform::ui
