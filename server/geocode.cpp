/*
 * Answers reverse-geocoding requests from a fixed table of places. The handler parses the "lat"
 * and "lng" texts, finds the nearest table place within kGeocodeRadiusKm, and builds the JSON body
 * with status 0, 1 or 2. The same `geocodeReply` serves both the route in the server's registry
 * and a bare httplib server.
 */
#include "server/geocode.h"

#include <charconv>
#include <cmath>
#include <optional>

#include <httplib.h>

namespace standin::geocode {

namespace {

// Distance on a flat map around the two points; plenty for "which district is nearest".
double approximateKm(double lat1, double lng1, double lat2, double lng2) {
  constexpr double kRad = 3.14159265358979323846 / 180.0;
  constexpr double kEarthKm = 6371.0;
  // Longitude degrees shrink by the cosine of the mean latitude. Example: points one degree of
  // latitude apart give y = 0.01745 rad, x = 0, so about 111.2 km.
  const double x = (lng2 - lng1) * kRad * std::cos((lat1 + lat2) / 2 * kRad);
  const double y = (lat2 - lat1) * kRad;
  return kEarthKm * std::sqrt(x * x + y * y);
}

std::optional<double> parseDegrees(const std::string& text, double limit) {
  double v = 0;
  // The whole text must parse: "12.5x" stops before "x" and is refused. "nan" and "inf" fail the
  // finiteness check, and std::from_chars refuses a leading "+" or space.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) ||
      std::fabs(v) > limit)
    return std::nullopt;
  return v;
}

}  // namespace

const std::vector<GeocodePlace>& geocodePlaces() {
  static const std::vector<GeocodePlace> places = {
      {39.9288, 116.4164, "北京市东城区王府井大街", "北京市", "北京市", "东城区"},
      {39.9593, 116.2981, "北京市海淀区中关村大街", "北京市", "北京市", "海淀区"},
      {39.1175, 117.1950, "天津市和平区南京路", "天津市", "天津市", "和平区"},
      {31.2317, 121.4846, "上海市黄浦区南京东路", "上海市", "上海市", "黄浦区"},
      {31.2215, 121.5447, "上海市浦东新区世纪大道", "上海市", "上海市", "浦东新区"},
      {23.1247, 113.3612, "广东省广州市天河区天河路", "广东省", "广州市", "天河区"},
      {22.5333, 113.9304, "广东省深圳市南山区深南大道", "广东省", "深圳市", "南山区"},
      {23.0207, 113.7518, "广东省东莞市东城路", "广东省", "东莞市", ""},
      {30.2592, 120.1300, "浙江省杭州市西湖区曙光路", "浙江省", "杭州市", "西湖区"},
      {32.0486, 118.7975, "江苏省南京市玄武区中山路", "江苏省", "南京市", "玄武区"},
      {30.6571, 104.0808, "四川省成都市锦江区春熙路", "四川省", "成都市", "锦江区"},
      {30.6014, 114.2706, "湖北省武汉市江汉区解放大道", "湖北省", "武汉市", "江汉区"},
      {34.2137, 108.9474, "陕西省西安市雁塔区长安南路", "陕西省", "西安市", "雁塔区"},
  };
  return places;
}

const GeocodePlace* nearestPlace(double latitude, double longitude) {
  const GeocodePlace* best = nullptr;
  // Starting the best distance at the radius means no place beyond it is ever chosen. With "<=", a
  // place at exactly 100 km counts, and a later place at the same distance replaces an earlier
  // one.
  double bestKm = kGeocodeRadiusKm;
  for (const auto& p : geocodePlaces()) {
    const double km = approximateKm(latitude, longitude, p.latitude, p.longitude);
    if (km <= bestKm) {
      best = &p;
      bestKm = km;
    }
  }
  return best;
}

nlohmann::json reverseGeocodeAnswer(double latitude, double longitude) {
  const GeocodePlace* place = nearestPlace(latitude, longitude);
  if (!place) return {{"status", 1}, {"message", "no address here"}};
  nlohmann::json result = {{"formatted_address", place->formattedAddress},
                           {"province", place->province},
                           {"city", place->city}};
  // A city without districts leaves the key out rather than sending "".
  if (!place->district.empty()) result["district"] = place->district;
  return {{"status", 0}, {"result", result}};
}

Reply geocodeReply(const RecordedRequest& request) {
  const auto lat = parseDegrees(request.field("lat").value_or(""), 90);
  const auto lng = parseDegrees(request.field("lng").value_or(""), 180);
  // The client's fault gets HTTP 400, with the same JSON envelope as the other answers.
  if (!lat || !lng) return jsonReply({{"status", 2}, {"message", "lat and lng must be degrees"}}, 400);
  return jsonReply(reverseGeocodeAnswer(*lat, *lng));
}

Feature feature() {
  return Feature{
      "geocode",
      nullptr,
      [](RouteRegistry& r) { r.add(kGeocodePath, Access::Open, [](Context& c) { return geocodeReply(c.request); }); },
      nullptr,
  };
}

void registerGeocodeRoute(httplib::Server& server, const std::string& path) {
  server.Get(path, [](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest request;
    // Copies the query parameters into a RecordedRequest, so geocodeReply reads them just as it
    // does through the registry.
    for (const auto& [key, value] : req.params) request.fields.emplace_back(key, value);
    const Reply reply = geocodeReply(request);
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType);
  });
}

}  // namespace standin::geocode
