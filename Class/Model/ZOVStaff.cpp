/*
 * Turns a staff record into a keyed archive of texts and back, and builds records from the
 * server's staff objects. Two static field tables, read through member pointers, drive every one
 * of these paths, so a field added to a table is written, read back and read from a reply without
 * further code. Roles travel as one text: roleText writes "|a|b|", while rolesFromText and
 * roleFromIds read back only its second character. archivedData and unarchive wrap the archive as
 * JSON bytes.
 */
#include "Model/ZOVStaff.h"

#include "Core/ReplyValue.h"
#include "Core/Utility.h"
#include "platform/foundation/json.h"
#include "platform/foundation/text.h"

namespace txt = platform::text;

// Built once, on the first call. Each entry pairs the archive key with the server's key; only
// staffID differs, stored as "staffID" but sent as "id".
const std::vector<ZOVStaff::IntField>& ZOVStaff::intFields() {
  static const std::vector<IntField> fields = {
      {"staffID", "id", &ZOVStaff::staffID_},
      {"addTime", "addTime", &ZOVStaff::addTime_},
      {"userId", "userId", &ZOVStaff::userId_},
      {"updateTime", "updateTime", &ZOVStaff::updateTime_},
      {"companyId", "companyId", &ZOVStaff::companyId_},
      {"del", "del", &ZOVStaff::del_},
      {"customerNum", "customerNum", &ZOVStaff::customerNum_},
      {"supUser", "supUser", &ZOVStaff::supUser_},
      {"instructionNum", "instructionNum", &ZOVStaff::instructionNum_},
      {"reportNum", "reportNum", &ZOVStaff::reportNum_},
      {"isLogin", "isLogin", &ZOVStaff::isLogin_},
      {"sex", "sex", &ZOVStaff::sex_},
      {"depId", "depId", &ZOVStaff::depId_}};
  return fields;
}

// A text field uses one key for both the archive and the server objects.
const std::vector<ZOVStaff::TextField>& ZOVStaff::textFields() {
  static const std::vector<TextField> fields = {
      {"realname", &ZOVStaff::realname_}, {"avatar", &ZOVStaff::avatar_},
      {"position", &ZOVStaff::position_}, {"email", &ZOVStaff::email_},
      {"departmentName", &ZOVStaff::departmentName_}, {"mobile", &ZOVStaff::mobile_}};
  return fields;
}

nlohmann::json ZOVStaff::encodeWithCoder() const {
  nlohmann::json archive = nlohmann::json::object();
  // Integers are stored as decimal texts: staffID 42 becomes "42".
  for (const auto& f : intFields()) archive[f.key] = txt::formatInt(this->*f.field);
  // A role list {"2"} becomes "|2|", and an empty list becomes "||".
  archive["roleIds"] = roleText(roleIds_);
  for (const auto& [key, field] : textFields()) archive[key] = Utility::legalString(this->*field);
  return archive;
}

std::shared_ptr<ZOVStaff> ZOVStaff::initWithCoder(const nlohmann::json& archive) {
  auto staff = std::make_shared<ZOVStaff>();
  // Every value, integers included, is first read as a text; intValue then turns an integer's text
  // into its number.
  auto text = [&](const char* key) { return Utility::legalString(Utility::valueForKey(archive, key)); };
  for (const auto& f : intFields()) (*staff).*f.field = txt::intValue(text(f.key));
  // Only the first role comes back: the stored text is read at its second character.
  staff->roleIds_ = rolesFromText(text("roleIds"));
  for (const auto& [key, field] : textFields()) (*staff).*field = text(key);
  return staff;
}

namespace {
std::string replyText(const nlohmann::json& user, const char* key) {
  // A missing or unreadable value gives "", which the integer fields read as 0.
  return ReplyValue::wholeText(ReplyValue::at(user, key)).value_or("");
}
}  // namespace

std::shared_ptr<ZOVStaff> ZOVStaff::readReply(const nlohmann::json& user, bool withCompany) {
  auto staff = std::make_shared<ZOVStaff>();
  for (const auto& f : intFields())
    if (withCompany || f.field != &ZOVStaff::companyId_) (*staff).*f.field = txt::intValue(replyText(user, f.replyKey));
  for (const auto& [key, field] : textFields()) (*staff).*field = replyText(user, key);
  return staff;
}

std::shared_ptr<ZOVStaff> ZOVStaff::fromReply(const nlohmann::json& user) {
  auto staff = readReply(user, true);
  // The role list always gets one element here: "|2|" gives "2", and a text shorter than 2
  // characters, such as "", gives "3".
  staff->roleIds_ = {roleFromIds(replyText(user, "roleIds"))};
  return staff;
}

std::shared_ptr<ZOVStaff> ZOVStaff::fromDirectory(const nlohmann::json& entry) {
  auto staff = readReply(entry, false);
  // Unlike fromReply, a short text gives an empty role list rather than "3".
  staff->roleIds_ = rolesFromText(replyText(entry, "roleIds"));
  return staff;
}

std::vector<std::string> ZOVStaff::rolesFromText(const std::string& roleIds) {
  // Texts of 0 to 2 characters give no role, so the "||" written for an empty list reads back as
  // none.
  if (txt::length(roleIds) < 3) return {};
  // Reading at index 1 relies on the leading "|" that roleText writes.
  return {txt::substring(roleIds, 1, 1)};
}

std::string ZOVStaff::roleText(const std::vector<std::string>& roles) { return "|" + txt::join(roles, "|") + "|"; }

std::string ZOVStaff::roleFromIds(const std::string& roleIds) {
  // A text of exactly 2 characters, such as "|2", still gives its second character.
  return txt::length(roleIds) >= 2 ? txt::substring(roleIds, 1, 1) : "3";
}

std::vector<unsigned char> ZOVStaff::archivedData() const {
  // dump() without an indent gives compact JSON.
  const std::string bytes = encodeWithCoder().dump();
  return {bytes.begin(), bytes.end()};
}

std::shared_ptr<ZOVStaff> ZOVStaff::unarchive(const std::vector<unsigned char>& bytes) {
  // Only a JSON object is taken as an archive; any other parse result gives nullptr.
  auto parsed = platform::json::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!parsed.is_object()) return nullptr;
  return initWithCoder(parsed);
}
