#pragma once
// Parts of the platform that bring many libraries with them (video export with the media
// library, Qt Multimedia, Qt Positioning) are built as small modules beside the client and
// opened on first use, so that the first frame waits for none of them. A module hands out
// one table of functions (a plain abstract class of a platform header) through one C entry
// point; it is opened once per process and never closed.
//
// A module "name" is the file "lib<name>.so", looked for in order in:
//   - the folder named by FIELDSTAFF_MODULE_DIR, when set;
//   - the folder of the running program (the client's own layout);
//   - the folder the build put the modules in (tests, benchmarks and tools of a build).
#include <string>
#include <vector>

// Marks a module's entry point: the one name a module shows (modules are built with hidden
// symbols).
#define FIELDSTAFF_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

namespace platform {

class Module {
 public:
  // The entry point `entry` of module `name`, opened on the first call for that name. Null
  // when no folder holds the module, it cannot be opened (a library it needs is missing) or
  // it lacks the entry; `error` then says which, naming the folders tried.
  static void* entry(const std::string& name, const char* entry, std::string* error);

  // The folders looked in, in order (without duplicates).
  static std::vector<std::string> folders();

  // The table a module's entry point `T* entry()` returns, looked up on the first call
  // (from any thread) and kept; null, with why, when there is none. One module per T.
  template <class T>
  struct Table {
    T* table = nullptr;
    std::string error;
    T* operator->() const { return table; }
    explicit operator bool() const { return table != nullptr; }
  };
  template <class T>
  static const Table<T>& table(const char* name, const char* entryName) {
    static const Table<T>* loaded = [&] {
      auto* t = new Table<T>();  // kept for the process, like the module
      if (void* fn = entry(name, entryName, &t->error)) {
        t->table = reinterpret_cast<T* (*)()>(fn)();
        if (!t->table) t->error = std::string("the module ") + name + " offered nothing";
      }
      return t;
    }();
    return *loaded;
  }
};

// A library of the system (by its soname, such as "libcrypto.so.3") opened with its first
// use instead of with the program, kept open, and its functions bound by name into the
// caller's own table. One that cannot be opened, or lacks a function, says why in error().
class SharedLibrary {
 public:
  explicit SharedLibrary(const std::string& soname);
  bool loaded() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  template <class Fn>
  void bind(Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(symbol(name));
  }

 private:
  void* symbol(const char* name);

  std::string soname_;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace platform
