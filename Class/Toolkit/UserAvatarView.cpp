/*
 * Builds and fills a picture cell for horizontal lists, and the full-screen view that a tap opens.
 * Setting the photo or attaching the cell to a parent both run layOut. layOut creates the picture
 * view and the two mark images once, then passes the photo to the picture view and shows at most
 * one mark, chosen by the photo type. A tap on the picture goes to the cell's tap handler when one
 * is set, and otherwise opens the photo full screen. The full-screen view is a separate picture
 * view added to the key window, and it closes itself through the two static methods without
 * needing any cell.
 */
#include "Toolkit/UserAvatarView.h"

#include "Model/PhotoObj.h"
#include "Toolkit/PhotoView.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"
#include "platform/ui/window.h"

using platform::Color;
using platform::Image;
using platform::Rect;
using namespace platform::ui;

namespace AvatarCellLook {
constexpr Rect kPicture{0, 9, 50, 50};
constexpr Rect kDeleteMark{40, 0, 18, 18};
constexpr Rect kThumbnailMark{0, 20, 48, 48};
constexpr const char* kPlaceholder = "48x48.png";
constexpr const char* kDeleteMarkImage = "deleteBtu.png";
constexpr const char* kThumbnailMarkImage = "thunbnailBtu.png";
// The full-screen picture.
constexpr const char* kFullScreenPlaceholder = "defaultPhotoThum.png";
constexpr Color kFullScreenBackground = Color::black().withAlpha(0.7);
constexpr double kFullScreenDuration = 0.5;
}  // namespace AvatarCellLook
using namespace AvatarCellLook;

// The style is always Default here, because initWithStyle ignores its style argument and forwards
// only the identifier.
UserAvatarView::UserAvatarView(std::string reuseIdentifier)
    : HorizontalTVCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<UserAvatarView> UserAvatarView::initWithStyle(TableViewCellStyle, const std::string& reuseIdentifier) {
  return std::make_shared<UserAvatarView>(reuseIdentifier);
}

// Runs only when the cell is attached; a removal, with a null superview, leaves the cell's parts
// as they are.
void UserAvatarView::didMoveToSuperview() {
  if (superview()) layOut();
}

void UserAvatarView::setPhoto1(const std::shared_ptr<PhotoObj>& photo) {
  photo_ = photo;
  layOut();
}

void UserAvatarView::layOut() {
  setBackgroundColor(Color::clear());
  setSelectionStyle(TableViewCellSelectionStyle::None);
  // The parts are made on the first layout only and reused after that, so repeated setPhoto1 calls
  // or re-attachments add no duplicate subviews.
  if (!pictureView_) {
    pictureView_ = PhotoView::userAvatarView();
    pictureView_->setImgPlaceHolder(kPlaceholder);
    pictureView_->setNeedSpinner(true);
    pictureView_->setNeedButton(true);
    // Placed before it is added, so that its spinner is centred on the picture.
    pictureView_->setFrame(kPicture);
    // Weak, so that the picture view's target closure does not keep its own cell alive.
    std::weak_ptr<UserAvatarView> weak = sharedAs<UserAvatarView>();
    pictureView_->addTarget(weak, [weak](const std::shared_ptr<PhotoView>& tapped) {
      auto cell = weak.lock();
      if (!cell) return;
      if (cell->tapHandler_) {
        auto handler = cell->tapHandler_;  // the handler may reload the list and reuse this cell
        handler(*cell);
      } else {
        cell->imageTapped(tapped);
      }
    });
    contentView()->addSubview(pictureView_);
    deleteMark_ = std::make_shared<ImageView>(kDeleteMark);
    deleteMark_->setImage(Image::named(kDeleteMarkImage));
    contentView()->addSubview(deleteMark_);
    thumbnailMark_ = std::make_shared<ImageView>(kThumbnailMark);
    thumbnailMark_->setImage(Image::named(kThumbnailMarkImage));
    contentView()->addSubview(thumbnailMark_);
  }
  // Runs on every layout, including one with a null photo, which the picture view receives as it
  // is.
  pictureView_->setPhoto11(photo_);
  switch (photoType_) {
    case WithDeleteMark:
    case Plain:
    case WithThumbnailMark:
      pictureView_->setFrame(kPicture);
      // For example, type 2 hides the delete mark and shows the thumbnail mark, and type 1 hides
      // both.
      deleteMark_->setHidden(photoType_ != WithDeleteMark);
      thumbnailMark_->setHidden(photoType_ != WithThumbnailMark);
      break;
    default:
      break;  // another type leaves the cell as it was
  }
}

// A null sender opens nothing.
void UserAvatarView::imageTapped(const std::shared_ptr<PhotoView>& tapped) {
  if (tapped) showFullScreen(tapped->photoObj());
}

std::shared_ptr<PhotoView> UserAvatarView::showFullScreen(const std::shared_ptr<PhotoObj>& photo) {
  auto window = Application::sharedApplication().keyWindow();
  // Without a key window nothing is made, and the caller gets null.
  if (!window) return nullptr;
  const Rect screen = Device::current().screenBounds();
  auto full = PhotoView::userAvatarView();
  full->setImgPlaceHolder(kFullScreenPlaceholder);
  full->setFrame(screen);
  full->setBackgroundColor(kFullScreenBackground);
  full->setNeedButton(true);
  // The full-screen view closes itself: it stays closable whatever became of this cell.
  std::weak_ptr<PhotoView> weakFull = full;
  // The closure takes the tapped view as its argument instead of capturing the full view, so the
  // view does not hold itself alive through its own target.
  full->addTarget(weakFull, [](const std::shared_ptr<PhotoView>& v) { exitFullScreenPictureShow(v); });
  window->addSubview(full);
  View::animate(kFullScreenDuration, [&] { full->setFrame(screen); });
  full->setNeedSpinner(true);
  full->setIsZip(true);
  full->setPhoto11(photo);
  return full;
}

void UserAvatarView::exitFullScreenPictureShow(const std::shared_ptr<PhotoView>& fullScreen) {
  if (!fullScreen) return;
  const Rect screen = Device::current().screenBounds();
  // Shrinks the frame to a zero-size rectangle at the screen's centre over kFullScreenDuration.
  // The completion closure holds its own reference to the view, so the view stays alive until it
  // is removed, whatever the caller does with its pointer.
  View::animate(
      kFullScreenDuration, [&] { fullScreen->setFrame({screen.midX(), screen.midY(), 0, 0}); },
      [fullScreen](bool) { fullScreen->removeFromSuperview(); });
}
