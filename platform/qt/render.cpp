#include "platform/qt/render.h"

#include <QImage>
#include <QPainter>

#include <cmath>

#include "platform/foundation/clock.h"
#include "platform/foundation/dates.h"
#include "platform/qt/qt_graphics.h"
#include "platform/qt/qt_painter.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace platform::qt {

void drawViewTree(Painter& p, ui::View& v) {
  if (v.isHidden() || v.alpha() <= 0.001) return;
  const Rect& f = v.frame();
  const Rect b{0, 0, f.width(), f.height()};
  p.save();
  p.translate(f.x(), f.y());
  if (v.alpha() < 1) p.setOpacity(v.alpha());
  const Color& bg = v.backgroundColor();
  if (!bg.isClear()) {
    if (v.cornerRadius() > 0) p.fillRoundedRect(b, v.cornerRadius(), bg);
    else p.fillRect(b, bg);
  }
  if (v.clipsToBounds()) {
    if (v.cornerRadius() > 0) p.clipToRoundedRect(b, v.cornerRadius());
    else p.clipTo(b);
  }
  v.draw(p, b);
  const auto& subs = v.subviews();
  if (!subs.empty()) {
    const Rect bounds = v.bounds();
    const bool shifted = bounds.x() != 0 || bounds.y() != 0;
    if (shifted) p.translate(-bounds.x(), -bounds.y());
    for (const auto& s : subs) {
      // Views wholly outside a clipping parent cost nothing.
      if (v.clipsToBounds() && !s->frame().intersects(bounds)) continue;
      drawViewTree(p, *s);
    }
    if (shifted) p.translate(bounds.x(), bounds.y());
  }
  if (v.borderWidth() > 0) p.strokeRect(b, v.borderColor(), v.borderWidth(), v.cornerRadius());
  p.restore();
}

void drawStatusBar(Painter& p, double width) {
  auto& app = ui::Application::sharedApplication();
  if (app.isStatusBarHidden()) return;
  const Color ink = app.statusBarStyle() == ui::StatusBarStyle::LightContent ? Color::white() : Color::black();
  const double h = ui::Device::kStatusBarHeight;
  const Font small = Font::systemFont(12);
  const Font bold = Font::boldSystemFont(12);
  const double textTop = std::round((h - small.lineHeight()) / 2);
  // Signal: five dots, the last one hollow.
  for (int i = 0; i < 5; ++i) {
    const Rect dot{6.0 + i * 6.5, h / 2 - 2.75, 5.5, 5.5};
    if (i < 4) p.fillEllipse(dot, ink);
    else p.strokeEllipse(dot.insetBy(0.5, 0.5), ink, 1);
  }
  // The time in the device's time zone, centred (formatted once a minute).
  static double shownMinute = -1;
  static std::string shownZone, time;
  const double minute = std::floor(Clock::now() / 60);
  if (minute != shownMinute || shownZone != dates::timeZone()) {
    shownMinute = minute;
    shownZone = dates::timeZone();
    time = dates::format("HH:mm", Clock::now());
  }
  const Size ts = bold.measure(time);
  p.drawTextAt(time, {std::round((width - ts.width) / 2), textTop}, bold, ink);
  // Battery: a full outline with a nub, and its percentage before it.
  const Rect battery{width - 6 - 24, h / 2 - 5.5, 22, 11};
  p.strokeRect(battery, ink, 1, 2.5);
  p.fillRoundedRect(battery.insetBy(2, 2), 1, ink);
  p.fillRoundedRect({battery.maxX() + 0.5, h / 2 - 2, 1.5, 4}, 0.75, ink);
  const Size ps = small.measure("100%");
  p.drawTextAt("100%", {battery.minX() - 4 - ps.width, textTop}, small, ink);
}

namespace {
QImage makeCanvas(Size points, double scale) {
  QImage img(std::max(1, static_cast<int>(std::lround(points.width * scale))),
             std::max(1, static_cast<int>(std::lround(points.height * scale))), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}
}  // namespace

Image renderView(ui::View& view, double scale) {
  view.layoutIfNeeded();
  QImage img = makeCanvas(view.frame().size, scale);
  {
    QPainter qp(&img);
    QtPainter p(qp);
    p.scale(scale, scale);
    p.translate(-view.frame().x(), -view.frame().y());
    drawViewTree(p, view);
  }
  return imageFromQImage(std::move(img), scale);
}

Image renderWindow(ui::Window& window) {
  window.layoutIfNeeded();
  const double scale = ui::Device::current().scale();
  // The screen is opaque: an opaque canvas blends faster.
  const Size size = window.frame().size;
  QImage img(std::max(1, static_cast<int>(std::lround(size.width * scale))),
             std::max(1, static_cast<int>(std::lround(size.height * scale))), QImage::Format_RGB32);
  img.fill(Qt::black);
  {
    QPainter qp(&img);
    QtPainter p(qp);
    p.scale(scale, scale);
    p.translate(-window.frame().x(), -window.frame().y());
    drawViewTree(p, window);
    p.translate(window.frame().x(), window.frame().y());
    drawStatusBar(p, window.frame().width());
  }
  return imageFromQImage(std::move(img), scale);
}

}  // namespace platform::qt
