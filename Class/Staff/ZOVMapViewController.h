#pragma once
// One day of a trace on the street map: a pin per entry, titled with its time, and a line
// from each entry to the next in the day's order. The map takes horizontal drags, so the
// screen has no swipe back. Opened by the trace screens' map button.
#include <memory>
#include <vector>

#include "Model/CLMessage.h"
#include "Staff/TraceMapLook.h"
#include "Toolkit/BaseViewController.h"
#include "platform/location/coordinate.h"
#include "platform/location/map_view.h"

class ZOVMapViewController : public BaseViewController, public platform::location::MapViewDelegate {
 public:
  static constexpr const char* kNoData = "数据出错";

  ZOVMapViewController() = default;
  ~ZOVMapViewController() override;

  // The day to draw, set before the push.
  const std::shared_ptr<Alllocus_log>& locus_log() const { return locus_log_; }
  void setLocus_log(const std::shared_ptr<Alllocus_log>& day) { locus_log_ = day; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  std::optional<platform::location::AnnotationView> mapViewViewForAnnotation(
      platform::location::MapView& mapView,
      const std::shared_ptr<platform::location::PointAnnotation>& annotation) override;
  std::optional<platform::location::PolylineRenderer> mapViewViewForOverlay(
      platform::location::MapView& mapView, const std::shared_ptr<platform::location::Polyline>& overlay) override;
  // A tap on a pin shows its callout; the callout itself leads nowhere.
  void mapViewDidSelectAnnotation(platform::location::MapView& mapView,
                                  const std::shared_ptr<platform::location::PointAnnotation>& annotation) override {}

  // Draws the day: pins first collected, the first one centred, lines as they go.
  void drawDay();

  const std::shared_ptr<platform::location::MapView>& mapView() const { return mapView_; }
  const platform::location::Coordinate& LastCoor() const { return LastCoor_; }

 private:
  std::shared_ptr<Alllocus_log> locus_log_;
  std::shared_ptr<platform::location::MapView> mapView_;
  platform::location::Coordinate LastCoor_;
};
