// A client-shaped program for tests/platform/shutdown_test.cpp, which runs it and reads
// what it leaves in FOLDER. Usage: test_exit_probe FOLDER [MODE ...]
//   (no mode)          quits while a named queue decodes pictures, with a second job queued
//                      behind and a hand-back to the main loop on the way: both jobs run, the
//                      hand-back does not, and "first-job" says whether the quit came while
//                      the first job was running.
//   signal N VALUE     writes VALUE to the keychain entry "session", then raises signal N at
//                      once; the keychain's queue is held until the quit has come, so the
//                      write can land only if the signal ends the program by its quit.
//   requeue            quits while a job queues itself again and again; "requeue" says
//                      whether it was told, at the end, that it was not taken any more.
//   end                the order of the end: a screen's end, the voice manager's, and a
//                      keychain write and a database write handed over after the end;
//                      "end" holds one line for each.
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include "Home/AudioManager.h"
#include "Model/BaseDao/DB.h"
#include "platform/foundation/keychain.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/serial_queue.h"
#include "platform/foundation/shutdown.h"
#include "platform/qt/application.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace {
void mark(const std::string& path, const std::string& text = "done") { std::ofstream(path) << text << "\n"; }

// Set once the event loop has been told to quit (QCoreApplication::aboutToQuit, sent before
// exec returns and so before the end of the program's work).
std::promise<void> g_quit;
std::shared_future<void> g_quitCame = g_quit.get_future().share();
bool quitCame() { return g_quitCame.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
void watchForTheQuit() {
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
    static bool told = false;
    if (!std::exchange(told, true)) g_quit.set_value();
  });
}

int quitWhileBusy(int argc, char** argv, const std::string& folder) {
  const std::string picture = folder + "/picture.png";
  return platform::qt::runApplication(argc, argv, [&] {
    watchForTheQuit();
    QImage image(1200, 1200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
    if (!image.save(QString::fromStdString(picture))) std::fprintf(stderr, "cannot write %s\n", picture.c_str());
    auto& queue = platform::SerialQueue::named("showPhoto");
    queue.async([picture, folder] {
      // The quit is asked for from here, so it comes while this job decodes; it decodes on
      // until the quit has come, then a little more, as a job cut short by a quit would.
      platform::MainLoop::main().post([] { platform::qt::quitApplication(0); });
      int afterQuit = 0;
      for (int decodes = 0; decodes < 2000 && afterQuit < 3; ++decodes) {
        QImageReader reader(QString::fromStdString(picture));
        if (reader.read().isNull()) return;
        if (quitCame()) ++afterQuit;
      }
      mark(folder + "/first-job", afterQuit > 0 ? "running when the quit came" : "the quit never came");
      platform::MainLoop::main().post([folder] { mark(folder + "/hand-back"); });
    });
    queue.async([folder] { mark(folder + "/second-job"); });
  });
}

int writeThenSignal(int argc, char** argv, int signo, const std::string& value) {
  return platform::qt::runApplication(argc, argv, [&] {
    watchForTheQuit();
    platform::SerialQueue::named("keychain").async([] { g_quitCame.wait(); });
    platform::Keychain::set("session", value);
    std::raise(signo);
  });
}

int quitWhileRequeuing(int argc, char** argv, const std::string& folder) {
  static std::function<void()> again;
  again = [folder] {
    if (!platform::SerialQueue::named("requeue").async(again)) mark(folder + "/requeue", "refused at the end");
  };
  return platform::qt::runApplication(argc, argv, [] {
    platform::SerialQueue::named("requeue").async(again);
    platform::qt::quitApplication(0);
  });
}

// A screen that notes whether it ends before the program's own work does.
class NotingScreen : public platform::ui::ViewController {
 public:
  explicit NotingScreen(std::string* note) : note_(note) {}
  ~NotingScreen() override { *note_ = platform::Shutdown::hasRun() ? "after the end" : "before the end"; }

 private:
  std::string* note_;
};

int theEnd(int argc, char** argv, const std::string& folder) {
  std::string screen = "never";
  std::weak_ptr<AudioManager> voice;
  std::shared_ptr<DBQueue> db = DBQueue::open(folder + "/late.db");
  const int code = platform::qt::runApplication(argc, argv, [&] {
    auto window = std::make_shared<platform::ui::Window>();
    window->setRootViewController(std::make_shared<NotingScreen>(&screen));
    window->makeKeyAndVisible();
    voice = AudioManager::manager();
    platform::qt::quitApplication(0);
  });
  // Handed over after the end of the program's work: done where it was asked.
  platform::Keychain::set("late", "kept");
  if (db) db->async([](DBConnection& c) { c.executeUpdate("CREATE TABLE late (x TEXT)"); });
  if (db) db->async([](DBConnection& c) { c.executeUpdate("INSERT INTO late VALUES ('kept')"); });
  db.reset();
  mark(folder + "/end", "screen " + screen + "\nvoice " + (voice.expired() ? "ended" : "alive"));
  return code;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string folder = argv[1];
  const std::string mode = argc > 2 ? argv[2] : "";
  if (mode.empty()) return quitWhileBusy(1, argv, folder);
  if (mode == "signal" && argc > 4) return writeThenSignal(1, argv, std::atoi(argv[3]), argv[4]);
  if (mode == "requeue") return quitWhileRequeuing(1, argv, folder);
  if (mode == "end") return theEnd(1, argv, folder);
  return 2;
}
