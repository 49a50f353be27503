#pragma once
// Wall time and monotonic time, both replaceable by virtual time in tests.

namespace platform {

class Clock {
 public:
  // Seconds since 1 January 1970 (UTC).
  static double now();
  // Seconds on a clock that never goes back; timers run on it.
  static double monotonic();

  // Virtual time: both clocks stand still until advanced. `wallStart` is the wall time
  // at the moment virtual time begins.
  static void useVirtualTime(double wallStart);
  static void useRealTime();
  static bool isVirtual();
  // Moves virtual time on (no effect in real time). MainLoop::advance also fires timers.
  static void advanceVirtual(double seconds);
};

}  // namespace platform
