#pragma once
// Process-wide single instances register how to forget themselves, so that every test
// starts from a fresh process state.
#include <functional>

namespace platform {

class Resettable {
 public:
  static void add(std::function<void()> reset);
  static void resetAll();
};

}  // namespace platform
