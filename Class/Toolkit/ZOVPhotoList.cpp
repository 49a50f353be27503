/*
 * Shows a list of photos as the columns of a horizontal table, acting as that table's data source
 * and delegate. The strip holds an optional picture array, which exists only after a build with a
 * positive uid or after finishGetPhotoList. finishGetPhotoList, reloadTableview and pictureTapped
 * change the array and then reload the table, which asks back for the column count and the cells.
 * In editing mode, one extra column after the pictures holds an add button, and each picture cell
 * gets a tap handler that removes its picture and reports the index to the delegate. Outside
 * editing mode the handler is cleared, so a tap opens the picture full screen.
 */
#include "Toolkit/ZOVPhotoList.h"

#include <string>

#include "Model/PhotoObj.h"
#include "Toolkit/UserAvatarView.h"
#include "platform/graphics/image.h"
#include "platform/ui/button.h"

using platform::Rect;
using namespace platform::ui;

namespace PhotoListLook {
constexpr Rect kList{0, 0, 272, 75};
constexpr double kColumnWidth = 76;
// The add tile of editing mode: where a picture of its column would stand.
constexpr Rect kAddTile{0, 9, 50, 50};
constexpr const char* kAddTileImage = "addPhotoTile";
constexpr const char* kAddTileImagePressed = "addPhotoTile_over";
constexpr const char* kAddTileIdentifier = "AddTile";
}  // namespace PhotoListLook
using namespace PhotoListLook;

ZOVPhotoList::ZOVPhotoList(platform::ConstructionKey<ZOVPhotoList>) {}

std::shared_ptr<ZOVPhotoList> ZOVPhotoList::initUid(int uid) {
  auto list = std::make_shared<ZOVPhotoList>(platform::ConstructionKey<ZOVPhotoList>{});
  list->build(uid);
  return list;
}

void ZOVPhotoList::build(int uid) {
  uid_ = uid;
  // A second build, once a table exists, only updates the uid. An id of 0 or less leaves both the
  // table and the array unset, so reloadTableview drops its photo until finishGetPhotoList
  // supplies pictures.
  if (uid_ <= 0 || tableView_) return;
  tableView_ = std::make_shared<HorizontalTableView>(kList);
  tableView_->setBackgroundColor(platform::Color::clear());
  tableView_->setDelegate(weakAs<HorizontalTableViewDelegate>());
  tableView_->setDataSource(weakAs<HorizontalTableViewDataSource>());
  addSubview(tableView_);  // makes the inner table
  // Taps belong to the pictures' own buttons, not to the rows.
  tableView_->contentTV()->setAllowsSelection(false);
  // The array is present but empty from here on, which is what allows reloadTableview to append to
  // it.
  commentArray_.emplace();
}

void ZOVPhotoList::setEditing(bool editing) {
  editing_ = editing;
  if (tableView_) tableView_->reloadData();
}

void ZOVPhotoList::reloadTableview(const std::shared_ptr<PhotoObj>& photo) {
  // Without an array the photo is dropped, not stored.
  if (!commentArray_) return;
  if (photo) commentArray_->push_back(photo);
  if (tableView_) tableView_->reloadData();
}

void ZOVPhotoList::finishGetPhotoList(const Pictures& pictures) {
  // An empty list keeps the previous pictures in the array and only hides the table.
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
  if (!commentArray_) return 0;
  // For example, 3 pictures give 3 columns, or 4 in editing mode, where the last column is the add
  // tile.
  return static_cast<int>(commentArray_->size()) + (editing_ ? 1 : 0);
}

std::shared_ptr<TableViewCell> ZOVPhotoList::tableViewCellForColumnAtIndexPath(HorizontalTableView& table,
                                                                               IndexPath path) {
  // The add tile sits at the index just past the last picture.
  if (editing_ && path.row == static_cast<int>(pictureCount())) return addTile(table);
  // One identifier per position: a cell is only ever reused for the same column.
  const std::string identifier = "Cell" + std::to_string(path.row);
  auto cell = std::dynamic_pointer_cast<UserAvatarView>(table.dequeueReusableCellWithIdentifier(identifier));
  if (!cell) cell = UserAvatarView::initWithStyle(TableViewCellStyle::Default, identifier);
  cell->setPhotoType(UserAvatarView::WithDeleteMark);
  if (editing_) {
    std::weak_ptr<ZOVPhotoList> weak = sharedAs<ZOVPhotoList>();
    cell->setTapHandler([weak](UserAvatarView& tapped) {
      if (auto strip = weak.lock()) strip->pictureTapped(tapped);
    });
  } else {
    cell->setTapHandler(nullptr);
  }
  std::shared_ptr<PhotoObj> photo;
  // A row outside the array gets a null photo instead of reading past the end.
  if (commentArray_ && path.row >= 0 && static_cast<std::size_t>(path.row) < commentArray_->size())
    photo = (*commentArray_)[static_cast<std::size_t>(path.row)];
  cell->setPhoto1(photo);
  return cell;
}

std::optional<double> ZOVPhotoList::tableViewWidthForColumnAtIndexPath(HorizontalTableView&, IndexPath) {
  return kColumnWidth;
}

// A reused add tile is returned as it was first built; addButton_ refers only to the button of the
// most recently created tile.
std::shared_ptr<TableViewCell> ZOVPhotoList::addTile(HorizontalTableView& table) {
  auto cell = std::dynamic_pointer_cast<HorizontalTVCell>(table.dequeueReusableCellWithIdentifier(kAddTileIdentifier));
  if (cell) return cell;
  cell = std::make_shared<HorizontalTVCell>(TableViewCellStyle::Default, kAddTileIdentifier);
  cell->setBackgroundColor(platform::Color::clear());
  cell->setSelectionStyle(TableViewCellSelectionStyle::None);
  auto button = std::make_shared<Button>(kAddTile);
  button->setImage(platform::Image::named(kAddTileImage), ControlState::Normal);
  button->setImage(platform::Image::named(kAddTileImagePressed), ControlState::Highlighted);
  std::weak_ptr<ZOVPhotoList> weak = sharedAs<ZOVPhotoList>();
  button->addTarget(weak, [weak](Control&) {
    if (auto strip = weak.lock()) strip->addTileTapped();
  }, ControlEvent::TouchUpInside);
  cell->contentView()->addSubview(button);
  addButton_ = button;
  return cell;
}

void ZOVPhotoList::addTileTapped() {
  if (auto d = delegate()) d->showChoosePictureMenu();
}

void ZOVPhotoList::pictureTapped(const TableViewCell& cell) {
  // Only editing mode removes pictures. The row comes from the table's own index for this cell,
  // because cells are reused by position.
  if (!editing_ || !commentArray_ || !tableView_) return;
  const auto path = tableView_->contentTV()->indexPathForCell(cell);
  if (!path || path->row < 0 || static_cast<std::size_t>(path->row) >= commentArray_->size()) return;
  const int index = path->row;
  // Keeps the strip alive through the erase, the reload and the delegate call. The delegate hears
  // the index only after the picture has been removed and the table reloaded.
  auto keep = shared_from_this();
  commentArray_->erase(commentArray_->begin() + index);
  tableView_->reloadData();
  if (auto d = delegate()) d->deleteImage(index);
}
