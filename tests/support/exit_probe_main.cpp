// A client-shaped program that quits while a named queue is still busy decoding pictures,
// with a second job queued behind, and a hand-back to the main loop on the way. Run by
// tests/platform/shutdown_test.cpp: it must leave cleanly, both jobs done, the hand-back
// never run. Usage: test_exit_probe FOLDER (a picture and the markers are written there).
#include <QImage>
#include <QImageReader>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/foundation/main_loop.h"
#include "platform/foundation/serial_queue.h"
#include "platform/qt/application.h"

namespace {
void mark(const std::string& path) { std::ofstream(path) << "done\n"; }
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string folder = argv[1];
  const std::string picture = folder + "/picture.png";
  const int code = platform::qt::runApplication(argc, argv, [&] {
    QImage image(1200, 1200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
    if (!image.save(QString::fromStdString(picture))) std::fprintf(stderr, "cannot write %s\n", picture.c_str());
    auto& queue = platform::SerialQueue::named("showPhoto");
    // Long enough that the quit below comes while it decodes.
    queue.async([picture, folder] {
      for (int i = 0; i < 25; ++i) {
        QImageReader reader(QString::fromStdString(picture));
        if (reader.read().isNull()) return;
      }
      mark(folder + "/first-job");
      platform::MainLoop::main().post([folder] { mark(folder + "/hand-back"); });
    });
    queue.async([folder] { mark(folder + "/second-job"); });
    platform::qt::quitApplication(0);
  });
  return code;
}
