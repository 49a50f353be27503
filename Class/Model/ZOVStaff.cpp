#include "Model/ZOVStaff.h"

#include "Core/Utility.h"
#include "platform/foundation/text.h"

namespace txt = platform::text;

const std::vector<ZOVStaff::IntField>& ZOVStaff::intFields() {
  static const std::vector<IntField> fields = {
      {"staffID", &ZOVStaff::staffID_},         {"addTime", &ZOVStaff::addTime_},
      {"userId", &ZOVStaff::userId_},           {"updateTime", &ZOVStaff::updateTime_},
      {"companyId", &ZOVStaff::companyId_},     {"del", &ZOVStaff::del_},
      {"customerNum", &ZOVStaff::customerNum_}, {"supUser", &ZOVStaff::supUser_},
      {"instructionNum", &ZOVStaff::instructionNum_}, {"reportNum", &ZOVStaff::reportNum_},
      {"isLogin", &ZOVStaff::isLogin_},         {"sex", &ZOVStaff::sex_},
      {"depId", &ZOVStaff::depId_}};
  return fields;
}

const std::vector<ZOVStaff::TextField>& ZOVStaff::textFields() {
  static const std::vector<TextField> fields = {
      {"realname", &ZOVStaff::realname_}, {"avatar", &ZOVStaff::avatar_},
      {"position", &ZOVStaff::position_}, {"email", &ZOVStaff::email_},
      {"departmentName", &ZOVStaff::departmentName_}, {"mobile", &ZOVStaff::mobile_}};
  return fields;
}

nlohmann::json ZOVStaff::encodeWithCoder() const {
  nlohmann::json archive = nlohmann::json::object();
  for (const auto& [key, field] : intFields()) archive[key] = txt::formatInt(this->*field);
  archive["roleIds"] = "|" + txt::join(roleIds_, "|") + "|";
  for (const auto& [key, field] : textFields()) archive[key] = Utility::legalString(this->*field);
  return archive;
}

std::shared_ptr<ZOVStaff> ZOVStaff::initWithCoder(const nlohmann::json& archive) {
  auto staff = std::make_shared<ZOVStaff>();
  auto text = [&](const char* key) { return Utility::legalString(Utility::valueForKey(archive, key)); };
  for (const auto& [key, field] : intFields()) (*staff).*field = txt::intValue(text(key));
  // Only the first role comes back: the stored text is read at its second character.
  const std::string roles = text("roleIds");
  if (txt::length(roles) >= 3) staff->roleIds_ = {txt::substring(roles, 1, 1)};
  for (const auto& [key, field] : textFields()) (*staff).*field = text(key);
  return staff;
}

std::vector<unsigned char> ZOVStaff::archivedData() const {
  const std::string bytes = encodeWithCoder().dump();
  return {bytes.begin(), bytes.end()};
}

std::shared_ptr<ZOVStaff> ZOVStaff::unarchive(const std::vector<unsigned char>& bytes) {
  auto parsed = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (!parsed.is_object()) return nullptr;
  return initWithCoder(parsed);
}
