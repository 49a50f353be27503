/*
 * Shows a customer's followers as a grid of tiles: one per follower, then a trailing add tile.
 * Moving the view into a superview asks its own trace manager for the follower list. finishGetList
 * merges each answer into subCates_ by user id and rebuilds every tile in layoutTiles. The add
 * tile's tap only asks the delegate to pick someone, so new followers also arrive through
 * finishGetList.
 */
#include "Customers/customer_followerView.h"

#include <algorithm>

#include "Model/PhotoObj.h"
#include "Toolkit/NameGrid.h"
#include "Toolkit/PhotoView.h"
#include "platform/graphics/font.h"
#include "platform/ui/label.h"

using platform::Rect;
using namespace platform::ui;
namespace Look = FollowerViewLook;

customer_followerView::customer_followerView(const Rect& frame) : View(frame) {}

void customer_followerView::didMoveToSuperview() {
  // This runs on every move into a superview, not only the first; a removal, with a null
  // superview, asks nothing.
  if (superview()) refreshWaiter();
}

void customer_followerView::refreshWaiter() {
  // The manager is made once and reused, with this view as its delegate.
  if (!manager_) {
    manager_ = std::make_shared<ZOVCustomer_traceManager>();
    manager_->setDelegate(weakAs<ManagerDelegate>());
  }
  manager_->getFollowerList(customerId_);
}

void customer_followerView::finishGetList(const RecordList& list) {
  for (const auto& record : list) {
    auto follower = std::dynamic_pointer_cast<ZOVCustomer_follower>(record);
    if (!follower) continue;
    // Deduplicates by userId: a repeated list adds only unseen followers and keeps first-seen
    // order. Records that are not followers are skipped.
    const bool shown = std::any_of(subCates_.begin(), subCates_.end(),
                                   [&](const auto& f) { return f->userId == follower->userId; });
    if (!shown) subCates_.push_back(std::move(follower));
  }
  answered_ = true;
  layoutTiles();
}

void customer_followerView::addAction() {
  if (auto d = followerViewdelegate()) d->selectFollowerViewController();
}

void customer_followerView::layoutTiles() {
  setBackgroundColor(Look::kBackground);
  // Old tiles leave the view, and all three parallel lists are emptied so they stay index-aligned
  // with the new tiles.
  for (const auto& tile : tiles_) tile->removeFromSuperview();
  tiles_.clear();
  tilePhotos_.clear();
  tileCaptions_.clear();
  const int n = static_cast<int>(subCates_.size());
  // The loop runs n+1 times: indices 0 to n-1 are followers and index n is the add tile, so an
  // empty list still gets one tile. Example: 3 followers give tiles 0-2, the add tile at 3, and a
  // height of heightFor(4).
  for (int i = 0; i <= n; ++i) {
    auto tile = NameGrid::makeTile(i);
    auto photo = PhotoView::userAvatarView();
    photo->setNeedSpinner(false);
    auto picture = std::make_shared<PhotoObj>();
    std::string caption;
    const bool isAdd = i == n;
    if (isAdd) {
      picture->setImgName(Look::kAddPicture);
      caption = Look::kAddCaption;
      photo->setNeedButton(true);
      // The tap handler holds the view weakly, so a tile's button does not keep the view alive,
      // and a tap after it is gone does nothing.
      std::weak_ptr<customer_followerView> self = std::static_pointer_cast<customer_followerView>(shared_from_this());
      photo->addTarget(self, [self](const std::shared_ptr<PhotoView>&) {
        if (auto view = self.lock()) view->addAction();
      });
    } else {
      const auto& follower = subCates_[static_cast<std::size_t>(i)];
      picture->setPoid(std::string(Look::kAvatarIdPrefix) + std::to_string(follower->userId));
      picture->setImgURL(follower->avatar);
      caption = follower->realname;
    }
    photo->setFrame(Look::kAvatar);
    tile->addSubview(photo);
    photo->setPhoto11(picture);
    auto label = NameGrid::makeNameLabel(Look::kCaption.origin.y, caption);
    label->setFrame(Look::kCaption);
    label->setFont(platform::Font::systemFont(Look::kCaptionFontSize));
    label->setTextColor(Look::kCaptionColor);
    tile->addSubview(label);
    addSubview(tile);
    tiles_.push_back(tile);
    tilePhotos_.push_back(photo);
    tileCaptions_.push_back(label);
  }
  Rect f = frame();
  f.size.height = NameGrid::heightFor(n + 1);
  setFrame(f);
}
