/*
 * Lets the user pick or view a customer's address on a map with a pin fixed at its centre. Each
 * time the map stops moving, the new centre is numbered with a turn, remembered and sent to
 * reverse geocoding. Answers can arrive in any order, so onGetAddrResult keeps only an answer
 * whose centre is newer than the last one shown. Its address goes to the bar and to curResult_,
 * and save hands that result to the form through the weak delegate. The map's delegate is set in
 * viewWillAppear and cleared in viewWillDisappear, so a hidden map sends no region changes.
 */
#include "Customers/ZOVCustomer_mapViewController.h"

#include "Core/ESettingManager.h"
#include "Core/Utility.h"
#include "Customers/ZOVCustomer_addController.h"
#include "Toolkit/ScreenParts.h"
#include "platform/foundation/log.h"
#include "platform/foundation/text.h"
#include "platform/ui/navigation_controller.h"

using namespace platform;
using namespace platform::ui;
using namespace platform::location;
using namespace CustomerMapLook;

ZOVCustomer_mapViewController::ZOVCustomer_mapViewController() { setTitle(kPickTitle); }

ZOVCustomer_mapViewController::~ZOVCustomer_mapViewController() {
  // Empty weak delegates stop the search and the map from calling into this controller after it is
  // gone.
  if (search_) search_->setDelegate({});
  if (mapView_) mapView_->setDelegate({});
}

void ZOVCustomer_mapViewController::viewDidLoad() {
  // Horizontal drags belong to the map, not to a swipe back.
  isFristPage = true;
  BaseViewController::viewDidLoad();
  const auto self = weak_from_this();
  setleftBtn("ico_44_back", "ico_44_back_over", [this](Object& sender) { back(&sender); }, self);
  if (!isShow_) {
    setrightBtn("icon_btn_queren_n", "icon_btn_queren_p", [this](Object& sender) { save(&sender); }, self);
    // Only pick mode has a confirm button, so saveButton_ stays null in show mode.
    saveButton_ = ScreenParts::rightBarButtonView(*this);
  }
  setTitle(isShow_ ? kShowTitle : kPickTitle);
  setNavigationTitle(title());

  search_ = std::make_shared<GeocodeSearch>();
  search_->setDelegate(weakAs<GeocodeSearchDelegate>());
  auto root = view();
  mapView_ = std::make_shared<MapView>(root->bounds());
  mapView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  mapView_->setShowsUserLocation(false);
  mapView_->setUserTrackingMode(UserTrackingMode::None);
  mapView_->setDelegate(weakAs<MapViewDelegate>());
  root->addSubview(mapView_);

  bar_ = std::make_shared<ImageView>(Rect{0, 0, root->bounds().width(), kBarHeight});
  bar_->setImage(Image::named("mapTitlebg"));
  bar_->setAutoresizingMask(Autoresizing::FlexibleWidth);
  addressLabel_ = std::make_shared<Label>(bar_->bounds());
  addressLabel_->setBackgroundColor(Color::clear());
  addressLabel_->setFont(Font::named("Verdana", kAddressFontSize));
  addressLabel_->setTextColor(kAddressColor);
  addressLabel_->setTextAlignment(TextAlignment::Center);
  addressLabel_->setAutoresizingMask(Autoresizing::FlexibleWidth);
  bar_->addSubview(addressLabel_);
  // The bar only shows the address: touches on it still move the map.
  bar_->setUserInteractionEnabled(false);
  root->addSubview(bar_);

  // A customer without a stored position opens where the phone last was.
  Coordinate start{latitude_, longitude_};
  // Either axis at 0.0 counts as no position. The saved last location is read key by key, and a
  // missing object or key gives 0.0, so with nothing saved the map opens at (0, 0).
  if (longitude_ == 0.0 || latitude_ == 0.0) {
    const auto last = ESettingManager::manager()->lastestLocation();
    auto number = [&](const char* key) {
      return last.is_object() && last.contains(key) ? text::doubleValue(Utility::legalString(last[key])) : 0.0;
    };
    start = {number("latitudeValue"), number("longitudeValue")};
  }
  mapView_->setZoomLevel(kZoomLevel);
  mapView_->setCenterCoordinate(start);
}

void ZOVCustomer_mapViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  mapView_->viewWillAppear();
  // viewWillDisappear clears the delegate, so it is set again on every appearance and not only in
  // viewDidLoad.
  mapView_->setDelegate(weakAs<MapViewDelegate>());
}

void ZOVCustomer_mapViewController::viewWillDisappear(bool animated) {
  mapView_->viewWillDisappear();
  mapView_->setDelegate({});
  BaseViewController::viewWillDisappear(animated);
}

void ZOVCustomer_mapViewController::mapViewRegionDidChangeAnimated(MapView& mapView, bool) {
  curCoordinate_ = mapView.centerCoordinate();
  // All pins are removed and one is placed at the new centre, so exactly one pin shows.
  mapView.removeAnnotations(std::vector<std::shared_ptr<PointAnnotation>>(mapView.annotations()));
  mapView.addAnnotation(std::make_shared<PointAnnotation>(curCoordinate_));
  // Turns start at 1, and only the newest kAskedKept centres are kept. For example, the 33rd move
  // drops turn 1, and a late answer for turn 1 is then ignored.
  asked_.emplace_back(++turn_, curCoordinate_);
  if (asked_.size() > kAskedKept) asked_.pop_front();
  // The return value is only logged. A centre whose search did not start stays in asked_ with no
  // answer.
  if (search_->reverseGeocode(curCoordinate_)) Log::info("ReverseGeocode search success.");
  else Log::info("ReverseGeocode search failed!");
}

void ZOVCustomer_mapViewController::onGetAddrResult(GeocodeSearch&, const ReverseGeocodeResult& result,
                                                    int errorCode) {
  // A failed answer keeps the last address: the user moves the map to ask again.
  if (errorCode != kGeocodeNoError) return;
  // The bar and the saved place follow the newest centre that has an answer: a late answer
  // for a centre the map has since left would put another district under the pin.
  std::uint64_t turn = 0;
  // Searching from the newest entry means a centre asked about twice takes its latest turn. The
  // match needs exact equality with the answer's location.
  for (auto it = asked_.rbegin(); it != asked_.rend() && !turn; ++it)
    if (it->second == result.location) turn = it->first;
  // An unmatched answer gets turn 0 and is dropped. If turns 5 and 6 were asked and the answer for
  // 6 arrives first, the later answer for 5 fails 5 <= 6 and is dropped.
  if (turn <= answeredTurn_) return;
  answeredTurn_ = turn;
  curResult_ = CompanyPlace{result.location, result.address};
  addressLabel_->setText(result.address);
}

void ZOVCustomer_mapViewController::save(Object*) {
  // In show mode save does nothing, not even go back.
  if (isShow_) return;
  if (auto form = delegate_.lock()) {
    // curResult_ may be empty if no answer arrived, and that empty result is handed to the form as
    // it is. Without a form, the screen still goes back.
    form->setCompanyResult(curResult_);
    form->setIsNeedDisplay(true);
  }
  back();
}
