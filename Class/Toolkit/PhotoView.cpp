#include "Toolkit/PhotoView.h"

#include <filesystem>
#include <utility>

#include "Core/LocalFileManager.h"
#include "Core/Utility.h"
#include "Model/PhotoObj.h"
#include "Toolkit/PhotoDownloadCenter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/serial_queue.h"
#include "platform/foundation/text.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"

using platform::Image;
using platform::Rect;
using platform::Size;

namespace {
constexpr double kSpinnerSide = 20;

// What a look-up in the cache found: the image, or whether a file was there at all.
struct Found {
  Image image;
  bool fileExists = false;
};

Found readImage(const std::string& path) {
  Found found;
  found.image = Image::fromFile(path);
  std::error_code ec;
  found.fileExists = !path.empty() && std::filesystem::exists(path, ec);
  return found;
}

platform::SerialQueue& showPhotoQueue() { return platform::SerialQueue::named("showPhoto"); }
}  // namespace

PhotoView::PhotoView(const Rect& frame) : View(frame) {}

PhotoView::~PhotoView() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<PhotoView> PhotoView::makeView(const std::string& prefix, const std::string& placeholder) {
  auto view = std::make_shared<PhotoView>(Rect{});
  view->notifyPrefix_ = prefix;
  view->imgPlaceHolder_ = placeholder;
  view->needSpinner_ = true;
  return view;
}

std::shared_ptr<PhotoView> PhotoView::userAvatarView() { return makeView("userAvatar", "48x48"); }
std::shared_ptr<PhotoView> PhotoView::episodePreviewView() { return makeView("episode", ""); }
std::shared_ptr<PhotoView> PhotoView::coverView() { return makeView("cover", "userbj.png"); }
std::shared_ptr<PhotoView> PhotoView::photoView() { return makeView("photo", ""); }
std::shared_ptr<PhotoView> PhotoView::giftView() { return makeView("gift", ""); }
std::shared_ptr<PhotoView> PhotoView::viewForChatImgageAvatar(bool) { return makeView("chat_", ""); }

std::shared_ptr<PhotoView> PhotoView::shared() { return std::static_pointer_cast<PhotoView>(shared_from_this()); }

void PhotoView::didMoveToSuperview() {
  if (!superview()) return;
  using namespace platform::ui;
  // Built once: a view moved to another parent keeps its one image view, button and
  // spinner.
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>(bounds());
    imageView_->setBackgroundColor(platform::Color::clear());
    imageView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    imageView_->setAutoresizesSubviews(true);
    imageView_->setImage(shownImage_);
    addSubview(imageView_);
  }
  if (needButton_ && !actionButton_) {
    actionButton_ = std::make_shared<Button>(bounds());
    actionButton_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    std::weak_ptr<PhotoView> weak = shared();
    actionButton_->addTarget(
        weak,
        [weak](Control&) {
          if (auto view = weak.lock()) view->action();
        },
        ControlEvent::TouchUpInside);
    addSubview(actionButton_);
  }
  if (needSpinner_ && !spinner_) {
    const Size screen = Device::current().screenSize();
    const double w = frame().size.width != 0 ? frame().size.width : screen.width;
    const double h = frame().size.height != 0 ? frame().size.height : screen.height;
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    spinner_->setFrame({(w - kSpinnerSide) / 2, (h - kSpinnerSide) / 2, kSpinnerSide, kSpinnerSide});
    addSubview(spinner_);
    // It turns only while a picture is on its way, not over one already shown.
    if (loading_) spinner_->startAnimating();
  }
}

void PhotoView::startSpinner() {
  loading_ = true;
  if (spinner_) spinner_->startAnimating();
}

void PhotoView::stopSpinner() {
  loading_ = false;
  if (spinner_) spinner_->stopAnimating();
}

