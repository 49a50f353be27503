#pragma once
// The callback protocol through which every server client reports to its screen. Every
// method is optional: the default bodies do nothing.
//
// Feature delegates (ChatMessageManagerDelegate and those to come) and BaseViewController
// derive from it virtually: a screen then holds exactly one of each method, and whichever
// manager calls it reaches the screen's own override. A second, non-virtual copy would
// give a manager the do-nothing defaults instead (a failure that never shows).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/object.h"

// Records handed over by list calls (each feature's own record type).
using RecordList = std::vector<std::shared_ptr<platform::Object>>;

// One element of a list reply handed over exactly as the server sent it (lists that have
// no record type of their own: departments, a person's sales records).
class ReplyEntry : public platform::Object {
 public:
  explicit ReplyEntry(nlohmann::json v) : value(std::move(v)) {}
  nlohmann::json value;
};

class ManagerDelegate {
 public:
  virtual ~ManagerDelegate() = default;

  virtual void requestFailed(const std::string& text) {}
  virtual void requestFailed(const std::string& text, std::int32_t errorCode) {}
  virtual void finishGetList(const RecordList& list) {}
  virtual void finishGetDictionary(const nlohmann::json& dictionary) {}
  virtual void finishGetID(const nlohmann::json& value) {}
  virtual void finishGetNSString(const std::string& text) {}
  virtual void getCallBackForDictionary(const nlohmann::json& reply) {}
  virtual void loginFailed() {}
  virtual void getCallBackForUser(const nlohmann::json& reply) {}
  // Nothing on success, the failure text otherwise.
  virtual void finishRegisterAction(const std::optional<std::string>& text) {}
  virtual void finishLogoutAction(const std::string& text) {}
};
