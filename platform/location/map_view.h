#pragma once
// The street-map view: a plain drawn map (paper, a graticule, lines, pins, the user's dot)
// in the map's coordinate system, with a user-location layer fed by the shared position
// source, point annotations, polylines, a region with conversion between coordinates and
// points, and pan and zoom. The projection is spherical Mercator: at zoom level z the
// whole world is 256 * 2^z points wide.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/main_loop.h"
#include "platform/foundation/object.h"
#include "platform/graphics/color.h"
#include "platform/location/coordinate.h"
#include "platform/location/position.h"
#include "platform/location/position_source.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/view.h"

namespace platform::location {

class MapView;

class PointAnnotation : public Object {
 public:
  PointAnnotation() = default;
  explicit PointAnnotation(const Coordinate& c, std::string title = {}, std::string subtitle = {})
      : coordinate_(c), title_(std::move(title)), subtitle_(std::move(subtitle)) {}

  const Coordinate& coordinate() const { return coordinate_; }
  void setCoordinate(const Coordinate& c) { coordinate_ = c; }
  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  const std::string& subtitle() const { return subtitle_; }
  void setSubtitle(std::string s) { subtitle_ = std::move(s); }

 private:
  Coordinate coordinate_;
  std::string title_;
  std::string subtitle_;
};

// A line through a list of coordinates, drawn above the map and below the pins.
class Polyline : public Object {
 public:
  explicit Polyline(std::vector<Coordinate> coordinates) : coordinates_(std::move(coordinates)) {}
  static std::shared_ptr<Polyline> polylineWithCoordinates(std::vector<Coordinate> coordinates) {
    return std::make_shared<Polyline>(std::move(coordinates));
  }
  const std::vector<Coordinate>& coordinates() const { return coordinates_; }

 private:
  std::vector<Coordinate> coordinates_;
};

enum class PinColor { Red, Green, Purple };

// How an annotation is shown: a pin of a colour, or an image by name, with its callout.
struct AnnotationView {
  std::string reuseIdentifier;
  PinColor pinColor = PinColor::Red;
  bool animatesDrop = false;
  std::string imageName;  // shown instead of the pin when set
  bool canShowCallout = true;
};

// How a polyline is stroked.
struct PolylineRenderer {
  Color strokeColor = Color::rgb255(0, 122, 255);
  double lineWidth = 3;
};

enum class UserTrackingMode { None, Follow };

struct UserLocation {
  // In the map's coordinate system; missing until the first position arrives.
  std::optional<Coordinate> coordinate;
  double timestamp = 0;  // seconds since 1970 of the position
};

class MapViewDelegate {
 public:
  virtual ~MapViewDelegate() = default;
  // A new position of the user while the user-location layer is on.
  virtual void mapViewDidUpdateUserLocation(MapView& mapView, const UserLocation& userLocation) {}
  // The user's position cannot be found (while the user-location layer is on).
  virtual void mapViewDidFailToLocateUserWithError(MapView& mapView, const LocationError& error) {}
  // The visible region changed (set, panned or zoomed); reported once the change is done.
  virtual void mapViewRegionDidChangeAnimated(MapView& mapView, bool animated) {}
  // How to show an annotation; asked when it is added. Nothing: the standard red pin.
  virtual std::optional<AnnotationView> mapViewViewForAnnotation(MapView& mapView,
                                                                 const std::shared_ptr<PointAnnotation>& annotation) {
    return std::nullopt;
  }
  // How to draw a polyline; asked when it is added. Nothing: the line is not drawn.
  virtual std::optional<PolylineRenderer> mapViewViewForOverlay(MapView& mapView,
                                                                const std::shared_ptr<Polyline>& overlay) {
    return std::nullopt;
  }
  virtual void mapViewDidSelectAnnotation(MapView& mapView, const std::shared_ptr<PointAnnotation>& annotation) {}
};

// Touches move the map: one finger drags it (panBy), two pinch it (zoomBy about the
// fingers' centre); both at once when a pinch drifts.
class MapView : public ui::View, public ui::GestureRecognizerDelegate {
 public:
  static constexpr double kMinZoomLevel = 3;
  static constexpr double kMaxZoomLevel = 20;

  MapView();
  explicit MapView(const Rect& frame);
  ~MapView() override;

  const std::weak_ptr<MapViewDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<MapViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // The map keeps nothing to pause or resume; screens forward their appearance anyway.
  void viewWillAppear() {}
  void viewWillDisappear() {}

  // User-location layer. On: the view follows the shared position source (the view must be
  // owned by a shared_ptr). Off: it stops following and forgets the user's location.
  bool showsUserLocation() const { return showsUserLocation_; }
  void setShowsUserLocation(bool shows);
  // Follow keeps the map centred on the user and switches the layer on; switching the
  // layer off or panning by hand sets None.
  UserTrackingMode userTrackingMode() const { return trackingMode_; }
  void setUserTrackingMode(UserTrackingMode mode, bool animated = false);
  const UserLocation& userLocation() const { return userLocation_; }
  bool isUserLocationVisible() const;

  // Region. Centre and zoom level define it; the span follows from the view's size.
  Coordinate centerCoordinate() const { return center_; }
  void setCenterCoordinate(const Coordinate& center, bool animated = false);
  double zoomLevel() const { return zoom_; }
  void setZoomLevel(double zoom, bool animated = false);
  CoordinateRegion region() const;
  // Shows at least `region` (its centre at the centre of the view); see regionThatFits.
  void setRegion(const CoordinateRegion& region, bool animated = false);
  // The region the view would show for `region`: same centre, the span widened on one
  // axis to the view's proportions (and limited by the zoom range).
  CoordinateRegion regionThatFits(const CoordinateRegion& region) const;