void PhotoView::stopWaiting() {
  announced_ = false;
  askWhenUnannounced_ = false;
  if (!waiting_) return;
  waiting_ = false;
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void PhotoView::setPhoto11(const std::shared_ptr<PhotoObj>& photo) {
  if (photo == photoObj_) return;
  stopWaiting();  // an announcement for the previous picture is no longer of interest
  startSpinner();
  photoObj_ = photo;

  if (photo && Utility::isLegalString(photo->imgName())) {
    const Image image = Image::named(photo->imgName());
    shownSize_ = image.size();
    showImage(image);
    stopSpinner();
    return;
  }
  shownSize_ = Size{0, 0};
  showImage(Image::named(imgPlaceHolder_));
  if (!photo) return;

  // Listening starts before the cache is read: a download that ends while the read runs
  // (started by another view) must not make this view start a second one.
  observeCentre();
  // The file is chosen here and only read off the main thread: a look-up that runs late
  // reads where it was asked, and never reaches the app's folders from the queue.
  const std::string fileName = photo->imgFileName();
  const std::string url = photo->imgURL();
  const std::string shareResource = photo->shareResourceName();
  std::string path;
  if (Utility::isLegalString(fileName) && !Utility::isLegalString(url)) {
    path = LocalFileManager::manager()->pathForImageFile(fileName);  // taken here, not uploaded yet
  } else if (Utility::isLegalString(shareResource) && !Utility::isLegalString(url)) {
    path = shareResource;
  } else {
    path = LocalFileManager::manager()->pathForImageFile(url);
  }
  std::weak_ptr<PhotoView> weak = shared();
  showPhotoQueue().async<Found>(
      [path]() { return readImage(path); },
      weak,
      [weak, photo](Found found) {
        auto view = weak.lock();
        // A late answer for a picture this view no longer shows is dropped.
        if (!view || view->photoObj_ != photo) return;
        if (!found.image.isNull()) {
          view->stopWaiting();
          view->showFound(found.image);
        } else if (view->announced_) {
          view->askWhenUnannounced_ = true;  // the announcement's own read decides
        } else {
          view->askCentre(photo);
        }
      });
}

void PhotoView::observeCentre() {
  if (waiting_) return;
  waiting_ = true;
  std::weak_ptr<PhotoView> weak = shared();
  platform::NotificationCenter::defaultCenter().addObserver(
      weak, PhotoDownloadCenter::finishPhotoDownloadName(notifyPrefix_), [weak](const platform::Notification& n) {
        if (auto view = weak.lock()) view->checkImage(n);
      });
}

void PhotoView::askCentre(const std::shared_ptr<PhotoObj>& photo) {
  observeCentre();
  platform::NotificationCenter::defaultCenter().post(PhotoDownloadCenter::photoDownloadName(notifyPrefix_), photo);
}

void PhotoView::checkImage(const platform::Notification& notification) {
  const auto* poid = std::any_cast<std::string>(&notification.object);
  if (!poid || !photoObj_ || *poid != photoObj_->poid()) return;  // another picture
  announced_ = true;
  stopSpinner();
  auto photo = photoObj_;
  const std::string path = LocalFileManager::manager()->pathForImageFile(photo->imgURL());
  std::weak_ptr<PhotoView> weak = shared();
  showPhotoQueue().async<Found>(
      [path]() { return readImage(path); }, weak,
      [weak, photo](Found found) {
        auto view = weak.lock();
        if (!view || view->photoObj_ != photo) return;
        if (found.image.isNull() && !found.fileExists) {
          // The announcement was for another file of this id; this one is still coming.
          view->startSpinner();
          view->announced_ = false;
          if (std::exchange(view->askWhenUnannounced_, false)) view->askCentre(photo);
          return;
        }
        view->stopWaiting();
        if (!found.image.isNull()) view->showFound(found.image);
      });
}

void PhotoView::showFound(const Image& image) {
  stopSpinner();
  shownSize_ = image.size();
  showImage(image);
}

void PhotoView::showImage(const Image& image) {
  shownImage_ = image;
  if (!imageView_) return;  // shown once the view is placed
  imageView_->setImage(image);
  if (!isZip_ || shownSize_.width <= 0 || shownSize_.height <= 0) return;

  const Rect before = imageView_->frame();
  platform::Log::debug(platform::text::formatDouble(before.size.height));
  const double width = before.size.width;
  const double height = width * shownSize_.height / shownSize_.width;
  const Size screen = platform::ui::Device::current().screenSize();
  imageView_->setFrame({(screen.width - width) / 2, (screen.height - height) / 2, width, height});
  imageView_->setCenter({screen.width / 2, screen.height / 2});
  platform::Log::debug(platform::text::formatDouble(height));
  if (auto d = delegate_.lock()) d->uploaView(height - before.size.height);
}

void PhotoView::addTarget(std::weak_ptr<platform::Object> target, Action action) {
  target_ = std::move(target);
  action_ = std::move(action);
}

void PhotoView::action() {
  auto target = target_.lock();
  auto handler = action_;
  if (target && handler) handler(shared());
}
