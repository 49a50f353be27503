/*
 * Paints a view tree through the Painter interface. drawTree places each view at its frame origin,
 * or about its centre when it has a transform, then applies alpha and any layer shadow.
 * drawContent then draws the background, the view's own drawing, its subviews and its border. An
 * optional repaint area lets drawTree skip views that cannot reach it. paintFrame splits a damaged
 * pixel region into passes: it draws the window, then the raised windows with the status bar
 * slotted in by level. FrameCanvas keeps its pixels between frames and repaints only the damage;
 * renderView, snapshotView and renderWindow draw fresh images.
 */
#include "platform/qt/render.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/foundation/dates.h"
#include "platform/qt/frame_painter.h"
#include "platform/qt/qt_graphics.h"
#include "platform/qt/qt_painter.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace platform::qt {

namespace {
// How far past its frame a view without subviews may draw (antialiased edges, strokes).
constexpr double kBleed = 2;

void drawTree(Painter& p, ui::View& v, const Rect* area);

// The view's own drawing and its subviews, in its bounds' coordinates (origin at 0, 0).
// `area` as for drawTree, null: all of it.
void drawContent(Painter& p, ui::View& v, const Rect* area) {
  const Rect bounds = v.bounds();
  // Views draw in local space with the origin at 0, 0. The bounds origin only shifts subviews:
  // with bounds at (0, 50), a subview framed at y 60 lands at y 10.
  const Rect b{0, 0, bounds.width(), bounds.height()};
  const auto& subs = v.subviews();
  const Color& bg = v.backgroundColor();
  if (!bg.isClear()) {
    if (v.cornerRadius() > 0) p.fillRoundedRect(b, v.cornerRadius(), bg);
    else p.fillRect(b, bg);
  }
  if (const Image& pattern = v.backgroundPattern(); !pattern.isNull()) {
    p.save();
    if (v.cornerRadius() > 0) p.clipToRoundedRect(b, v.cornerRadius());
    p.drawTiledImage(pattern, b);
    p.restore();
  }
  // This save scopes the clip to the view's drawing, its subviews and its border, but not to the
  // background drawn above.
  p.save();
  if (v.clipsToBounds()) {
    if (v.cornerRadius() > 0) p.clipToRoundedRect(b, v.cornerRadius());
    else p.clipTo(b);
  }
  v.draw(p, b);
  if (!subs.empty()) {
    const bool shifted = bounds.x() != 0 || bounds.y() != 0;
    if (shifted) p.translate(-bounds.x(), -bounds.y());
    Rect inner;
    // Subviews' frames are in this view's bounds coordinates, so they receive the area converted
    // into that space.
    if (area) inner = v.rectFromSuperview(*area);
    for (const auto& s : subs) {
      // Views wholly outside a clipping parent cost nothing.
      if (v.clipsToBounds() && !s->frame().intersects(bounds)) continue;
      drawTree(p, *s, area ? &inner : nullptr);
    }
    // Undoes the shift by hand so the border below is drawn in local space again.
    if (shifted) p.translate(bounds.x(), bounds.y());
  }
  // Drawn after the subviews so the border lies over them, still inside the clip.
  if (v.borderWidth() > 0) p.strokeRect(b, v.borderColor(), v.borderWidth(), v.cornerRadius());
  p.restore();
}

// Three box blurs of half-width `r` pixels over every channel (a fair Gaussian).
void blur(QImage& img, int r) {
  // A radius of zero or less leaves the image as it is.
  if (r <= 0) return;
  const int w = img.width(), h = img.height();
  std::vector<int> acc(static_cast<std::size_t>(std::max(w, h)) * 4);
  auto pass = [&](bool horizontal) {
    const int lines = horizontal ? h : w, len = horizontal ? w : h;
    std::vector<QRgb> line(static_cast<std::size_t>(len));
    // Each line is copied out first because the results are written back into the same image while
    // it is still being read.
    for (int l = 0; l < lines; ++l) {
      for (int i = 0; i < len; ++i)
        line[i] = horizontal ? reinterpret_cast<const QRgb*>(img.constScanLine(l))[i]
                             : reinterpret_cast<const QRgb*>(img.constScanLine(i))[l];
      int sum[4] = {0, 0, 0, 0};
      auto add = [&](int i, int sign) {
        if (i < 0 || i >= len) return;
        const QRgb c = line[i];
        sum[0] += sign * qAlpha(c);
        sum[1] += sign * qRed(c);
        sum[2] += sign * qGreen(c);
        sum[3] += sign * qBlue(c);
      };
      // Preloads the window for index 0 except its right end, which the loop adds. Indices off the
      // edge add nothing, but the divisor stays 2r+1, so edges fade. With r 1, output 0 is
      // (line[0]+line[1])/3.
      for (int i = -r; i < r; ++i) add(i, 1);
      const int n = 2 * r + 1;
      // The window slides by one pixel per step: add the pixel entering at i+r, write the average,
      // then drop the pixel at i-r.
      for (int i = 0; i < len; ++i) {
        add(i + r, 1);
        // qRgba takes red, green, blue, then alpha, while `sum` keeps alpha first. The image is
        // premultiplied, so averaging every channel the same way keeps colour and alpha
        // consistent.
        const QRgb out = qRgba(sum[1] / n, sum[2] / n, sum[3] / n, sum[0] / n);
        if (horizontal) reinterpret_cast<QRgb*>(img.scanLine(l))[i] = out;
        else reinterpret_cast<QRgb*>(img.scanLine(i))[l] = out;
        add(i - r, -1);
      }
    }
  };
  for (int k = 0; k < 3; ++k) {
    pass(true);
    pass(false);
  }
}

// The layer shadow: what the view draws, as a silhouette in the shadow colour, softened and
// put down at its offset. Only a Qt painter can draw one (every painter here is one).
void drawLayerShadow(Painter& p, ui::View& v) {
  auto* qtp = dynamic_cast<QtPainter*>(&p);
  // Any other painter gets no shadow.
  if (!qtp) return;
  QPainter& qp = qtp->qpainter();
  const QTransform world = qp.worldTransform();
  // The length of the transform's first column gives device pixels per point; a rotated 2x
  // transform still gives 2. The floor of 0.01 keeps the divisions below away from zero.
  const double scale = std::max(std::hypot(world.m11(), world.m12()), 0.01);
  const Rect bounds = v.bounds();
  // What the view draws: its bounds, or with subviews reaching out, the views' extent.
  Rect content{0, 0, bounds.width(), bounds.height()};
  if (!v.clipsToBounds())
    for (const auto& s : v.subviews())
      if (!s->isHidden()) content = content.unionWith(s->frame().offsetBy(-bounds.x(), -bounds.y()));
  const double radius = v.layerShadowRadius();
  // For example, a radius of 6 points at scale 2 gives a half-width of 6 pixels.
  const int blurPixels = static_cast<int>(std::ceil(radius * scale / 2));
  // Three box passes spread ink up to three half-widths, converted to points, plus one point. With
  // the numbers above, that is 3*6/2+1 = 10 points.
  const double pad = 3.0 * blurPixels / scale + 1;
  const Rect area = content.insetBy(-pad, -pad);
  const int pw = static_cast<int>(std::ceil(area.width() * scale)), ph = static_cast<int>(std::ceil(area.height() * scale));
  // An empty image, or one over 16 million pixels, skips the shadow.
  if (pw <= 0 || ph <= 0 || static_cast<qint64>(pw) * ph > 16'000'000) return;
  QImage silhouette(pw, ph, QImage::Format_ARGB32_Premultiplied);
  silhouette.fill(Qt::transparent);
  {
    // Scoped so this QPainter finishes with the image before the blur reads it.
    QPainter sp(&silhouette);
    QtPainter inner(sp);
    inner.scale(scale, scale);
    inner.translate(-area.x(), -area.y());
    // drawContent rather than drawTree, so the frame offset, alpha and this shadow are not applied
    // again inside the silhouette.
    drawContent(inner, v, nullptr);
    // SourceIn keeps the alpha of what was drawn and replaces its colour. The colour's own alpha
    // is applied later as opacity.
    sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
    sp.fillRect(silhouette.rect(), toQColor(v.layerShadowColor().withAlpha(1)));
  }
  blur(silhouette, blurPixels);
  qp.save();
  qp.setOpacity(qp.opacity() * v.layerShadowOpacity() * v.layerShadowColor().a);
  const Size off = v.layerShadowOffset();
  // The image lies in the view's local coordinates at the shadow offset. Because of ceil, its size
  // in points can slightly exceed `area`.
  qp.drawImage(QRectF(area.x() + off.width, area.y() + off.height, pw / scale, ph / scale), silhouette);
  qp.restore();
}

// `area`: what needs drawing, in the coordinates `v`'s frame is given in; null: all of it.
void drawTree(Painter& p, ui::View& v, const Rect* area) {
  // Skips the whole subtree, subviews included.
  if (v.isHidden() || v.alpha() <= 0.001) return;
  const Rect& f = v.frame();
  const auto& subs = v.subviews();
  // Views that draw only inside their frame and lie outside what is repainted cost nothing.
  if (area && (subs.empty() || v.clipsToBounds())) {
    Rect reach = f.insetBy(-kBleed, -kBleed);
    if (v.hasLayerShadow()) reach = reach.unionWith(v.layerShadowExtent(f));
    if (!reach.intersects(*area)) return;
  }
  const Rect bounds = v.bounds();
  const Rect b{0, 0, bounds.width(), bounds.height()};
  p.save();
  // Otherwise the painter moves to the centre, applies the transform, and steps back half the
  // bounds size, so the transform pivots on the centre. Under identity, bounds 100x40 centred at
  // (50, 200) puts the origin at (0, 180), which matches the frame.
  if (v.transform().isIdentity()) {
    p.translate(f.x(), f.y());
  } else {
    // Turned and scaled about the centre.
    const Point c = v.center();
    p.translate(c.x, c.y);
    p.concat(v.transform());
    p.translate(-b.width() / 2, -b.height() / 2);
  }
  if (v.alpha() < 1) p.setOpacity(v.alpha());
  // Drawn before the content so the shadow lies beneath it.
  if (v.hasLayerShadow()) drawLayerShadow(p, v);
  drawContent(p, v, area);
  p.restore();
}
}  // namespace

