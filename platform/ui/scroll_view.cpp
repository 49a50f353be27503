/*
 * Implements scrolling by moving the view's bounds origin, which is the content offset; drags,
 * animated scrolls and deceleration all go through moveTo, which tells the delegate of each
 * change. ScrollPanRecognizer reports finger down and up and declines pans along an axis that
 * cannot scroll, and its target forwards states to panStateChanged, which begins, moves and ends
 * the drag. endDragging picks a resting offset by paging or momentum and starts a timer-driven
 * ease-out animation. Delegate callbacks may start or stop drags and animations, so several steps
 * recheck state after calling out.
 */
#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/clock.h"

namespace platform::ui {

// The scroll view's own pan: it notes the finger's arrival (which stops a deceleration)
// and declines movements along an axis the content cannot move on, so that an outer
// recogniser may take them.
class ScrollPanRecognizer : public PanGestureRecognizer {
 protected:
  void touchesBegan(const TouchList& touches) override {
    const bool first = numberOfTouches() == 1;
    PanGestureRecognizer::touchesBegan(touches);
    if (!first) return;
    // start_ is the window point that later moves are measured from before the pan commits.
    start_ = touches.front()->locationInWindow();
    if (auto s = scroll()) s->fingerDown();
  }
  void touchesMoved(const TouchList& touches) override {
    if (state() == GestureState::Possible) {
      // The fingers' centroid, as the pan itself follows it.
      const Point p = locationInView(nullptr);
      const Point t{p.x - start_.x, p.y - start_.y};
      // After kHysteresis of travel, while still Possible, a direction the view cannot take fails
      // the recogniser: a move of (3, 12) in a view that scrolls only horizontally fails.
      if (std::hypot(t.x, t.y) >= kHysteresis) {
        auto s = scroll();
        if (!s || !s->acceptsPan(s->vectorFromWindow(t))) return setState(GestureState::Failed);
      }
    }
    PanGestureRecognizer::touchesMoved(touches);
  }
  void touchesEnded(const TouchList& touches) override {
    PanGestureRecognizer::touchesEnded(touches);
    if (auto s = scroll(); s && numberOfTouches() <= 1) s->fingerUp();
  }
  void touchesCancelled(const TouchList& touches) override {
    PanGestureRecognizer::touchesCancelled(touches);
    if (auto s = scroll(); s && numberOfTouches() <= 1) s->fingerUp();
  }

