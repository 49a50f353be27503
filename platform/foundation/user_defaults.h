#pragma once
// The per-application key-value preferences store: a JSON file in the sandbox's
// Library/Preferences, written through atomically with owner-only permissions.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class UserDefaults {
 public:
  static UserDefaults& standard();

  bool hasKey(const std::string& key) const;
  std::optional<nlohmann::json> objectForKey(const std::string& key) const;
  // Text stored under the key; nothing when absent or not a text.
  std::optional<std::string> stringForKey(const std::string& key) const;
  bool boolForKey(const std::string& key) const;  // NO when absent
  double doubleForKey(const std::string& key) const;
  std::optional<std::vector<unsigned char>> dataForKey(const std::string& key) const;

  // Every setter writes the file at once.
  void setObject(const std::string& key, const nlohmann::json& value);
  void setString(const std::string& key, const std::string& value);
  void setBool(const std::string& key, bool value);
  void setDouble(const std::string& key, double value);
  void setData(const std::string& key, const std::vector<unsigned char>& bytes);
  void removeObject(const std::string& key);
  // Writes the file now (setters already do); false when it could not be written.
  bool synchronize();

  std::string filePath() const;
  // Forgets the in-memory copy; the next read loads the file of the current sandbox.
  void reload();

 private:
  UserDefaults();
  struct Impl;
  Impl* d_;
};

}  // namespace platform
