// Family L: a list (or, in the other form, a detail) reply handed to the base Manager.
#include "family.h"
#include "support.h"

using fuzzsupport::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto c = fuzzsupport::familyCase(data, size);
  int successes = 0;
  std::size_t records = 0;
  // The other form goes through detailCallBack, whose success gets one reply value; otherwise
  // listCallBack builds one record per element through the reader.
  if (c.otherForm) {
    c.manager->detailCallBack(c.request, [&](const nlohmann::json& ret) {
      ++successes;
      (void)Manager::getString(ret, "id");
    });
  } else {
    // The reader reads the way feature readers do, so the readers see every element.
    Manager::RecordReader reader = [](const nlohmann::json& element) -> std::shared_ptr<platform::Object> {
      (void)Manager::getString(element, "id");
      (void)Manager::getDouble(element, "lat");
      (void)Manager::getBoole(element, "del");
      (void)Manager::getArray(element, "items");
      // Each element yields a record whatever it holds, so the record count depends only on which
      // elements the manager hands to the reader.
      return std::make_shared<platform::Object>();
    };
    c.manager->listCallBack(c.request, reader, [&](const RecordList& list) {
      ++successes;
      records = list.size();
    });
  }
  c.requireCommonOutcome();
  const auto& r = *c.recorder;
  // A request that is still listed has reported nothing, which requireCommonOutcome checks;
  // otherwise exactly one of success, plain failure or coded failure happened.
  if (!c.listed())
    require(successes + r.failed + r.failedWithCode == 1, "a list reply reached the screen other than exactly once");
  require(r.texts == 0 && r.dictionaries == 0 && r.lists == 0, "a list reply reached another family's callback");
  // The expected count is the dictionaries in an array "ret": {"ret":[{},1,{"a":2}]} gives 2, and
  // a body without an array "ret" gives 0.
  if (auto parsed = fuzzsupport::smallParsedReply(c.body); parsed && successes == 1 && !c.otherForm) {
    std::size_t objects = 0;
    if (parsed->is_object() && parsed->contains("ret") && (*parsed)["ret"].is_array())
      for (const auto& e : (*parsed)["ret"]) objects += e.is_object();
    require(records == objects, "a list did not get one record per dictionary of \"ret\"");
  }
  c = {};
  fuzzsupport::settle();
  return 0;
}