void drawViewTree(Painter& p, ui::View& v) { drawTree(p, v, nullptr); }

void drawStatusBar(Painter& p, double width) {
  auto& app = ui::Application::sharedApplication();
  if (app.isStatusBarHidden()) return;
  // Every style other than Default uses white ink.
  const Color ink = app.statusBarStyle() != ui::StatusBarStyle::Default ? Color::white() : Color::black();
  const double h = ui::Device::kStatusBarHeight;
  const Font small = Font::systemFont(12);
  const Font bold = Font::boldSystemFont(12);
  const double textTop = std::round((h - small.lineHeight()) / 2);
  // Signal: five dots, the last one hollow.
  for (int i = 0; i < 5; ++i) {
    // Dots sit 6.5 points apart from x 6, so the hollow fifth dot starts at 32.
    const Rect dot{6.0 + i * 6.5, h / 2 - 2.75, 5.5, 5.5};
    if (i < 4) p.fillEllipse(dot, ink);
    else p.strokeEllipse(dot.insetBy(0.5, 0.5), ink, 1);
  }
  // The time in the device's time zone, centred (formatted once a minute).
  static double shownMinute = -1;
  // These statics persist across calls, so the string is reformatted only when the minute or the
  // zone changes.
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
  // The text always reads 100%, placed 4 points left of the battery.
  p.drawTextAt("100%", {battery.minX() - 4 - ps.width, textTop}, small, ink);
}

