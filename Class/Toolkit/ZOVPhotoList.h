#pragma once
// A strip of attached pictures (a work report's, a customer visit's): one 76-point column
// per picture in a horizontal list of 272 by 75 points; a tap on a picture opens it full
// screen. The owner reads and changes `commentArray` directly and reloads.
#include <memory>
#include <optional>
#include <vector>

#include "Toolkit/HorizontalTableView.h"

class PhotoObj;

// What the screens that edit attached pictures hear. The strip offers neither adding nor
// removing, so it sends neither.
class showChoosePictureMenuDelegate {
 public:
  virtual ~showChoosePictureMenuDelegate() = default;
  // The user wants to add a picture; false when not answered.
  virtual bool showChoosePictureMenu() { return false; }
  // The picture at `index` was just removed from `commentArray`.
  virtual void deleteImage(int index) {}
};

class ZOVPhotoList : public platform::ui::View,
                     public HorizontalTableViewDataSource,
                     public HorizontalTableViewDelegate {
 public:
  using Pictures = std::vector<std::shared_ptr<PhotoObj>>;

  // Builds the strip for the owner `uid`; an id of 0 or less builds nothing (no list, no
  // picture array).
  static std::shared_ptr<ZOVPhotoList> initUid(int uid);
  ZOVPhotoList();

  int uid() const { return uid_; }
  // The pictures shown, in order; none before a strip was built.
  std::optional<Pictures>& commentArray() { return commentArray_; }
  void setCommentArray(std::optional<Pictures> pictures) { commentArray_ = std::move(pictures); }
  std::shared_ptr<showChoosePictureMenuDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<showChoosePictureMenuDelegate> d) { delegate_ = std::move(d); }

  // Appends the picture (when there is one) and reloads.
  void reloadTableview(const std::shared_ptr<PhotoObj>& photo);
  // A non-empty list becomes the pictures and shows; an empty one hides the strip.
  void finishGetPhotoList(const Pictures& pictures);

  // Null for an owner id of 0 or less.
  const std::shared_ptr<HorizontalTableView>& tableView() const { return tableView_; }

  int tableViewNumberOfColumnsInSection(HorizontalTableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForColumnAtIndexPath(
      HorizontalTableView& table, platform::ui::IndexPath path) override;
  std::optional<double> tableViewWidthForColumnAtIndexPath(HorizontalTableView& table,
                                                           platform::ui::IndexPath path) override;

 private:
  void build(int uid);

  int uid_ = 0;
  std::optional<Pictures> commentArray_;
  std::weak_ptr<showChoosePictureMenuDelegate> delegate_;
  std::shared_ptr<HorizontalTableView> tableView_;
};
