#pragma once
// Picking a customer's address on the street map: a pin stays at the map's centre while
// the user drags and pinches the map under it, and the bar at the top shows the address
// of the centre as the reverse geocoding finds it. Saving hands the last address found,
// with its position, to the customer form; in show mode the address is only looked at.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "Toolkit/BaseViewController.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/location/coordinate.h"
#include "platform/location/geocode_search.h"
#include "platform/location/map_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

class ZOVCustomer_addController;

// A place picked for a customer: where it is and its address.
struct CompanyPlace {
  platform::location::Coordinate coordinate;
  std::string address;
  bool operator==(const CompanyPlace&) const = default;
};

namespace CustomerMapLook {
// How many centres asked about are remembered to order their answers.
constexpr std::size_t kAskedKept = 32;
// The address bar over the map's top edge, full width; its label fills it.
constexpr double kBarHeight = 34;
constexpr double kAddressFontSize = 13;
constexpr platform::Color kAddressColor = platform::Color::white();
// Close enough to read street names around the pin when the map opens.
constexpr double kZoomLevel = 15;
}  // namespace CustomerMapLook

class ZOVCustomer_mapViewController : public BaseViewController,
                                      public platform::location::MapViewDelegate,
                                      public platform::location::GeocodeSearchDelegate {
 public:
  static constexpr const char* kPickTitle = "选择公司的地址";
  static constexpr const char* kShowTitle = "公司地址";

  ZOVCustomer_mapViewController();
  ~ZOVCustomer_mapViewController() override;

  // Inputs, set before the screen is shown. A position of 0.0 on either axis is none.
  void setLatitude(double latitude) { latitude_ = latitude; }
  void setLongitude(double longitude) { longitude_ = longitude; }
  void setIsShow(bool isShow) { isShow_ = isShow; }
  // The form that takes the picked place; not kept alive by the map.
  void setDelegate(std::weak_ptr<ZOVCustomer_addController> delegate) { delegate_ = std::move(delegate); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Hands the last address found (or none) to the form and goes back.
  void save(platform::Object* sender = nullptr);

  void mapViewRegionDidChangeAnimated(platform::location::MapView& mapView, bool animated) override;
  void onGetAddrResult(platform::location::GeocodeSearch& searcher,
                       const platform::location::ReverseGeocodeResult& result, int errorCode) override;

  // State and parts (tests and screenshots).
  bool isShow() const { return isShow_; }
  const platform::location::Coordinate& curCoordinate() const { return curCoordinate_; }
  const std::optional<CompanyPlace>& curResult() const { return curResult_; }
  const std::shared_ptr<platform::location::MapView>& mapView() const { return mapView_; }
  const std::shared_ptr<platform::ui::Label>& addressLabel() const { return addressLabel_; }
  const std::shared_ptr<platform::ui::View>& saveButton() const { return saveButton_; }

 private:
  double latitude_ = 0;
  double longitude_ = 0;
  bool isShow_ = false;
  std::weak_ptr<ZOVCustomer_addController> delegate_;
  platform::location::Coordinate curCoordinate_;
  std::optional<CompanyPlace> curResult_;
  // The centres asked about, newest last, each with its turn; answers can overtake one
  // another, and one for an older centre than the last answered must not replace it.
  std::deque<std::pair<std::uint64_t, platform::location::Coordinate>> asked_;
  std::uint64_t turn_ = 0;
  std::uint64_t answeredTurn_ = 0;
  std::shared_ptr<platform::location::GeocodeSearch> search_;
  std::shared_ptr<platform::location::MapView> mapView_;
  std::shared_ptr<platform::ui::ImageView> bar_;
  std::shared_ptr<platform::ui::Label> addressLabel_;
  std::shared_ptr<platform::ui::View> saveButton_;
};