 private:
  std::shared_ptr<ScrollView> scroll() const { return std::dynamic_pointer_cast<ScrollView>(view()); }
  Point start_;
};

namespace {
// How far content pulled `excess` points past an end shows, in a view `dimension` long.
double rubberBand(double excess, double dimension) {
  if (dimension <= 0) return 0;
  // Overshoot grows ever more slowly and stays under dimension: 100 past an end in a 500 view
  // shows (1 − 1/1.11) × 500 ≈ 49.5.
  return (1.0 - 1.0 / (excess * 0.55 / dimension + 1.0)) * dimension;
}

// Cubic ease-out: halfway in time covers 1 − 0.125 = 0.875 of the distance.
double easeOut(double t) { return 1.0 - std::pow(1.0 - t, 3); }
}  // namespace

ScrollView::ScrollView() { commonInit(); }
ScrollView::ScrollView(const Rect& frame) : View(frame) { commonInit(); }
ScrollView::~ScrollView() {
  animation_.timer.cancel();
  indicatorTimer_.cancel();
}

void ScrollView::commonInit() {
  setClipsToBounds(true);
  pan_ = std::make_shared<ScrollPanRecognizer>();
  // The target finds the scroll view through the recogniser's view instead of capturing it.
  pan_->addTarget({}, [](GestureRecognizer& g) {
    if (auto s = std::dynamic_pointer_cast<ScrollView>(g.view())) s->panStateChanged(static_cast<PanGestureRecognizer&>(g));
  });
}

void ScrollView::didMoveToSuperview() {
  // The recogniser needs the view owned by a shared_ptr, which a constructor cannot see.
  if (!pan_->view()) addGestureRecognizer(pan_);
}

// ---- geometry ----

bool ScrollView::canScrollHorizontally() const {
  // Insets count toward the scrollable extent; alwaysBounce lets an axis scroll and rubber-band
  // even when the content fits.
  return alwaysBounceHorizontal_ || contentSize_.width + contentInset_.left + contentInset_.right > bounds().width();
}

bool ScrollView::canScrollVertically() const {
  return alwaysBounceVertical_ || contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height();
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// The far content edge plus the far inset meets the view's far edge, never below the minimum:
// content 1000, bottom inset 50 and view 400 give 650.
Point ScrollView::maximumContentOffset() const {
  const Point lo = minimumContentOffset();
  return {std::max(lo.x, contentSize_.width + contentInset_.right - bounds().width()),
          std::max(lo.y, contentSize_.height + contentInset_.bottom - bounds().height())};
}

Point ScrollView::clamp(Point p) const {
  const Point lo = minimumContentOffset(), hi = maximumContentOffset();
  return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void ScrollView::setContentSize(Size s) {
  if (s == contentSize_) return;
  contentSize_ = s;
  setNeedsLayout();
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
  if (!assignIfChanged(contentInset_, inset)) return;
  setNeedsLayout();
}

void ScrollView::setContentInset(const EdgeInsets& inset, double duration, std::function<void(bool)> completion) {
  animate(duration, [&] { setContentInset(inset); }, std::move(completion));
}

void ScrollView::flashScrollIndicators() {
  // Only the vertical indicator flashes, and only when content is taller than the view.
  if (!showsVerticalIndicator_ || contentSize_.height <= bounds().height()) return;
  if (!indicator_) {
    indicator_ = std::make_shared<View>(Rect{0, 0, 2.5, 0});
    indicator_->setBackgroundColor(Color::gray(0, 0.35));
    indicator_->setCornerRadius(1.25);
    indicator_->setUserInteractionEnabled(false);
  }
  addSubview(indicator_);
  indicator_->setHidden(false);
  placeIndicator();
  // A new flash restarts the hide timer, and the lambda holds the indicator weakly.
  indicatorTimer_.cancel();
  std::weak_ptr<View> weak = indicator_;
  indicatorTimer_ = MainLoop::main().after(kIndicatorFlashDuration, weak_from_this(), [weak] {
    if (auto i = weak.lock()) i->setHidden(true);
  });
}

void ScrollView::placeIndicator() {
  if (!indicator_ || indicator_->isHidden()) return;
  const Rect b = bounds();
  const double content = std::max(contentSize_.height, b.height());
  // Knob length is the visible share of the track, at least 36: a 400 view over 2000 of content
  // gives 80.
  const double length = std::max(36.0, b.height() * b.height() / content);
  const double minY = minimumContentOffset().y, maxY = maximumContentOffset().y;
  const double along = maxY > minY ? std::clamp((b.y() - minY) / (maxY - minY), 0.0, 1.0) : 0;
  // b.y() is the offset, so adding it keeps the knob at the visible right edge, 3 points in.
  indicator_->setFrame({b.maxX() - 2.5 - 3, b.y() + 3 + along * (b.height() - 6 - length), 2.5, length});
}

void ScrollView::setScrollEnabled(bool e) {
  if (!assignIfChanged(scrollEnabled_, e)) return;
  // Disabling the recogniser stops drags reaching panStateChanged; acceptsPan refuses as well.
  pan_->setEnabled(e);
}

// ---- offsets ----

void ScrollView::moveTo(Point offset) {
  if (offset == contentOffset()) return;
  // keep guards against the delegate dropping the last reference during its callback.
  auto keep = shared_from_this();
  setBounds({offset, bounds().size});
  setNeedsLayout();
  placeIndicator();
  contentOffsetDidChange();
  if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset) {
  // Stopping first keeps a running animation from overwriting this offset on its next frame.
  stopAnimation();
  moveTo(offset);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  if (!animated) return setContentOffset(offset);
  if (offset == contentOffset()) {
    stopAnimation();
    return;
  }
  startAnimation(offset, kAnimationDuration, AnimationKind::Scrolling);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  const Point cur = contentOffset();
  const Size size = bounds().size;
  // Per axis, a rect as long as the view or starting before the visible part aligns its start, and
  // one running past the end aligns its end: visible 0..400, rect 350..450 gives 50.
  auto axis = [](double lo, double len, double visLo, double visLen) {
    if (len >= visLen || lo < visLo) return lo;
    if (lo + len > visLo + visLen) return lo + len - visLen;
    return visLo;
  };
  const Point target = clamp({axis(rect.x(), rect.width(), cur.x, size.width),
                              axis(rect.y(), rect.height(), cur.y, size.height)});
  setContentOffset(target, animated);
}

// ---- animation ----

void ScrollView::startAnimation(Point to, double duration, AnimationKind kind) {
  animation_.timer.cancel();
  animation_.active = true;
  animation_.kind = kind;
  animation_.from = contentOffset();
  animation_.to = to;
  animation_.start = Clock::monotonic();
  // At least one frame, so a zero duration finishes on the first frame and never divides by zero.
  animation_.duration = std::max(duration, kFrameInterval);
  animation_.timer = MainLoop::main().after(kFrameInterval, weak_from_this(), [this] { animationFrame(); });
}

void ScrollView::stopAnimation() {
  animation_.timer.cancel();
  animation_.active = false;
  animation_.kind = AnimationKind::None;
  decelerating_ = false;
}

void ScrollView::animationFrame() {
  if (!animation_.active) return;
  auto keep = shared_from_this();
  // Progress comes from the clock rather than a frame count, so late frames catch up.
  const double t = (Clock::monotonic() - animation_.start) / animation_.duration;
  if (t < 1) {
    const double p = easeOut(t);
    const Point a = animation_.from, b = animation_.to;
    moveTo({a.x + (b.x - a.x) * p, a.y + (b.y - a.y) * p});
    // moveTo calls the delegate, which may stop the animation, so the next frame is scheduled only
    // while it is active.
    if (animation_.active)
      animation_.timer = MainLoop::main().after(kFrameInterval, weak_from_this(), [this] { animationFrame(); });
    return;
  }
  const AnimationKind kind = animation_.kind;
  moveTo(animation_.to);
  // A delegate may have started something new from the last scroll report.
  if (animation_.kind != kind || !animation_.active) return;
  animation_.active = false;
  animation_.kind = AnimationKind::None;
  // Only a finished deceleration clears decelerating_; other animations report
  // didEndScrollingAnimation.
  if (kind == AnimationKind::Decelerating) {
    decelerating_ = false;
    if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
  } else {
    if (auto d = delegate()) d->scrollViewDidEndScrollingAnimation(*this);
  }
}

// ---- dragging ----

bool ScrollView::acceptsPan(Point translation) const {
  if (!scrollEnabled_) return false;
  // The larger component picks the axis, and ties count as horizontal.
  const bool horizontal = std::abs(translation.x) >= std::abs(translation.y);
  return horizontal ? canScrollHorizontally() : canScrollVertically();
}

void ScrollView::fingerDown() {
  tracking_ = true;
  // A finger on moving content catches it.
  if (decelerating_) stopAnimation();
}

void ScrollView::fingerUp() { tracking_ = false; }

void ScrollView::panStateChanged(PanGestureRecognizer& pan) {
  switch (pan.state()) {
    case GestureState::Began:
      // The translation at Began is taken as zero, so the content does not jump.
      panStartTranslation_ = pan.translationInView(this);
      beginDragging();
      break;
    case GestureState::Changed: {
      if (!dragging_) return;
      const Point t = pan.translationInView(this);
      dragTranslation_ = {t.x - panStartTranslation_.x, t.y - panStartTranslation_.y};
      moveTo(dragOffset(dragStartOffset_, dragTranslation_));
      break;
    }
    case GestureState::Ended:
      if (dragging_) endDragging(pan.velocityInView(this));
      break;
    case GestureState::Cancelled:
      if (dragging_) endDragging({0, 0});
      break;
    default: break;
  }
}

Point ScrollView::dragOffset(Point start, Point translation) const {
  const Point lo = minimumContentOffset(), hi = maximumContentOffset();
  auto axis = [&](bool can, double s, double t, double min, double max, double dim) {
    if (!can) return s;
    // Content moves against the finger: offset = start − translation.
    double v = s - t;
    if (!bounces_) return std::clamp(v, min, max);
    // With min 0 and v −100 in a 500 view, the offset becomes about −49.5.
    if (v < min) v = min - rubberBand(min - v, dim);
    else if (v > max) v = max + rubberBand(v - max, dim);
    return v;
  };
  return {axis(canScrollHorizontally(), start.x, translation.x, lo.x, hi.x, bounds().width()),
          axis(canScrollVertically(), start.y, translation.y, lo.y, hi.y, bounds().height())};
}

void ScrollView::beginDragging() {
  auto keep = shared_from_this();
  stopAnimation();
  dragging_ = true;
  dragStartOffset_ = contentOffset();
  dragTranslation_ = {0, 0};
  if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
}

// Programmatic moves add to dragTranslation_ and follow the same rubber-band path as the pan.
void ScrollView::dragBy(double dx, double dy) {
  if (!dragging_) beginDragging();
  dragTranslation_.x += dx;
  dragTranslation_.y += dy;
  moveTo(dragOffset(dragStartOffset_, dragTranslation_));
}

Point ScrollView::decelerationTarget(Point velocity) const {
  const Point cur = contentOffset();
  const Point lo = minimumContentOffset(), hi = maximumContentOffset();
  auto axis = [&](bool can, double c, double v, double min, double max, double page, double startOffset) {
    if (!can) return std::clamp(c, min, max);
    // Pages are the view's width or height. A flick past kPagingFlickVelocity goes to the next or
    // previous page, a slower release snaps to the nearest, and the result stays within one page
    // of the drag's start.
    if (pagingEnabled_ && page > 0) {
      const double pos = c / page;
      const double startPage = std::round(startOffset / page);
      double target;
      // Page 320, offset 400 (pos 1.25): a fast forward flick gives 2 (640), a slow release rounds
      // to 1 (320).
      if (v > kPagingFlickVelocity) target = std::floor(pos) + 1;
      else if (v < -kPagingFlickVelocity) target = std::ceil(pos) - 1;
      else target = std::round(pos);
      target = std::clamp(target, startPage - 1, startPage + 1);
      return std::clamp(target * page, min, max);
    }
    // Content released past an end returns to the edge, ignoring velocity.
    if (c < min || c > max) return std::clamp(c, min, max);
    return std::clamp(c + v * kDecelerationDistanceFactor, min, max);
  };
  return {axis(canScrollHorizontally(), cur.x, velocity.x, lo.x, hi.x, bounds().width(), dragStartOffset_.x),
          axis(canScrollVertically(), cur.y, velocity.y, lo.y, hi.y, bounds().height(), dragStartOffset_.y)};
}

void ScrollView::endDragging(Point fingerVelocity) {
  if (!dragging_) return;
  auto keep = shared_from_this();
  // The content moves against the finger; an axis that cannot scroll has no velocity.
  const Point velocity{canScrollHorizontally() ? -fingerVelocity.x : 0, canScrollVertically() ? -fingerVelocity.y : 0};
  Point target = decelerationTarget(velocity);
  if (auto d = delegate()) d->scrollViewWillEndDragging(*this, velocity, target);
  // Clamped after the delegate call, so the target stays within the content's range.
  target = clamp(target);
  // Cleared before didEndDragging; a drag the delegate starts there skips the deceleration.
  dragging_ = false;
  const Point cur = contentOffset();
  const bool decelerate = target != cur;
  if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
  if (!decelerate || dragging_) return;

  const Point lo = minimumContentOffset(), hi = maximumContentOffset();
  const bool outside = cur.x < lo.x || cur.x > hi.x || cur.y < lo.y || cur.y > hi.y;
  const double distance = std::hypot(target.x - cur.x, target.y - cur.y);
  const double speed = std::hypot(velocity.x, velocity.y);
  double duration;
  // Paging takes the fixed duration and overshoot or zero speed takes kBounceDuration; otherwise
  // 300 points at 1000 points/s give 3 × 300 / 1000 = 0.9 s, within 0.2 s and the maximum.
  if (pagingEnabled_) duration = kAnimationDuration;
  else if (outside || speed <= 0) duration = kBounceDuration;
  else duration = std::clamp(3 * distance / speed, 0.2, kMaxDecelerationDuration);

  // Set before willBeginDecelerating, so a delegate that stops scrolling or starts a drag cancels
  // the deceleration.
  decelerating_ = true;
  if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
  if (!decelerating_ || dragging_) return;
  startAnimation(target, duration, AnimationKind::Decelerating);
  decelerating_ = true;
}

// Runs a whole drag in code, as a gesture would: begin, move by dx and dy, then release with the
// given velocity.
void ScrollView::dragAndRelease(double dx, double dy, Point fingerVelocity) {
  beginDragging();
  dragBy(dx, dy);
  endDragging(fingerVelocity);
}

}  // namespace platform::ui
