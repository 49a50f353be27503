// Family U: the reply of an upload that carries the caller's tag.
#include "family.h"
#include "support.h"

using fuzzsupport::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto c = fuzzsupport::familyCase(data, size);
  int successes = 0, done = 0;
  bool tagsMatch = true;
  // Both callbacks must see the tag that familyCase set with setMinionID; one mismatch clears
  // tagsMatch for the rest of the run.
  Manager::UploadSuccess success = [&](const std::string& tag, const std::optional<std::string>&) {
    ++successes;
    tagsMatch = tagsMatch && tag == "upload-1";
  };
  Manager::UploadDone finished = [&](const std::string& tag) {
    ++done;
    tagsMatch = tagsMatch && tag == "upload-1";
  };
  // The other form: a caller that wants no success callback.
  c.manager->uploadCallBack(c.request, "fileId", c.otherForm ? nullptr : success, finished);
  c.requireCommonOutcome();
  const auto& r = *c.recorder;
  require(tagsMatch, "an upload callback got another tag");
  // A listed upload is still waiting for the re-login, so neither callback may have run yet.
  if (c.listed()) {
    require(done == 0 && successes == 0, "an upload waiting for the re-login was already finished");
  } else {
    // Leaving the list calls finished exactly once, after success or failure alike; success and
    // failure together reach the screen at most once, since with no success callback passed a
    // success has nothing to call.
    require(done == 1, "an upload left the list without its pending entry being cleared exactly once");
    require(successes + r.failed + r.failedWithCode <= 1, "an upload reply reached the screen twice");
  }
  require(r.texts == 0 && r.lists == 0 && r.dictionaries == 0, "an upload reply reached another family's callback");
  c = {};
  fuzzsupport::settle();
  return 0;
}
