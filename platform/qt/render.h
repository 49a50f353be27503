#pragma once
// Painting the view tree: into the phone window (the back end) or into an image
// (screenshots, benchmarks). No Qt in this header.
#include <string>

#include "platform/graphics/image.h"
#include "platform/graphics/painter.h"

namespace platform::ui {
class View;
class Window;
}  // namespace platform::ui

namespace platform::qt {

// Draws `view` and its subviews with the painter at the view's frame origin (the painter's
// coordinates are those of the view's superview).
void drawViewTree(Painter& painter, ui::View& view);
// Draws the 20-point status bar across `width` points in the application's style.
void drawStatusBar(Painter& painter, double width);

// The view's bounds as an image at `scale` pixels per point (layout runs first).
Image renderView(ui::View& view, double scale);
// The whole window at the device's scale, with the status bar on top: what the phone shows.
Image renderWindow(ui::Window& window);

}  // namespace platform::qt
