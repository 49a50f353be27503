#pragma once
// Reverse geocoding for the stand-in server: the address of a position is that of the
// nearest of a dozen built-in city districts (within kGeocodeRadiusKm).
//
//   GET /geocode/reverse?lat=<degrees>&lng=<degrees>
//   200 {"status":0,"result":{"formatted_address":...,"province":...,"city":...,"district":...}}
//       ("district" left out for a city without districts)
//   200 {"status":1,"message":"no address here"}     farther than the radius from every place
//   400 {"status":2,"message":"..."}                  lat or lng missing or not a position
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/routes.h"

namespace httplib {
class Server;
}

namespace standin::geocode {

constexpr const char* kGeocodePath = "geocode/reverse";

constexpr double kGeocodeRadiusKm = 100;

struct GeocodePlace {
  double latitude = 0;  // map coordinate system
  double longitude = 0;
  std::string formattedAddress;
  std::string province;
  std::string city;
  std::string district;  // empty for a city without districts
};

const std::vector<GeocodePlace>& geocodePlaces();

// The nearest built-in place within kGeocodeRadiusKm, or null.
const GeocodePlace* nearestPlace(double latitude, double longitude);

// The JSON answer for a position (status 0 with the place, or status 1).
nlohmann::json reverseGeocodeAnswer(double latitude, double longitude);

// The answer to a request of the route (status 400 for a position that is not one).
Reply geocodeReply(const RecordedRequest& request);

// The route as a feature of the stand-in server (listed in features.cpp).
Feature feature();

// The same route on a bare HTTP server, for tests that host it beside routes of their own.
void registerGeocodeRoute(httplib::Server& server, const std::string& path = "/geocode/reverse");

}  // namespace standin::geocode

// The name the geocoder's tests know it by.
namespace fsserver = standin::geocode;
