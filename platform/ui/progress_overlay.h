#pragma once
// The progress overlay: a rounded dark box with a spinner (or a custom view), a label and a
// detail label, centred in the overlay's frame. While shown it takes the touches that fall
// on its frame (touch interception), so nothing under it can be used.
#include <memory>
#include <string>

#include "platform/foundation/main_loop.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace platform::ui {

class ProgressOverlay;

enum class ProgressOverlayMode { Indeterminate, CustomView, Text };
enum class ProgressOverlayAnimation { Fade, Zoom };

class ProgressOverlayDelegate {
 public:
  virtual ~ProgressOverlayDelegate() = default;
  // After the overlay has been hidden (and the hide animation has run).
  virtual void hudWasHidden(ProgressOverlay& overlay) {}
};

class ProgressOverlay : public View {
 public:
  explicit ProgressOverlay(const Rect& frame);
  // An overlay covering `host`'s bounds (not yet added to it).
  static std::shared_ptr<ProgressOverlay> makeOverView(const std::shared_ptr<View>& host);

  const std::string& labelText() const { return labelText_; }
  void setLabelText(const std::string& t);
  const std::string& detailsLabelText() const { return detailsText_; }
  void setDetailsLabelText(const std::string& t);
  ProgressOverlayMode mode() const { return mode_; }
  void setMode(ProgressOverlayMode m);
  const std::shared_ptr<View>& customView() const { return customView_; }
  void setCustomView(const std::shared_ptr<View>& v);
  Size minSize() const { return minSize_; }
  void setMinSize(Size s);
  ProgressOverlayAnimation animationType() const { return animation_; }
  void setAnimationType(ProgressOverlayAnimation a) { animation_ = a; }
  std::shared_ptr<ProgressOverlayDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ProgressOverlayDelegate> d) { delegate_ = std::move(d); }
  // On: the overlay takes the touches on its frame. Off: touches pass through it.
  bool interceptsTouches() const { return isUserInteractionEnabled(); }
  void setInterceptsTouches(bool on) { setUserInteractionEnabled(on); }
  // Offsets of the box from the centre.
  double xOffset() const { return xOffset_; }
  void setXOffset(double x);
  double yOffset() const { return yOffset_; }
  void setYOffset(double y);
  // Shown after this delay, unless hidden first (a short task shows nothing).
  double graceTime() const { return graceTime_; }
  void setGraceTime(double s) { graceTime_ = s; }
  // Leaves its superview once hidden.
  bool removeFromSuperViewOnHide() const { return removeOnHide_; }
  void setRemoveFromSuperViewOnHide(bool r) { removeOnHide_ = r; }

  void show(bool animated);
  void hide(bool animated);
  void hide(bool animated, double afterDelay);
  // Shown, or about to be shown after the grace time.
  bool isShowing() const { return showing_; }

  // The box holding the indicator and texts, in the overlay's coordinates.
  Rect boxFrame();
  const std::shared_ptr<Label>& label() const { return label_; }
  const std::shared_ptr<Label>& detailsLabel() const { return details_; }
  const std::shared_ptr<ActivityIndicatorView>& indicator() const { return indicator_; }

  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;
  std::shared_ptr<View> hitTest(Point p) override;

  static constexpr double kAnimationDuration = 0.3;

 private:
  void updateIndicator();
  void finishHide();

  std::string labelText_, detailsText_;
  ProgressOverlayMode mode_ = ProgressOverlayMode::Indeterminate;
  std::shared_ptr<View> customView_;
  std::shared_ptr<View> shownIndicator_;
  std::shared_ptr<ActivityIndicatorView> indicator_;
  std::shared_ptr<Label> label_, details_;
  Size minSize_;
  ProgressOverlayAnimation animation_ = ProgressOverlayAnimation::Fade;
  std::weak_ptr<ProgressOverlayDelegate> delegate_;
  double xOffset_ = 0, yOffset_ = 0;
  double graceTime_ = 0;
  bool removeOnHide_ = true;
  bool showing_ = false;
  Rect box_;
  Timer graceTimer_, hideTimer_;
};

}  // namespace platform::ui
