#include "Toolkit/ZOVPhotoList.h"

#include <string>

#include "Model/PhotoObj.h"
#include "Toolkit/UserAvatarView.h"

using platform::Rect;
using namespace platform::ui;

namespace PhotoListLook {
constexpr Rect kList{0, 0, 272, 75};
constexpr double kColumnWidth = 76;
}  // namespace PhotoListLook
using namespace PhotoListLook;

ZOVPhotoList::ZOVPhotoList() = default;

std::shared_ptr<ZOVPhotoList> ZOVPhotoList::initUid(int uid) {
  auto list = std::make_shared<ZOVPhotoList>();
  list->build(uid);
  return list;
}

void ZOVPhotoList::build(int uid) {
  uid_ = uid;
  if (uid_ <= 0 || tableView_) return;
  tableView_ = std::make_shared<HorizontalTableView>(kList);
  tableView_->setBackgroundColor(platform::Color::clear());
  tableView_->setDelegate(weakAs<HorizontalTableViewDelegate>());
  tableView_->setDataSource(weakAs<HorizontalTableViewDataSource>());
  addSubview(tableView_);  // makes the inner table
  // Taps belong to the pictures' own buttons, not to the rows.
  tableView_->contentTV()->setAllowsSelection(false);
  commentArray_.emplace();
}

void ZOVPhotoList::reloadTableview(const std::shared_ptr<PhotoObj>& photo) {
  if (!commentArray_) return;
  if (photo) commentArray_->push_back(photo);
  if (tableView_) tableView_->reloadData();
}

void ZOVPhotoList::finishGetPhotoList(const Pictures& pictures) {
  if (pictures.empty()) {
    if (tableView_) tableView_->setHidden(true);
    return;
  }
  commentArray_ = pictures;
  if (!tableView_) return;
  tableView_->setHidden(false);
  tableView_->reloadData();
}

int ZOVPhotoList::tableViewNumberOfColumnsInSection(HorizontalTableView&, int) {
  return commentArray_ ? static_cast<int>(commentArray_->size()) : 0;
}

std::shared_ptr<TableViewCell> ZOVPhotoList::tableViewCellForColumnAtIndexPath(HorizontalTableView& table,
                                                                               IndexPath path) {
  // One identifier per position: a cell is only ever reused for the same column.
  const std::string identifier = "Cell" + std::to_string(path.row);
  auto cell = std::dynamic_pointer_cast<UserAvatarView>(table.dequeueReusableCellWithIdentifier(identifier));
  if (!cell) cell = UserAvatarView::initWithStyle(TableViewCellStyle::Default, identifier);
  cell->setPhotoType(UserAvatarView::WithDeleteMark);
  std::shared_ptr<PhotoObj> photo;
  if (commentArray_ && path.row >= 0 && static_cast<std::size_t>(path.row) < commentArray_->size())
    photo = (*commentArray_)[static_cast<std::size_t>(path.row)];
  cell->setPhoto1(photo);
  return cell;
}

std::optional<double> ZOVPhotoList::tableViewWidthForColumnAtIndexPath(HorizontalTableView&, IndexPath) {
  return kColumnWidth;
}
