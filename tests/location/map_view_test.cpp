/*
 * Tests MapView against a recorded NMEA track, the harness clock and a painter that records
 * drawing calls. The user-location tests write a Beijing track into the sandbox and point the
 * shared PositionSource at it. They then advance time so updates, failures and follow mode reach
 * the Events delegate, with positions already converted to the map datum. The geometry tests check
 * point/coordinate conversion, region fitting, panning, zooming and the date line. The annotation
 * and overlay tests check delegate-supplied views and renderers, tap selection and what draw()
 * sends to the painter. The last test drives real touches through the window and ends with a
 * screenshot.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "nmea_support.h"
#include "platform/graphics/painter.h"
#include "platform/location/datum.h"
#include "platform/location/map_view.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::location;

namespace {

// Records each delegate callback and returns viewToGive or rendererToGive on request. While those
// are empty, the map falls back to its standard pin and draws no overlay.
struct Events : MapViewDelegate {
  std::vector<UserLocation> updates;
  std::vector<LocationError> failures;
  std::vector<bool> regionChanges;  // the animated flag of each
  std::vector<std::shared_ptr<PointAnnotation>> selected;
  std::optional<AnnotationView> viewToGive;
  std::optional<PolylineRenderer> rendererToGive;

  void mapViewDidUpdateUserLocation(MapView&, const UserLocation& u) override { updates.push_back(u); }
  void mapViewDidFailToLocateUserWithError(MapView&, const LocationError& e) override { failures.push_back(e); }
  void mapViewRegionDidChangeAnimated(MapView&, bool animated) override { regionChanges.push_back(animated); }
  std::optional<AnnotationView> mapViewViewForAnnotation(MapView&, const std::shared_ptr<PointAnnotation>&) override {
    return viewToGive;
  }
  std::optional<PolylineRenderer> mapViewViewForOverlay(MapView&, const std::shared_ptr<Polyline>&) override {
    return rendererToGive;
  }
  void mapViewDidSelectAnnotation(MapView&, const std::shared_ptr<PointAnnotation>& a) override {
    selected.push_back(a);
  }
};

// Keeps what the map asked to draw that tests can reason about.
struct RecordingPainter : Painter {
  // Only polylines, ellipses and texts are kept; every other painter call is a no-op.
  std::vector<std::vector<Point>> polylines;
  std::vector<Rect> ellipses;
  std::vector<std::string> texts;
  void save() override {}
  void restore() override {}
  void translate(double, double) override {}
  void scale(double, double) override {}
  void clipTo(const Rect&) override {}
  void setOpacity(double) override {}
  void fillRect(const Rect&, const Color&) override {}
  void fillRoundedRect(const Rect&, double, const Color&) override {}
  void strokeRect(const Rect&, const Color&, double, double) override {}
  void fillEllipse(const Rect& r, const Color&) override { ellipses.push_back(r); }
  void strokeEllipse(const Rect&, const Color&, double) override {}
  void drawLine(Point, Point, const Color&, double) override {}
  void drawPolyline(const std::vector<Point>& p, const Color&, double) override { polylines.push_back(p); }
  void fillPolygon(const std::vector<Point>&, const Color&) override {}
  void drawText(const std::string& t, const Rect&, const Font&, const Color&, TextAlignment, LineBreakMode) override {
    texts.push_back(t);
  }
  void drawImage(const Image&, const Rect&) override {}
  void rotate(double) override {}
  void clipToRoundedRect(const Rect&, double) override {}
  void clipToPath(const Path&) override {}
  void fillPath(const Path&, const Color&) override {}
  void strokePath(const Path&, const Color&, double) override {}
  void drawLinearGradient(Point, Point, const Color&, const Color&) override {}
  void drawTextAt(const std::string& t, Point, const Font&, const Color&) override { texts.push_back(t); }

  // Matches an ellipse by its centre within 1e-6 points, so the user dot's size does not matter.
  bool hasEllipseCentredAt(Point p) const {
    for (const auto& e : ellipses)
      if (std::fabs(e.midX() - p.x) < 1e-6 && std::fabs(e.midY() - p.y) < 1e-6) return true;
    return false;
  }
};

// Point comparisons default to 1e-6 points, and coordinate comparisons below default to 1e-9
// degrees.
void expectNear(Point a, Point b, double tolerance = 1e-6) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
}

void expectNear(const Coordinate& a, const Coordinate& b, double tolerance = 1e-9) {
  EXPECT_NEAR(a.latitude, b.latitude, tolerance);
  EXPECT_NEAR(a.longitude, b.longitude, tolerance);
}

// The 320 by 480 frame puts the view's centre at (160, 240), which the tests use as the point of
// the centre coordinate.
struct MapFixture {
  std::shared_ptr<MapView> map = std::make_shared<MapView>(Rect{0, 0, 320, 480});
  std::shared_ptr<Events> events = std::make_shared<Events>();
  MapFixture() { map->setDelegate(events); }
};

}  // namespace

TEST(MapView, UserLocationArrivesInTheMapDatumOnlyWhileTheLayerIsOn) {
  fstest::Harness h;
  // setNmeaFile is static and applies to the shared PositionSource, so it is set before any map
  // starts the source.
  PositionSource::setNmeaFile(loctest::writeTrack(h.sandbox(), "drive.nmea", loctest::beijingTrack()));
  MapFixture f;
  f.map->setFrame({100, 100, 10, 10});
  EXPECT_FALSE(f.map->userLocation().coordinate.has_value());
  // advance(0) runs whatever is due without moving the clock; with the layer off no update
  // arrives.
  h.advance(0);
  EXPECT_TRUE(f.events->updates.empty());  // layer off: nothing

  f.map->setShowsUserLocation(true);
  f.map->setHidden(true);  // the position sampler's hidden map still gets positions
  h.advance(0);
  ASSERT_EQ(f.events->updates.size(), 1u);
  // The raw position is the track's first fix in NMEA degrees-and-minutes. 54.5220/60 = 0.90870
  // gives 39.9087, and 23.8500/60 = 0.3975 gives 116.3975.
  const Coordinate raw{39 + 54.5220 / 60, 116 + 23.8500 / 60};
  ASSERT_TRUE(f.events->updates[0].coordinate.has_value());
  expectNear(*f.events->updates[0].coordinate, wgs84ToGcj02(raw));
  // Being more than 300 m from the raw fix shows the conversion was applied rather than the raw
  // position passed through.
  EXPECT_GT(distanceMeters(*f.events->updates[0].coordinate, raw), 300);
  expectNear(*f.map->userLocation().coordinate, wgs84ToGcj02(raw));
  // One more second brings exactly one more fix, for two updates.
  h.advance(1);
  EXPECT_EQ(f.events->updates.size(), 2u);

  f.map->setShowsUserLocation(false);
  // Switching the layer off clears the user location at once, and ten further seconds bring
  // neither updates nor failures.
  EXPECT_FALSE(f.map->userLocation().coordinate.has_value());
  h.advance(10);
  EXPECT_EQ(f.events->updates.size(), 2u);
  EXPECT_TRUE(f.events->failures.empty());

  // A later map (the next sample) finds the track where it stands by then.
  MapFixture next;
  // Turning the layer off and setting tracking to None before switching on again must not stop the
  // first update from arriving at advance(0).
  next.map->setShowsUserLocation(false);
  next.map->setUserTrackingMode(UserTrackingMode::None);
  next.map->setShowsUserLocation(true);
  h.advance(0);
  ASSERT_EQ(next.events->updates.size(), 1u);
  expectNear(*next.events->updates[0].coordinate, wgs84ToGcj02({39 + 54.8000 / 60, 116 + 24.1000 / 60}));
}

TEST(MapView, FailureToLocateIsReportedWhileTheLayerIsOn) {
  fstest::Harness h;
  // The file does not exist, so within a second the delegate gets one LocationUnknown error and no
  // update.
  PositionSource::setNmeaFile(h.sandbox() + "/no-such-track.nmea");
  MapFixture f;
  f.map->setShowsUserLocation(true);
  h.advance(1);
  ASSERT_EQ(f.events->failures.size(), 1u);
  EXPECT_EQ(f.events->failures[0].code, LocationErrorCode::LocationUnknown);
  EXPECT_TRUE(f.events->updates.empty());
  EXPECT_FALSE(f.map->userLocation().coordinate.has_value());

  // Switched off before the error comes in: no call.
  MapFixture quiet;
  quiet.map->setShowsUserLocation(true);
  quiet.map->setShowsUserLocation(false);
  h.advance(1);
  EXPECT_TRUE(quiet.events->failures.empty());
}

TEST(MapView, ADestroyedMapStopsTheSourceAndHearsNothing) {
  fstest::Harness h;
  PositionSource::setNmeaFile(loctest::writeTrack(h.sandbox(), "drive.nmea", loctest::beijingTrack()));
  auto events = std::make_shared<Events>();
  auto map = std::make_shared<MapView>(Rect{0, 0, 10, 10});
  map->setDelegate(events);
  map->setShowsUserLocation(true);
  // Turning the layer on starts the shared source, and dropping the only reference to the map
  // stops it again.
  EXPECT_TRUE(PositionSource::shared()->isRunning());
  map.reset();
  EXPECT_FALSE(PositionSource::shared()->isRunning());
  h.advance(10);
  EXPECT_TRUE(events->updates.empty());
}

TEST(MapView, FollowModeKeepsTheUserInTheCentre) {
  fstest::Harness h;
  PositionSource::setNmeaFile(loctest::writeTrack(h.sandbox(), "drive.nmea", loctest::beijingTrack()));
  MapFixture f;
  // Follow switches the layer on by itself.
  f.map->setUserTrackingMode(UserTrackingMode::Follow);
  EXPECT_TRUE(f.map->showsUserLocation());
  // 1.5 seconds covers the fixes at 0 and 1, so there are two updates, and the centre sits on the
  // latest one.
  h.advance(1.5);
  ASSERT_EQ(f.events->updates.size(), 2u);
  expectNear(f.map->centerCoordinate(), *f.map->userLocation().coordinate);
  EXPECT_TRUE(f.map->isUserLocationVisible());
  // Panning by hand drops the mode to None. The lines after show that switching the layer off also
  // drops Follow back to None.
  f.map->panBy(40, 0);  // moving the map by hand stops following
  EXPECT_EQ(f.map->userTrackingMode(), UserTrackingMode::None);
  f.map->setShowsUserLocation(true);
  f.map->setUserTrackingMode(UserTrackingMode::Follow);
  f.map->setShowsUserLocation(false);
  EXPECT_EQ(f.map->userTrackingMode(), UserTrackingMode::None);
}

TEST(MapView, CoordinatesAndPointsConvertBothWays) {
  fstest::Harness h;
  MapFixture f;
  const Coordinate centre{22.5401, 113.9342};
  f.map->setCenterCoordinate(centre);
  f.map->setZoomLevel(15);
  // At any zoom, the centre coordinate maps to the view's middle, (160, 240).
  expectNear(f.map->convertCoordinateToPoint(centre), {160, 240});
  // The corners and a fractional point survive a round trip within 1e-6 points.
  for (Point p : {Point{0, 0}, Point{320, 480}, Point{13.5, 401.25}}) {
    expectNear(f.map->convertCoordinateToPoint(f.map->convertPointToCoordinate(p)), p, 1e-6);
  }
  // North is up, east is right; one zoom level doubles every distance.
  const Point ne = f.map->convertCoordinateToPoint({centre.latitude + 0.001, centre.longitude + 0.001});
  EXPECT_LT(ne.y, 240);
  EXPECT_GT(ne.x, 160);
  f.map->setZoomLevel(16);
  const Point ne2 = f.map->convertCoordinateToPoint({centre.latitude + 0.001, centre.longitude + 0.001});
  // From zoom 15 to 16, every offset from the centre doubles.
  EXPECT_NEAR(ne2.x - 160, 2 * (ne.x - 160), 1e-6);
  EXPECT_NEAR(ne2.y - 240, 2 * (ne.y - 240), 1e-6);
  // At zoom 15 the world is 256 * 2^15 points wide.
  f.map->setZoomLevel(15);
  // Worked value: 256 × 2^15 = 8,388,608 points cover 360 degrees, so the 320-point width spans
  // 320 / 8,388,608 × 360 ≈ 0.013733 degrees.
  EXPECT_NEAR(f.map->region().span.longitudeDelta, 320.0 / (256 * 32768) * 360, 1e-12);

  // Across the date line the nearer copy of the world is used.
  f.map->setCenterCoordinate({0, 179.999});
  // -179.999 lies 0.002 degrees east of 179.999 across the date line. So it must land at the same
  // x as 180.001, just right of centre, not a world-width to the left.
  EXPECT_NEAR(f.map->convertCoordinateToPoint({0, -179.999}).x - 160,
              f.map->convertCoordinateToPoint({0, 179.999 + 0.002}).x - 160, 1e-6);
}

TEST(MapView, RegionFitsTheViewAndChangesAreReportedOnce) {
  fstest::Harness h;
  MapFixture f;
  const CoordinateRegion wanted{{39.9087, 116.3975}, {0.05, 0.05}};
  // In the 320 by 480 view, the longitude span stays 0.05 and the latitude span grows to fill the
  // extra height. Because of the projection, the test only checks that it grows.
  const CoordinateRegion fitted = f.map->regionThatFits(wanted);
  expectNear(fitted.center, wanted.center);
  // A tall view: the width just holds the span, the height shows more.
  EXPECT_NEAR(fitted.span.longitudeDelta, 0.05, 1e-9);
  EXPECT_GT(fitted.span.latitudeDelta, 0.05);
  // The animated setRegion applies the region at once but tells the delegate only when the
  // animation ends. Nothing is reported at advance(0), and one true is reported by 0.3 seconds.
  f.map->setRegion(wanted, true);
  expectNear(f.map->region().center, wanted.center);
  EXPECT_NEAR(f.map->region().span.longitudeDelta, 0.05, 1e-9);
  EXPECT_NEAR(f.map->region().span.latitudeDelta, fitted.span.latitudeDelta, 1e-9);
  h.advance(0);
  EXPECT_TRUE(f.events->regionChanges.empty());  // after the animation
  h.advance(0.3);
  EXPECT_EQ(f.events->regionChanges, std::vector<bool>{true});

  // A drag of many small moves is one change; the content follows the finger.
  const Coordinate under = f.map->convertPointToCoordinate({100, 100});
  // Five moves of (6, -4) add up to (30, -20), so the coordinate that was under (100, 100) is now
  // under (130, 80). The whole drag is reported as one change with animated false.
  for (int i = 0; i < 5; ++i) f.map->panBy(6, -4);
  expectNear(f.map->convertCoordinateToPoint(under), {130, 80}, 1e-6);
  h.advance(0);
  EXPECT_EQ(f.events->regionChanges, (std::vector<bool>{true, false}));

  // A pinch keeps the place under the fingers.
  const Coordinate anchor = f.map->convertPointToCoordinate({50, 300});
  const double zoom = f.map->zoomLevel();
  // A factor of 2 is log2(2) = 1 zoom level, and the coordinate under (50, 300) stays there.
  f.map->zoomBy(2, {50, 300});
  EXPECT_NEAR(f.map->zoomLevel(), zoom + 1, 1e-12);
  expectNear(f.map->convertCoordinateToPoint(anchor), {50, 300}, 1e-6);

  // Zoom stays within the map's range; nonsense regions change nothing.
  f.map->setZoomLevel(40);
  EXPECT_EQ(f.map->zoomLevel(), MapView::kMaxZoomLevel);
  const Coordinate before = f.map->centerCoordinate();
  f.map->setRegion({{NAN, 116}, {0.05, 0.05}});
  f.map->setCenterCoordinate({95, 116});
  expectNear(f.map->centerCoordinate(), before);
}

TEST(MapView, AnnotationsAndPolylinesWithTheirViews) {
  fstest::Harness h;
  MapFixture f;
  f.map->setCenterCoordinate({39.9087, 116.3975});
  f.map->setZoomLevel(15);
  // a has a title and subtitle, while b has only a coordinate.
  auto a = std::make_shared<PointAnnotation>(Coordinate{39.9087, 116.3975}, "03-10 03:20", "签到");
  auto b = std::make_shared<PointAnnotation>(Coordinate{39.9100, 116.4000});
  // a is added while the delegate offers no view, so it gets the red pin. Passing a again to
  // addAnnotations neither duplicates it (the count stays 2) nor replaces its view with the purple
  // one now on offer.
  f.map->addAnnotation(a);  // no view from the delegate: the standard pin
  f.events->viewToGive = AnnotationView{"myAnnotation", PinColor::Purple, true, "location1", true};
  f.map->addAnnotations({b, a});
  ASSERT_EQ(f.map->annotations().size(), 2u);
  EXPECT_EQ(f.map->viewForAnnotation(a)->pinColor, PinColor::Red);
  EXPECT_EQ(f.map->viewForAnnotation(b)->imageName, "location1");

  // A tap on a pin selects it; a tap on empty map clears the selection.
  const Point tip = f.map->convertCoordinateToPoint(a->coordinate());
  // A tap 20 points above a's coordinate still selects a, so the pin's hit area reaches above the
  // point it marks.
  f.map->tapAt({tip.x, tip.y - 20});
  ASSERT_EQ(f.map->selectedAnnotations().size(), 1u);
  EXPECT_EQ(f.map->selectedAnnotations()[0], a);
  EXPECT_EQ(f.events->selected.size(), 1u);
  f.map->tapAt({5, 5});
  EXPECT_TRUE(f.map->selectedAnnotations().empty());

  auto line = Polyline::polylineWithCoordinates({a->coordinate(), b->coordinate()});
  auto hidden = Polyline::polylineWithCoordinates({b->coordinate(), a->coordinate()});
  // hidden is added while no renderer is offered, so it stays undrawn even after a renderer
  // becomes available.
  f.map->addOverlay(hidden);  // the delegate gives no renderer: not drawn
  f.events->rendererToGive = PolylineRenderer{Color::rgb255(0xf2, 0x64, 0x64), 3};
  f.map->addOverlay(line);
  EXPECT_FALSE(f.map->rendererForOverlay(hidden).has_value());
  EXPECT_EQ(f.map->rendererForOverlay(line)->lineWidth, 3);

  f.map->selectAnnotation(a);
  f.map->setShowsUserLocation(false);
  RecordingPainter painter;
  f.map->draw(painter, f.map->bounds());
  ASSERT_EQ(painter.polylines.size(), 1u);
  ASSERT_EQ(painter.polylines[0].size(), 2u);
  // The drawn line starts at a's point and ends at b's; it is the only polyline because hidden has
  // no renderer.
  expectNear(painter.polylines[0][0], tip);
  expectNear(painter.polylines[0][1], f.map->convertCoordinateToPoint(b->coordinate()));
  // With a selected, the only texts drawn are a's title and then its subtitle.
  EXPECT_EQ(painter.texts, (std::vector<std::string>{"03-10 03:20", "签到"}));

  // Removing all annotations also clears the selection and drops their views.
  f.map->removeAnnotations(f.map->annotations());
  f.map->removeOverlays(f.map->overlays());
  EXPECT_TRUE(f.map->annotations().empty());
  EXPECT_TRUE(f.map->selectedAnnotations().empty());
  EXPECT_FALSE(f.map->viewForAnnotation(a).has_value());
  EXPECT_TRUE(f.map->overlays().empty());
}

TEST(MapView, TheUserDotIsDrawnWhereTheUserIs) {
  fstest::Harness h;
  PositionSource::setNmeaFile(loctest::writeTrack(h.sandbox(), "drive.nmea", loctest::beijingTrack()));
  MapFixture f;
  f.map->setShowsUserLocation(true);
  h.advance(0);
  ASSERT_TRUE(f.map->userLocation().coordinate.has_value());
  f.map->setCenterCoordinate(*f.map->userLocation().coordinate);
  RecordingPainter painter;
  f.map->draw(painter, f.map->bounds());
  // Once the map is centred on the user location, the user dot is drawn centred at (160, 240);
  // with the layer off it is gone.
  EXPECT_TRUE(painter.hasEllipseCentredAt({160, 240}));
  f.map->setShowsUserLocation(false);
  RecordingPainter after;
  f.map->draw(after, f.map->bounds());
  EXPECT_FALSE(after.hasEllipseCentredAt({160, 240}));
}

TEST(MapView, ADragPansAndAPinchZoomsAboutTheFingers) {
  fstest::Harness h;
  // The frame starts at y 64, so map points differ from window points. The raw touches below are
  // converted through convertPoint(..., nullptr) first.
  auto map = std::make_shared<MapView>(Rect{0, 64, 320, 416});
  auto events = std::make_shared<Events>();
  map->setDelegate(events);
  map->setCenterCoordinate({31.2304, 121.4737});
  h.window()->addSubview(map);
  // Lets the initial region change settle, then clears the record so only gesture changes are
  // counted.
  h.advance(1);
  events->regionChanges.clear();

  // The place under the finger stays under it as the map is dragged.
  const Coordinate grabbed = map->convertPointToCoordinate({160, 208});
  const double zoom = map->zoomLevel();
  // The drag runs from (160, 208) to (230, 120) in map points. The grabbed place must follow
  // within half a point, and the zoom must not change.
  ASSERT_TRUE(h.pan(map, {160, 208}, {230, 120}));
  const Point now = map->convertCoordinateToPoint(grabbed);
  EXPECT_NEAR(now.x, 230, 0.5);
  EXPECT_NEAR(now.y, 120, 0.5);
  EXPECT_DOUBLE_EQ(map->zoomLevel(), zoom);
  h.advance(1);
  EXPECT_FALSE(events->regionChanges.empty());

  // Fingers going from 60 to 240 points apart zoom in two levels; the place between them
  // stays put, and lifting them moves nothing.
  const Coordinate between = map->convertPointToCoordinate({100, 150});
  // Going from 60 to 240 apart is a ratio of 4 = 2^2, hence two levels.
  ASSERT_TRUE(h.pinch(map, {100, 150}, 60, 240));
  EXPECT_NEAR(map->zoomLevel(), zoom + 2, 0.02);
  const Point still = map->convertCoordinateToPoint(between);
  EXPECT_NEAR(still.x, 100, 0.5);
  EXPECT_NEAR(still.y, 150, 0.5);

  // Pinching in goes back out, never past the widest level.
  ASSERT_TRUE(h.pinch(map, {160, 208}, 300, 2));
  EXPECT_GE(map->zoomLevel(), MapView::kMinZoomLevel);
  EXPECT_LT(map->zoomLevel(), zoom);

  // Two fingers spreading while both move right: the place that was between them follows
  // their centre once, not twice (the one-finger drag stands aside during a pinch).
  const Coordinate held = map->convertPointToCoordinate({130, 208});
  const double before = map->zoomLevel();
  const Point origin = map->convertPoint({0, 0}, nullptr);
  // Worked numbers: over 20 steps of 1/60 s, finger 1 goes from 100 to 120 and finger 2 from 160
  // to 220. Their centre moves from 130 to 170 and their separation grows from 60 to 100. That
  // gives x 170 for the held place and log2(100/60) ≈ 0.737 extra levels. A drag applied on top
  // would carry the place 40 points further.
  h.touchDown({origin.x + 100, origin.y + 208}, 1);
  h.touchDown({origin.x + 160, origin.y + 208}, 2);
  for (int i = 1; i <= 20; ++i) {
    h.advance(1.0 / 60);
    h.touchMove({origin.x + 100 + i, origin.y + 208}, 1);
    h.touchMove({origin.x + 160 + 3 * i, origin.y + 208}, 2);
  }
  h.touchUp({origin.x + 120, origin.y + 208}, 1);
  h.touchUp({origin.x + 220, origin.y + 208}, 2);
  const Point followed = map->convertCoordinateToPoint(held);
  EXPECT_NEAR(followed.x, 170, 0.5);
  EXPECT_NEAR(followed.y, 208, 0.5);
  EXPECT_NEAR(map->zoomLevel(), before + std::log2(100.0 / 60), 0.02);

  // The drawn map under a pin at the centre, after dragging and pinching.
  map->addAnnotation(std::make_shared<PointAnnotation>(map->centerCoordinate(), "centre"));
  h.screenshot("map_dragged_and_pinched");
}
