/*
 * Pauses a timer by moving its fire date to the distant future and resumes it by setting the date
 * to the monotonic clock's now plus a delay.
 */
#include "Core/TimerAddition.h"

#include "platform/foundation/clock.h"

void pauseTimer(platform::Timer& timer) {
  if (!timer.isValid()) return;
  timer.setFireDate(platform::Timer::kDistantFuture);
}

void resumeTimer(platform::Timer& timer) { resumeTimerAfterTimeInterval(timer, 0); }

void resumeTimerAfterTimeInterval(platform::Timer& timer, double interval) {
  if (!timer.isValid()) return;
  timer.setFireDate(platform::Clock::monotonic() + interval);
}