void drawStatusBarOnScreen(Painter& p) {
  auto& app = ui::Application::sharedApplication();
  if (app.isStatusBarHidden()) return;
  const Rect bar = app.statusBarFrame();
  double angle = 0;
  switch (app.statusBarOrientation()) {
    case ui::InterfaceOrientation::PortraitUpsideDown: angle = M_PI; break;
    case ui::InterfaceOrientation::LandscapeRight: angle = M_PI / 2; break;
    case ui::InterfaceOrientation::LandscapeLeft: angle = -M_PI / 2; break;
    default: break;
  }
  // Upright, the strip is drawn from the painter's origin across the bar's width.
  if (angle == 0) return drawStatusBar(p, bar.width());
  // The strip is drawn upright along the interface's top, then turned onto its edge.
  const double length = std::max(bar.width(), bar.height());
  p.save();
  // Rotates about the bar's centre, then moves to the strip's top-left. For a 20x480 bar that is
  // (-240, -10) after the turn.
  p.translate(bar.midX(), bar.midY());
  p.rotate(angle);
  p.translate(-length / 2, -ui::Device::kStatusBarHeight / 2);
  drawStatusBar(p, length);
  p.restore();
}

QRegion damageRegion(const ui::DisplayDamage& damage, double scale, const QRect& all) {
  if (damage.everything) return QRegion(all);
  QRegion region;
  for (const Rect& r : damage.rects) {
    // Rounds outward and adds a pixel on each side for antialiased edges. At scale 2, {10.2, 5, 3,
    // 4} becomes x 19 to 28 and y 9 to 19, then is clipped to `all`.
    const int x0 = static_cast<int>(std::floor(r.minX() * scale)) - 1;
    const int y0 = static_cast<int>(std::floor(r.minY() * scale)) - 1;
    const int x1 = static_cast<int>(std::ceil(r.maxX() * scale)) + 1;
    const int y1 = static_cast<int>(std::ceil(r.maxY() * scale)) + 1;
    region += QRect(x0, y0, x1 - x0, y1 - y0) & all;
  }
  return region;
}

