/*
 * Answers access questions by reading users rows one at a time. person loads an undeleted user's
 * company, superior and roles. isAbove walks the superior chain up from the lower person. mayRead
 * and mayChange first require the same company, then apply the roles and the chain.
 */
#include "server/access.h"

#include <optional>
#include <string>

namespace standin::access {

namespace {

struct Person {
  std::int64_t company = 0;
  std::int64_t supUser = 0;
  std::string roles;
  // Role ids are matched with bars on both sides, so "|1|" does not match inside "|11|".
  bool boss() const { return roles.find("|1|") != std::string::npos; }
  bool manager() const { return roles.find("|2|") != std::string::npos; }
};

std::optional<Person> person(Database& db, std::int64_t id) {
  auto row = db.queryOne("SELECT company_id, sup_user, role_ids FROM users WHERE id = ? AND del = 0", {id});
  // A deleted or unknown id yields nullopt, which makes every role and permission check false.
  if (!row) return std::nullopt;
  return Person{(*row)["company_id"].get<std::int64_t>(), (*row)["sup_user"].get<std::int64_t>(),
                (*row)["role_ids"].get<std::string>()};
}

// A chain longer than this is a loop in the data, not a company.
constexpr int kLongestChain = 1000;

}  // namespace

bool isAbove(Database& db, std::int64_t upper, std::int64_t lower) {
  auto p = person(db, lower);
  // The walk stops at a non-positive supUser, at a missing person, or after kLongestChain steps.
  // Example: 5's superior is 3 and 3's is 1, so isAbove(1, 5) is true after two lookups.
  for (int step = 0; p && p->supUser > 0 && step < kLongestChain; ++step) {
    if (p->supUser == upper) return true;
    p = person(db, p->supUser);
  }
  return false;
}

bool isBoss(Database& db, std::int64_t id) {
  const auto p = person(db, id);
  return p && p->boss();
}

bool isManager(Database& db, std::int64_t id) {
  const auto p = person(db, id);
  return p && p->manager();
}

bool mayRead(Database& db, std::int64_t self, std::int64_t owner) {
  // Own records pass before any lookup, even for an unknown or deleted id.
  if (self == owner) return true;
  const auto me = person(db, self);
  const auto them = person(db, owner);
  if (!me || !them || me->company != them->company) return false;
  // A boss needs nothing more; a manager must stand above the owner; other staff are refused.
  return me->boss() || (me->manager() && isAbove(db, self, owner));
}

bool mayChange(Database& db, std::int64_t self, std::int64_t owner) {
  if (self == owner) return true;
  const auto me = person(db, self);
  const auto them = person(db, owner);
  if (!me || !them || me->company != them->company) return false;
  // Unlike reading, changing needs no role: anyone above the owner in the chain may change.
  return me->boss() || isAbove(db, self, owner);
}

}  // namespace standin::access
