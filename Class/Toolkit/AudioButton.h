#pragma once
// A round progress button: a picture under a ring that fills clockwise from 12 o'clock
// with the progress, in a colour with a radial shade. While spinning, a "loading" picture
// turns over it (one turn every 2 s) and the ring's colour is clear.
#include <memory>

#include "platform/foundation/construction_key.h"
#include "platform/foundation/main_loop.h"
#include "platform/ui/button.h"

namespace platform::ui {
class ImageView;
}

class AudioButton : public platform::ui::Button {
 public:
  AudioButton(platform::ConstructionKey<AudioButton>, const platform::Rect& frame);
  static std::shared_ptr<AudioButton> initWithFrame(const platform::Rect& frame);

  float progress() const { return progress_; }
  void setProgress(float progress);
  void setColourR(float r, float g, float b, float a);
  float r() const { return r_; }
  float g() const { return g_; }
  float b() const { return b_; }
  float a() const { return a_; }
  using Button::setImage;
  const platform::Image& image() const { return image_; }
  void setImage(const platform::Image& image);

  void startSpin();
  void stopSpin();
  bool isSpinning() const { return spinning_; }
  // Made by the first spin.
  const std::shared_ptr<platform::ui::ImageView>& loadingView() const { return loadingView_; }
  // Turns finished since the spin started (each starts the next).
  int turnsFinished() const { return turnsFinished_; }

  // Computed when drawing: the square the ring sits in, and that square inset by 3.
  const platform::Rect& outerCircleRect() const { return outerCircleRect_; }
  const platform::Rect& innerCircleRect() const { return innerCircleRect_; }

  void draw(platform::Painter& painter, const platform::Rect& rect) override;

  static constexpr double kTurnSeconds = 2;

 private:
  // The turn is drawn a frame at a time on the main loop.
  void scheduleFrame();
  void spinFrame();
  // A turn ended; `finished`: ran its whole course (not stopped).
  void animationDidStop(bool finished);

  float r_ = 0.1f, g_ = 1.0f, b_ = 0.1f, a_ = 1.0f;
  float progress_ = 0;
  platform::Image image_;
  platform::Rect outerCircleRect_, innerCircleRect_;
  std::shared_ptr<platform::ui::ImageView> loadingView_;
  bool spinning_ = false;
  double turnStart_ = 0;
  int turnsFinished_ = 0;
  platform::Timer frameTimer_;
};
