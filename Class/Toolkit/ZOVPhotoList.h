#pragma once
// A strip of attached pictures (a work report's, a customer visit's): one 76-point column
// per picture in a horizontal list of 272 by 75 points; a tap on a picture opens it full
// screen. The owner reads and changes `commentArray` directly and reloads.
// In editing mode (off unless the owner turns it on) an add tile follows the pictures and
// asks the delegate for a new picture, and a tap on a picture removes it.
#include <memory>
#include <optional>
#include <vector>

#include "Toolkit/HorizontalTableView.h"
#include "platform/foundation/construction_key.h"

class PhotoObj;

// What the screens that edit attached pictures hear, in editing mode only.
class showChoosePictureMenuDelegate {
 public:
  virtual ~showChoosePictureMenuDelegate() = default;
  // The user wants to add a picture; false when not answered.
  virtual bool showChoosePictureMenu() { return false; }
  // The picture at `index` was just removed from `commentArray`.
  virtual void deleteImage(int index) {}
};

namespace platform::ui {
class Button;
}

class ZOVPhotoList : public platform::ui::View,
                     public HorizontalTableViewDataSource,
                     public HorizontalTableViewDelegate {
 public:
  using Pictures = std::vector<std::shared_ptr<PhotoObj>>;

  // Builds the strip for the owner `uid`; an id of 0 or less builds nothing (no list, no
  // picture array).
  static std::shared_ptr<ZOVPhotoList> initUid(int uid);
  explicit ZOVPhotoList(platform::ConstructionKey<ZOVPhotoList>);

  int uid() const { return uid_; }
  // The pictures shown, in order; none before a strip was built.
  std::optional<Pictures>& commentArray() { return commentArray_; }
  void setCommentArray(std::optional<Pictures> pictures) { commentArray_ = std::move(pictures); }
  std::shared_ptr<showChoosePictureMenuDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<showChoosePictureMenuDelegate> d) { delegate_ = std::move(d); }

  bool isEditing() const { return editing_; }
  // Shows or hides the add tile and switches what a tap on a picture does; reloads.
  void setEditing(bool editing);

  // Appends the picture (when there is one) and reloads.
  void reloadTableview(const std::shared_ptr<PhotoObj>& photo);
  // A non-empty list becomes the pictures and shows; an empty one hides the strip.
  void finishGetPhotoList(const Pictures& pictures);

  // Null for an owner id of 0 or less.
  const std::shared_ptr<HorizontalTableView>& tableView() const { return tableView_; }
  // The add tile's button; null until editing has shown it.
  std::shared_ptr<platform::ui::Button> addButton() const { return addButton_.lock(); }

  int tableViewNumberOfColumnsInSection(HorizontalTableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForColumnAtIndexPath(
      HorizontalTableView& table, platform::ui::IndexPath path) override;
  std::optional<double> tableViewWidthForColumnAtIndexPath(HorizontalTableView& table,
                                                           platform::ui::IndexPath path) override;

 private:
  void build(int uid);
  std::size_t pictureCount() const { return commentArray_ ? commentArray_->size() : 0; }
  std::shared_ptr<platform::ui::TableViewCell> addTile(HorizontalTableView& table);
  void addTileTapped();
  void pictureTapped(const platform::ui::TableViewCell& cell);

  int uid_ = 0;
  std::optional<Pictures> commentArray_;
  std::weak_ptr<showChoosePictureMenuDelegate> delegate_;
  std::shared_ptr<HorizontalTableView> tableView_;
  bool editing_ = false;
  std::weak_ptr<platform::ui::Button> addButton_;
};
