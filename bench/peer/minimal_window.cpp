// The cold-start peer: the least a Qt 6 program does to show a window and paint one frame
// with one text on it.
// It prints "first frame" once that frame is painted and quits, as the client does with
// FIELDSTAFF_EXIT_AFTER_FIRST_FRAME, so that both are timed the same way.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

const auto g_start = std::chrono::steady_clock::now();

class Window : public QRasterWindow {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), height()), QColor(0xef, 0xef, 0xef));
    p.fillRect(QRect(0, 0, width(), 64), QColor(0x2f, 0x86, 0xd0));
    p.setPen(Qt::white);
    p.drawText(QRect(0, 20, width(), 44), Qt::AlignCenter, QStringLiteral("Field staff"));
    p.end();
    if (reported_) return;
    reported_ = true;
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_start).count();
    std::printf("minimal window: first frame %.1f ms after start\n", ms);
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  }

 private:
  bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  Window window;
  window.resize(320, 568);
  window.show();
  return QGuiApplication::exec();
}
