// Family D: the parsed reply handed to the screen unchanged.
#include "family.h"
#include "support.h"

using fuzzsupport::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto c = fuzzsupport::familyCase(data, size);
  c.manager->getCallBackForDictionary(c.request);
  c.requireCommonOutcome();
  const auto& r = *c.recorder;
  // Once the request has left the live list, its reply must reach the screen exactly once, either
  // as the dictionary or as a coded failure.
  if (!c.listed()) require(r.dictionaries + r.failedWithCode == 1, "a reply reached the screen other than exactly once");
  require(r.failed == 0 && r.texts == 0 && r.lists == 0, "a dictionary reply reached another family's callback");
  // A body that smallParsedReply refuses (no object or array, or one with a NUL) must reach the
  // screen as a null dictionary.
  if (r.dictionaries == 1 && c.body.size() <= 1024) {
    const auto parsed = fuzzsupport::smallParsedReply(c.body);
    require(parsed ? r.lastDictionary == *parsed : r.lastDictionary.is_null(),
            "the screen did not get the parsed reply unchanged");
  }
  c = {};
  fuzzsupport::settle();
  return 0;
}
