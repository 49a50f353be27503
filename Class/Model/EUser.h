/*
 * Holds a signed-in user's account fields next to the picture fields it inherits from PhotoObj, so
 * a profile can be passed wherever a PhotoObj is taken. Every member is a plain value with a
 * getter and a setter, and none is checked or derived from another.
 */
#pragma once
// The signed-in user's profile as a picture-bearing model (filled from the stored account).
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Model/PhotoObj.h"

// The picture fields come from PhotoObj, which the user's own fields below do not touch.
class EUser : public PhotoObj {
 public:
  const std::string& username() const { return username_; }
  void setUsername(const std::string& v) { username_ = v; }
  const std::string& password() const { return password_; }
  void setPassword(const std::string& v) { password_ = v; }
  // Coordinates are doubles here, while CLMessage keeps them as floats.
  double latitude() const { return latitude_; }
  void setLatitude(double v) { latitude_ = v; }
  double longitude() const { return longitude_; }
  void setLongitude(double v) { longitude_ = v; }
  // uid is a number, while companyId, deptid and ptdeptid are kept as text.
  std::int32_t uid() const { return uid_; }
  void setUid(std::int32_t v) { uid_ = v; }
  const std::string& dept() const { return dept_; }
  void setDept(const std::string& v) { dept_ = v; }
  const std::string& deptid() const { return deptid_; }
  void setDeptid(const std::string& v) { deptid_ = v; }
  const std::string& email() const { return email_; }
  void setEmail(const std::string& v) { email_ = v; }
  const std::string& nickname() const { return nickname_; }
  void setNickname(const std::string& v) { nickname_ = v; }
  const std::string& phone() const { return phone_; }
  void setPhone(const std::string& v) { phone_ = v; }
  // Holds whatever JSON is set. It starts as an empty array rather than null, so iterating it
  // before any set yields nothing.
  const nlohmann::json& powers() const { return powers_; }
  void setPowers(const nlohmann::json& v) { powers_ = v; }
  const std::string& ptdept() const { return ptdept_; }
  void setPtdept(const std::string& v) { ptdept_ = v; }
  const std::string& ptdeptid() const { return ptdeptid_; }
  void setPtdeptid(const std::string& v) { ptdeptid_ = v; }
  const std::string& roles() const { return roles_; }
  void setRoles(const std::string& v) { roles_ = v; }
  const std::string& sort() const { return sort_; }
  void setSort(const std::string& v) { sort_ = v; }
  const std::string& status() const { return status_; }
  void setStatus(const std::string& v) { status_ = v; }
  const std::string& companyId() const { return companyId_; }
  void setCompanyId(const std::string& v) { companyId_ = v; }
  // Stays 0 until set.
  std::int32_t UserLevel() const { return UserLevel_; }
  void setUserLevel(std::int32_t v) { UserLevel_ = v; }

 private:
  std::string username_;
  std::string password_;
  double latitude_ = 0;
  double longitude_ = 0;
  std::int32_t uid_ = 0;
  std::string dept_;
  std::string deptid_;
  std::string email_;
  std::string nickname_;
  std::string phone_;
  nlohmann::json powers_ = nlohmann::json::array();
  std::string ptdept_;
  std::string ptdeptid_;
  std::string roles_;
  std::string sort_;
  std::string status_;
  std::string companyId_;
  std::int32_t UserLevel_ = 0;
};
