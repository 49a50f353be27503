#pragma once
// Takes one position sample when asked: a hidden street-map view in the key window finds
// the device, reverse geocoding turns the position into an address, both go to the
// settings store as the last known position, and the sample ends. The home screen asks
// for a sample when it loads and every 120 s after. Nothing is sent to the server here.
//
// Two rules keep the stored position sound: an update that carries no position is passed
// over (it never stores 0, 0), and an address result that belongs to an earlier sample is
// dropped rather than ending the sample under way (each sample has a search of its own;
// replacing it cancels what the earlier one still had in flight). Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/object.h"
#include "platform/location/coordinate.h"
#include "platform/location/geocode_search.h"
#include "platform/location/map_view.h"

class LocationManager : public platform::Object,
                        public platform::location::MapViewDelegate,
                        public platform::location::GeocodeSearchDelegate {
 public:
  using Coordinate = platform::location::Coordinate;
  using LocationBlock = std::function<void(const Coordinate&)>;
  using NSStringBlock = std::function<void(const std::string&)>;
  using LocationErrorBlock = std::function<void(const std::string& error)>;

  static std::shared_ptr<LocationManager> shareLocation();

  // Starts one sample (replacing a sample under way).
  void startLocation();
  // Ends the sample: user-location layer off, the map view out of the window and dropped.
  void stopLocation();

  void mapViewDidUpdateUserLocation(platform::location::MapView& mapView,
                                    const platform::location::UserLocation& userLocation) override;
  void mapViewDidFailToLocateUserWithError(platform::location::MapView& mapView,
                                           const platform::location::LocationError& error) override;
  void onGetAddrResult(platform::location::GeocodeSearch& searcher,
                       const platform::location::ReverseGeocodeResult& result, int errorCode) override;

  // Keep the handlers and start a sample; a sample never calls them.
  void getLocationCoordinate(LocationBlock locationBlock);
  void getLocationCoordinate(LocationBlock locationBlock, NSStringBlock addressBlock);
  void getAddress(NSStringBlock addressBlock);
  void getCity(NSStringBlock cityBlock);
  void getCity(NSStringBlock cityBlock, LocationErrorBlock errorBlock);

  const Coordinate& lastCoordinate() const { return lastCoordinate_; }
  const std::string& lastCity() const { return lastCity_; }
  const std::string& lastAddress() const { return lastAddress_; }
  // The stored last position as read at start.
  float latitude() const { return latitude_; }
  float longitude() const { return longitude_; }
  const LocationBlock& locationBlock() const { return locationBlock_; }
  const NSStringBlock& cityBlock() const { return cityBlock_; }
  const NSStringBlock& addressBlock() const { return addressBlock_; }
  const LocationErrorBlock& errorBlock() const { return errorBlock_; }

  // The hidden map view of the sample under way (nothing when idle).
  const std::shared_ptr<platform::location::MapView>& mapView() const { return mapView_; }
  // The reverse-geocoding search of the current sample.
  const std::shared_ptr<platform::location::GeocodeSearch>& search() const { return _search; }

  static constexpr const char* kLastLongitude = "MMLastLongitude";
  static constexpr const char* kLastLatitude = "MMLastLatitude";
  static constexpr const char* kLastCity = "MMLastCity";
  static constexpr const char* kLastAddress = "MMLastAddress";

 private:
  LocationManager();
  void init();
  void makeSearch();

  std::shared_ptr<platform::location::MapView> mapView_;
  std::shared_ptr<platform::location::GeocodeSearch> _search;
  Coordinate lastCoordinate_;
  std::string lastCity_;
  std::string lastAddress_;
  float latitude_ = 0;
  float longitude_ = 0;
  LocationBlock locationBlock_;
  NSStringBlock cityBlock_;
  NSStringBlock addressBlock_;
  LocationErrorBlock errorBlock_;
};
