#include "platform/media/movie_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

#include "platform/graphics/painter.h"
#include "platform/qt/qt_graphics.h"
#include "platform/ui/device.h"

namespace platform::media {
namespace MoviePlayerLook {
constexpr Color kBackground = Color::black();
constexpr Color kDoneTint = Color::white();
constexpr Rect kDoneFrame{8, 24, 64, 36};
}  // namespace MoviePlayerLook

namespace {

// Draws the latest picture fitted into its bounds, keeping its proportions.
class FrameView : public ui::View {
 public:
  explicit FrameView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }
  void setFrameImage(Image img) {
    image_ = std::move(img);
    setNeedsDisplay();
  }
  void draw(Painter& painter, const Rect& rect) override {
    if (image_.isNull()) return;
    const Size b = bounds().size, s = image_.size();
    if (s.isEmpty()) return;
    const double k = std::min(b.width / s.width, b.height / s.height);
    painter.drawImage(image_, Rect((b.width - s.width * k) / 2, (b.height - s.height * k) / 2, s.width * k,
                                   s.height * k));
  }

 private:
  Image image_;
};

// An http(s) address is streamed as it stands; anything else is a local file.
QUrl sourceUrl(const std::string& content) {
  const QString text = QString::fromStdString(content);
  if (text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
      text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
    return QUrl(text, QUrl::StrictMode);
  return QUrl::fromLocalFile(text);
}

}  // namespace

struct MoviePlayerViewController::Impl {
  QMediaPlayer player;
  QVideoSink sink;
  std::unique_ptr<QAudioOutput> audio;
};

MoviePlayerViewController::MoviePlayerViewController(std::string contentPath) : path_(std::move(contentPath)) {}

MoviePlayerViewController::~MoviePlayerViewController() {
  if (d_) {
    QObject::disconnect(&d_->sink, nullptr, nullptr, nullptr);
    QObject::disconnect(&d_->player, nullptr, nullptr, nullptr);
    d_->player.stop();
  }
}

void MoviePlayerViewController::viewDidLoad() {
  using namespace MoviePlayerLook;
  auto v = view();
  v->setBackgroundColor(kBackground);
  screen_ = std::make_shared<FrameView>(v->bounds());
  v->addSubview(screen_);
  errorLabel_ = std::make_shared<ui::Label>(Rect(20, v->bounds().size.height / 2 - 20, v->bounds().size.width - 40, 40));
  errorLabel_->setTextColor(Color::gray(0.8));
  errorLabel_->setTextAlignment(TextAlignment::Center);
  errorLabel_->setHidden(true);
  v->addSubview(errorLabel_);
  doneButton_ = std::make_shared<ui::Button>(kDoneFrame);
  doneButton_->setTitle("完成", ui::ControlState::Normal);
  doneButton_->setTitleColor(kDoneTint, ui::ControlState::Normal);
  doneButton_->addTarget(weakAs<const void>(), [this](ui::Control&) { dismissViewControllerAnimated(true); },
                         ui::ControlEvent::TouchUpInside);
  v->addSubview(doneButton_);

  d_ = std::make_unique<Impl>();
  if (!QMediaDevices::audioOutputs().isEmpty()) {
    d_->audio = std::make_unique<QAudioOutput>();
    d_->player.setAudioOutput(d_->audio.get());
  }
  d_->player.setVideoSink(&d_->sink);
  // Frames may arrive on the back end's thread: the queued connection brings them to the
  // main thread, where the view tree lives.
  auto weak = weakAs<MoviePlayerViewController>();
  QObject::connect(
      &d_->sink, &QVideoSink::videoFrameChanged, &d_->sink,
      [weak](const QVideoFrame& frame) {
        auto self = weak.lock();
        if (!self) return;
        QImage img = frame.toImage();
        if (!img.isNull()) self->showFrame(qt::imageFromQImage(std::move(img), 1));
      },
      Qt::QueuedConnection);
  QObject::connect(&d_->player, &QMediaPlayer::mediaStatusChanged, &d_->player, [weak](QMediaPlayer::MediaStatus s) {
    auto self = weak.lock();
    if (self && s == QMediaPlayer::EndOfMedia && self->finished_) self->finished_();
  });
  QObject::connect(&d_->player, &QMediaPlayer::errorOccurred, &d_->player,
                   [weak](QMediaPlayer::Error, const QString& text) {
                     if (auto self = weak.lock()) self->showError(text.isEmpty() ? "无法播放" : text.toStdString());
                   });
  d_->player.setSource(sourceUrl(path_));
}

void MoviePlayerViewController::viewDidAppear(bool animated) {
  if (d_ && error_.empty()) d_->player.play();
}

void MoviePlayerViewController::viewWillDisappear(bool animated) {
  if (d_) d_->player.stop();
}

bool MoviePlayerViewController::isPlaying() const {
  return d_ && d_->player.playbackState() == QMediaPlayer::PlayingState;
}

void MoviePlayerViewController::showFrame(Image frame) {
  frame_ = frame;
  std::static_pointer_cast<FrameView>(screen_)->setFrameImage(std::move(frame));
}

void MoviePlayerViewController::showError(const std::string& text) {
  error_ = text;
  errorLabel_->setText(text);
  errorLabel_->setHidden(false);
}

}  // namespace platform::media
