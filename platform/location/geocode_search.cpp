#include "platform/location/geocode_search.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/foundation/log.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/resettable.h"
#include "platform/foundation/text.h"

namespace platform::location {

namespace {

// An address answer is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxAnswerBytes = 64 * 1024;

std::string& urlOverride() {
  static std::string* url = [] {
    Resettable::add([] { urlOverride().clear(); });
    return new std::string();
  }();
  return *url;
}

// The one network manager of the geocoder, made on the main thread at first use.
QNetworkAccessManager& network() {
  static auto* manager = new QNetworkAccessManager();
  return *manager;
}

std::string stringField(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Reads the service's answer into `result`; returns the error code.
int parseAnswer(int httpStatus, const QByteArray& body, ReverseGeocodeResult& result) {
  if (httpStatus != 200) return kGeocodeServiceError;
  const auto json = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) return kGeocodeServiceError;
  auto status = json.find("status");
  if (status == json.end() || !status->is_number_integer()) return kGeocodeServiceError;
  if (status->get<std::int64_t>() == 1) return kGeocodeResultNotFound;
  if (status->get<std::int64_t>() != 0) return kGeocodeServiceError;
  auto r = json.find("result");
  if (r == json.end() || !r->is_object()) return kGeocodeServiceError;
  const std::string address = stringField(*r, "formatted_address");
  if (address.empty()) return kGeocodeServiceError;
  result.address = address;
  result.addressDetail.province = stringField(*r, "province");
  result.addressDetail.city = stringField(*r, "city");
  result.addressDetail.district = stringField(*r, "district");
  return kGeocodeNoError;
}

void dropReply(QNetworkReply* reply) {
  if (!reply) return;
  QObject::disconnect(reply, nullptr, nullptr, nullptr);
  reply->abort();
  reply->deleteLater();
}

}  // namespace

struct GeocodeSearch::Pending {
  Coordinate coordinate;
  QPointer<QNetworkReply> reply;
  Timer timer;
  bool done = false;
};

GeocodeSearch::GeocodeSearch() = default;

GeocodeSearch::~GeocodeSearch() {
  for (auto& p : pending_) {
    p->done = true;
    p->timer.cancel();
    dropReply(p->reply);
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
  QUrl url(QString::fromStdString(configured), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (configured.empty() || !url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) {
    Log::debug("reverse geocoding: no usable service address");
    return false;
  }
  QUrlQuery query(url);
  query.addQueryItem("lat", QString::fromStdString(text::formatDouble(coordinate.latitude)));
  query.addQueryItem("lng", QString::fromStdString(text::formatDouble(coordinate.longitude)));
  url.setQuery(query);
  Log::debug("reverse geocoding " + url.toString().toStdString());

  QNetworkRequest request(url);
  request.setRawHeader("Accept", "application/json");
  auto pending = std::make_shared<Pending>();
  pending->coordinate = coordinate;
  QNetworkReply* reply = network().get(request);
  pending->reply = reply;
  pending_.push_back(pending);

  std::weak_ptr<Object> weak = weak_from_this();
  std::weak_ptr<Pending> weakPending = pending;
  auto deliver = [this, weak, weakPending](ReverseGeocodeResult result, int code) {
    MainLoop::main().post(weak, [this, weakPending, result, code] {
      if (auto p = weakPending.lock()) finish(p, result, code);
    });
  };
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, deliver, coordinate](qint64 received, qint64) {
    if (received <= kMaxAnswerBytes) return;
    dropReply(reply);
    deliver(ReverseGeocodeResult{coordinate, {}, {}}, kGeocodeServiceError);
  });
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, deliver, coordinate] {
    ReverseGeocodeResult result{coordinate, {}, {}};
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    int code;
    if (!status.isValid())
      code = kGeocodeNetworkError;
    else
      code = parseAnswer(status.toInt(), reply->read(kMaxAnswerBytes + 1), result);
    reply->deleteLater();
    deliver(result, code);
  });
  pending->timer = MainLoop::main().after(timeout_, weak, [this, weakPending, coordinate] {
    if (auto p = weakPending.lock()) {
      dropReply(p->reply);
      finish(p, ReverseGeocodeResult{coordinate, {}, {}}, kGeocodeTimeout);
    }
  });
  return true;
}

void GeocodeSearch::finish(const std::shared_ptr<Pending>& pending, const ReverseGeocodeResult& result, int code) {
  if (pending->done) return;
  pending->done = true;
  pending->timer.cancel();
  std::erase(pending_, pending);
  if (code != kGeocodeNoError) Log::debug("reverse geocoding failed with code " + text::formatInt(code));
  if (auto d = delegate_.lock()) d->onGetAddrResult(*this, result, code);
}

}  // namespace platform::location