  // Conversion between coordinates and points of this view.
  Point convertCoordinateToPoint(const Coordinate& coordinate) const;
  Coordinate convertPointToCoordinate(Point point) const;

  // Moving the map by hand (from touches): the content follows the finger by (dx, dy)
  // points; a pinch scales by `scale` around `anchor`, which stays over the same place.
  void panBy(double dx, double dy);
  void zoomBy(double scale, Point anchor);

  // Annotations, in the order added; adding one that is on the map already does nothing.
  void addAnnotation(const std::shared_ptr<PointAnnotation>& annotation);
  void addAnnotations(const std::vector<std::shared_ptr<PointAnnotation>>& annotations);
  void removeAnnotation(const std::shared_ptr<PointAnnotation>& annotation);
  void removeAnnotations(const std::vector<std::shared_ptr<PointAnnotation>>& annotations);
  const std::vector<std::shared_ptr<PointAnnotation>>& annotations() const { return annotations_.items; }
  // How an annotation on the map is shown; nothing when it is not on the map.
  std::optional<AnnotationView> viewForAnnotation(const std::shared_ptr<PointAnnotation>& annotation) const;
  // The topmost annotation whose pin covers `point`, if any.
  std::shared_ptr<PointAnnotation> annotationAtPoint(Point point) const;
  void selectAnnotation(const std::shared_ptr<PointAnnotation>& annotation, bool animated = false);
  void deselectAnnotation(const std::shared_ptr<PointAnnotation>& annotation, bool animated = false);
  std::vector<std::shared_ptr<PointAnnotation>> selectedAnnotations() const;
  // A tap: selects the annotation under the point, or clears the selection.
  void tapAt(Point point);

  // Overlays.
  void addOverlay(const std::shared_ptr<Polyline>& overlay);
  void addOverlays(const std::vector<std::shared_ptr<Polyline>>& overlays);
  void removeOverlay(const std::shared_ptr<Polyline>& overlay);
  void removeOverlays(const std::vector<std::shared_ptr<Polyline>>& overlays);
  const std::vector<std::shared_ptr<Polyline>>& overlays() const { return overlays_.items; }
  // How a polyline on the map is drawn; nothing when it is not on the map or not drawn.
  std::optional<PolylineRenderer> rendererForOverlay(const std::shared_ptr<Polyline>& overlay) const;

  void setFrame(const Rect& frame) override;
  void didMoveToSuperview() override;
  bool gestureRecognizerShouldRecognizeSimultaneouslyWith(ui::GestureRecognizer& g,
                                                          ui::GestureRecognizer& other) override;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  // World position in points at the current zoom (x east, y south).
  Point worldPoint(const Coordinate& c) const;
  Coordinate worldCoordinate(Point world) const;
  double worldSize() const;
  void regionChanged(bool animated);
  void userLocationUpdated(const PositionFix& fix);
  void userLocationFailed(const LocationError& error);
  void stopFollowingSource();
  Rect pinRect(const Coordinate& c) const;
  void panned(ui::PanGestureRecognizer& pan);
  void pinched(ui::PinchGestureRecognizer& pinch);

  std::shared_ptr<ui::PanGestureRecognizer> pan_;
  std::shared_ptr<ui::PinchGestureRecognizer> pinch_;
  std::optional<Point> pinchCentre_;  // the fingers' centre at the last pinch report

  std::weak_ptr<MapViewDelegate> delegate_;
  bool showsUserLocation_ = false;
  UserTrackingMode trackingMode_ = UserTrackingMode::None;
  UserLocation userLocation_;
  std::shared_ptr<PositionSource> source_;
  PositionSource::SubscriptionId subscription_ = 0;

  Coordinate center_{39.9087, 116.3975};
  double zoom_ = 12;
  Timer regionReport_;
  bool regionReportAnimated_ = false;

  // Items on the map in the order added, each with how it is shown.
  template <class Item, class Look>
  struct Layer {
    std::vector<std::shared_ptr<Item>> items;
    std::vector<Look> looks;  // parallel to items
    std::ptrdiff_t indexOf(const std::shared_ptr<Item>& item) const {
      for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == item) return static_cast<std::ptrdiff_t>(i);
      return -1;
    }
    bool contains(const std::shared_ptr<Item>& item) const { return indexOf(item) >= 0; }
    void add(const std::shared_ptr<Item>& item, Look look) {
      items.push_back(item);
      looks.push_back(std::move(look));
    }
    bool remove(const std::shared_ptr<Item>& item) {
      const auto i = indexOf(item);
      if (i < 0) return false;
      items.erase(items.begin() + i);
      looks.erase(looks.begin() + i);
      return true;
    }
    std::optional<Look> lookFor(const std::shared_ptr<Item>& item) const {
      const auto i = indexOf(item);
      if (i < 0) return std::nullopt;
      return looks[static_cast<std::size_t>(i)];
    }
  };

  Layer<PointAnnotation, AnnotationView> annotations_;
  std::shared_ptr<PointAnnotation> selected_;  // one at a time
  Layer<Polyline, std::optional<PolylineRenderer>> overlays_;
};

}  // namespace platform::location
