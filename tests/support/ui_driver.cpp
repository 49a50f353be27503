// The second half of the harness: the phone screen, touches through the real path, finders
// and screenshots.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QKeyEvent>

#include <cmath>
#include <functional>
#include <tuple>
#include <utility>

#include "platform/foundation/sandbox.h"
#include "platform/qt/render.h"
#include "platform/qt/text_input.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_overlay.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace fstest {

namespace {
// One 60 Hz frame of virtual time, the step between successive moves in pan and pinch.
constexpr double kFrame = 1.0 / 60;

// A view counts as visible only when it is in a window and neither it nor any view above it is
// hidden or has an alpha of 0.01 or less.
bool onScreen(const View& v) {
  if (!v.window()) return false;
  for (auto cur = const_cast<View&>(v).self(); cur; cur = cur->superview())
    if (cur->isHidden() || cur->alpha() <= 0.01) return false;
  return true;
}

// Depth-first over the window's tree, front-most views last.
void walk(const std::shared_ptr<View>& v, const std::function<void(const std::shared_ptr<View>&)>& fn) {
  // Calls fn on each parent before its children and on later siblings after earlier ones, so the
  // last match found is the front-most one.
  fn(v);
  for (const auto& s : v->subviews()) walk(s, fn);
}

// The point a finger would use to touch `view`: its centre, in window coordinates.
std::optional<Point> touchPoint(Harness& h, const std::shared_ptr<View>& view) {
  if (!view) {
    ADD_FAILURE() << "touch on a null view";
    return std::nullopt;
  }
  auto w = view->window();
  if (!w || !onScreen(*view)) {
    ADD_FAILURE() << "touch on a view that is not on screen";
    return std::nullopt;
  }
  // Layout runs first so bounds and conversions reflect any layout that is still pending.
  w->layoutIfNeeded();
  const Rect b = view->bounds();
  // Converting to nullptr gives window coordinates.
  const Point p = view->convertPoint({b.midX(), b.midY()}, nullptr);
  // Fingers touch the screen: a raised window (over the status bar, say) lies where its
  // frame puts it, and may cover the key window.
  const Point screen = w->isKeyWindow() ? p : w->pointToSuperview(p);
  // The touch counts only when the application's window at that screen point is this window and
  // its hit test lands in the view or one of its descendants; any covering view fails the test.
  auto hit = Application::sharedApplication().windowAt(screen) == w ? w->hitTest(p) : nullptr;
  if (!hit || !hit->isDescendantOfView(view.get())) {
    ADD_FAILURE() << "another view lies over the touched one at (" << p.x << ", " << p.y << ")";
    return std::nullopt;
  }
  // The screen point is returned because sendTouch takes screen coordinates.
  return screen;
}
}  // namespace

// Creates and shows a key window when there is none; the touch methods call this only for that
// side effect, so every touch has a target.
std::shared_ptr<Window> Harness::window() {
  auto w = Application::sharedApplication().keyWindow();
  if (!w) {
    w = std::make_shared<Window>();
    w->makeKeyAndVisible();
  }
  return w;
}

void Harness::showRoot(const std::shared_ptr<ViewController>& vc) {
  auto w = window();
  w->setRootViewController(vc);
  w->makeKeyAndVisible();
  // Layout and a pump let the load and appear callbacks run before the test looks at the screen.
  w->layoutIfNeeded();
  pump();
}

void Harness::touchDown(Point p, int finger) {
  window();
  // Each phase is pumped before the next so handlers see the touches one at a time.
  Application::sharedApplication().sendTouch(finger, TouchPhase::Began, p);
  pump();
}

void Harness::touchMove(Point p, int finger) {
  window();
  Application::sharedApplication().sendTouch(finger, TouchPhase::Moved, p);
  pump();
}

void Harness::touchUp(Point p, int finger) {
  window();
  Application::sharedApplication().sendTouch(finger, TouchPhase::Ended, p);
  pump();
}

void Harness::touchCancel(int finger) {
  // Cancels every touch in the window, whichever finger is named.
  window()->cancelAllTouches();
  (void)finger;
  pump();
}

