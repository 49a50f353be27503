#pragma once
// A base Manager handed one reply body through a FormRequest, the way an answer reaches a
// family's finish handler, and a delegate that counts what reached the screen.
//
// Input layout of the family targets: the first byte chooses the case, the rest is the
// body. Bit 0: the request was already sent again after a re-login; bit 1: the family's
// other form (a detail instead of a list, a success callback of the caller's own);
// bits 2-3: the HTTP status (200, 500, 404 or 0). Seeds are text files, so "0".."3" are
// the usual first characters.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Core/Manager.h"
#include "Core/ManagerDelegate.h"

namespace fuzzsupport {

struct Recorder : ManagerDelegate {
  int failed = 0;          // requestFailed(text)
  int failedWithCode = 0;  // requestFailed(text, code)
  int lists = 0;
  int texts = 0;           // finishGetNSString
  int dictionaries = 0;    // getCallBackForDictionary
  int loginFailures = 0;
  std::string lastText;
  std::int32_t lastCode = 0;
  nlohmann::json lastDictionary;

  void requestFailed(const std::string& text) override;
  void requestFailed(const std::string& text, std::int32_t code) override;
  void finishGetList(const RecordList& list) override;
  void finishGetNSString(const std::string& text) override;
  void getCallBackForDictionary(const nlohmann::json& reply) override;
  void loginFailed() override;
};

struct FamilyCase {
  std::shared_ptr<Manager> manager;
  std::shared_ptr<Recorder> recorder;
  Manager::RequestPtr request;
  bool sentAgain = false;
  bool otherForm = false;
  std::string body;

  // Still in the manager's list of live requests.
  bool listed() const;
  // What must hold after any family's handler ran: a request that stays listed is waiting
  // for the re-login and nothing reached the screen but the sign-in's own failure; a
  // request sent again after a re-login never waits a second time.
  void requireCommonOutcome() const;
};

// Sets up the platform (once), a manager, its delegate and a listed request whose answer is
// the input's body.
FamilyCase familyCase(const std::uint8_t* data, std::size_t size);

// The body parsed as the reply readers see it, when it is small enough to compare
// cheaply; nothing for a body that is no object or array, or too big.
std::optional<nlohmann::json> smallParsedReply(const std::string& body);

}  // namespace fuzzsupport
