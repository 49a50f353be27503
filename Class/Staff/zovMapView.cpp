/*
 * Shows one position on a map in a pop-up that builds its parts on first use. The first call to
 * setCoordinateFromLatitude creates the map over the whole bounds and, only if needCloseButton_ is
 * already set, a corner close button with the map shrunk inside it. Later calls only recentre the
 * map and add another pin. showOver checks the position, sets the flags, sets the position and
 * attaches the pop-up, in that order; closeMe clears the map's delegate and detaches the pop-up.
 */
#include "Staff/zovMapView.h"

#include "platform/graphics/image.h"
#include "platform/ui/control.h"

using namespace platform;
using namespace platform::ui;
using namespace platform::location;
namespace Look = TraceMapLook;

zovMapView::zovMapView(platform::ConstructionKey<zovMapView>, const Rect& frame) : View(frame) { setBackgroundColor(Look::kPopupBackground); }

void zovMapView::setCoordinateFromLatitude(double latitude, double longitude) {
  const bool first = !mapView_;
  if (first) {
    mapView_ = std::make_shared<MapView>(bounds());
    addSubview(mapView_);
  }
  // The flag counts only on this first call: setting needCloseButton_ after the map exists never
  // adds a button.
  if (first && needCloseButton_) {
    const double w = bounds().width();
    closeButton_ = std::make_shared<Button>(Rect{w - Look::kCloseSize, 0, Look::kCloseSize, Look::kCloseSize});
    closeButton_->setBackgroundImage(Image::named(Look::kCloseImage), ControlState::Normal);
    closeButton_->setShowsTouchWhenHighlighted(true);
    // The button's action holds the pop-up only weakly, so it runs closeMe just while the pop-up
    // still exists.
    std::weak_ptr<zovMapView> weak = std::static_pointer_cast<zovMapView>(shared_from_this());
    closeButton_->addTarget(
        weak,
        [weak](Control&) {
          if (auto self = weak.lock()) self->closeMe();
        },
        ControlEvent::TouchUpInside);
    addSubview(closeButton_);
    // Shrunk before the region is set, so the whole span asked for shows.
    mapView_->setFrame(bounds().insetBy(Look::kMapInset, Look::kMapInset));
  }
  // Trace positions are in the map's own system already: the map centres where the pin
  // stands.
  const Coordinate here{latitude, longitude};
  // regionThatFits adapts the requested square span to the map's own shape before it is applied,
  // animated.
  mapView_->setRegion(mapView_->regionThatFits({here, {Look::kPopupSpan, Look::kPopupSpan}}), true);
  // No title, and the pop-up is not the map's delegate: the map's standard pin.
  mapView_->addAnnotation(std::make_shared<PointAnnotation>(here));
}

std::shared_ptr<zovMapView> zovMapView::showOver(const std::shared_ptr<View>& parent, double latitude,
                                                 double longitude, std::weak_ptr<AlertViewDelegate> alertDelegate) {
  if (!parent) return nullptr;
  if (!isValidCoordinate({latitude, longitude})) {
    // The alert carries no message; its tag lets `alertDelegate` tell this alert apart from its
    // others.
    auto alert = std::make_shared<AlertView>(kInvalidPosition, "", std::move(alertDelegate), "确定");
    alert->setTag(kInvalidPositionTag);
    alert->show();
    return nullptr;
  }
  auto popup = initWithFrame(parent->bounds());
  // Both flags go in before the position because the close button is built only on the first
  // position call.
  popup->setNeedCloseButton(true);
  popup->setEnableDrag(true);
  popup->setCoordinateFromLatitude(latitude, longitude);
  parent->addSubview(popup);
  return popup;
}

void zovMapView::closeMe() {
  if (mapView_) mapView_->setDelegate({});
  removeFromSuperview();
}
