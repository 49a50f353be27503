#pragma once
// The Qt back end's entry: the client's main() hands control over here.
#include <functional>

namespace platform::qt {

// Makes the Qt application, drives the main loop from Qt's event loop, calls `setup` (which
// makes the key window and its root screen) and shows that window in a phone-sized desktop
// window: the view tree painted at the device's scale with the status bar on top, mouse
// input turned into touches. Returns the exit code once the window is closed.
//
// SIGTERM, SIGINT and SIGHUP quit it the same way, with the exit code 128 plus the
// signal's number. Once the event loop has ended, `finish` runs (the client drops its
// screens there) and the key window is let go, while the queues still take work; then the
// process's own work ends (Shutdown::run) before this returns.
int runApplication(int argc, char** argv, const std::function<void()>& setup,
                   const std::function<void()>& finish = nullptr);

// Called on the main thread as soon as each frame has been painted into the phone window,
// still inside the paint (start-up timing, screenshots of the running client): the handler
// must not paint or change the view tree itself, only post or time what does. Nothing: no
// call.
void setFramePaintedHandler(std::function<void()> handler);
// Ends runApplication with `code` once control is back in the event loop.
void quitApplication(int code);

}  // namespace platform::qt
