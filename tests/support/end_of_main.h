#pragma once
// Ends the program's own work before main returns: one at the top of main, destroyed after
// every other local of main (see platform::Shutdown).
#include "platform/foundation/shutdown.h"

namespace fstest {

struct EndOfMain {
  EndOfMain() = default;
  EndOfMain(const EndOfMain&) = delete;
  EndOfMain& operator=(const EndOfMain&) = delete;
  ~EndOfMain() { platform::Shutdown::run(); }
};

}  // namespace fstest
