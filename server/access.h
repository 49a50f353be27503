#pragma once
// Who may read and change whose records, one rule for every route:
// - a boss reads everything of their company; a manager their own and that of the people
//   below them (the "supUser" chain, to any depth); staff their own;
// - only the owner, someone above the owner, or a boss of the owner's company changes a
//   record.
// Routes refuse everything else alike (unknown and unseen), with "errorcode" 3.
#include <cstdint>

#include "server/database.h"

namespace standin::access {

// True when `upper` stands above `lower` in the "supUser" chain (not when they are the same).
bool isAbove(Database& db, std::int64_t upper, std::int64_t lower);
// The person's roles (false for nobody there).
bool isBoss(Database& db, std::int64_t person);
bool isManager(Database& db, std::int64_t person);
bool mayRead(Database& db, std::int64_t self, std::int64_t owner);
bool mayChange(Database& db, std::int64_t self, std::int64_t owner);

}  // namespace standin::access
