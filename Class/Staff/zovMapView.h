#pragma once
// One position of a trace on a street map laid over the trace screen, with a close
// button. Made per request; a second request lays a second one over the first.
#include <memory>

#include "Staff/TraceMapLook.h"
#include "platform/foundation/construction_key.h"
#include "platform/location/map_view.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/view.h"

class zovMapView : public platform::ui::View {
 public:
  static constexpr const char* kInvalidPosition = "无效的地址信息";
  static constexpr int kInvalidPositionTag = 90909;

  zovMapView(platform::ConstructionKey<zovMapView>, const platform::Rect& frame);
  static std::shared_ptr<zovMapView> initWithFrame(const platform::Rect& frame) {
    return std::make_shared<zovMapView>(platform::ConstructionKey<zovMapView>{}, frame);
  }

  bool needCloseButton() const { return needCloseButton_; }
  void setNeedCloseButton(bool need) { needCloseButton_ = need; }
  // Kept for the trace screens that set it; the map moves under the finger either way.
  bool enableDrag() const { return enableDrag_; }
  void setEnableDrag(bool enable) { enableDrag_ = enable; }

  // Shows the position: the map (made on first use) centred on it, with its pin. The
  // position is a trace entry's, already in the map's coordinate system, so the pin stands
  // at the centre.
  void setCoordinateFromLatitude(double latitude, double longitude);
  // What a trace screen does with an entry's position: a pop-up with its close button over
  // the whole of `parent`, or, for a latitude outside -90..90 or a longitude outside
  // -180..180, the alert "无效的地址信息" (told to `alertDelegate`) and no map.
  static std::shared_ptr<zovMapView> showOver(const std::shared_ptr<platform::ui::View>& parent, double latitude,
                                              double longitude,
                                              std::weak_ptr<platform::ui::AlertViewDelegate> alertDelegate = {});
  // Takes the pop-up off the screen.
  void closeMe();

  const std::shared_ptr<platform::location::MapView>& mapView() const { return mapView_; }
  const std::shared_ptr<platform::ui::Button>& closeButton() const { return closeButton_; }

 private:
  bool needCloseButton_ = false;
  bool enableDrag_ = false;
  std::shared_ptr<platform::location::MapView> mapView_;
  std::shared_ptr<platform::ui::Button> closeButton_;
};
