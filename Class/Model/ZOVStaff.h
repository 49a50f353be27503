#pragma once
// One member of a company's staff: the signed-in user's own record (kept between runs as
// an archive in the settings store) and every entry of the staff lists and forms.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Model/PhotoObj.h"

class ZOVStaff : public PhotoObj {
 public:
  std::int32_t staffID() const { return staffID_; }
  void setStaffID(std::int32_t v) { staffID_ = v; }
  std::int32_t addTime() const { return addTime_; }
  void setAddTime(std::int32_t v) { addTime_ = v; }
  const std::string& realname() const { return realname_; }
  void setRealname(const std::string& v) { realname_ = v; }
  const std::string& mobile() const { return mobile_; }
  void setMobile(const std::string& v) { mobile_ = v; }
  // Role digits: "1" owner, "2" management, "3" staff; in practice one element.
  const std::vector<std::string>& roleIds() const { return roleIds_; }
  void setRoleIds(const std::vector<std::string>& v) { roleIds_ = v; }
  std::int32_t userId() const { return userId_; }
  void setUserId(std::int32_t v) { userId_ = v; }
  std::int32_t updateTime() const { return updateTime_; }
  void setUpdateTime(std::int32_t v) { updateTime_ = v; }
  std::int32_t companyId() const { return companyId_; }
  void setCompanyId(std::int32_t v) { companyId_ = v; }
  std::int32_t del() const { return del_; }
  void setDel(std::int32_t v) { del_ = v; }
  std::int32_t customerNum() const { return customerNum_; }
  void setCustomerNum(std::int32_t v) { customerNum_ = v; }
  std::int32_t supUser() const { return supUser_; }
  void setSupUser(std::int32_t v) { supUser_ = v; }
  std::int32_t instructionNum() const { return instructionNum_; }
  void setInstructionNum(std::int32_t v) { instructionNum_ = v; }
  std::int32_t reportNum() const { return reportNum_; }
  void setReportNum(std::int32_t v) { reportNum_ = v; }
  const std::string& email() const { return email_; }
  void setEmail(const std::string& v) { email_ = v; }
  // Resource index of the avatar picture on the server.
  const std::string& avatar() const { return avatar_; }
  void setAvatar(const std::string& v) { avatar_ = v; }
  std::int32_t isLogin() const { return isLogin_; }
  void setIsLogin(std::int32_t v) { isLogin_ = v; }
  std::int32_t sex() const { return sex_; }
  void setSex(std::int32_t v) { sex_ = v; }
  std::int32_t depId() const { return depId_; }
  void setDepId(std::int32_t v) { depId_ = v; }
  const std::string& position() const { return position_; }
  void setPosition(const std::string& v) { position_ = v; }
  const std::string& departmentName() const { return departmentName_; }
  void setDepartmentName(const std::string& v) { departmentName_ = v; }

  // The keyed archive: an object of texts. Integers as "%d"; "roleIds" as "|a|b|" ("||"
  // for none); missing texts as "". The inherited picture fields are not archived.
  nlohmann::json encodeWithCoder() const;
  // Reads an archive back: integers from their texts (0 when missing or not a number),
  // the role list as the one role at the text's second character (none when the text is
  // shorter than 3), texts as stored or "".
  static std::shared_ptr<ZOVStaff> initWithCoder(const nlohmann::json& archive);

  // A record from a staff object of the server (the sign-in reply's "userEntity"): every
  // integer field from its key's whole-number text (the server's "id" for `staffID`), 0
  // when missing; every text field as sent, "" when missing; the one role of "roleIds".
  static std::shared_ptr<ZOVStaff> fromReply(const nlohmann::json& user);
  // The role a "roleIds" text such as "|2|" names: its second character; "3" (staff) for
  // a text shorter than 2 characters.
  static std::string roleFromIds(const std::string& roleIds);
  // A record from an entry of the company directory (staff lists, those below someone):
  // as fromReply, but "companyId" is not read (it stays 0) and the role comes only from a
  // text of 3 characters or more (see rolesFromText); a shorter one gives no role.
  static std::shared_ptr<ZOVStaff> fromDirectory(const nlohmann::json& entry);
  // The one role a stored or directory "roleIds" text names: its second character when
  // the text has 3 characters or more ("|2|3|" gives "2"), else none.
  static std::vector<std::string> rolesFromText(const std::string& roleIds);
  // The role list as the server takes it: "|" + roles joined with "|" + "|".
  static std::string roleText(const std::vector<std::string>& roles);

  // The archive as bytes (compact JSON) and back; nothing for bytes that hold no archive.
  std::vector<unsigned char> archivedData() const;
  static std::shared_ptr<ZOVStaff> unarchive(const std::vector<unsigned char>& bytes);

 private:
  // The fields in archive order, shared by writing, reading back and reading a reply.
  struct IntField {
    const char* key;       // in the archive
    const char* replyKey;  // in the server's staff objects
    std::int32_t ZOVStaff::*field;
  };
  using TextField = std::pair<const char*, std::string ZOVStaff::*>;
  static const std::vector<IntField>& intFields();
  static const std::vector<TextField>& textFields();
  // Every field but the role list from a server staff object; "companyId" only when asked.
  static std::shared_ptr<ZOVStaff> readReply(const nlohmann::json& user, bool withCompany);

  std::int32_t staffID_ = 0;
  std::int32_t addTime_ = 0;
  std::string realname_;
  std::string mobile_;
  std::vector<std::string> roleIds_;
  std::int32_t userId_ = 0;
  std::int32_t updateTime_ = 0;
  std::int32_t companyId_ = 0;
  std::int32_t del_ = 0;
  std::int32_t customerNum_ = 0;
  std::int32_t supUser_ = 0;
  std::int32_t instructionNum_ = 0;
  std::int32_t reportNum_ = 0;
  std::string email_;
  std::string avatar_;
  std::int32_t isLogin_ = 0;
  std::int32_t sex_ = 0;
  std::int32_t depId_ = 0;
  std::string position_;
  std::string departmentName_;
};
