#include "Home/QalPhoto.h"

#include <cmath>

#include "Core/Utility.h"
#include "platform/foundation/resettable.h"
#include "platform/foundation/text.h"

namespace {

// The last microsecond handed out as a local id.
std::int64_t g_lastMicros = 0;
const bool g_lastMicrosResets = [] {
  platform::Resettable::add([] { g_lastMicros = 0; });
  return true;
}();

}  // namespace

std::shared_ptr<QalPhoto> QalPhoto::stampedNow() {
  const auto micros = static_cast<std::int64_t>(std::llround(Utility::curTimeinterval() * 1e6));
  g_lastMicros = micros > g_lastMicros ? micros : g_lastMicros + 1;
  auto photo = std::make_shared<QalPhoto>();
  photo->mid = midForMicroseconds(g_lastMicros);
  return photo;
}

std::string QalPhoto::midForMicroseconds(std::int64_t micros) {
  // Written from the whole number, so the six decimals are exact and locale-free.
  const bool negative = micros < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(micros) : static_cast<std::uint64_t>(micros);
  std::string fraction = std::to_string(magnitude % 1000000);
  fraction.insert(0, 6 - fraction.size(), '0');
  return (negative ? "-" : "") + std::to_string(magnitude / 1000000) + "." + fraction;
}
