/*
 * Resolves and creates the client's home and resource folders. home() picks its folder on first
 * use from FIELDSTAFF_HOME, then XDG_DATA_HOME, then HOME, then a relative folder, and creates it
 * with its standard sub-folders; setHome replaces that choice. The sub-folder getters all go
 * through home(), so any of them may be the call that creates the folders. resourcePath prefers a
 * path set by setResourcePath, then FIELDSTAFF_RESOURCES, then a build-time directory.
 */
#include "platform/foundation/sandbox.h"

#include <cstdlib>
#include <mutex>

#include "platform/foundation/owner_only_file.h"

namespace platform {
namespace {
std::mutex g_mutex;
std::string g_home;
std::string g_resources;

std::string defaultHome() {
  if (const char* h = std::getenv("FIELDSTAFF_HOME"); h && *h) return h;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/fieldstaff-client";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/fieldstaff-client";
  return "fieldstaff-client-home";
}

// Folders left open by an earlier version are narrowed too.
void makeStandardFolders(const std::string& home) {
  Sandbox::makeFolders(home);
  for (const char* sub : {"Documents", "Library", "Library/Caches", "Library/Preferences", "tmp"})
    Sandbox::makeFolders(home + "/" + sub);
}
}  // namespace

std::string Sandbox::home() {
  std::lock_guard lock(g_mutex);
  // An empty value means not chosen yet, so after setHome("") the next call picks the default
  // again.
  if (g_home.empty()) {
    g_home = defaultHome();
    makeStandardFolders(g_home);
  }
  return g_home;
}

std::string Sandbox::documents() { return home() + "/Documents"; }
std::string Sandbox::library() { return home() + "/Library"; }
std::string Sandbox::caches() { return home() + "/Library/Caches"; }
std::string Sandbox::preferences() { return home() + "/Library/Preferences"; }
std::string Sandbox::tmp() { return home() + "/tmp"; }

void Sandbox::setHome(const std::string& path) {
  // The folders are made before the lock is taken, so slow disk work does not block other callers,
  // and home() hands out the new path only once they exist.
  makeStandardFolders(path);
  std::lock_guard lock(g_mutex);
  g_home = path;
}

std::string Sandbox::resourcePath() {
  std::lock_guard lock(g_mutex);
  if (!g_resources.empty()) return g_resources;
  // The environment is read on every call and not stored, so a later change to it takes effect
  // until setResourcePath is used.
  if (const char* r = std::getenv("FIELDSTAFF_RESOURCES"); r && *r) return r;
#ifdef FIELDSTAFF_RESOURCE_DIR
  return FIELDSTAFF_RESOURCE_DIR;
#else
  return "resources";
#endif
}

void Sandbox::setResourcePath(const std::string& path) {
  std::lock_guard lock(g_mutex);
  g_resources = path;
}

std::string Sandbox::join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  // At most one slash is dropped at the seam: join("a/", "/b") and join("a", "b") both give "a/b",
  // while join("a//", "b") gives "a//b".
  if (a.back() == '/') return b.front() == '/' ? a + b.substr(1) : a + b;
  return b.front() == '/' ? a + b : a + "/" + b;
}

bool Sandbox::makeFolders(const std::string& path) { return OwnerOnlyFile::makeFolders(path); }

}  // namespace platform
