#pragma once
// Companies, departments and people, and the sign-in, registration and sign-out
// operations.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "server/database.h"
#include "server/routes.h"

namespace standin::users {

struct NewUser {
  std::string mobile;
  std::string password;
  std::string realname;
  std::string roleIds = "|3|";  // "|1|" boss, "|2|" management, "|3|" staff
  std::int64_t companyId = 0;   // 0: a new company named after the person
  std::int64_t depId = 0;
  std::int64_t supUser = 0;
  int sex = 1;
  std::string position;
  std::string email;
  std::string avatar;
};

std::int64_t addCompany(Database& db, const std::string& name);
std::int64_t addDepartment(Database& db, std::int64_t companyId, const std::string& name);
// Returns the new person's id. The password is hashed before the store's lock is taken;
// or the hash is given, made beforehand.
std::int64_t addUser(Database& db, const NewUser& details);
std::int64_t addUser(Database& db, const NewUser& details, const std::string& passwordHash);
// The person's record as sign-in replies carry it ("userEntity").
nlohmann::json userEntity(Database& db, std::int64_t userId);
// The feature menu for a role-list text.
nlohmann::json menusFor(const std::string& roleIds);

// The demonstration company's sign-in (every demonstration person has this password).
constexpr const char* kDemoMobile = "13800000001";
constexpr const char* kDemoPassword = "demo1234";

Feature feature();

}  // namespace standin::users
