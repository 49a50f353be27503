#include "platform/qt/application.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <map>
#include <memory>

#include "platform/foundation/dates.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/regex.h"
#include "platform/foundation/serial_queue.h"
#include "platform/foundation/shutdown.h"
#include "platform/qt/qt_graphics.h"
#include "platform/qt/frame_painter.h"
#include "platform/qt/render.h"
#include "platform/qt/text_input.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"

namespace platform::qt {

namespace {

std::function<void()>& framePainted() {
  static std::function<void()> handler;
  return handler;
}

// The desktop window that shows the phone's key window.
class PhoneWindow : public QRasterWindow {
 public:
  PhoneWindow() {
    const Size s = ui::Device::current().screenSize();
    // One size: the phone's screen in points (the desktop's own pixel ratio scales it).
    const QSize size(static_cast<int>(s.width), static_cast<int>(s.height));
    resize(size);
    setMinimumSize(size);
    setMaximumSize(size);
    setTitle(QStringLiteral("Field staff"));
    // While a spinner turns, repaint on a short real-time cadence.
    spinTimer_.setInterval(80);
    QObject::connect(&spinTimer_, &QTimer::timeout, [this] {
      ui::ActivityIndicatorView::turnSpinners();
      refreshIfChanged();
    });
  }

  // Asks for a repaint of what changed since the last frame.
  void refreshIfChanged() {
    if (ui::displayGeneration() != paintedGeneration_) {
      ui::Application::sharedApplication().layoutWindowsIfNeeded();
      paintedGeneration_ = ui::displayGeneration();
      const QRegion region = damageRegion(ui::takeDisplayDamage(), scale(), QRect(0, 0, width(), height()));
      if (!region.isEmpty()) update(region);
    }
    const bool spinning = ui::ActivityIndicatorView::spinningCount() > 0;
    if (spinning && !spinTimer_.isActive()) spinTimer_.start();
    if (!spinning && spinTimer_.isActive()) spinTimer_.stop();
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter qp(this);
    auto window = ui::Application::sharedApplication().keyWindow();
    if (!window) {
      qp.fillRect(QRect(0, 0, width(), height()), Qt::black);
      return;
    }
    ui::Application::sharedApplication().layoutWindowsIfNeeded();
    paintedGeneration_ = ui::displayGeneration();
    // What changed since the repaint was asked for is drawn now where it lies inside this
    // frame's region, and in the next frame elsewhere.
    const QRegion region = e->region();
    const QRegion later = damageRegion(ui::takeDisplayDamage(), scale(), QRect(0, 0, width(), height())) - region;
    if (!later.isEmpty()) update(later);
    paintFrame(qp, *window, scale(), region);
    // Told before the work that waits for the first frame is let go, so that a start-up
    // timing ends with the frame and not after that work.
    if (auto& handler = framePainted()) handler();
    ui::Application::sharedApplication().firstFrameDrawn();
  }

  void mousePressEvent(QMouseEvent* e) override { touch(ui::TouchPhase::Began, e); }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->buttons() & Qt::LeftButton) touch(ui::TouchPhase::Moved, e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override { touch(ui::TouchPhase::Ended, e); }

  // Typing goes to the text input that has the focus.
  void keyPressEvent(QKeyEvent* e) override {
    if (deliverKeyPress(*e)) afterInput();
    else QRasterWindow::keyPressEvent(e);
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::InputMethod) {
      if (deliverInputMethod(*static_cast<QInputMethodEvent*>(e))) afterInput();
      e->accept();
      return true;
    }
    if (e->type() == QEvent::InputMethodQuery) {
      auto* q = static_cast<QInputMethodQueryEvent*>(e);
      for (int bit = 0; bit < 32; ++bit) {
        const auto query = static_cast<Qt::InputMethodQuery>(1u << bit);
        if (q->queries() & query) q->setValue(query, inputMethodQuery(query));
      }
      q->accept();
      return true;
    }
    return QRasterWindow::event(e);
  }

 private:
  void afterInput() {
    MainLoop::main().runPending();
    refreshIfChanged();
  }

  void touch(ui::TouchPhase phase, QMouseEvent* e) {
    if (e->button() != Qt::LeftButton && phase != ui::TouchPhase::Moved) return;
    auto& app = ui::Application::sharedApplication();
    if (!app.keyWindow()) return;
    const QPointF pos = e->position();
    app.sendTouch(1, phase, {pos.x() / scale(), pos.y() / scale()});
    MainLoop::main().runPending();
    refreshIfChanged();
  }

  // Window pixels (before the desktop's own ratio) per point.
  double scale() const { return width() / ui::Device::current().screenSize().width; }

