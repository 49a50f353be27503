/*
 * Looks up addresses for positions through an HTTP service and reports each lookup to the
 * delegate. reverseGeocode builds the query from the configured address, starts an asynchronous
 * request and keeps a Pending record for it in pending_. The request's finish or fail handler
 * turns the outcome into an error code and calls finish. finish marks the record done, drops it
 * from pending_ and calls the delegate. A record marked done is never reported again, which the
 * destructor relies on when it cancels.
 */
#include "platform/location/geocode_search.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/resettable.h"
#include "platform/foundation/text.h"
#include "platform/net/form_request.h"

namespace platform::location {

namespace {

// An address answer is a few hundred bytes; anything far larger is not one.
constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

// The string is never freed, so it stays usable during static destruction. Its first use also
// registers a Resettable hook that clears it.
std::string& urlOverride() {
  static std::string* url = [] {
    Resettable::add([] { urlOverride().clear(); });
    return new std::string();
  }();
  return *url;
}

std::string stringField(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Reads the service's answer into `result`; returns the error code.
int parseAnswer(int httpStatus, const std::string& body, ReverseGeocodeResult& result) {
  if (httpStatus != 200) return kGeocodeServiceError;
  const auto json = platform::json::parse(body);
  if (json.is_discarded() || !json.is_object()) return kGeocodeServiceError;
  auto status = json.find("status");
  if (status == json.end() || !status->is_number_integer()) return kGeocodeServiceError;
  // Status 1 means not found without result being looked at; any status other than 0 or 1 is a
  // service error.
  if (status->get<std::int64_t>() == 1) return kGeocodeResultNotFound;
  if (status->get<std::int64_t>() != 0) return kGeocodeServiceError;
  auto r = json.find("result");
  if (r == json.end() || !r->is_object()) return kGeocodeServiceError;
  const std::string address = stringField(*r, "formatted_address");
  // A missing or empty address fails the whole answer and leaves result untouched, so the delegate
  // gets an empty address.
  if (address.empty()) return kGeocodeServiceError;
  result.address = address;
  result.addressDetail.province = stringField(*r, "province");
  result.addressDetail.city = stringField(*r, "city");
  result.addressDetail.district = stringField(*r, "district");
  return kGeocodeNoError;
}

}  // namespace

// pending_ holds this record strongly and the handlers hold it weakly. Once it leaves pending_, a
// late handler finds nothing to report.
struct GeocodeSearch::Pending {
  std::shared_ptr<net::FormRequest> request;
  bool done = false;
};

GeocodeSearch::GeocodeSearch() = default;

// Marking each record done before cancelling makes finish ignore any handler the cancel runs.
GeocodeSearch::~GeocodeSearch() {
  for (auto& p : pending_) {
    p->done = true;
    p->request->clearDelegatesAndCancel();
  }
}

void GeocodeSearch::setServiceUrl(const std::string& url) { urlOverride() = url; }

std::string GeocodeSearch::serviceUrl() {
  if (!urlOverride().empty()) return urlOverride();
  const char* env = std::getenv("FIELDSTAFF_GEOCODER_URL");
  return env ? std::string(env) : std::string();
}

bool GeocodeSearch::reverseGeocode(const Coordinate& coordinate) {
  if (!isValidCoordinate(coordinate)) return false;
  const std::string configured = serviceUrl();
  // A '#' would put the appended query inside the fragment, so such addresses are refused.
  if (configured.empty() || !net::isFetchableURL(configured) || configured.find('#') != std::string::npos) {
    Log::debug("reverse geocoding: no usable service address");
    return false;
  }
  // '&' joins the parameters to any query the address already has. For example, (22.5, 113.9) adds
  // lat=22.500000 and lng=113.900000.
  const std::string url = configured + (configured.find('?') == std::string::npos ? "?" : "&") +
                          "lat=" + text::formatDouble(coordinate.latitude) +
                          "&lng=" + text::formatDouble(coordinate.longitude);
  Log::debug("reverse geocoding " + url);

  auto pending = std::make_shared<Pending>();
  pending->request = net::FormRequest::requestWithURL(url);
  auto& r = *pending->request;
  r.addRequestHeader("Accept: application/json");
  r.setTimeOutSeconds(timeout_);
  r.setMaxResponseBytes(kMaxAnswerBytes);
  r.setOwner(weak_from_this());
  std::weak_ptr<Pending> weakPending = pending;
  r.setDidFinishHandler([this, weakPending, coordinate](const std::shared_ptr<net::FormRequest>& req) {
    ReverseGeocodeResult result{coordinate, {}, {}};
    const int code = parseAnswer(req->responseStatusCode(), req->responseData(), result);
    if (auto p = weakPending.lock()) finish(p, result, code);
  });
  r.setDidFailHandler([this, weakPending, coordinate](const std::shared_ptr<net::FormRequest>& req) {
    int code = kGeocodeNetworkError;
    if (req->failure() == net::Failure::TimedOut) code = kGeocodeTimeout;
    else if (req->failure() == net::Failure::TooLarge) code = kGeocodeServiceError;
    if (auto p = weakPending.lock()) finish(p, ReverseGeocodeResult{coordinate, {}, {}}, code);
  });
  // The record is stored before the request starts, so a handler that runs at once still finds it
  // to erase.
  pending_.push_back(pending);
  r.startAsynchronous();
  return true;
}

void GeocodeSearch::finish(const std::shared_ptr<Pending>& pending, const ReverseGeocodeResult& result, int code) {
  if (pending->done) return;
  pending->done = true;
  std::erase(pending_, pending);
  if (code != kGeocodeNoError) Log::debug("reverse geocoding failed with code " + text::formatInt(code));
  if (auto d = delegate_.lock()) d->onGetAddrResult(*this, result, code);
}

}  // namespace platform::location
