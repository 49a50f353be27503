/*
 * Builds the movie screen on load: a FrameView that paints each picture, a hidden error label and
 * a done button that dismisses the screen, then a player from the multimedia module whose events
 * come back through weak references. Pictures reach showFrame, which keeps the latest one and
 * hands it to the FrameView; failures reach showError, which keeps the text and shows the label.
 * Playback starts in viewDidAppear only when a player exists and no error was recorded, and stops
 * in viewWillDisappear. The scaling mode lives on the controller and is copied to the FrameView,
 * whose drawing asks pictureRect where the picture goes.
 */
#include "platform/media/movie_player.h"

#include <algorithm>

#include "platform/graphics/painter.h"
#include "platform/media/multimedia_module.h"
#include "platform/ui/device.h"

namespace platform::media {
namespace MoviePlayerLook {
constexpr Color kBackground = Color::black();
constexpr Color kDoneTint = Color::white();
constexpr Rect kDoneFrame{8, 24, 64, 36};
}  // namespace MoviePlayerLook

namespace {

// Draws the latest picture in its bounds by the scaling mode; what a filled picture has
// beyond the bounds is cut off.
class FrameView : public ui::View {
 public:
  explicit FrameView(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    // The frame view takes no touches, and clipping to its bounds is what cuts off the overflow of
    // an aspect-filled picture.
    setClipsToBounds(true);
    // The screen may still change its size after loading (the status bar going away).
    setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  }
  void setFrameImage(Image img) {
    image_ = std::move(img);
    setNeedsDisplay();
  }
  void setMode(MovieScalingMode mode) {
    mode_ = mode;
    setNeedsDisplay();
  }
  void draw(Painter& painter, const Rect& rect) override {
    // Before the first picture, or for an empty one, nothing is painted and the black background
    // of the controller's view shows.
    if (image_.isNull() || image_.size().isEmpty()) return;
    painter.save();
    painter.clipTo(bounds());
    painter.drawImage(image_, MoviePlayerViewController::pictureRect(image_.size(), bounds(), mode_));
    painter.restore();
  }

 private:
  Image image_;
  MovieScalingMode mode_ = MovieScalingMode::AspectFit;
};

}  // namespace

struct MoviePlayerViewController::Impl {
  std::unique_ptr<multimedia::Player> player;
};

MoviePlayerViewController::MoviePlayerViewController(std::string contentPath) : path_(std::move(contentPath)) {}

MoviePlayerViewController::~MoviePlayerViewController() = default;

void MoviePlayerViewController::viewDidLoad() {
  using namespace MoviePlayerLook;
  auto v = view();
  v->setBackgroundColor(kBackground);
  auto frameView = std::make_shared<FrameView>(v->bounds());
  // The mode is copied here because setScalingMode may have run before the view loaded, when
  // screen_ was still null and the cast found nothing to update.
  frameView->setMode(scalingMode_);
  screen_ = frameView;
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

  // Impl is made even when the module cannot be opened, so a non-null d_ does not mean there is a
  // player; every later use checks both.
  d_ = std::make_unique<Impl>();
  // Qt Multimedia comes with the first movie played (why it could not is in the log).
  const auto* devices = multimedia::devices();
  if (!devices) {
    showError("无法播放");
    return;
  }
  // The events hold only a weak reference, so a callback that arrives after the controller is gone
  // does nothing.
  auto weak = weakAs<MoviePlayerViewController>();
  multimedia::PlayerEvents events;
  events.picture = [weak](multimedia::Picture picture) {
    // Scale 1 gives one image pixel per point.
    if (auto self = weak.lock()) self->showFrame(multimedia::imageOf(picture, 1));
  };
  events.ended = [weak] {
    auto self = weak.lock();
    if (self && self->finished_) self->finished_();
  };
  events.failed = [weak](const std::string& text) {
    if (auto self = weak.lock()) self->showError(text.empty() ? "无法播放" : text);
  };
  d_->player = devices->openPlayer(path_, std::move(events));
}

void MoviePlayerViewController::viewDidAppear(bool animated) {
  // A player that reported an error is not started again when the screen reappears.
  if (d_ && d_->player && error_.empty()) d_->player->play();
}

void MoviePlayerViewController::viewWillDisappear(bool animated) {
  if (d_ && d_->player) d_->player->stop();
}

// Example: a 1920x1080 picture in 320x480 bounds gives kx = 1/6 and ky = 0.444; fit takes 1/6, a
// 320x180 picture at y = 150; fill takes 0.444, an 853.3x480 picture starting at x = -266.7, past
// both edges.
Rect MoviePlayerViewController::pictureRect(const Size& picture, const Rect& bounds, MovieScalingMode mode) {
  // An empty picture size would divide by zero, so the bounds are returned unchanged.
  if (picture.isEmpty()) return bounds;
  const double kx = bounds.width() / picture.width, ky = bounds.height() / picture.height;
  const double k = mode == MovieScalingMode::AspectFill ? std::max(kx, ky) : std::min(kx, ky);
  const double w = picture.width * k, h = picture.height * k;
  return Rect(bounds.x() + (bounds.width() - w) / 2, bounds.y() + (bounds.height() - h) / 2, w, h);
}

void MoviePlayerViewController::setScalingMode(MovieScalingMode mode) {
  scalingMode_ = mode;
  if (auto frameView = std::dynamic_pointer_cast<FrameView>(screen_)) frameView->setMode(mode);
}

bool MoviePlayerViewController::isPlaying() const {
  return d_ && d_->player && d_->player->isPlaying();
}

void MoviePlayerViewController::showFrame(Image frame) {
  frame_ = frame;
  // Only the player's events call this, and they exist only after viewDidLoad has set screen_ to a
  // FrameView, which the unchecked cast relies on.
  std::static_pointer_cast<FrameView>(screen_)->setFrameImage(std::move(frame));
}

void MoviePlayerViewController::showError(const std::string& text) {
  error_ = text;
  errorLabel_->setText(text);
  errorLabel_->setHidden(false);
}

}  // namespace platform::media
