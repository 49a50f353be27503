#include "platform/foundation/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/foundation/log.h"

namespace platform {

namespace {

struct Opened {
  void* handle = nullptr;
  std::string error;  // why it could not be opened
};

std::string programFolder() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

Opened open(const std::string& name) {
  const std::string file = "lib" + name + ".so";
  std::string tried;
  for (const auto& folder : Module::folders()) {
    const std::string path = folder + "/" + file;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      tried += (tried.empty() ? "" : ", ") + folder;
      continue;
    }
    // Everything bound now: a library the module needs that is missing fails here, once,
    // instead of at some later call.
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return {handle, {}};
    const char* why = dlerror();
    return {nullptr, "the module " + path + " cannot be opened: " + (why ? why : "unknown")};
  }
  return {nullptr, "the module " + file + " is in none of " + tried + " (FIELDSTAFF_MODULE_DIR names another folder)"};
}

}  // namespace

std::vector<std::string> Module::folders() {
  std::vector<std::string> out;
  auto add = [&out](std::string folder) {
    if (!folder.empty() && std::find(out.begin(), out.end(), folder) == out.end()) out.push_back(std::move(folder));
  };
  if (const char* dir = std::getenv("FIELDSTAFF_MODULE_DIR"); dir && *dir) add(dir);
  add(programFolder());
#ifdef FIELDSTAFF_MODULE_BUILD_DIR
  add(FIELDSTAFF_MODULE_BUILD_DIR);
#endif
  return out;
}

void* Module::entry(const std::string& name, const char* entryName, std::string* error) {
  // Modules stay open for the process, like the libraries they bring: what they handed out
  // (tables, objects, callbacks) may live to the end.
  static std::mutex mutex;
  static auto* opened = new std::map<std::string, Opened>();
  std::lock_guard lock(mutex);
  auto it = opened->find(name);
  if (it == opened->end()) {
    it = opened->emplace(name, open(name)).first;
    if (!it->second.handle) Log::error(it->second.error);
  }
  if (!it->second.handle) {
    if (error) *error = it->second.error;
    return nullptr;
  }
  void* fn = dlsym(it->second.handle, entryName);
  if (!fn && error) *error = "the module " + name + " lacks " + entryName;
  return fn;
}

SharedLibrary::SharedLibrary(const std::string& soname) : soname_(soname) {
  handle_ = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    error_ = soname + " cannot be opened: " + (why ? why : "unknown");
    Log::error(error_);
  }
}

void* SharedLibrary::symbol(const char* name) {
  // The library's own functions and those of the libraries it brings (glib's with
  // libsecret).
  void* fn = handle_ ? dlsym(handle_, name) : nullptr;
  if (!fn && handle_ && error_.empty()) {
    error_ = soname_ + " lacks " + name;
    Log::error(error_);
  }
  return fn;
}

}  // namespace platform
