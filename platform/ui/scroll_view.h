#pragma once
// Scroll views: a window onto content larger than the view. The content offset is the
// bounds' origin; the content size, the inset and paging decide where it may rest. A
// finger drags it (a pan recogniser of its own, which takes the touches from the views in
// it once it begins); released, it decelerates, snaps to a page when paging, and springs
// back when it was pulled past an end. Tests drive it directly too ("drag by dy, release")
// through beginDragging / dragBy / endDragging.
//
// Delegate events come in the platform's order:
//   will begin dragging, did scroll (each movement), will end dragging (velocity, target),
//   did end dragging (decelerate), [will begin decelerating, did scroll ..., did end
//   decelerating]; an animated offset change sends did scroll for each frame and then did
//   end scrolling animation. Did scroll is sent only when the offset really changed.
#include <functional>
#include <memory>

#include "platform/foundation/main_loop.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/view.h"

namespace platform::ui {

class ScrollView;

// Every method is optional.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView& scrollView) {}
  virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
  // `velocity` in points per second of the content offset; the target may be changed.
  virtual void scrollViewWillEndDragging(ScrollView& scrollView, Point velocity, Point& targetContentOffset) {}
  virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool decelerate) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) {}
  virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {}
};

class ScrollView : public View {
 public:
  ScrollView();
  explicit ScrollView(const Rect& frame);
  ~ScrollView() override;

  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }

  Point contentOffset() const { return bounds().origin; }
  // Moves at once (stopping any animation or deceleration) and reports the scroll.
  void setContentOffset(Point offset);
  // Animated: frames on the main loop over kAnimationDuration, each reported, then did
  // end scrolling animation. Nothing happens when the offset is already there.
  void setContentOffset(Point offset, bool animated);
  Size contentSize() const { return contentSize_; }
  void setContentSize(Size s);
  const EdgeInsets& contentInset() const { return contentInset_; }
  void setContentInset(const EdgeInsets& inset);
  // Animated: the new inset at once (as animations here do), the completion after the
  // duration on the main loop.
  void setContentInset(const EdgeInsets& inset, double duration, std::function<void(bool finished)> completion = {});
  // Scrolls the least distance that shows `rect` (content coordinates), within the
  // content; nothing when it is visible already.
  void scrollRectToVisible(const Rect& rect, bool animated);

  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool p) { pagingEnabled_ = p; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool e);
  bool bounces() const { return bounces_; }
  void setBounces(bool b) { bounces_ = b; }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool b) { alwaysBounceHorizontal_ = b; }
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
  void setShowsHorizontalScrollIndicator(bool s) { showsHorizontalIndicator_ = s; }
  bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
  void setShowsVerticalScrollIndicator(bool s) { showsVerticalIndicator_ = s; }
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool s) { scrollsToTop_ = s; }
  // Shows the vertical indicator for kIndicatorFlashDuration (when it is shown at all and
  // the content is taller than the view), telling where the view is in its content.
  void flashScrollIndicators();
  // The indicator's view while flashed (null before the first flash).
  std::shared_ptr<View> verticalScrollIndicator() const { return indicator_; }

  // A finger is on the content (touched, not necessarily dragging yet).
  bool isTracking() const { return tracking_; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  // An animated offset change or a deceleration is running.
  bool isAnimating() const { return animation_.active; }

  // Whether the content can move along each axis (larger than the view, or always bouncing).
  bool canScrollHorizontally() const;
  bool canScrollVertically() const;
  // Where the content may rest.
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;

  std::shared_ptr<PanGestureRecognizer> panGestureRecognizer() const { return pan_; }

  // Driving a drag without touches, as a finger would: begin, move by (dx, dy) points of
  // finger movement (the content follows the other way, rubber-banded past an end), and
  // release with a finger velocity in points per second.
  void beginDragging();
  void dragBy(double dx, double dy);
  void endDragging(Point fingerVelocity = {0, 0});
  // The whole of it at once: "drag by dy, release".
  void dragAndRelease(double dx, double dy, Point fingerVelocity = {0, 0});

  static constexpr double kAnimationDuration = 0.3;   // animated offset changes, page snaps
  static constexpr double kBounceDuration = 0.4;      // back from past an end
  static constexpr double kMaxDecelerationDuration = 1.5;
  // Seconds of travel a release velocity carries the content (free scrolling).
  static constexpr double kDecelerationDistanceFactor = 0.5;
  // A finger faster than this (points per second) turns the page even when released
  // before the middle of it.
  static constexpr double kPagingFlickVelocity = 250;
  static constexpr double kFrameInterval = 1.0 / 60;
  static constexpr double kIndicatorFlashDuration = 0.6;

 protected:
  friend class ScrollPanRecognizer;
  void didMoveToSuperview() override;
  // Called by the pan recogniser.
  void panStateChanged(PanGestureRecognizer& pan);
  void fingerDown();
  void fingerUp();
  // Whether a pan with this finger movement is for this scroll view.
  bool acceptsPan(Point translation) const;
  // After the offset moved, before the delegate hears of it (subclasses place content).
  virtual void contentOffsetDidChange() {}

 private:
  void commonInit();
  // Sets the offset and reports the scroll when it moved.
  void moveTo(Point offset);
  Point clamp(Point offset) const;
  // The offset a drag of `translation` from `start` gives, rubber-banded past the ends.
  Point dragOffset(Point start, Point translation) const;
  Point decelerationTarget(Point velocity) const;
  enum class AnimationKind { None, Scrolling, Decelerating };
  void startAnimation(Point to, double duration, AnimationKind kind);
  void stopAnimation();
  void animationFrame();
  void placeIndicator();

  std::weak_ptr<ScrollViewDelegate> delegate_;
  Size contentSize_;
  EdgeInsets contentInset_;
  bool pagingEnabled_ = false, scrollEnabled_ = true, bounces_ = true;
  bool alwaysBounceHorizontal_ = false, alwaysBounceVertical_ = false;
  bool showsHorizontalIndicator_ = true, showsVerticalIndicator_ = true, scrollsToTop_ = true;
  bool tracking_ = false, dragging_ = false, decelerating_ = false;

  std::shared_ptr<PanGestureRecognizer> pan_;
  std::shared_ptr<View> indicator_;
  Timer indicatorTimer_;
  Point dragStartOffset_;
  Point dragTranslation_;   // finger movement of the drag under way
  Point panStartTranslation_;  // the recogniser's translation when it began

  struct Animation {
    bool active = false;
    AnimationKind kind = AnimationKind::None;
    Point from, to;
    double start = 0, duration = 0;
    Timer timer;
  } animation_;
};

}  // namespace platform::ui
