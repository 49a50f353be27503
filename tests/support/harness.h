#pragma once
// The test harness: a private sandbox per test, virtual time, and helpers that drive the
// main loop. Make one `Harness` at the start of every test that touches the platform.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/geometry.h"
#include "support/printers.h"

namespace platform::ui {
class AlertView;
class Label;
class ProgressOverlay;
class View;
class ViewController;
class Window;
}  // namespace platform::ui

namespace fstest {

// 2026-03-10 09:30:00 in Asia/Shanghai (a Tuesday): the virtual "now" every test starts at.
constexpr double kDefaultStart = 1773106200.0;

class Harness {
 public:
  explicit Harness(double wallStart = kDefaultStart, const std::string& timeZone = "Asia/Shanghai");
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Moves virtual time on, firing due timers in order (Qt events are pumped first).
  void advance(double seconds);
  // Pumps Qt events and the main loop (virtual time stands still) until `condition` holds
  // or `realTimeout` seconds of real time have passed. Returns whether it held.
  bool runUntil(const std::function<bool()>& condition, double realTimeout = 10.0);
  // One round of Qt events and posted main-loop work; answers how many main-loop tasks,
  // timers and socket handlers ran.
  int pump();

  const std::string& sandbox() const { return sandbox_; }
  // Every log line written since the harness was made.
  const std::vector<std::string>& logLines() const { return log_; }
  bool logContains(const std::string& needle) const;

  // A folder under the build tree for files a test wants to keep (screenshots).
  static std::string outputDir();

  // --- The phone screen (support/ui_driver.cpp) ---
  // The key window, made and shown on first use.
  std::shared_ptr<platform::ui::Window> window();
  // Makes `vc` the window's root screen and shows the window.
  void showRoot(const std::shared_ptr<platform::ui::ViewController>& vc);
  // Touches through the window, the path a finger takes, at the view's centre. Each fails
  // the test (and returns false) when the view is not what a finger would touch there.
  bool tap(const std::shared_ptr<platform::ui::View>& view);
  // Holds a finger on the view for `seconds` of virtual time, then lifts it.
  bool press(const std::shared_ptr<platform::ui::View>& view, double seconds);
  // Drags a finger from `from` to `to` (the view's coordinates) in small steps, 1/60 s apart.
  bool pan(const std::shared_ptr<platform::ui::View>& view, platform::Point from, platform::Point to);
  // Two fingers about `center` (the view's coordinates) on a level line, from `fromSpan` to
  // `toSpan` points apart in small steps 1/60 s apart, then both lift.
  bool pinch(const std::shared_ptr<platform::ui::View>& view, platform::Point center, double fromSpan,
             double toSpan);
  // Single finger phases in window coordinates, for gestures the helpers above do not make.
  void touchDown(platform::Point p, int finger = 1);
  void touchMove(platform::Point p, int finger = 1);
  void touchUp(platform::Point p, int finger = 1);
  void touchCancel(int finger = 1);

  // Typing into the text input that has the focus, through the input method's commit (the
  // path every committed text takes, Chinese included); a line feed presses return. Each
  // fails the test (and returns false) when no text input has the focus.
  bool type(const std::string& text);
  // The input method's composition in progress (shown underlined, not yet typed).
  bool compose(const std::string& preedit);
  // A key of the desktop keyboard: a Qt key code, Qt modifier bits and the key's text.
  bool pressKey(int qtKey, int modifiers = 0, const std::string& text = "");
  bool pressReturn();

  // Finders over what is on screen.
  std::shared_ptr<platform::ui::AlertView> visibleAlert();
  std::vector<std::string> alertButtonTitles();
  // Taps the visible alert's button with that title through the window.
  bool tapAlertButton(const std::string& title);
  // The progress overlays on screen, and the label text of the topmost one.
  std::vector<std::shared_ptr<platform::ui::ProgressOverlay>> visibleOverlays();
  std::optional<std::string> promptText();
  // Whether any overlay on screen shows exactly `text` (a wait overlay under a prompt).
  bool overlayShowing(const std::string& text);
  // The screen the user sees: the top of the navigation stack, or what is presented over it.
  std::shared_ptr<platform::ui::ViewController> topScreen();
  // The first visible label showing exactly `text`.
  std::shared_ptr<platform::ui::Label> labelWithText(const std::string& text);
  // Writes a PNG of the phone window to outputDir()/screenshots/<name>.png; returns its path.
  std::string screenshot(const std::string& name);

 private:
  std::string sandbox_;
  std::vector<std::string> log_;
};

// Makes the Qt application object (offscreen platform) once per process.
void ensureApplication();

// A plain view with this frame, added to `parent` (support/ui_driver.cpp).
std::shared_ptr<platform::ui::View> addView(const std::shared_ptr<platform::ui::View>& parent, platform::Rect frame);

}  // namespace fstest
