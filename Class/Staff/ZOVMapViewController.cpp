/*
 * Shows one day record on the street map. viewDidLoad either reports the missing day and stops, or
 * sets the back button and the date title and adds a map view that fills the screen.
 * viewWillAppear and viewWillDisappear pass those events to the map and attach or detach this
 * controller as its delegate. viewDidAppear redraws the day. The map then asks the delegate
 * methods for each pin's look and each line's stroke, both taken from TraceMapLook.
 */
#include "Staff/ZOVMapViewController.h"

#include "Core/Utility.h"
#include "platform/ui/navigation_controller.h"

using namespace platform;
using namespace platform::ui;
using namespace platform::location;
namespace Look = TraceMapLook;

ZOVMapViewController::~ZOVMapViewController() {
  // Clears the delegate in case the controller is destroyed while the map still points to it.
  if (mapView_) mapView_->setDelegate({});
}

void ZOVMapViewController::viewDidLoad() {
  // Without a day, the base setup still runs and the error is shown, but no map is made; the later
  // steps check mapView_ and return.
  if (!locus_log_) {
    BaseViewController::viewDidLoad();
    requestFailed(kNoData);
    return;
  }
  // Horizontal drags belong to the map, not to a swipe back.
  isFristPage = true;
  BaseViewController::viewDidLoad();
  setleftBtn("ico_44_back", "ico_44_back_over", [this](Object& sender) { back(&sender); }, weak_from_this());
  // The title is the day record's addTime, formatted as yyyy-MM-dd.
  setTitle(Utility::timeStringFromFormatWithTI(Look::kDayTitlePattern, static_cast<double>(locus_log_->addTime())));
  setNavigationTitle(title());

  auto root = view();
  mapView_ = std::make_shared<MapView>(root->bounds());
  // The map resizes together with the root view.
  mapView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  mapView_->setZoomLevel(Look::kDayZoomLevel);
  root->addSubview(mapView_);
}

void ZOVMapViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (!mapView_) return;
  mapView_->viewWillAppear();
  // The delegate is set on each appearance, matching the clear in viewWillDisappear.
  mapView_->setDelegate(weakAs<MapViewDelegate>());
}

void ZOVMapViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // Runs on every appearance, so the pins are redrawn each time the screen comes back.
  drawDay();
}

void ZOVMapViewController::viewWillDisappear(bool animated) {
  if (mapView_) {
    mapView_->viewWillDisappear();
    mapView_->setDelegate({});
  }
  BaseViewController::viewWillDisappear(animated);
}

void ZOVMapViewController::drawDay() {
  if (!mapView_ || !locus_log_) return;
  // Drawn each time the screen shows: what the last showing drew goes first, or every
  // return would stack a second set of pins and lines on the first.
  mapView_->removeOverlays(std::vector<std::shared_ptr<Polyline>>(mapView_->overlays()));
  mapView_->removeAnnotations(std::vector<std::shared_ptr<PointAnnotation>>(mapView_->annotations()));

  std::vector<std::shared_ptr<PointAnnotation>> pins;
  const auto& entries = locus_log_->childList();
  pins.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    // A null entry gets no pin, and the line then joins the kept entries on either side of it.
    if (!entry) continue;
    // Entries keep single-precision positions; the map works in doubles.
    const Coordinate here{static_cast<double>(entry->latitude()), static_cast<double>(entry->longitude())};
    pins.push_back(std::make_shared<PointAnnotation>(
        here, Utility::timeStringFromFormatWithTI(Look::kPinTitlePattern, static_cast<double>(entry->addTime())),
        entry->description()));
    if (pins.size() == 1) mapView_->setCenterCoordinate(here);
    else mapView_->addOverlay(Polyline::polylineWithCoordinates({LastCoor_, here}));
    // The first pin never draws a line, so a LastCoor_ left from an earlier drawing is never used.
    LastCoor_ = here;
  }
  // All pins are added in one batch, after the lines.
  mapView_->addAnnotations(pins);
}

std::optional<AnnotationView> ZOVMapViewController::mapViewViewForAnnotation(
    MapView&, const std::shared_ptr<PointAnnotation>&) {
  // Every annotation gets the same purple pin with the place image; the annotation argument is
  // ignored.
  AnnotationView pin;
  pin.reuseIdentifier = Look::kPinReuseIdentifier;
  pin.pinColor = Look::kPinColor;
  pin.animatesDrop = true;
  pin.imageName = Look::kPinImage;
  return pin;
}

std::optional<PolylineRenderer> ZOVMapViewController::mapViewViewForOverlay(MapView&,
                                                                             const std::shared_ptr<Polyline>&) {
  // Every overlay gets the same red 3-point stroke.
  PolylineRenderer line;
  line.strokeColor = Look::kLineColor;
  line.lineWidth = Look::kLineWidth;
  return line;
}
