/*
 * Runs the real Qt application loop to check that the platform's main loop, its input handling and
 * its network requests are driven by it. key and click build synthetic Qt events and send them
 * straight to a window, bypassing any real input device. In the first test all checks that need
 * the window run inside a 0.05 s main-loop timer, which then quits the loop; in the second,
 * requests chain from one completion handler to the next, with a 20 s timer as the fallback exit.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

#include "platform/foundation/clock.h"
#include "platform/foundation/main_loop.h"
#include "platform/net/form_request.h"
#include "platform/qt/application.h"
#include "platform/ui/button.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"
#include "support/local_http_server.h"

using namespace platform;
using namespace platform::ui;

namespace {
// Only a press is sent, no release; the text argument is what the focused text view receives.
void key(QWindow* w, int k, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &press);
}

// Press then release at one window position, the global position from mapToGlobal, so the pair
// counts as one click.
void click(QWindow* w, QPointF p) {
  QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QCoreApplication::sendEvent(w, &release);
}
}  // namespace

// The application's own loop, in real time: posted work and timers run from Qt's event
// loop, and a mouse click on the phone window reaches a button as a touch.
TEST(QtBackEnd, DrivesTheMainLoopAndTurnsClicksIntoTouchesAndKeysIntoText) {
  fstest::Harness h;
  // Real time so the main loop's timers are fired by Qt's event loop, not by a simulated clock.
  Clock::useRealTime();
  bool posted = false, timerFired = false;
  int taps = 0;
  std::shared_ptr<Button> button;
  auto field = std::make_shared<TextView>(Rect{10, 100, 300, 100});
  // Qt requires argv to stay valid while the application exists, hence the static storage for the
  // name.
  static char name[] = "client";
  char* argv[] = {name, nullptr};
  const int code = qt::runApplication(1, argv, [&] {
    auto window = std::make_shared<Window>();
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    button = std::make_shared<Button>(ButtonType::System);
    button->setTitle("OK", ControlState::Normal);
    button->setFrame({100, 300, 120, 44});
    button->addTarget({}, [&](Control&) { ++taps; }, ControlEvent::TouchUpInside);
    root->view()->addSubview(button);
    root->view()->addSubview(field);
    field->becomeFirstResponder();
    MainLoop::main().post([&] { posted = true; });
    MainLoop::main().after(0.05, [&] {
      timerFired = true;
      QWindow* phone = QGuiApplication::topLevelWindows().value(0);
      ASSERT_TRUE(phone);
      // sx and sy scale 320x568 points to the window's pixels; point (160, 322) lies inside the
      // button's frame of x 100 to 220 and y 300 to 344.
      const double sx = phone->width() / 320.0, sy = phone->height() / 568.0;
      click(phone, QPointF(160 * sx, 322 * sy));
      key(phone, Qt::Key_A, "a");
      key(phone, Qt::Key_B, "b");
      // Backspace removes "b" and Return adds a newline, so the field ends as "a\n".
      key(phone, Qt::Key_Backspace, "");
      key(phone, Qt::Key_Return, "\r");
      // Quitting ends runApplication, whose result the test expects to be 0.
      QCoreApplication::quit();
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(posted);
  EXPECT_TRUE(timerFired);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(field->text(), "a\n");
}

// In the application the network's sockets are watched by Qt's event loop: an answer is
// handled as soon as it arrives, with nothing else waking the loop.
TEST(QtBackEnd, RunsRequestsThroughTheEventLoopsSocketNotifiers) {
  fstest::Harness h;
  Clock::useRealTime();
  fstest::LocalHttpServer server;
  server.http.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("got " + req.get_param_value("n"), "text/plain");
  });
  server.start();
  std::vector<std::string> answers;
  bool gaveUp = false;
  static char name[] = "client";
  char* argv[] = {name, nullptr};
  // Each completion sends the next number, so the three requests run one after another; the third
  // quits the loop.
  std::function<void(int)> send = [&](int n) {
    auto r = net::FormRequest::requestWithURL(server.url("/echo"));
    r->setRequestMethod("POST");
    r->addPostValue("n", std::to_string(n));
    r->setDidFinishHandler([&, n](const std::shared_ptr<net::FormRequest>& done) {
      answers.push_back(done->responseData());
      if (n < 3) send(n + 1);
      else QCoreApplication::quit();
    });
    // Any failure quits at once, leaving answers short of three.
    r->setDidFailHandler([](const std::shared_ptr<net::FormRequest>&) { QCoreApplication::quit(); });
    r->startAsynchronous();
  };
  const int code = qt::runApplication(1, argv, [&] {
    send(1);
    // gaveUp is set only if the 20 s fallback fires before the third answer arrives.
    MainLoop::main().after(20, [&] {
      gaveUp = true;
      QCoreApplication::quit();
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(gaveUp);
  EXPECT_EQ(answers, (std::vector<std::string>{"got 1", "got 2", "got 3"}));
}