void paintFrame(QPainter& qp, ui::Window& window, double scale, const QRegion& region) {
  if (region.isEmpty()) return;
  // Several small areas far apart are painted one by one, so that each pass draws only
  // the views near it; otherwise one pass over their bounding box, clipped to the region.
  const QRect box = region.boundingRect();
  qint64 covered = 0;
  for (const QRect& r : region) covered += qint64(r.width()) * r.height();
  std::vector<QRect> passes;
  // For example, two 10x10 rects in opposite corners of a 100x100 box cover 200 pixels, under half
  // of 10000, so they are painted as two passes.
  if (region.rectCount() > 1 && covered * 2 < qint64(box.width()) * box.height())
    passes.assign(region.begin(), region.end());
  else
    passes.push_back(box);
  auto& app = ui::Application::sharedApplication();
  const Rect bar = app.statusBarFrame();
  const QRect barPixels(static_cast<int>(std::floor(bar.x() * scale)), static_cast<int>(std::floor(bar.y() * scale)),
                        static_cast<int>(std::ceil(bar.width() * scale)), static_cast<int>(std::ceil(bar.height() * scale)));
  // The windows raised over `window` (a second window above the status bar, say).
  std::vector<std::shared_ptr<ui::Window>> raised;
  for (auto& w : app.windowsOnScreen())
    if (w.get() != &window && w->windowLevel() > ui::kWindowLevelNormal) raised.push_back(std::move(w));
  for (const QRect& pass : passes) {
    qp.save();
    // Clips to the damaged pieces within this pass, so a bounding-box pass leaves undamaged pixels
    // untouched.
    qp.setClipRegion(region & pass);
    // The canvas is opaque; black lies under anything the views leave clear.
    qp.fillRect(pass, Qt::black);
    QtPainter p(qp);
    p.scale(scale, scale);
    p.translate(-window.frame().x(), -window.frame().y());
    // The pass in the coordinates the window's frame is given in, which is the area drawTree
    // expects.
    const Rect area{pass.x() / scale + window.frame().x(), pass.y() / scale + window.frame().y(),
                    pass.width() / scale, pass.height() / scale};
    drawTree(p, window, &area);
    p.translate(window.frame().x(), window.frame().y());
    // Screen coordinates from here on.
    const Rect onScreen{pass.x() / scale, pass.y() / scale, pass.width() / scale, pass.height() / scale};
    bool barDrawn = false;
    for (const auto& w : raised) {
      // The bar goes in just before the first raised window at status-bar level or above, so those
      // windows cover it and lower ones lie beneath it.
      if (!barDrawn && w->windowLevel() >= ui::kWindowLevelStatusBar) {
        if (pass.intersects(barPixels)) drawStatusBarOnScreen(p);
        barDrawn = true;
      }
      drawTree(p, *w, &onScreen);
    }
    // With no window at that level, the bar is drawn last, on top of everything.
    if (!barDrawn && pass.intersects(barPixels)) drawStatusBarOnScreen(p);
    qp.restore();
  }
}

