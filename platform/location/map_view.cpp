/*
 * Draws and drives a map view on a Mercator projection whose world is kTileSize·2^zoom points wide
 * around center_. Every conversion between coordinates and view points goes through worldPoint and
 * worldCoordinate. The region, centre and zoom setters and the pan and pinch gestures all end in
 * regionChanged, which redraws and batches the delegate report. Annotations and overlays are kept
 * with the look the delegate gave when each was added. draw paints the paper, graticule, overlays,
 * pins or pictures, user dot and selected callout, in that order. User location comes from the
 * shared PositionSource while showsUserLocation_ is on.
 */
#include "platform/location/map_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/graphics/painter.h"
#include "platform/location/datum.h"

namespace platform::location {

namespace {

constexpr double kPi = std::numbers::pi;
// Points across one tile. At zoom 0 the whole world is one tile, and its width doubles with each
// level.
constexpr double kTileSize = 256;
// Mercator cannot show the poles; the map stops where it turns square.
constexpr double kMaxLatitude = 85.0511287798;
// Region changes made with animation are reported when the animation would have ended.
constexpr double kAnimationSeconds = 0.25;

// Pin geometry in points, its tip on the coordinate.
constexpr double kPinHeadRadius = 7;
constexpr double kPinHeight = 28;
constexpr double kUserDotRadius = 7;

const Color kPaper = Color::rgb255(242, 239, 233);
const Color kGraticule = Color::rgb255(221, 216, 206);
const Color kUserBlue = Color::rgb255(0, 122, 255);

Color pinColour(PinColor c) {
  switch (c) {
    case PinColor::Green: return Color::rgb255(76, 190, 60);
    case PinColor::Purple: return Color::rgb255(160, 80, 200);
    case PinColor::Red: break;
  }
  return Color::rgb255(230, 60, 50);
}

double clampLatitude(double lat) { return std::clamp(lat, -kMaxLatitude, kMaxLatitude); }

// Mercator position on a world of size 1.
double mercatorX(double lon) { return (lon + 180.0) / 360.0; }
// y grows southwards: 0 at the northern limit, 0.5 at the equator (where the log of 1 is 0) and 1
// at the southern limit. Clamping first keeps tan and 1/cos finite.
double mercatorY(double lat) {
  const double phi = clampLatitude(lat) * kPi / 180.0;
  return (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / kPi) / 2.0;
}
double longitudeAt(double x) { return x * 360.0 - 180.0; }
// Inverse of mercatorY: 0.5 gives 0° and 0 gives the northern limit.
double latitudeAt(double y) { return std::atan(std::sinh(kPi * (1.0 - 2.0 * y))) * 180.0 / kPi; }

// Wraps into -180..180, with 180 itself becoming -180. For example, 190 gives fmod(370, 360) = 10,
// so -170; -190 gives -10, plus 360 is 350, so 170.
double wrapLongitude(double lon) {
  double w = std::fmod(lon + 180.0, 360.0);
  if (w < 0) w += 360.0;
  return w - 180.0;
}

// A round graticule step (degrees) giving a few lines across `span` degrees.
double graticuleStep(double span) {
  const double raw = span / 4;
  // Zero, negative or non-finite spans get a 1-degree step so the loops in draw still advance.
  if (raw <= 0 || !std::isfinite(raw)) return 1;
  // Picks the first of 1, 2 or 5 times the power of ten that reaches a quarter of the span. For
  // example, span 6 gives 1.5 and a step of 2; span 30 gives 7.5, and since 5 is too small, 10.
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (m * magnitude >= raw) return m * magnitude;
  return 10 * magnitude;
}

}  // namespace

MapView::MapView() = default;
MapView::MapView(const Rect& frame) : ui::View(frame) {}

MapView::~MapView() {
  if (source_) source_->unsubscribe(subscription_);
}

// ---- User location ----

void MapView::setShowsUserLocation(bool shows) {
  if (shows == showsUserLocation_) return;
  showsUserLocation_ = shows;
  // Turning display off unsubscribes, forgets the last fix and ends following.
  if (!shows) {
    stopFollowingSource();
    userLocation_ = {};
    trackingMode_ = UserTrackingMode::None;
    setNeedsDisplay();
    return;
  }
  // The view keeps the subscription id so it can unsubscribe when it stops following or is
  // destroyed.
  source_ = PositionSource::shared();
  std::weak_ptr<Object> weak = weak_from_this();
  subscription_ = source_->subscribe(
      weak,
      [this](const PositionFix& fix) { userLocationUpdated(fix); },
      [this](const LocationError& error) { userLocationFailed(error); });
}

// Clearing both the source and the id leaves nothing for the destructor or a second call to
// unsubscribe again.
void MapView::stopFollowingSource() {
  if (!source_) return;
  auto source = std::move(source_);
  source_.reset();
  source->unsubscribe(subscription_);
  subscription_ = 0;
}

void MapView::userLocationUpdated(const PositionFix& fix) {
  if (!showsUserLocation_) return;
  // Fixes arrive in the satellite datum and are moved into the map's datum before they are stored,
  // centred on or drawn.
  userLocation_.coordinate = wgs84ToGcj02(fix.coordinate);
  userLocation_.timestamp = fix.timestamp;
  // While following, every fix recentres the map with animation.
  if (trackingMode_ == UserTrackingMode::Follow) setCenterCoordinate(*userLocation_.coordinate, true);
  setNeedsDisplay();
  if (auto d = delegate_.lock()) d->mapViewDidUpdateUserLocation(*this, userLocation_);
}

void MapView::userLocationFailed(const LocationError& error) {
  if (!showsUserLocation_) return;
  if (auto d = delegate_.lock()) d->mapViewDidFailToLocateUserWithError(*this, error);
}

void MapView::setUserTrackingMode(UserTrackingMode mode, bool animated) {
  // Follow turns location display on and centres at once if a fix is already known; otherwise the
  // next fix centres the map. Any pan sets the mode back to None.
  if (mode == UserTrackingMode::Follow) {
    setShowsUserLocation(true);
    if (userLocation_.coordinate) setCenterCoordinate(*userLocation_.coordinate, animated);
  }
  trackingMode_ = mode;
}

bool MapView::isUserLocationVisible() const {
  return showsUserLocation_ && userLocation_.coordinate &&
         bounds().contains(convertCoordinateToPoint(*userLocation_.coordinate));
}

// ---- Region and projection ----

double MapView::worldSize() const { return kTileSize * std::pow(2.0, zoom_); }

// Returns the world position in points. x runs from 0 to worldSize as longitude goes from -180 to
// 180, and y runs from the northern limit down. For example, at zoom 1 the world is 512 wide and
// (0, 0) lands at (256, 256).
Point MapView::worldPoint(const Coordinate& c) const {
  const double w = worldSize();
  return {mercatorX(c.longitude) * w, mercatorY(c.latitude) * w};
}

Coordinate MapView::worldCoordinate(Point world) const {
  const double w = worldSize();
  // y is clamped to the world and longitude is wrapped, so points off the world's copy still give
  // valid coordinates.
  return {latitudeAt(std::clamp(world.y / w, 0.0, 1.0)), wrapLongitude(longitudeAt(world.x / w))};
}

Point MapView::convertCoordinateToPoint(const Coordinate& coordinate) const {
  const Point c = worldPoint(center_), p = worldPoint(coordinate);
  const double w = worldSize();
  // The copy of the world nearest the centre, so that places across the date line show.
  double dx = std::fmod(p.x - c.x, w);
  // Example: world 512, centre x 500, place x 10. fmod(-490, 512) is -490, which is below -256, so
  // adding 512 gives 22, just east across the date line.
  if (dx > w / 2) dx -= w;
  if (dx < -w / 2) dx += w;
  // The centre lands at the middle of bounds; y is not wrapped.
  return {bounds().width() / 2 + dx, bounds().height() / 2 + (p.y - c.y)};
}

Coordinate MapView::convertPointToCoordinate(Point point) const {
  const Point c = worldPoint(center_);
  return worldCoordinate({c.x + point.x - bounds().width() / 2, c.y + point.y - bounds().height() / 2});
}

CoordinateRegion MapView::region() const {
  // The latitude span is read from the corners because Mercator stretches latitude unevenly. The
  // longitude span is linear in the width.
  const Coordinate topLeft = convertPointToCoordinate({0, 0});
  const Coordinate bottomRight = convertPointToCoordinate({bounds().width(), bounds().height()});
  return {center_, {topLeft.latitude - bottomRight.latitude, bounds().width() / worldSize() * 360.0}};
}

CoordinateRegion MapView::regionThatFits(const CoordinateRegion& region) const {
  const Rect b = bounds();
  const auto& s = region.span;
  // Empty bounds, an invalid centre, or a zero, negative or non-finite span return the request
  // unchanged.
  if (b.isEmpty() || !isValidCoordinate(region.center) || !(s.latitudeDelta > 0) || !(s.longitudeDelta > 0) ||
      !std::isfinite(s.latitudeDelta) || !std::isfinite(s.longitudeDelta))
    return region;
  // Zoom levels at which each span just fills its axis; the smaller shows both.
  const double zoomForWidth = std::log2(b.width() * 360.0 / (kTileSize * std::min(s.longitudeDelta, 360.0)));
  const double north = clampLatitude(region.center.latitude + s.latitudeDelta / 2);
  const double south = clampLatitude(region.center.latitude - s.latitudeDelta / 2);
  const double mercatorHeight = mercatorY(south) - mercatorY(north);
  double zoom = zoomForWidth;
  // mercatorHeight is 0 when both edges clamp to the same limit, and then the width alone decides.
  if (mercatorHeight > 0) zoom = std::min(zoom, std::log2(b.height() / (kTileSize * mercatorHeight)));
  zoom = std::clamp(zoom, kMinZoomLevel, kMaxZoomLevel);

  // The span the view shows around that centre at that zoom.
  const double w = kTileSize * std::pow(2.0, zoom);
  // The span returned is what the clamped zoom really shows, so one axis usually covers more than
  // was asked.
  const double cy = mercatorY(region.center.latitude) * w;
  const double top = latitudeAt(std::clamp((cy - b.height() / 2) / w, 0.0, 1.0));
  const double bottom = latitudeAt(std::clamp((cy + b.height() / 2) / w, 0.0, 1.0));
  return {region.center, {top - bottom, b.width() / w * 360.0}};
}

void MapView::setRegion(const CoordinateRegion& region, bool animated) {
  if (!isValidCoordinate(region.center)) return;
  const CoordinateRegion fitted = regionThatFits(region);
  // The zoom comes from the fitted longitude span by the same width formula. With empty bounds
  // only the centre moves.
  if (!bounds().isEmpty() && fitted.span.longitudeDelta > 0)
    zoom_ = std::clamp(std::log2(bounds().width() * 360.0 / (kTileSize * fitted.span.longitudeDelta)), kMinZoomLevel,
                       kMaxZoomLevel);
  // Latitude is clamped to the Mercator limits. Longitude is kept as given and is wrapped only
  // when projected.
  center_ = {clampLatitude(region.center.latitude), region.center.longitude};
  regionChanged(animated);
}

void MapView::setCenterCoordinate(const Coordinate& center, bool animated) {
  if (!isValidCoordinate(center)) return;
  center_ = {clampLatitude(center.latitude), center.longitude};
  regionChanged(animated);
}

void MapView::setZoomLevel(double zoom, bool animated) {
  if (!std::isfinite(zoom)) return;
  zoom_ = std::clamp(zoom, kMinZoomLevel, kMaxZoomLevel);
  regionChanged(animated);
}

void MapView::panBy(double dx, double dy) {
  if (dx == 0 && dy == 0) return;
  // Any pan ends following.
  trackingMode_ = UserTrackingMode::None;
  const Point c = worldPoint(center_);
  const double w = worldSize();
  // Keep the centre where the map has content (Mercator ends at about 85 degrees).
  const double y = std::clamp(c.y - dy, 0.0, w);
  // x is not clamped; worldCoordinate wraps it, so panning carries on across the date line.
  center_ = worldCoordinate({c.x - dx, y});
  regionChanged(false);
}

void MapView::zoomBy(double scale, Point anchor) {
  if (!(scale > 0) || !std::isfinite(scale)) return;
  // This is read at the old zoom: it is the place under the anchor before scaling.
  const Coordinate fixed = convertPointToCoordinate(anchor);
  // A scale of 2 adds one level and 0.5 removes one.
  zoom_ = std::clamp(zoom_ + std::log2(scale), kMinZoomLevel, kMaxZoomLevel);
  // Move the centre so that `fixed` lies under the anchor again.
  const Point p = worldPoint(fixed);
  // The anchor lies anchor.x − width/2 from the centre, so the new centre is set that far from
  // fixed in new world points.
  center_ = worldCoordinate({p.x - (anchor.x - bounds().width() / 2), p.y - (anchor.y - bounds().height() / 2)});
  regionChanged(false);
}

void MapView::didMoveToSuperview() {
  // The recognisers need the view owned by a shared_ptr, which a constructor cannot see.
  if (pan_) return;
  // Runs on every move into a superview, but the early return creates the recognisers only once.
  // Their targets capture the view weakly.
  std::weak_ptr<MapView> weak = std::static_pointer_cast<MapView>(shared_from_this());
  pan_ = std::make_shared<ui::PanGestureRecognizer>();
  pan_->addTarget(weak, [weak](ui::GestureRecognizer& g) {
    if (auto self = weak.lock()) self->panned(static_cast<ui::PanGestureRecognizer&>(g));
  });
  // As delegate, the view is asked whether its pan and pinch may run together.
  pan_->setDelegate(weakAs<ui::GestureRecognizerDelegate>());
  addGestureRecognizer(pan_);
  pinch_ = std::make_shared<ui::PinchGestureRecognizer>();
  pinch_->addTarget(weak, [weak](ui::GestureRecognizer& g) {
    if (auto self = weak.lock()) self->pinched(static_cast<ui::PinchGestureRecognizer&>(g));
  });
  pinch_->setDelegate(weakAs<ui::GestureRecognizerDelegate>());
  addGestureRecognizer(pinch_);
}

bool MapView::gestureRecognizerShouldRecognizeSimultaneouslyWith(ui::GestureRecognizer& g,
                                                                 ui::GestureRecognizer& other) {
  // A pinch whose fingers drift also drags the map.
  const bool mine = (&g == pan_.get() || &g == pinch_.get());
  const bool otherMine = (&other == pan_.get() || &other == pinch_.get());
  // True only when both recognisers are this view's own pan and pinch.
  return mine && otherMine;
}

void MapView::panned(ui::PanGestureRecognizer& pan) {
  const auto s = pan.state();
  // Each report moves the map by the finger's movement since the last one. The end is left
  // out: a finger lifting from a pinch moves the fingers' centre without anything moving.
  if (s != ui::GestureState::Began && s != ui::GestureState::Changed) return;
  const Point t = pan.translationInView(this);
  // Resetting after each read makes the next read a delta.
  pan.setTranslation({0, 0}, this);
  // While two fingers pinch, the pinch moves the map with their centre.
  if (pinchCentre_) return;
  panBy(t.x, t.y);
}

void MapView::pinched(ui::PinchGestureRecognizer& pinch) {
  const auto s = pinch.state();
  // Any other state ends the pinch, and forgetting its centre hands dragging back to the pan.
  if (s != ui::GestureState::Began && s != ui::GestureState::Changed) {
    pinchCentre_.reset();
    return;
  }
  // The place between the fingers stays between them: the map follows their centre, and
  // scales about it.
  const Point centre = pinch.locationInView(this);
  if (pinchCentre_) {
    // Later reports move the map by how far the centre travelled since the previous report.
    panBy(centre.x - pinchCentre_->x, centre.y - pinchCentre_->y);
  } else if (pan_) {
    // The pinch begins only once the fingers spread or close by a few points; the centre's
    // movement until then is what the pan has not yet reported.
    const Point t = pan_->translationInView(this);
    pan_->setTranslation({0, 0}, this);
    panBy(t.x, t.y);
  }
  pinchCentre_ = centre;
  const double scale = pinch.scale();
  // Resetting the scale to 1 makes each report a ratio since the last one, and zoomBy keeps the
  // place under the centre still. For example, 1.5 adds log2(1.5), about 0.58 levels.
  pinch.setScale(1);
  zoomBy(scale, centre);
}

void MapView::regionChanged(bool animated) {
  setNeedsDisplay();
  // Changes made in one turn of the main loop are reported once.
  regionReportAnimated_ = regionReportAnimated_ || animated;
  // A report already pending is kept for an immediate change, while an animated change replaces it
  // with one after kAnimationSeconds. For example, an immediate change then an animated one in the
  // same turn give a single animated report after 0.25 s.
  if (regionReport_.isActive() && !animated) return;
  regionReport_.cancel();
  std::weak_ptr<Object> weak = weak_from_this();
  regionReport_ = MainLoop::main().after(regionReportAnimated_ ? kAnimationSeconds : 0, weak, [this] {
    // The flag is cleared before the delegate call, so changes the delegate makes start a fresh
    // report.
    const bool wasAnimated = regionReportAnimated_;
    regionReportAnimated_ = false;
    if (auto d = delegate_.lock()) d->mapViewRegionDidChangeAnimated(*this, wasAnimated);
  });
}

void MapView::setFrame(const Rect& frame) {
  // The projection centres on bounds, so any frame change redraws.
  ui::View::setFrame(frame);
  setNeedsDisplay();
}

// ---- Annotations ----

void MapView::addAnnotation(const std::shared_ptr<PointAnnotation>& annotation) {
  // Null and duplicate annotations are ignored. The delegate is asked for the look only here;
  // without a delegate or an answer, the annotation gets a default AnnotationView.
  if (!annotation || annotations_.contains(annotation)) return;
  AnnotationView view;
  if (auto d = delegate_.lock())
    if (auto v = d->mapViewViewForAnnotation(*this, annotation)) view = *v;
  annotations_.add(annotation, view);
  setNeedsDisplay();
}

void MapView::addAnnotations(const std::vector<std::shared_ptr<PointAnnotation>>& annotations) {
  for (const auto& a : annotations) addAnnotation(a);
}

void MapView::removeAnnotation(const std::shared_ptr<PointAnnotation>& annotation) {
  if (!annotations_.remove(annotation)) return;
  // Removing the selected annotation clears the selection without a delegate call.
  if (selected_ == annotation) selected_.reset();
  setNeedsDisplay();
}

void MapView::removeAnnotations(const std::vector<std::shared_ptr<PointAnnotation>>& annotations) {
  // A copy: the caller may pass annotations() itself.
  const auto list = annotations;
  for (const auto& a : list) removeAnnotation(a);
}

std::optional<AnnotationView> MapView::viewForAnnotation(const std::shared_ptr<PointAnnotation>& annotation) const {
  return annotations_.lookFor(annotation);
}

Rect MapView::pinRect(const Coordinate& c) const {
  const Point tip = convertCoordinateToPoint(c);
  // A hit box around the pin's drawing, padded 3 points sideways and 2 vertically. It is used even
  // for annotations drawn as pictures. For example, a tip at (100, 200) gives x 90..110 and y
  // 170..202.
  return {tip.x - kPinHeadRadius - 3, tip.y - kPinHeight - 2, 2 * kPinHeadRadius + 6, kPinHeight + 4};
}

std::shared_ptr<PointAnnotation> MapView::annotationAtPoint(Point point) const {
  const auto& items = annotations_.items;
  // The search starts from the last one added, since it is drawn last and sits on top.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (pinRect((*it)->coordinate()).contains(point)) return *it;
  return nullptr;
}

void MapView::selectAnnotation(const std::shared_ptr<PointAnnotation>& annotation, bool) {
  // Only one annotation is selected at a time: a new one replaces the old without a deselect call.
  // The animated flag is ignored.
  if (!annotation || selected_ == annotation || !annotations_.contains(annotation)) return;
  selected_ = annotation;
  setNeedsDisplay();
  if (auto d = delegate_.lock()) d->mapViewDidSelectAnnotation(*this, annotation);
}

void MapView::deselectAnnotation(const std::shared_ptr<PointAnnotation>& annotation, bool) {
  if (!annotation || selected_ != annotation) return;
  selected_.reset();
  setNeedsDisplay();
}

std::vector<std::shared_ptr<PointAnnotation>> MapView::selectedAnnotations() const {
  if (!selected_) return {};
  return {selected_};
}

void MapView::tapAt(Point point) {
  if (auto hit = annotationAtPoint(point)) {
    selectAnnotation(hit);
    return;
  }
  // A tap that hits no pin clears any selection.
  if (selected_) deselectAnnotation(selected_);
}

// ---- Overlays ----

void MapView::addOverlay(const std::shared_ptr<Polyline>& overlay) {
  if (!overlay || overlays_.contains(overlay)) return;
  std::optional<PolylineRenderer> renderer;
  // An overlay without a renderer is kept but never drawn.
  if (auto d = delegate_.lock()) renderer = d->mapViewViewForOverlay(*this, overlay);
  overlays_.add(overlay, renderer);
  setNeedsDisplay();
}

void MapView::addOverlays(const std::vector<std::shared_ptr<Polyline>>& overlays) {
  for (const auto& o : overlays) addOverlay(o);
}

void MapView::removeOverlay(const std::shared_ptr<Polyline>& overlay) {
  if (overlays_.remove(overlay)) setNeedsDisplay();
}

void MapView::removeOverlays(const std::vector<std::shared_ptr<Polyline>>& overlays) {
  const auto list = overlays;
  for (const auto& o : list) removeOverlay(o);
}

std::optional<PolylineRenderer> MapView::rendererForOverlay(const std::shared_ptr<Polyline>& overlay) const {
  if (auto look = overlays_.lookFor(overlay)) return *look;
  return std::nullopt;
}

// ---- Drawing ----

void MapView::draw(Painter& painter, const Rect& rect) {
  const Rect b = bounds();
  // The whole bounds are repainted, whatever rect asks for.
  painter.fillRect(b, kPaper);

  // Graticule: meridians and parallels at a round step.
  const CoordinateRegion r = region();
  // One step serves both directions and comes from the larger span.
  const double step = graticuleStep(std::max(r.span.longitudeDelta, r.span.latitudeDelta));
  const Coordinate topLeft = convertPointToCoordinate({0, 0});
  const Coordinate bottomRight = convertPointToCoordinate({b.width(), b.height()});
  // The western edge may lie past -180; convertCoordinateToPoint wraps each meridian onto the
  // nearest copy of the world.
  const double west = center_.longitude - r.span.longitudeDelta / 2;
  for (double lon = std::ceil(west / step) * step; lon <= west + r.span.longitudeDelta; lon += step) {
    const double x = convertCoordinateToPoint({center_.latitude, lon}).x;
    painter.drawLine({x, 0}, {x, b.height()}, kGraticule, 1);
  }
  // Parallels run from the southern edge up to the northern one, both read from the corners.
  for (double lat = std::ceil(bottomRight.latitude / step) * step; lat <= topLeft.latitude; lat += step) {
    const double y = convertCoordinateToPoint({lat, center_.longitude}).y;
    painter.drawLine({0, y}, {b.width(), y}, kGraticule, 1);
  }

  for (std::size_t i = 0; i < overlays_.items.size(); ++i) {
    const auto& line = overlays_.items[i]->coordinates();
    const auto& renderer = overlays_.looks[i];
    // Lines with fewer than two points or with no renderer are skipped.
    if (!renderer || line.size() < 2) continue;
    std::vector<Point> points;
    points.reserve(line.size());
    for (const auto& c : line) points.push_back(convertCoordinateToPoint(c));
    painter.drawPolyline(points, renderer->strokeColor, renderer->lineWidth);
  }

  // Tips up to two pin heights outside rect are still drawn, so pins standing into it get painted.
  const Rect visible = rect.insetBy(-2 * kPinHeight, -2 * kPinHeight);
  for (std::size_t i = 0; i < annotations_.items.size(); ++i) {
    const Point tip = convertCoordinateToPoint(annotations_.items[i]->coordinate());
    if (!visible.contains(tip)) continue;
    // An annotation shown as a picture stands on its point, bottom centre.
    if (const auto& name = annotations_.looks[i].imageName; !name.empty()) {
      // A name that loads no image falls back to the pin.
      const Image picture = Image::named(name);
      if (!picture.isNull()) {
        const Size size = picture.size();
        painter.drawImage(picture, {tip.x - size.width / 2, tip.y - size.height, size.width, size.height});
        continue;
      }
    }
    const Color colour = pinColour(annotations_.looks[i].pinColor);
    // The head's centre sits one radius below the pin's top, which is kPinHeight above the tip.
    const Point head{tip.x, tip.y - kPinHeight + kPinHeadRadius};
    painter.drawLine(head, tip, Color::gray(0.35), 2);
    painter.fillEllipse({head.x - kPinHeadRadius, head.y - kPinHeadRadius, 2 * kPinHeadRadius, 2 * kPinHeadRadius},
                        colour);
    painter.strokeEllipse({head.x - kPinHeadRadius, head.y - kPinHeadRadius, 2 * kPinHeadRadius, 2 * kPinHeadRadius},
                          Color::white(), 1.5);
  }

  if (showsUserLocation_ && userLocation_.coordinate) {
    const Point p = convertCoordinateToPoint(*userLocation_.coordinate);
    // A white disc 2 points wider rings the blue dot.
    painter.fillEllipse({p.x - kUserDotRadius - 2, p.y - kUserDotRadius - 2, 2 * kUserDotRadius + 4,
                         2 * kUserDotRadius + 4},
                        Color::white());
    painter.fillEllipse({p.x - kUserDotRadius, p.y - kUserDotRadius, 2 * kUserDotRadius, 2 * kUserDotRadius},
                        kUserBlue);
  }

  // The callout of the selected annotation, above its pin.
  if (selected_ && !selected_->title().empty()) {
    const auto view = viewForAnnotation(selected_);
    if (view && view->canShowCallout) {
      const Font titleFont = Font::boldSystemFont(15), subtitleFont = Font::systemFont(12);
      const Size t = titleFont.measure(selected_->title());
      const Size s = selected_->subtitle().empty() ? Size{} : subtitleFont.measure(selected_->subtitle());
      // The width is the widest line plus 20 points of padding, capped at the view width less 16.
      // For example, a title of 120, a subtitle of 80 and a 300-point view give 140.
      const double width = std::min(b.width() - 16, std::max(t.width, s.width) + 20);
      const double height = t.height + s.height + 12;
      const Point tip = convertCoordinateToPoint(selected_->coordinate());
      // The box's bottom sits 6 points above the pin's top, centred on the tip.
      const Rect box{tip.x - width / 2, tip.y - kPinHeight - 6 - height, width, height};
      painter.fillRoundedRect(box, 6, Color::white());
      painter.strokeRect(box, Color::gray(0.7), 0.5, 6);
      painter.drawText(selected_->title(), {box.x() + 10, box.y() + 6, width - 20, t.height}, titleFont, Color::black(),
                       TextAlignment::Center, LineBreakMode::TruncateTail);
      if (!selected_->subtitle().empty())
        painter.drawText(selected_->subtitle(), {box.x() + 10, box.y() + 6 + t.height, width - 20, s.height},
                         subtitleFont, Color::gray(0.4), TextAlignment::Center, LineBreakMode::TruncateTail);
    }
  }
}

}  // namespace platform::location
