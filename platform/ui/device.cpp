/*
 * Keeps one process-wide Device that starts as the standard phone. current() creates it on first
 * use, never frees it, and registers its reset with Resettable so the defaults come back.
 */
#include "platform/ui/device.h"

#include "platform/foundation/resettable.h"
#include "platform/foundation/text.h"

namespace platform::ui {

Device::Device() { reset(); }

Device& Device::current() {
  static Device* device = [] {
    auto* d = new Device();
    Resettable::add([d] { d->reset(); });
    return d;
  }();
  return *device;
}

void Device::reset() {
  screenSize_ = {320, 568};
  scale_ = 2;
  idiom_ = UserInterfaceIdiom::Phone;
  orientation_ = InterfaceOrientation::Portrait;
  systemVersion_ = "7.0";
  language_ = "zh-Hans";
}

// A prefix test: "zh-Hans" or "zh-Hant" get the Chinese title, "en-US" gets "Back".
std::string Device::backButtonTitle() const { return language_.rfind("zh", 0) == 0 ? "返回" : "Back"; }

double Device::systemVersionNumber() const { return text::doubleValue(systemVersion_); }

}  // namespace platform::ui
