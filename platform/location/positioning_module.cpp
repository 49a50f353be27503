// Qt Positioning's side of the position source, built as the module "fieldstaff_positioning"
// (see positioning_module.h).
#include "platform/location/positioning_module.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>

#include "platform/foundation/module.h"

namespace platform::location {
namespace {

class QtPositioning final : public SystemPositioning {
 public:
  QtPositioning(QGeoPositionInfoSource* source, std::function<void(const PositionFix&)> onFix,
                std::function<void(const LocationError&)> onError)
      : source_(source) {
    QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, source, [onFix](const QGeoPositionInfo& info) {
      if (!info.isValid() || !info.coordinate().isValid()) return;
      PositionFix fix;
      fix.coordinate = {info.coordinate().latitude(), info.coordinate().longitude()};
      if (info.coordinate().type() == QGeoCoordinate::Coordinate3D) fix.altitude = info.coordinate().altitude();
      if (info.hasAttribute(QGeoPositionInfo::GroundSpeed)) fix.speed = info.attribute(QGeoPositionInfo::GroundSpeed);
      if (info.hasAttribute(QGeoPositionInfo::Direction)) fix.course = info.attribute(QGeoPositionInfo::Direction);
      onFix(fix);
    });
    QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source, [onError](QGeoPositionInfoSource::Error e) {
      if (e == QGeoPositionInfoSource::NoError) return;
      LocationError error;
      error.code = e == QGeoPositionInfoSource::AccessError ? LocationErrorCode::Denied : LocationErrorCode::LocationUnknown;
      error.message = e == QGeoPositionInfoSource::AccessError        ? "access to the position refused"
                      : e == QGeoPositionInfoSource::UpdateTimeoutError ? "no position in time"
                                                                        : "the positioning service failed";
      onError(error);
    });
  }
  ~QtPositioning() override {
    QObject::disconnect(source_, nullptr, nullptr, nullptr);
    delete source_;
  }

  void startUpdates() override { source_->startUpdates(); }
  void stopUpdates() override { source_->stopUpdates(); }

 private:
  QGeoPositionInfoSource* source_;
};

class QtPositioningService final : public Positioning {
 public:
  std::unique_ptr<SystemPositioning> openDefault(std::function<void(const PositionFix&)> onFix,
                                                 std::function<void(const LocationError&)> onError) const override {
    auto* source = QGeoPositionInfoSource::createDefaultSource(nullptr);
    if (!source) return nullptr;
    return std::make_unique<QtPositioning>(source, std::move(onFix), std::move(onError));
  }
};

}  // namespace
}  // namespace platform::location

FIELDSTAFF_MODULE_ENTRY const platform::location::Positioning* fieldstaff_positioning() {
  static const platform::location::QtPositioningService service;
  return &service;
}
