#pragma once
// The spinning activity indicator. While it spins, the back end repaints it on a short
// real-time cadence; nothing runs on the main loop for it.
#include "platform/ui/view.h"

namespace platform::ui {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
 public:
  explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
  ~ActivityIndicatorView() override;

  ActivityIndicatorStyle style() const { return style_; }
  void setStyle(ActivityIndicatorStyle s);
  const Color& color() const { return color_; }
  void setColor(const Color& c);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool h);

  Size sizeThatFits(Size size) const override;
  void draw(Painter& painter, const Rect& rect) override;

  // How many indicators spin in a window right now (the back end keeps repainting while
  // any does).
  static int spinningCount();
  // Marks every spinning indicator for display (the back end's spin cadence).
  static void turnSpinners();

 protected:
  void didMoveToWindow() override;

 private:
  void updateSpinning();
  ActivityIndicatorStyle style_;
  Color color_;
  bool animating_ = false;
  bool hidesWhenStopped_ = true;
  bool counted_ = false;
};

}  // namespace platform::ui
