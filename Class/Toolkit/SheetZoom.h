#pragma once
// The pop-up sheets (text entry, voice listen-or-send) zoom in from a little larger than
// their size while fading in, and zoom back out while fading away.
#include <functional>

#include "platform/graphics/geometry.h"
#include "platform/ui/view.h"

namespace SheetZoom {

constexpr double kScale = 1.3;

inline void in(platform::ui::View& sheet, double duration) {
  sheet.setTransform(platform::AffineTransform::scale(kScale, kScale));
  sheet.setAlpha(0);
  platform::ui::View::animate(duration, [&sheet] {
    sheet.setAlpha(1);
    sheet.setTransform(platform::AffineTransform::identity());
  });
}

inline void out(platform::ui::View& sheet, double duration, std::function<void(bool finished)> done) {
  platform::ui::View::animate(
      duration,
      [&sheet] {
        sheet.setAlpha(0);
        sheet.setTransform(platform::AffineTransform::scale(kScale, kScale));
      },
      std::move(done));
}

}  // namespace SheetZoom
