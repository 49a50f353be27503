#pragma once
// Gesture recognisers: tap, long press, pan and pinch. A recogniser watches the touches that begin
// in its view or inside it; when it begins (or, for a tap, is recognised) it cancels those
// touches in the views under it, so a button under a recognised long press gets
// touch-cancel rather than touch-up-inside.
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/main_loop.h"
#include "platform/foundation/object.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/target_action.h"
#include "platform/ui/view.h"

namespace platform::ui {

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
constexpr GestureState kGestureRecognized = GestureState::Ended;
// The state's name for the log ("began", "ended", ...).
const char* stateName(GestureState s);

class GestureRecognizer;

// Every method is optional; the defaults are what a recogniser does without a delegate.
class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer& g) { return true; }
  virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& g, const Touch& touch) { return true; }
  virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWith(GestureRecognizer& g, GestureRecognizer& other) {
    return false;
  }
};

class GestureRecognizer : public Object {
 public:
  using Action = std::function<void(GestureRecognizer&)>;

  GestureRecognizer() = default;
  ~GestureRecognizer() override;

  // The action runs on every state change that is reported (began, changed, ended or
  // recognised, cancelled) while `target` lives.
  void addTarget(std::weak_ptr<const void> target, Action action);
  void removeTarget(const void* target);

  GestureState state() const { return state_; }
  std::shared_ptr<View> view() const { return view_.lock(); }
  bool isEnabled() const { return enabled_; }
  // Disabling a recogniser in the middle of a gesture cancels it.
  void setEnabled(bool e);
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool c) { cancelsTouchesInView_ = c; }
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }

  // The centroid of the touches in `view` (null: the window's coordinates).
  Point locationInView(const View* view) const;
  int numberOfTouches() const { return static_cast<int>(touches_.size()); }
  // Whether it is a tap that a control under it should get instead.
  virtual bool isSingleTap() const { return false; }

 protected:
  virtual void touchesBegan(const TouchList& touches) {}
  virtual void touchesMoved(const TouchList& touches) {}
  virtual void touchesEnded(const TouchList& touches) {}
  virtual void touchesCancelled(const TouchList& touches);
  // Back to Possible after a gesture (timers stopped, counters cleared).
  virtual void reset() {}
  // Moves the state machine. Beginning asks the delegate and the window first; a refused
  // start becomes Failed.
  void setState(GestureState s);
  const TouchList& touches() const { return touches_; }
  // For recognisers that time out on virtual time.
  std::weak_ptr<const void> weakSelf() { return weak_from_this(); }

 private:
  friend class View;
  friend class Window;
  void attachTo(View* v);
  void sendActions();
  void resetToPossible();

  GestureState state_ = GestureState::Possible;
  std::weak_ptr<View> view_;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  TargetActionList<GestureRecognizer> targets_;
  TouchList touches_;
};

class TapGestureRecognizer : public GestureRecognizer {
 public:
  int numberOfTapsRequired() const { return tapsRequired_; }
  void setNumberOfTapsRequired(int n) { tapsRequired_ = std::max(1, n); }
  bool isSingleTap() const override { return tapsRequired_ == 1; }

  // A finger that moves further than this is no tap.
  static constexpr double kAllowableMovement = 10;
  // Longest wait for the next tap of a multiple tap.
  static constexpr double kMultiTapInterval = 0.35;

 protected:
  void touchesBegan(const TouchList& touches) override;
  void touchesMoved(const TouchList& touches) override;
  void touchesEnded(const TouchList& touches) override;
  void reset() override;

 private:
  int tapsRequired_ = 1;
  int taps_ = 0;
  Point start_;
  Timer timeout_;
};

class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  double minimumPressDuration() const { return minimumPressDuration_; }
  void setMinimumPressDuration(double s) { minimumPressDuration_ = std::max(0.0, s); }
  double allowableMovement() const { return allowableMovement_; }
  void setAllowableMovement(double d) { allowableMovement_ = std::max(0.0, d); }

 protected:
  void touchesBegan(const TouchList& touches) override;
  void touchesMoved(const TouchList& touches) override;
  void touchesEnded(const TouchList& touches) override;
  void reset() override;

 private:
  double minimumPressDuration_ = 0.5;
  double allowableMovement_ = 10;
  Point start_;
  Timer timer_;
};

class PanGestureRecognizer : public GestureRecognizer {
 public:
  // The finger's movement since the gesture's start, in `view`'s coordinates (null: the
  // window's).
  Point translationInView(const View* view) const;
  void setTranslation(Point translation, const View* view);
  // Points per second, from the last movements.
  Point velocityInView(const View* view) const;

  // How far a finger moves before a pan begins.
  static constexpr double kHysteresis = 10;

 protected:
  void touchesBegan(const TouchList& touches) override;
  void touchesMoved(const TouchList& touches) override;
  void touchesEnded(const TouchList& touches) override;
  void reset() override;

 private:
  Point start_;      // window coordinates
  Point current_;
  Point lastPoint_;
  double lastTime_ = 0;
  Point velocity_;   // window points per second
};

// Two fingers moving apart or together. The scale is the fingers' distance against their
// distance when the second one came down; it begins once that distance changed by
// kHysteresis points and ends when a finger lifts.
class PinchGestureRecognizer : public GestureRecognizer {
 public:
  double scale() const { return scale_; }
  // Makes the scale read `s` from here on (1 is the usual reset, so that each report is
  // the change since the last one).
  void setScale(double s);
  // Scale per second, from the last movements.
  double velocity() const { return velocity_; }

  static constexpr double kHysteresis = 8;

 protected:
  void touchesBegan(const TouchList& touches) override;
  void touchesMoved(const TouchList& touches) override;
  void touchesEnded(const TouchList& touches) override;
  void reset() override;

 private:
  // The distance between the first two fingers (0 with fewer).
  double span() const;

  double startSpan_ = 0;  // the distance when the second finger came down
  double baseSpan_ = 0;   // the distance at which the scale reads 1 (moved by setScale)
  double scale_ = 1;
  double velocity_ = 0;
  double lastTime_ = 0;
};

}  // namespace platform::ui