bool Harness::tap(const std::shared_ptr<View>& view) {
  auto p = touchPoint(*this, view);
  if (!p) return false;
  // Down and up at the same instant of virtual time: a tap starts no timed gesture.
  touchDown(*p);
  touchUp(*p);
  return true;
}

// Down and up separated by seconds of virtual time, for long presses and for holding a record
// button.
bool Harness::press(const std::shared_ptr<View>& view, double seconds) {
  auto p = touchPoint(*this, view);
  if (!p) return false;
  touchDown(*p);
  advance(seconds);
  touchUp(*p);
  return true;
}

// from and to are in the view's coordinates. Only a window is required: unlike tap, there is no
// hit test and no hidden-ancestor check.
bool Harness::pan(const std::shared_ptr<View>& view, Point from, Point to) {
  if (!view || !view->window()) {
    ADD_FAILURE() << "pan on a view that is not on screen";
    return false;
  }
  view->window()->layoutIfNeeded();
  const Point a = view->convertPoint(from, nullptr);
  const Point b = view->convertPoint(to, nullptr);
  const double dist = std::hypot(b.x - a.x, b.y - a.y);
  // Moves are at most about 4 points apart and there are never fewer than 4. A 13.45-point pan
  // gives ceil(3.36) = 4 steps, and a 100-point swipe gives 25.
  const int steps = std::max(4, static_cast<int>(std::ceil(dist / 4)));
  touchDown(a);
  for (int i = 1; i <= steps; ++i) {
    advance(kFrame);
    // t runs from 1/steps up to 1, so the last move lands exactly on the end point.
    const double t = static_cast<double>(i) / steps;
    touchMove({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
  }
  touchUp(b);
  return true;
}

// Fingers 1 and 2 move in step, one frame apart, from fromSpan to toSpan, with the same step rule
// as pan, applied to the change in span.
bool Harness::pinch(const std::shared_ptr<View>& view, Point center, double fromSpan, double toSpan) {
  if (!view || !view->window()) {
    ADD_FAILURE() << "pinch on a view that is not on screen";
    return false;
  }
  view->window()->layoutIfNeeded();
  const Point c = view->convertPoint(center, nullptr);
  // Two fingers on a level line through the centre, each moving half the change.
  auto fingers = [&](double span) { return std::pair{Point{c.x - span / 2, c.y}, Point{c.x + span / 2, c.y}}; };
  const int steps = std::max(4, static_cast<int>(std::ceil(std::abs(toSpan - fromSpan) / 4)));
  auto [a, b] = fingers(fromSpan);
  touchDown(a, 1);
  touchDown(b, 2);
  for (int i = 1; i <= steps; ++i) {
    advance(kFrame);
    std::tie(a, b) = fingers(fromSpan + (toSpan - fromSpan) * i / steps);
    touchMove(a, 1);
    touchMove(b, 2);
  }
  touchUp(a, 1);
  touchUp(b, 2);
  return true;
}

namespace {
// Every typing helper needs a text input with the focus; without one the test fails and the helper
// returns false.
bool hasFocusedInput() {
  if (Keyboard::focusedInput()) return true;
  ADD_FAILURE() << "no text input has the focus";
  return false;
}
}  // namespace

bool Harness::type(const std::string& text) {
  if (!hasFocusedInput()) return false;
  QInputMethodEvent e;
  // A commit string inserts the text as finished input-method text.
  e.setCommitString(QString::fromStdString(text));
  qt::deliverInputMethod(e);
  pump();
  return true;
}

bool Harness::compose(const std::string& preedit) {
  if (!hasFocusedInput()) return false;
  const QString p = QString::fromStdString(preedit);
  // The cursor attribute sits at the end of the preedit text with length 1, which keeps the cursor
  // visible while the text stays uncommitted.
  QList<QInputMethodEvent::Attribute> attributes{{QInputMethodEvent::Cursor, static_cast<int>(p.size()), 1}};
  QInputMethodEvent e(p, attributes);
  qt::deliverInputMethod(e);
  pump();
  return true;
}

bool Harness::pressKey(int qtKey, int modifiers, const std::string& text) {
  if (!hasFocusedInput()) return false;
  QKeyEvent e(QEvent::KeyPress, qtKey, Qt::KeyboardModifiers(modifiers), QString::fromStdString(text));
  qt::deliverKeyPress(e);
  pump();
  return true;
}

bool Harness::pressReturn() { return pressKey(Qt::Key_Return, 0, "\r"); }

std::shared_ptr<AlertView> Harness::visibleAlert() {
  auto alerts = AlertView::visibleAlerts();
  // The last entry of visibleAlerts is treated as the alert on top.
  return alerts.empty() ? nullptr : alerts.back();
}

std::vector<std::string> Harness::alertButtonTitles() {
  std::vector<std::string> out;
  if (auto a = visibleAlert())
    for (int i = 0; i < a->numberOfButtons(); ++i) out.push_back(a->buttonTitleAtIndex(i));
  return out;
}

bool Harness::tapAlertButton(const std::string& title) {
  auto a = visibleAlert();
  if (!a) {
    ADD_FAILURE() << "no alert on screen";
    return false;
  }
  for (int i = 0; i < a->numberOfButtons(); ++i)
    if (a->buttonTitleAtIndex(i) == title) return tap(a->buttonAtIndex(i));
  ADD_FAILURE() << "the alert has no button \"" << title << "\"";
  return false;
}

std::vector<std::shared_ptr<ProgressOverlay>> Harness::visibleOverlays() {
  std::vector<std::shared_ptr<ProgressOverlay>> out;
  // Looks only at the key window; the walk order puts the front-most overlay last.
  auto w = Application::sharedApplication().keyWindow();
  if (!w) return out;
  walk(w, [&](const std::shared_ptr<View>& v) {
    if (auto o = std::dynamic_pointer_cast<ProgressOverlay>(v); o && o->isShowing() && onScreen(*o)) out.push_back(o);
  });
  return out;
}

std::optional<std::string> Harness::promptText() {
  auto overlays = visibleOverlays();
  if (overlays.empty()) return std::nullopt;
  // The front-most overlay's label, which may be empty while an overlay is still showing.
  return overlays.back()->labelText();
}

bool Harness::overlayShowing(const std::string& text) {
  for (const auto& o : visibleOverlays())
    if (o->labelText() == text) return true;
  return false;
}

std::shared_ptr<ViewController> Harness::topScreen() {
  auto w = Application::sharedApplication().keyWindow();
  if (!w) return nullptr;
  auto vc = w->rootViewController();
  while (vc) {
    // Presented controllers are followed first, then navigation tops, until neither applies; the p
    // != vc check keeps a self-presenting controller from looping forever.
    if (auto p = vc->presentedViewController(); p && p != vc) {
      vc = p;
      continue;
    }
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc); nav && nav->topViewController()) {
      vc = nav->topViewController();
      continue;
    }
    break;
  }
  return vc;
}

std::shared_ptr<Label> Harness::labelWithText(const std::string& text) {
  auto w = Application::sharedApplication().keyWindow();
  if (!w) return nullptr;
  w->layoutIfNeeded();
  std::shared_ptr<Label> found;
  walk(w, [&](const std::shared_ptr<View>& v) {
    // Keeps the first visible match in walk order, parents before their subviews.
    if (found) return;
    if (auto l = std::dynamic_pointer_cast<Label>(v); l && l->text() == text && onScreen(*l)) found = l;
  });
  return found;
}

std::string Harness::screenshot(const std::string& name) {
  const std::string dir = outputDir() + "/screenshots";
  Sandbox::makeFolders(dir);
  const std::string path = dir + "/" + name + ".png";
  auto w = window();
  // A failed write is recorded as a test failure, but the path is still returned.
  if (!qt::renderWindow(*w).writePng(path)) ADD_FAILURE() << "could not write " << path;
  return path;
}

std::shared_ptr<View> addView(const std::shared_ptr<View>& parent, Rect frame) {
  auto v = std::make_shared<View>(frame);
  parent->addSubview(v);
  return v;
}

}  // namespace fstest
