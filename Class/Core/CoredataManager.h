#pragma once
// The account store: entity "CLAccount" in the SQLite file at LocalFileManager::DBPath()
// ("Library/Private Document/db.sql"). The manager is also the object context: it keeps
// every account it handed out (one object per stored row), inserts, changes and deletions
// stay in memory until saveContext(). Every statement is prepared and takes its values
// bound. The file is made at the first save; when it cannot be opened the error is logged
// and the accounts live in memory for the run. Main thread only (the start-up read of
// prefetch() runs on a queue with a connection of its own).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Core/CLAccount.h"
#include "platform/foundation/object.h"

struct sqlite3;

class CoredataManager : public platform::Object {
 public:
  using Objects = std::vector<std::shared_ptr<CLAccount>>;
  // "key = value" over a stored attribute ("uid", "username" or "chosen").
  struct Predicate {
    std::string key;
    nlohmann::json value;
  };

  static std::shared_ptr<CoredataManager> manager();
  // Starts reading the stored accounts on a queue (its own read-only connection) for the
  // first fetch to take, so that start-up does not open SQLite on the main thread before
  // the first frame. Call on the main thread, before the first fetch.
  static void prefetch();
  ~CoredataManager() override;

  // Writes the pending changes when there are any. A failure is logged and the changes
  // stay unsaved in memory.
  void saveContext();
  bool hasChanges() const;

  // A new object of the entity, inserted but unsaved; nothing for an unknown entity.
  std::shared_ptr<CLAccount> newObjectFromEntity(const std::string& entity);
  // The objects matching the predicate, stored ones first in store order, then unsaved
  // ones; nothing when the fetch fails or the entity or key is unknown.
  std::optional<Objects> objectsFromEntity(const std::string& entity, const Predicate& predicate);
  Objects allNodeForEntity(const std::string& entity);
  // Deletes every object of the entity from the context (not saved).
  void removeAllDataInEntity(const std::string& entity);
  // Deletes one object (not saved); its password leaves the keychain at once.
  void deleteObject(const std::shared_ptr<CLAccount>& object);

 private:
  CoredataManager() = default;
  // Opens the store file; with `create`, makes it when absent. False when there is no
  // usable store (a failure is logged once).
  bool openStore(bool create);
  std::optional<Objects> fetch(const std::optional<Predicate>& predicate);
  std::shared_ptr<CLAccount> objectForRow(std::int64_t row, const std::string& uid, const std::string& username,
                                          bool chosen, const std::optional<std::string>& legacyPassword);
  void clearLegacyPassword(std::int64_t row);
  // Writes every pending change in one transaction; the error text, or "" on success.
  std::string writeChanges(std::map<CLAccount*, std::int64_t>& newRows);

  sqlite3* db_ = nullptr;
  bool storeFailed_ = false;
  std::map<std::int64_t, std::shared_ptr<CLAccount>> stored_;
  Objects inserted_;
  Objects deleted_;
};