struct FrameCanvas::Impl {
  double scale;
  QImage pixels;
};

// A scale of zero or less falls back to 1.
FrameCanvas::FrameCanvas(double scale) : d_(std::make_unique<Impl>(Impl{scale > 0 ? scale : 1, {}})) {}
FrameCanvas::~FrameCanvas() = default;

double FrameCanvas::paint(ui::Window& window) {
  // Layout runs before the damage is taken, so changes made by layout are repainted this frame.
  window.layoutIfNeeded();
  ui::Application::sharedApplication().layoutWindowsIfNeeded();
  ui::DisplayDamage damage = ui::takeDisplayDamage();
  const Size size = window.frame().size;
  const QSize pixels(std::max(1, static_cast<int>(std::lround(size.width * d_->scale))),
                     std::max(1, static_cast<int>(std::lround(size.height * d_->scale))));
  // A new image has undefined pixels, so a size change repaints everything.
  if (d_->pixels.size() != pixels) {
    // The screen is opaque: an opaque canvas blends faster.
    d_->pixels = QImage(pixels, QImage::Format_RGB32);
    damage.everything = true;
  }
  const QRegion region = damageRegion(damage, d_->scale, d_->pixels.rect());
  if (region.isEmpty()) return 0;
  qint64 covered = 0;
  for (const QRect& r : region) covered += qint64(r.width()) * r.height();
  QPainter qp(&d_->pixels);
  paintFrame(qp, window, d_->scale, region);
  // The fraction of pixels repainted; 10000 damaged pixels on a 1000x2000 canvas gives 0.005.
  return static_cast<double>(covered) / (double(pixels.width()) * pixels.height());
}

void FrameCanvas::paintEverything(ui::Window& window) {
  // paint then takes whatever damage this records.
  ui::markDisplayChanged();
  paint(window);
}

Image FrameCanvas::image() const { return imageFromQImage(d_->pixels, d_->scale); }

namespace {
QImage makeCanvas(Size points, double scale) {
  // At least 1x1, premultiplied and transparent, so undrawn areas stay clear.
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
    // Puts the view's frame origin at the image origin; with no area passed, nothing is culled.
    p.translate(-view.frame().x(), -view.frame().y());
    drawViewTree(p, view);
  }
  return imageFromQImage(std::move(img), scale);
}

Image snapshotView(ui::View& view, double scale, double offsetY) {
  view.layoutIfNeeded();
  const Rect f = view.frame();
  return Image::drawn(f.size, scale, false, [&](Painter& p) {
    // A positive offsetY moves the drawing down within the image.
    p.translate(-f.x(), -f.y() + offsetY);
    drawViewTree(p, view);
  });
}

Image renderWindow(ui::Window& window) {
  window.layoutIfNeeded();
  ui::Application::sharedApplication().layoutWindowsIfNeeded();
  const double scale = ui::Device::current().scale();
  const Size size = window.frame().size;
  QImage img(std::max(1, static_cast<int>(std::lround(size.width * scale))),
             std::max(1, static_cast<int>(std::lround(size.height * scale))), QImage::Format_RGB32);
  {
    QPainter qp(&img);
    // A region covering the whole image makes paintFrame draw everything in one pass over black.
    paintFrame(qp, window, scale, QRegion(img.rect()));
  }
  return imageFromQImage(std::move(img), scale);
}

}  // namespace platform::qt
