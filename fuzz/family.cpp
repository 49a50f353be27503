#include "family.h"

#include <algorithm>

#include "support.h"

namespace fuzzsupport {

void Recorder::requestFailed(const std::string& text) {
  ++failed;
  lastText = text;
}

void Recorder::requestFailed(const std::string& text, std::int32_t code) {
  ++failedWithCode;
  lastText = text;
  lastCode = code;
}

void Recorder::finishGetList(const RecordList&) { ++lists; }

void Recorder::finishGetNSString(const std::string& text) {
  ++texts;
  lastText = text;
}

void Recorder::getCallBackForDictionary(const nlohmann::json& reply) {
  ++dictionaries;
  lastDictionary = reply;
}

void Recorder::loginFailed() { ++loginFailures; }

bool FamilyCase::listed() const {
  const auto& live = manager->minionsArray();
  return std::find(live.begin(), live.end(), request) != live.end();
}

void FamilyCase::requireCommonOutcome() const {
  const auto& r = *recorder;
  if (listed()) {
    require(!sentAgain, "a request sent again after a re-login waits for another re-login");
    require(r.failed + r.failedWithCode + r.lists + r.texts + r.dictionaries == 0,
            "a request waiting for the re-login already reported to the screen");
  } else if (r.failedWithCode > 0) {
    require(r.lastCode == 1 && sentAgain, "only a refused replay reports a failure with a code here");
  }
  require(r.failedWithCode == 0 || !r.lastText.empty(), "a failure without a text");
  require(r.failed == 0 || !r.lastText.empty(), "a failure without a text");
}

FamilyCase familyCase(const std::uint8_t* data, std::size_t size) {
  setUpOnce();
  FamilyCase c;
  const std::uint8_t flags = size > 0 ? data[0] : 0;
  c.sentAgain = flags & 1;
  c.otherForm = flags & 2;
  static const int kStatuses[] = {200, 500, 404, 0};
  const int status = kStatuses[(flags >> 2) & 3];
  if (size > 0) c.body.assign(reinterpret_cast<const char*>(data + 1), size - 1);

  c.manager = std::make_shared<Manager>();
  c.recorder = std::make_shared<Recorder>();
  c.manager->setDelegate(c.recorder);
  c.request = c.manager->gimmeARequestWithURL(Manager::noLoginwebAPIURLComposer("API/spot/fuzz/list.do"));
  c.request->setRequestMethod("POST");
  c.request->setMinionID("upload-1");
  // The mark the manager leaves on a request it sent again after a re-login.
  if (c.sentAgain) c.request->userInfo()["sentAgain"] = true;
  c.request->setResponseForTesting(status, c.body);
  return c;
}

std::optional<nlohmann::json> smallParsedReply(const std::string& body) {
  // Comparing JSON values recurses: only small bodies, whose depth is small too.
  if (body.size() > 1024) return std::nullopt;
  // The parser would stop at a NUL and take what came before it for the whole text; a
  // NUL is neither whitespace nor part of any value, so such a body is no JSON.
  if (body.find('\0') != std::string::npos) return std::nullopt;
  auto parsed = nlohmann::json::parse(body, nullptr, false);
  if (parsed.is_discarded() || (!parsed.is_object() && !parsed.is_array())) return std::nullopt;
  return parsed;
}

}  // namespace fuzzsupport
