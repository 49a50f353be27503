/*
 * Lists the library's albums and opens a grid screen for the chosen one. The factory only stores
 * the picker. viewDidLoad applies the shared look, registers for notifications, adds a back button
 * that cancels the whole picking, and reloads. loadAssetsGroups starts an asynchronous enumeration
 * whose callbacks are tagged with a generation number, and each album that arrives is placed by
 * addAssetsGroup, which reloads the table. The row count and cells read the list through
 * assetsGroups(), which starts the first enumeration on demand. A library change starts the
 * enumeration again.
 */
#include "Toolkit/KZIPCAlbumsController.h"

#include "Toolkit/KZIPCAssetsController.h"
#include "Toolkit/KZIPCLook.h"
#include "platform/foundation/localization.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/text.h"
#include "platform/ui/device.h"

using namespace platform;
using namespace platform::ui;

// Nothing is loaded here; the list is filled on its first read, which the table's reload in
// viewDidLoad triggers.
std::shared_ptr<KZIPCAlbumsController> KZIPCAlbumsController::initWithImagePickerController(
    const std::shared_ptr<KZImagePickerController>& picker) {
  auto screen = std::make_shared<KZIPCAlbumsController>();
  screen->imagePickerController_ = picker;
  return screen;
}

void KZIPCAlbumsController::viewDidLoad() {
  ViewController::viewDidLoad();
  kzipcApplyLook(*this);
  registerForNotifications();
  // The left button goes to the picker's cancel, not to a pop, because this is the picker's first
  // screen.
  navigationItem()->setLeftBarButtonItem(kzipcImageBarItem(KZIPCLook::kBackImage, KZIPCLook::kBackImageHighlighted,
                                                           weak_from_this(), [this] { cancelAction(); }));
  // Sets the title and reloads the table if it exists; asking the table for its row count starts
  // the first enumeration.
  reloadData();
}

void KZIPCAlbumsController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // This screen never shows the toolbar; the grid screen sets its own toolbar when it appears.
  if (auto nav = navigationController()) nav->setToolbarHidden(true, animated);
}

const std::vector<std::shared_ptr<media::AssetsGroup>>& KZIPCAlbumsController::assetsGroups() {
  // The flag is set before loading, so reads that happen during the enumeration (each added album
  // reloads the table) do not start it again.
  if (!loaded_) {
    loaded_ = true;
    loadAssetsGroups();
  }
  return assetsGroups_;
}

void KZIPCAlbumsController::loadAssetsGroups() {
  loaded_ = true;
  assetsGroups_.clear();
  // Each start bumps the generation; callbacks carrying an older value do nothing, so a restart
  // cannot mix old albums into the new list.
  const int generation = ++generation_;
  // Captured weakly: the enumeration does not keep the screen alive, and callbacks that arrive
  // after it is gone return early.
  std::weak_ptr<KZIPCAlbumsController> weak = std::static_pointer_cast<KZIPCAlbumsController>(shared_from_this());
  KZImagePickerController::defaultAssetsLibrary()->enumerateGroupsWithTypes(
      media::AssetsGroupAll, weak,
      [weak, generation](std::shared_ptr<media::AssetsGroup> group) {
        auto self = weak.lock();
        // The end of the enumeration comes as no group.
        if (!self || !group || generation != self->generation_) return;
        self->addAssetsGroup(group);
      },
      [weak, generation](const media::LibraryError& error) {
        auto self = weak.lock();
        if (!self || generation != self->generation_) return;
        // On failure the albums listed so far stay, and the picker is told through didFail.
        Log::debug("A problem occured. Error: " + error.description);
        if (auto picker = self->imagePickerController()) picker->didFail(error);
      });
}

void KZIPCAlbumsController::addAssetsGroup(const std::shared_ptr<media::AssetsGroup>& group) {
  // A list that has an album is loaded: a first read must not start over and drop it.
  loaded_ = true;
  auto picker = imagePickerController();
  const unsigned type = group->type();
  // With saved photos on top, albums A (type below saved photos), S (saved photos) and P (type
  // above) that arrive in that order give [A], then [S, A], then [S, P, A].
  if (!picker || !picker->shouldShowSavedPhotosOnTop()) {
    assetsGroups_.push_back(group);
  } else if (type == media::AssetsGroupSavedPhotos) {
    assetsGroups_.insert(assetsGroups_.begin(), group);
  } else if (type < media::AssetsGroupSavedPhotos) {
    // Library, albums, events, faces: in arrival order.
    assetsGroups_.push_back(group);
  } else {
    // Photo streams come second, after saved photos; with nothing listed yet there is no
    // second place, so the album goes to the end of the (empty) list.
    assetsGroups_.insert(assetsGroups_.begin() + std::min<std::size_t>(1, assetsGroups_.size()), group);
  }
  // Every album reloads the table at once, so rows appear as the albums arrive.
  reloadData();
}

void KZIPCAlbumsController::reloadData() {
  if (tableView_) tableView_->reloadData();
  // The title is set again on each reload, from the localized string or the fallback.
  setTitle(Localization::lookup("KZIPC.Albums", "选择图片"));
  navigationItem()->setTitle(title());
}

void KZIPCAlbumsController::cancelAction() {
  if (auto picker = imagePickerController()) picker->didCancelPickingAssets();
}

void KZIPCAlbumsController::didChangeLibrary() {
  // The restart empties the list at once, and the old albums' late callbacks are dropped by the
  // generation check.
  loadAssetsGroups();
  // The list is empty until the albums come back: rows kept for the old albums would ask,
  // once scrolled into view, for albums past its end.
  reloadData();
}

// --- table ---

int KZIPCAlbumsController::tableViewNumberOfRowsInSection(TableView&, int) {
  // Reading through assetsGroups(), not the field, starts the enumeration on the first call.
  return static_cast<int>(assetsGroups().size());
}

std::shared_ptr<TableViewCell> KZIPCAlbumsController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath path) {
  auto cell = table.dequeueReusableCellWithIdentifier("Cell");
  if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "Cell");
  // at() throws std::out_of_range for a row past the end of the list; the reload that follows each
  // emptying keeps the rows in step with the list.
  const auto& group = assetsGroups().at(static_cast<std::size_t>(path.row));
  // The filter is applied before the name, count and poster are read for the cell.
  group->setAssetsFilter(media::AssetsFilter::AllPhotos);
  cell->textLabel()->setText(group->name());
  cell->detailTextLabel()->setText(text::formatInt(group->numberOfAssets()));
  cell->imageView()->setImage(group->posterImage());
  cell->setAccessoryType(TableViewCellAccessory::DisclosureIndicator);
  return cell;
}

std::optional<double> KZIPCAlbumsController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath) {
  return KZIPCLook::kAlbumRowHeight;
}

void KZIPCAlbumsController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  auto picker = imagePickerController();
  // The row is checked against the list as it is now; a tap on a row whose album was dropped by a
  // restart does nothing.
  if (!picker || path.row < 0 || static_cast<std::size_t>(path.row) >= assetsGroups_.size()) return;
  // The grid gets the same picker and this row's album, and is pushed animated.
  auto grid = KZIPCAssetsController::initWithImagePickerController(picker, assetsGroups_[static_cast<std::size_t>(path.row)]);
  if (auto nav = navigationController()) nav->pushViewController(grid, true);
}
