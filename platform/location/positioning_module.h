#pragma once
// The machine's positioning service through Qt Positioning, in the module
// "fieldstaff_positioning" (positioning_module.cpp) that position_source.cpp opens when the
// machine's own source first starts (never with a track file, as in tests and trial runs).
#include <functional>
#include <memory>

#include "platform/location/position.h"

namespace platform::location {

class SystemPositioning {
 public:
  virtual ~SystemPositioning() = default;
  virtual void startUpdates() = 0;
  virtual void stopUpdates() = 0;
};

class Positioning {
 public:
  // The machine's default source, reporting through the handlers (on the thread running Qt's
  // event loop, never after it is destroyed); null when the machine has none.
  virtual std::unique_ptr<SystemPositioning> openDefault(std::function<void(const PositionFix&)> onFix,
                                                         std::function<void(const LocationError&)> onError) const = 0;

 protected:
  ~Positioning() = default;  // the module's own, for the process
};

}  // namespace platform::location

// The module's entry point.
extern "C" const platform::location::Positioning* fieldstaff_positioning();
