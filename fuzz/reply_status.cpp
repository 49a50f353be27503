// Family S: a status reply of an add, modify or delete call (in the other form, with the
// caller's own success callback instead of finishGetNSString).
#include "family.h"
#include "support.h"

using fuzzsupport::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto c = fuzzsupport::familyCase(data, size);
  int successes = 0;
  std::string successText;
  Manager::TextSuccess success;
  if (c.otherForm)
    success = [&](const std::string& text) {
      ++successes;
      successText = text;
    };
  c.manager->statusCallBack(c.request, success);
  c.requireCommonOutcome();
  const auto& r = *c.recorder;
  if (!c.listed()) {
    require(successes + r.texts + r.failedWithCode == 1, "a status reply reached the screen other than exactly once");
    require(successes == 0 || !successText.empty(), "a success without a text");
    require(r.texts == 0 || !r.lastText.empty(), "a status text that says nothing");
  }
  require(r.failed == 0 && r.lists == 0 && r.dictionaries == 0, "a status reply reached another family's callback");
  c = {};
  fuzzsupport::settle();
  return 0;
}
