#pragma once
// The pop-up sheets (text entry, voice listen-or-send) float over a dimming layer in the key
// window, zoom in from a little larger than their size while fading in, and zoom back out
// while fading away, leaving the window once faded (unless shown again meanwhile).
#include <functional>
#include <memory>

#include "platform/graphics/geometry.h"
#include "platform/ui/application.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace SheetZoom {

constexpr double kScale = 1.3;

// Zooms the sheet in from kScale times its size while fading it in.
inline void zoomIn(platform::ui::View& sheet, double duration) {
  sheet.setTransform(platform::AffineTransform::scale(kScale, kScale));
  sheet.setAlpha(0);
  platform::ui::View::animate(duration, [&sheet] {
    sheet.setAlpha(1);
    sheet.setTransform(platform::AffineTransform::identity());
  });
}

// Puts the dimming layer (when there is one) and the sheet over the key window, the sheet
// `aboveMiddle` points above the window's middle, and zooms it in. False without a window.
inline bool present(const std::shared_ptr<platform::ui::View>& sheet, const std::shared_ptr<platform::ui::View>& dimming,
                    double aboveMiddle, double duration) {
  auto window = platform::ui::Application::sharedApplication().keyWindow();
  if (!window) return false;
  if (dimming) window->addOverlayView(dimming);
  window->addOverlayView(sheet);
  const platform::Rect wb = window->bounds();
  sheet->setCenter({wb.width() / 2, wb.height() / 2 - aboveMiddle});
  zoomIn(*sheet, duration);
  return true;
}

// Zooms the sheet out; once faded it and its dimming layer leave the window, unless it was
// shown again meanwhile. The dimming layer is read then, so a sheet may replace it.
inline void dismiss(const std::shared_ptr<platform::ui::View>& sheet,
                    std::function<std::shared_ptr<platform::ui::View>()> dimming, double duration) {
  platform::ui::View::animate(
      duration,
      [&sheet] {
        sheet->setAlpha(0);
        sheet->setTransform(platform::AffineTransform::scale(kScale, kScale));
      },
      [weak = std::weak_ptr<platform::ui::View>(sheet), dimming = std::move(dimming)](bool) {
        auto still = weak.lock();
        if (!still || still->alpha() > 0) return;
        if (auto layer = dimming()) layer->removeFromSuperview();
        still->removeFromSuperview();
      });
}

}  // namespace SheetZoom
