#pragma once
// Painting one frame of a window into a QPainter, limited to what changed. Shared by the
// phone window and FrameCanvas. Qt side only.
#include <QPainter>
#include <QRegion>

#include "platform/ui/view.h"

namespace platform::ui {
class Window;
}

namespace platform::qt {

// The device pixels (at `scale` per point) that a damage covers inside `all`: each rectangle
// rounded outwards with one pixel more for antialiased edges.
QRegion damageRegion(const ui::DisplayDamage& damage, double scale, const QRect& all);

// Paints `window` (its views and the status bar) at `scale` pixels per point, only inside
// `region`, over black.
void paintFrame(QPainter& qp, ui::Window& window, double scale, const QRegion& region);

}  // namespace platform::qt
