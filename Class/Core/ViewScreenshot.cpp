/*
 * Renders a view into an image through the Qt snapshot call, at the current device's scale, with
 * an optional vertical shift.
 */
#include "Core/ViewScreenshot.h"

#include "platform/qt/render.h"
#include "platform/ui/device.h"

platform::Image screenshot(platform::ui::View& view) { return screenshotWithOffset(view, 0); }

platform::Image screenshotWithOffset(platform::ui::View& view, double deltaY) {
  return platform::qt::snapshotView(view, platform::ui::Device::current().scale(), deltaY);
}
