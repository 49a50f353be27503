#pragma once
// Reverse geocoding: the address of a position, from an HTTP service at a configured
// address (FIELDSTAFF_GEOCODER_URL in the environment, or setServiceUrl). With no service
// configured a search is not accepted.
//
// The service contract:
//   GET <service url>?lat=<latitude>&lng=<longitude>
//     both in degrees in the map's coordinate system, written "%f" (six decimals, ".").
//   Answer: HTTP 200 with a JSON object
//     {"status": 0,
//      "result": {"formatted_address": "广东省深圳市南山区深南大道",
//                 "province": "广东省", "city": "深圳市", "district": "南山区"}}
//     "province", "city" and "district" may be missing or empty (a city without districts);
//     "formatted_address" is required and not empty.
//   {"status": 1, "message": "..."} means no address is known for that position.
//   Any other answer (another HTTP status, a body that is not such an object, another
//   status value) is a failure of the service.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/location/coordinate.h"

namespace platform::location {

struct AddressComponent {
  std::string province;
  std::string city;
  std::string district;
};

struct ReverseGeocodeResult {
  Coordinate location;          // the position that was asked for
  std::string address;          // the formatted address; empty after a failure
  AddressComponent addressDetail;
};

// Error codes handed to onGetAddrResult.
enum GeocodeErrorCode : int {
  kGeocodeNoError = 0,
  kGeocodeResultNotFound = 1,  // the service knows no address there
  kGeocodeNetworkError = 2,    // the service could not be reached
  kGeocodeServiceError = 3,    // the service answered with an error or nonsense
  kGeocodeTimeout = 4,         // no answer within the time-out
};

class GeocodeSearch;

class GeocodeSearchDelegate {
 public:
  virtual ~GeocodeSearchDelegate() = default;
  // One call per accepted search, on the main thread. On failure `result` carries only the
  // position asked for (its address is empty) and `errorCode` is not kGeocodeNoError.
  virtual void onGetAddrResult(GeocodeSearch& searcher, const ReverseGeocodeResult& result, int errorCode) {}
};

class GeocodeSearch : public Object {
 public:
  GeocodeSearch();
  ~GeocodeSearch() override;  // searches still under way are cancelled; no delegate call follows

  const std::weak_ptr<GeocodeSearchDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<GeocodeSearchDelegate> delegate) { delegate_ = std::move(delegate); }

  // Starts a search for the address of `coordinate` (map coordinate system). Returns
  // whether it was accepted: false without a configured http or https service or for a
  // coordinate outside -90..90 / -180..180, and then no delegate call follows. Several
  // searches may run at once; each reports on its own.
  bool reverseGeocode(const Coordinate& coordinate);

  // Seconds a search may take before it fails with kGeocodeTimeout (main-loop time).
  double timeout() const { return timeout_; }
  void setTimeout(double seconds) { timeout_ = seconds; }

  // The service address: the one set here, else FIELDSTAFF_GEOCODER_URL. An empty text
  // gives the choice back to the environment.
  static void setServiceUrl(const std::string& url);
  static std::string serviceUrl();

 private:
  struct Pending;
  void finish(const std::shared_ptr<Pending>& pending, const ReverseGeocodeResult& result, int code);

  std::weak_ptr<GeocodeSearchDelegate> delegate_;
  double timeout_ = 10;
  std::vector<std::shared_ptr<Pending>> pending_;
};

}  // namespace platform::location
