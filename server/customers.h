#pragma once
// Customers of a company and the visits ("sales records") people write about them. The
// daily report's statistics count a person's visits of a day; the customer screens add
// their routes here as they come.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/database.h"
#include "server/routes.h"

namespace standin::customers {

struct NewCustomer {
  std::int64_t companyId = 0;
  std::int64_t userId = 0;  // the owner, who is also the person in charge
  std::string name;
  std::int64_t status = 0;  // the sales stage, 0 to 5
  std::string address;
  double longitude = 0;
  double latitude = 0;
  std::int64_t addTime = 0;
  std::string website;
  std::string introduction;
};
// Stores the customer and counts it in its owner's "customerNum"; returns its id.
std::int64_t addCustomer(Database& db, const NewCustomer& customer);

struct NewContact {
  std::string name;
  std::string telephone;
  std::string position;
  std::string email;
  std::string note;
};
std::int64_t addContact(Database& db, std::int64_t customerId, const NewContact& contact);
// Makes the person a joint follower of the customer (once).
void addFollower(Database& db, std::int64_t customerId, std::int64_t userId);

// Who sees a customer: its owner and followers, those above the owner who may read the
// owner's records, and a boss of its company. Who changes it or its stage: its owner,
// someone above the owner, or a boss of its company.
bool maySee(Database& db, std::int64_t self, const nlohmann::json& customerRow);
bool mayEdit(Database& db, std::int64_t self, const nlohmann::json& customerRow);
// The customer's row ("customers" columns) when `self` sees it; nothing for an unknown,
// deleted or unseen customer alike.
std::optional<nlohmann::json> seenCustomer(Database& db, std::int64_t self, std::int64_t customerId);

struct NewVisit {
  std::int64_t customerId = 0;
  std::int64_t userId = 0;  // who visited and wrote it
  std::string content;
  std::string address;
  std::int64_t addTime = 0;
};
// Where the writer was and what the visit carries besides its text.
struct VisitDetails {
  double longitude = 0;
  double latitude = 0;
  std::vector<std::string> images;  // paths of the photos ("files/...", "pictures/...")
  std::string voice;                // path of the voice note, or ""
};
// Stores the visit in its customer's company; returns its id (0: no such customer).
std::int64_t addVisit(Database& db, const NewVisit& visit, const VisitDetails& details = {});

// A person's visits in the company day starting at `day`.
struct DayOfVisits {
  std::int64_t visits = 0;
  // One entry per customer visited, in the order of the day's first visit to each:
  // {"customerId", "customerName", "status", "traceNum"} (that customer's visits).
  nlohmann::json customers = nlohmann::json::array();
};
DayOfVisits visitsOfDay(Database& db, std::int64_t userId, std::int64_t day);

Feature feature();

}  // namespace standin::customers
