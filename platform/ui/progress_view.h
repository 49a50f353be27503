#pragma once
// A progress bar: a thin track filled from the left by the share done (0 to 1). Whatever
// height the view has, the bar is drawn over its full height.
#include "platform/ui/view.h"

namespace platform::ui {

class ProgressView : public View {
 public:
  ProgressView();
  explicit ProgressView(const Rect& frame);

  double progress() const { return progress_; }
  // Clamped to 0..1 (not a number: 0). Animated or not, the bar shows the new share at once.
  void setProgress(double progress, bool animated = false);

  const Color& progressTintColor() const { return progressTint_; }
  void setProgressTintColor(const Color& c);
  const Color& trackTintColor() const { return trackTint_; }
  void setTrackTintColor(const Color& c);

  void draw(Painter& painter, const Rect& rect) override;

  static constexpr double kDefaultHeight = 2;
  static constexpr Color kDefaultProgressTint = Color::rgb255(0, 122, 255);
  static constexpr Color kDefaultTrackTint = Color::rgb255(183, 183, 183);

 private:
  double progress_ = 0;
  Color progressTint_ = kDefaultProgressTint;
  Color trackTint_ = kDefaultTrackTint;
};

}  // namespace platform::ui
