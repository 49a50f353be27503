#pragma once
// A customer's joint followers as a grid of avatar tiles, four to a row, ending with a tile
// that adds one. A view the customer detail embeds as its third tab: it asks for the
// followers itself, through a client of its own, when it is first placed on screen; the
// add tile asks the detail to pick a colleague, and the detail hands the added follower
// back through finishGetList. The grid shows no failure: a list that did not come leaves
// it empty, without even the add tile, until a list arrives.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Customers/ZOVCustomer_follower.h"
#include "Customers/ZOVCustomer_traceManager.h"
#include "Toolkit/Palette.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/view.h"

class PhotoView;
namespace platform::ui {
class Label;
}

namespace FollowerViewLook {
// The tiles (80 x 70, four to a row) and the grid's height are the people grid's
// (Toolkit/NameGrid.h), so both grids of people line up alike.
// The avatar centred in the tile's width, close to its top.
constexpr platform::Rect kAvatar{20, 5, 40, 40};
// The name under the avatar, across the whole tile.
constexpr platform::Rect kCaption{0, 50, 80, 12};
constexpr double kCaptionFontSize = 12;
constexpr platform::Color kCaptionColor = Palette::kTileCaption;
constexpr platform::Color kBackground = platform::Color::white();
// The add tile's picture (a plus on a light square) and caption.
constexpr const char* kAddPicture = "Add_pic.png";
constexpr const char* kAddCaption = "添加";
// Avatars are cached under "Staff" and the person's user id, as everywhere else.
constexpr const char* kAvatarIdPrefix = "Staff";
}  // namespace FollowerViewLook

// What the grid asks of the detail; optional.
class customer_followerViewDelegate {
 public:
  virtual ~customer_followerViewDelegate() = default;
  // The add tile was tapped: let the person pick a colleague to follow the customer.
  virtual void selectFollowerViewController() {}
};

class customer_followerView : public platform::ui::View, public ZOVCustomer_traceManagerDelegate {
 public:
  explicit customer_followerView(const platform::Rect& frame);

  std::int32_t customerId() const { return customerId_; }
  void setCustomerId(std::int32_t id) { customerId_ = id; }
  std::shared_ptr<customer_followerViewDelegate> followerViewdelegate() const { return delegate_.lock(); }
  void setFollowerViewdelegate(std::weak_ptr<customer_followerViewDelegate> d) { delegate_ = std::move(d); }

  // Asks for the customer's followers.
  void refreshWaiter();
  // Asks again after an add the server confirmed without naming the follower: whoever is
  // new in the answer joins the grid before the add tile.
  void reloadFollowers() { refreshWaiter(); }

  // Followers to show: the view's own list, or the one the detail added. They join the
  // grid after those shown, in order; someone already shown is not shown twice (a list
  // asked again holds everyone).
  void finishGetList(const RecordList& list) override;
  // The add tile's tap.
  void addAction();

  // ---- State
  const std::vector<std::shared_ptr<ZOVCustomer_follower>>& subCates() const { return subCates_; }
  // The tiles' pictures, the add tile's last; empty before the first answer.
  const std::vector<std::shared_ptr<PhotoView>>& tilePhotos() const { return tilePhotos_; }
  const std::vector<std::shared_ptr<platform::ui::Label>>& tileCaptions() const { return tileCaptions_; }
  const std::shared_ptr<ZOVCustomer_traceManager>& traceManager() const { return manager_; }

 protected:
  void didMoveToSuperview() override;

 private:
  void layoutTiles();

  std::int32_t customerId_ = 0;
  std::weak_ptr<customer_followerViewDelegate> delegate_;
  std::vector<std::shared_ptr<ZOVCustomer_follower>> subCates_;
  bool answered_ = false;  // a list has come: the grid (with its add tile) is shown
  std::vector<std::shared_ptr<platform::ui::View>> tiles_;
  std::vector<std::shared_ptr<PhotoView>> tilePhotos_;
  std::vector<std::shared_ptr<platform::ui::Label>> tileCaptions_;
  std::shared_ptr<ZOVCustomer_traceManager> manager_;
};
