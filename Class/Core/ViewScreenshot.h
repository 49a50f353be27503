#pragma once
// Snapshots of a view as an image (debugging and sharing aids).
#include "platform/graphics/image.h"
#include "platform/ui/view.h"

// An image of the view's frame size at the device's scale, transparent where nothing is
// drawn, into which the view and its subviews have been drawn. Null for a view of no size.
platform::Image screenshot(platform::ui::View& view);
// The same with the drawing shifted down by `deltaY` points before it is made (a negative
// value shifts it up).
platform::Image screenshotWithOffset(platform::ui::View& view, double deltaY);
