#pragma once
// Pausing and resuming a timer by moving its next firing. An invalidated timer is left
// alone by all three.
#include "platform/foundation/main_loop.h"

// Moves the next firing to the distant future.
void pauseTimer(platform::Timer& timer);
// Moves the next firing to now.
void resumeTimer(platform::Timer& timer);
// Moves the next firing to now plus `interval` seconds.
void resumeTimerAfterTimeInterval(platform::Timer& timer, double interval);