  QTimer spinTimer_;
  std::uint64_t paintedGeneration_ = 0;
};

// Runs the main loop's work from Qt's event loop: posted work wakes it at once, the next
// timer (or the network's socket deadline) through a single-shot QTimer, and the network's
// sockets through socket notifiers, so an answer is handled on the main thread as soon as
// it arrives.
class LoopDriver {
 public:
  explicit LoopDriver(PhoneWindow* window) : window_(window) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { run(); });
    MainLoop::main().setWaker([this] {
      if (scheduled_.exchange(true)) return;
      QMetaObject::invokeMethod(&context_, [this] {
        scheduled_ = false;
        run();
      }, Qt::QueuedConnection);
    });
    MainLoop::main().setSocketWatcher([this](int fd, int events) { watch(fd, events); });
  }
  ~LoopDriver() {
    MainLoop::main().setSocketWatcher(nullptr);
    MainLoop::main().setWaker(nullptr);
  }

  void run() {
    MainLoop::main().runPending();
    double next = MainLoop::main().secondsUntilNextTimer();
    const double deadline = MainLoop::main().secondsUntilSocketDeadline();
    if (deadline >= 0 && (next < 0 || deadline < next)) next = deadline;
    if (next >= 0) timer_.start(static_cast<int>(std::ceil(next * 1000)));
    else timer_.stop();
    window_->refreshIfChanged();
  }

 private:
  // A notifier may be dropped from inside its own signal (the socket's work closed it):
  // it goes later, disabled.
  struct Later {
    void operator()(QSocketNotifier* n) const {
      n->setEnabled(false);
      n->deleteLater();
    }
  };
  using Notifier = std::unique_ptr<QSocketNotifier, Later>;
  struct Notifiers {
    Notifier read;
    Notifier write;
  };

  void watch(int fd, int events) {
    if (events == 0) {
      sockets_.erase(fd);
      return;
    }
    Notifiers& n = sockets_[fd];
    enable(n.read, fd, QSocketNotifier::Read, (events & MainLoop::kReadable) != 0, MainLoop::kReadable);
    enable(n.write, fd, QSocketNotifier::Write, (events & MainLoop::kWritable) != 0, MainLoop::kWritable);
  }

  void enable(Notifier& notifier, int fd, QSocketNotifier::Type type, bool on, int event) {
    if (!on) {
      if (notifier) notifier->setEnabled(false);
      return;
    }
    if (!notifier) {
      notifier.reset(new QSocketNotifier(fd, type));
      QObject::connect(notifier.get(), &QSocketNotifier::activated, [this, fd, event] {
        MainLoop::main().socketReady(fd, event);
        run();
      });
    }
    notifier->setEnabled(true);
  }

  PhoneWindow* window_;
  QObject context_;
  QTimer timer_;
  std::atomic<bool> scheduled_{false};
  std::map<int, Notifiers> sockets_;
};

// The signals that ask a program to end (a session closing, Ctrl-C, a terminal hung up)
// end the client by its own quit, as closing its window does: the end of its work
// (Shutdown::run) runs, so a keychain write or a database write queued just before is
// kept. The handler only writes the signal's number into a pipe, which the event loop
// reads; the exit code is then 128 plus the number, as a shell reports a signal. A signal
// that was ignored when the client started stays ignored; one that comes while the client
// ends is taken as part of that end, and the old handling is back once the end is done.
int g_signalPipe = -1;  // the pipe's write end, for the handler

extern "C" void askToQuit(int signo) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signo);
  [[maybe_unused]] auto n = ::write(g_signalPipe, &number, 1);
  errno = saved;
}

class QuitOnSignals {
 public:
  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

  QuitOnSignals() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    read_ = fds[0];
    write_ = fds[1];
    g_signalPipe = write_;
    notifier_ = std::make_unique<QSocketNotifier>(read_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
      unsigned char number = 0;
      if (::read(read_, &number, 1) != 1 || quitting_) return;
      quitting_ = true;
      QCoreApplication::exit(128 + number);
    });
    struct sigaction quit = {};
    quit.sa_handler = askToQuit;
    sigemptyset(&quit.sa_mask);
    quit.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      installed_[i] = ::sigaction(kSignals[i], nullptr, &old_[i]) == 0 && old_[i].sa_handler != SIG_IGN &&
                      ::sigaction(kSignals[i], &quit, nullptr) == 0;
    }
  }
  ~QuitOnSignals() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
      if (installed_[i]) ::sigaction(kSignals[i], &old_[i], nullptr);
    notifier_.reset();
    g_signalPipe = -1;
    if (read_ >= 0) ::close(read_);
    if (write_ >= 0) ::close(write_);
  }
  QuitOnSignals(const QuitOnSignals&) = delete;
  QuitOnSignals& operator=(const QuitOnSignals&) = delete;

 private:
  int read_ = -1;
  int write_ = -1;
  bool quitting_ = false;
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction old_[std::size(kSignals)] = {};
  bool installed_[std::size(kSignals)] = {};
};

}  // namespace

void setFramePaintedHandler(std::function<void()> handler) { framePainted() = std::move(handler); }

void quitApplication(int code) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), [code] { QCoreApplication::exit(code); },
                            Qt::QueuedConnection);
}

int runApplication(int argc, char** argv, const std::function<void()>& setup, const std::function<void()>& finish) {
  std::unique_ptr<QGuiApplication> app;
  if (!QCoreApplication::instance()) app = std::make_unique<QGuiApplication>(argc, argv);
  QuitOnSignals quitOnSignals;
  // The fonts are set up beside the building of the first screen rather than in its
  // first paint.
  SerialQueue::named("fonts").async([] { prepareFonts(); });
  // So is ICU's shared data: the regular-expression tables (the stored account is checked
  // with a pattern) and the locale's calendar and time zone (the status bar's clock).
  SerialQueue::named("icu").async([] {
    Regex::prepare();
    dates::prepare();
  });
  PhoneWindow phone;
  ui::Application::sharedApplication().setFramesDrawnByBackEnd(true);
  installTextInput(&phone);
  LoopDriver driver(&phone);
  if (setup) setup();
  phone.show();
  driver.run();
  const int code = QGuiApplication::exec();
  // The screens go first, while the queues still take work: what they hand over on their
  // way out (a last database or keychain write) is then run by the end below like
  // everything queued before it.
  if (finish) finish();
  ui::Application::sharedApplication().setFramesDrawnByBackEnd(false);
  ui::Application::sharedApplication().reset();
  // Our threads end while Qt is still whole: a quit can come while the fonts or ICU are
  // being set up, or a picture decoded, on a queue; and nothing handed back to the main
  // loop runs after this (it is closed).
  Shutdown::run();
  return code;
}

}  // namespace platform::qt
