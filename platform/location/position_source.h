#pragma once
// Where the device's position comes from. One shared source serves every map view: an NMEA
// track file when one is configured (for simulation and tests), otherwise the machine's own
// positioning service. The source runs while anyone is subscribed; fixes and errors are
// delivered on the main thread through the main loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/location/position.h"

namespace platform::location {

class PositionSource : public Object {
 public:
  using UpdateHandler = std::function<void(const PositionFix&)>;
  using ErrorHandler = std::function<void(const LocationError&)>;
  using SubscriptionId = std::uint64_t;

  ~PositionSource() override;

  // The process-wide source: the track of nmeaFile() when one is configured, else the
  // machine's own. Made at first use and again after the track setting changes.
  static std::shared_ptr<PositionSource> shared();

  // The NMEA track to replay instead of the machine's source: the path given here, else
  // the environment variable FIELDSTAFF_NMEA_FILE. An empty path gives the choice back to
  // the environment. Takes effect for sources made from then on.
  static void setNmeaFile(const std::string& path);
  static std::string nmeaFile();

  // A replay of the track file at `path`, paced on the main loop's clock: the first fix is
  // reported when the source first starts and each later one after the track's own time
  // step. A source that stops and starts again picks up where the track stands by then;
  // past the track's end it reports the last fix once. An unreadable track, or one without
  // a single fix, reports an error on start.
  static std::shared_ptr<PositionSource> makeNmeaReplay(const std::string& path);
  // The machine's positioning service; an error on start when the machine has none.
  static std::shared_ptr<PositionSource> makeSystem();

  // Handlers run on the main thread while `owner` (required) lives and until unsubscribe.
  // The first subscription starts the source, the last one gone stops it. Joining a source
  // that runs already gives its last fix, or its standing error, at once (on the main loop).
  SubscriptionId subscribe(std::weak_ptr<const void> owner, UpdateHandler onUpdate, ErrorHandler onError);
  void unsubscribe(SubscriptionId id);

  bool isRunning() const { return running_; }
  // The last fix reported, if any.
  const std::optional<PositionFix>& lastFix() const { return lastFix_; }

 protected:
  PositionSource() = default;
  virtual void startUpdates() = 0;
  virtual void stopUpdates() = 0;
  // Called by implementations on the main thread. `report` stamps the fix with the time.
  void report(PositionFix fix);
  void reportError(const LocationError& error);

 private:
  struct Subscription {
    SubscriptionId id;
    std::weak_ptr<const void> owner;
    UpdateHandler onUpdate;
    ErrorHandler onError;
  };
  // Drops subscriptions whose owner died; stops when none is left.
  void prune();
  template <class Call>
  void notify(const Call& call);

  std::vector<Subscription> subscriptions_;
  SubscriptionId nextId_ = 1;
  bool running_ = false;
  std::optional<PositionFix> lastFix_;
  std::optional<LocationError> lastError_;  // the last event, when it was an error
};

}  // namespace platform::location
