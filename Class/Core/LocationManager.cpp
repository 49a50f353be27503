/*
 * Runs one position sample per request on the shared instance. startLocation() places a hidden map
 * view in the key window; the view's user-location update stores the coordinate and starts a
 * reverse geocode. The address result then stores city and address, hands a JSON record to the
 * settings store and ends the sample through stopLocation(). A failed location or an empty address
 * also ends it, and callbacks are matched by identity against the current map view and search, so
 * those from a replaced sample do nothing.
 */
#include "Core/LocationManager.h"

#include <nlohmann/json.hpp>

#include "Core/ESettingManager.h"
#include "Core/SharedInstance.h"
#include "Core/Utility.h"
#include "platform/foundation/log.h"
#include "platform/foundation/text.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

using platform::location::GeocodeSearch;
using platform::location::MapView;
using platform::location::UserTrackingMode;

// The factory runs init() before the instance is handed out, so the stored values and a search
// exist from the first use.
std::shared_ptr<LocationManager> LocationManager::shareLocation() {
  static auto* slot = new SharedInstance<LocationManager>();
  return slot->get([] {
    auto made = std::shared_ptr<LocationManager>(new LocationManager());
    made->init();
    return made;
  });
}

LocationManager::LocationManager() = default;

// The float copies keep the position as stored at start; later samples update user defaults and
// lastCoordinate_, not these fields.
void LocationManager::init() {
  auto& ud = platform::UserDefaults::standard();
  longitude_ = static_cast<float>(ud.doubleForKey(kLastLongitude));
  latitude_ = static_cast<float>(ud.doubleForKey(kLastLatitude));
  lastCity_ = ud.stringForKey(kLastCity).value_or("");
  lastAddress_ = ud.stringForKey(kLastAddress).value_or("");
  makeSearch();
}

// Every call replaces the previous search object; the search holds the manager only weakly as its
// delegate.
void LocationManager::makeSearch() {
  _search = std::make_shared<GeocodeSearch>();
  _search->setDelegate(weakAs<platform::location::GeocodeSearchDelegate>());
}

// A sample already under way is torn down first, so at most one map view is alive.
void LocationManager::startLocation() {
  if (mapView_) {
    mapView_->setUserTrackingMode(UserTrackingMode::None);
    mapView_->setShowsUserLocation(false);
    mapView_->removeFromSuperview();
    mapView_.reset();
  }
  // Addresses still on their way belong to an earlier sample: a search of its own for this
  // one (dropping the old search cancels them).
  makeSearch();
  // A small frame is enough, since the view stays hidden and serves only for its location updates.
  mapView_ = std::make_shared<MapView>(platform::Rect{100, 100, 10, 10});
  mapView_->setDelegate(weakAs<platform::location::MapViewDelegate>());
  mapView_->setShowsUserLocation(false);
  mapView_->setUserTrackingMode(UserTrackingMode::None);
  // Tracking mode is set to None while the user-location layer is off; the layer is switched on
  // only after the view is configured.
  mapView_->setShowsUserLocation(true);
  mapView_->setHidden(true);
  // Without a key window the view is created but placed in no window.
  if (auto window = platform::ui::Application::sharedApplication().keyWindow()) {
    window->addSubview(mapView_);
    window->sendSubviewToBack(mapView_);
  }
}

// Returns at once when no sample runs, so repeated calls change nothing.
void LocationManager::stopLocation() {
  if (!mapView_) return;
  // mapView_ is emptied before the view is switched off, so any delegate call the view makes
  // meanwhile fails the identity check in the handlers.
  auto view = std::move(mapView_);
  mapView_.reset();
  view->setShowsUserLocation(false);
  view->removeFromSuperview();
}

// Only the current sample's view counts; a callback from a view already replaced or stopped
// returns at the identity check.
void LocationManager::mapViewDidUpdateUserLocation(MapView& mapView,
                                                   const platform::location::UserLocation& userLocation) {
  if (&mapView != mapView_.get()) return;
  // An update without a position says nothing about where the device is.
  if (!userLocation.coordinate) return;
  // The coordinate goes to user defaults at double precision; lastCoordinate_ is kept for the
  // record built when the address arrives.
  lastCoordinate_ = *userLocation.coordinate;
  auto& ud = platform::UserDefaults::standard();
  ud.setDouble(kLastLongitude, lastCoordinate_.longitude);
  ud.setDouble(kLastLatitude, lastCoordinate_.latitude);
  // A geocode that cannot start leaves the sample running; only the log records it.
  if (!_search->reverseGeocode(lastCoordinate_)) platform::Log::debug("reverse geocoding not started");
}

void LocationManager::mapViewDidFailToLocateUserWithError(MapView& mapView,
                                                          const platform::location::LocationError& error) {
  // A failure ends the sample and leaves the stored position as it was.
  if (&mapView != mapView_.get()) return;
  platform::Log::debug("location failed: " + error.message);
  stopLocation();
}

void LocationManager::onGetAddrResult(GeocodeSearch& searcher, const platform::location::ReverseGeocodeResult& result,
                                      int errorCode) {
  // Results from a search replaced by a newer sample are dropped without touching the current
  // sample.
  if (&searcher != _search.get()) return;
  // An empty address ends the sample with nothing stored; errorCode only reaches the log.
  if (result.address.empty()) {
    platform::Log::debug("no address for the position, error " + platform::text::formatInt(errorCode));
    stopLocation();
    return;
  }
  // The city is stored even when empty, as long as the address is not.
  lastAddress_ = result.address;
  lastCity_ = result.addressDetail.city;
  auto& ud = platform::UserDefaults::standard();
  ud.setString(kLastCity, lastCity_);
  ud.setString(kLastAddress, lastAddress_);

  const auto& detail = result.addressDetail;
  // The coordinates are sent as text with 6 digits requested, and the detail fields pass through
  // Utility::legalString.
  nlohmann::json location = {
      {"latitudeValue", platform::text::formatDouble(lastCoordinate_.latitude, 6)},
      {"longitudeValue", platform::text::formatDouble(lastCoordinate_.longitude, 6)},
      {"addressValue", lastAddress_},
      {"country", Utility::legalString(detail.province)},
      {"city", Utility::legalString(detail.city)},
      {"province", Utility::legalString(detail.province)},
      {"district", Utility::legalString(detail.district)},
  };
  ESettingManager::manager()->updateLocation(location);
  stopLocation();
}

// Each of these setters overwrites the stored handler of its kind and restarts the sample,
// dropping one already under way.
void LocationManager::getLocationCoordinate(LocationBlock locationBlock) {
  locationBlock_ = std::move(locationBlock);
  startLocation();
}

void LocationManager::getLocationCoordinate(LocationBlock locationBlock, NSStringBlock addressBlock) {
  locationBlock_ = std::move(locationBlock);
  addressBlock_ = std::move(addressBlock);
  startLocation();
}

void LocationManager::getAddress(NSStringBlock addressBlock) {
  addressBlock_ = std::move(addressBlock);
  startLocation();
}

void LocationManager::getCity(NSStringBlock cityBlock) {
  cityBlock_ = std::move(cityBlock);
  startLocation();
}

void LocationManager::getCity(NSStringBlock cityBlock, LocationErrorBlock errorBlock) {
  cityBlock_ = std::move(cityBlock);
  errorBlock_ = std::move(errorBlock);
  startLocation();
}
