/*
 * Translates text keys through one process-wide table that holds the chosen language and its
 * loaded entries under a single mutex. lookup fills in the default language and loads the JSON
 * file lazily, on first use, and setLanguage drops the entries so the next lookup reloads them. A
 * missing, unreadable or non-object file gives an empty table, so every lookup falls back.
 */
#include "platform/foundation/localization.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/sandbox.h"

namespace platform {
namespace {

// An empty `entries` means not loaded yet; a loaded empty map, from a missing file, stays cached
// and is not retried until setLanguage.
struct Table {
  std::mutex mutex;
  std::optional<std::string> language;
  std::optional<std::unordered_map<std::string, std::string>> entries;
};

Table& table() {
  static Table t;
  return t;
}

std::string defaultLanguage() {
  const char* env = std::getenv("FIELDSTAFF_LANGUAGE");
  // An empty variable counts as unset.
  return env && *env ? env : "zh-Hans";
}

// Only a plain language tag names a file: letters, digits and '-' or '_'.
bool plainTag(const std::string& tag) {
  if (tag.empty() || tag.size() > 32) return false;
  for (char c : tag)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
  return true;
}

std::unordered_map<std::string, std::string> load(const std::string& language) {
  std::unordered_map<std::string, std::string> entries;
  // A rejected tag loads nothing, and never builds a path from it.
  if (!plainTag(language)) return entries;
  std::ifstream in(Sandbox::join(Sandbox::join(Sandbox::resourcePath(), "i18n"), language + ".json"));
  if (!in) return entries;
  const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto parsed = json::parse(body);
  if (!parsed.is_object()) {
    Log::error("localisation table for " + language + " is not a JSON object");
    return entries;
  }
  // Non-string values are skipped: {"a":1,"b":"x"} keeps only "b".
  for (const auto& [key, value] : parsed.items())
    if (value.is_string()) entries.emplace(key, value.get<std::string>());
  return entries;
}

}  // namespace

std::string Localization::lookup(const std::string& key, const std::string& fallback) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  if (!t.language) t.language = defaultLanguage();
  if (!t.entries) t.entries = load(*t.language);
  if (auto it = t.entries->find(key); it != t.entries->end()) return it->second;
  // For example, lookup("Save") with no entry and no fallback returns "Save".
  return fallback.empty() ? key : fallback;
}

std::string Localization::language() {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  if (!t.language) t.language = defaultLanguage();
  return *t.language;
}

void Localization::setLanguage(const std::string& language) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  // The tag is not checked here; load rejects it later and the table stays empty.
  t.language = language;
  t.entries.reset();
}

}  // namespace platform
