/*
 * Registers one signed route that lists every undeleted user of the caller's company, with each
 * user's department name.
 */
#include "server/address_book.h"

#include "server/server.h"

namespace standin::addressbook {

namespace {

using nlohmann::json;

Reply list(Context& ctx) {
  json out = json::array();
  // The database mutex is held through the query and the copying of every row.
  std::lock_guard lock(ctx.db.mutex());
  // The LEFT JOIN keeps users with no department, whose name COALESCE turns into an empty string;
  // rows come sorted by user id.
  for (const auto& r : ctx.db.query("SELECT u.id, u.realname, u.position, u.mobile, COALESCE(d.name, '') AS department "
                                    "FROM users u LEFT JOIN departments d ON d.id = u.dep_id "
                                    "WHERE u.company_id = ? AND u.del = 0 ORDER BY u.id",
                                    {ctx.session->companyId}))
    out.push_back({{"id", r["id"]},
                   {"name", r["realname"]},
                   {"position", r["position"]},
                   {"telephone", r["mobile"]},
                   {"department", r["department"]}});
  return success(out);
}

}  // namespace

// Only the route-registering slot of the Feature is filled; the other two are null.
Feature feature() {
  return Feature{
      "addressBook",
      nullptr,
      [](RouteRegistry& r) { r.add("API/spot/addressList/list.do", Access::Signed, list); },
      nullptr,
  };
}

}  // namespace standin::addressbook
