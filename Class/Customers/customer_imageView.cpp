/*
 * Lays out one visit's photos as a grid of tappable thumbnails and sizes itself to fit.
 * setSubCates stores the ids and rebuilds at once, and moving into a superview rebuilds again.
 * Each rebuild drops the old tiles, places one tile per id by column and row, and sets the frame
 * height from heightFor. A tap goes to imageTapped, which opens that picture full screen.
 */
#include "Customers/customer_imageView.h"

#include "Customers/CustomerVisitsLook.h"
#include "Model/PhotoObj.h"
#include "Toolkit/PhotoView.h"
#include "Toolkit/UserAvatarView.h"
#include "platform/graphics/image.h"

using namespace platform;
using namespace platform::ui;
namespace Look = VisitListLook;

customer_imageView::customer_imageView(const Rect& frame) : View(frame) {}

double customer_imageView::heightFor(std::size_t count) {
  // Rounds up to whole rows. With kGridColumns of 4, five photos give (5+3)/4 = 2 rows. Zero
  // photos give no rows, leaving only kGridBottom.
  const auto rows = (count + Look::kGridColumns - 1) / Look::kGridColumns;
  return static_cast<double>(rows) * Look::kGridRowHeight + Look::kGridBottom;
}

void customer_imageView::setSubCates(std::vector<std::string> ids) {
  subCates_ = std::move(ids);
  layOut();
}

void customer_imageView::didMoveToSuperview() {
  if (superview()) layOut();
}

void customer_imageView::layOut() {
  for (const auto& tile : tiles_) tile->removeFromSuperview();
  tiles_.clear();
  pictures_.clear();
  setBackgroundPattern(Image::named(Look::kGridPattern));

  std::weak_ptr<customer_imageView> weak = sharedAs<customer_imageView>();
  for (std::size_t i = 0; i < subCates_.size(); ++i) {
    // Index i sits at column i mod kGridColumns and row i div kGridColumns. With 4 columns, index
    // 5 is column 1 of row 1, at x = kTileStep and y = kGridRowHeight.
    const double column = static_cast<double>(i % Look::kGridColumns);
    const double row = static_cast<double>(i / Look::kGridColumns);
    auto tile = std::make_shared<View>(
        Rect{column * Look::kTileStep, row * Look::kGridRowHeight, Look::kTile.width, Look::kTile.height});
    tile->setBackgroundColor(Color::clear());

    auto photo = std::make_shared<PhotoObj>();
    // The id serves directly as the image URL, and with the "smallImg" prefix as the picture's id.
    photo->setPoid("smallImg" + subCates_[i]);
    photo->setImgURL(subCates_[i]);
    auto picture = PhotoView::userAvatarView();
    picture->setNeedSpinner(false);
    picture->setNeedButton(true);
    picture->setFrame(Look::kTilePicture);
    // The grid is captured weakly; a tap after the grid is freed does nothing.
    picture->addTarget(weak, [weak](const std::shared_ptr<PhotoView>& tapped) {
      if (auto grid = weak.lock()) grid->imageTapped(tapped);
    });
    tile->addSubview(picture);
    picture->setPhoto11(photo);
    addSubview(tile);
    tiles_.push_back(tile);
    pictures_.push_back(picture);
  }
  Rect f = frame();
  f.size.height = heightFor(subCates_.size());
  setFrame(f);
}

void customer_imageView::imageTapped(const std::shared_ptr<PhotoView>& tapped) {
  // A null picture is ignored.
  if (tapped) UserAvatarView::showFullScreen(tapped->photoObj());
}

void customer_imageView::exitFullScreenPictureShow(const std::shared_ptr<PhotoView>& fullScreen) {
  UserAvatarView::exitFullScreenPictureShow(fullScreen);
}
