#pragma once
// Painting the view tree: into the phone window (the back end) or into an image
// (screenshots, benchmarks). No Qt in this header.
#include <memory>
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
// Draws the status bar where the application has it (its frame and orientation); the
// painter's coordinates are the screen's.
void drawStatusBarOnScreen(Painter& painter);

// The view's bounds as an image at `scale` pixels per point (layout runs first).
Image renderView(ui::View& view, double scale);
// A snapshot of the view: an image of its frame's size at `scale`, transparent where
// nothing is drawn, with the drawing shifted down by `offsetY` points (up when negative).
// Null for a view of no size.
Image snapshotView(ui::View& view, double scale, double offsetY = 0);
// The whole window at the device's scale, with the status bar on top: what the phone shows.
Image renderWindow(ui::Window& window);

// The screen's pixels kept from frame to frame, as the phone window keeps them: each frame
// repaints only what views reported changed since the one before.
class FrameCanvas {
 public:
  explicit FrameCanvas(double scale);
  ~FrameCanvas();
  FrameCanvas(const FrameCanvas&) = delete;
  FrameCanvas& operator=(const FrameCanvas&) = delete;

  // Lays the window out and repaints what changed (everything the first time). Returns
  // the share of the screen's pixels repainted (0 when nothing changed).
  double paint(ui::Window& window);
  // Repaints everything, whatever changed.
  void paintEverything(ui::Window& window);
  // The pixels as they stand (shared until the next paint changes them).
  Image image() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace platform::qt
