/*
 * Shows one album's photos as a grid of table rows, lets the user mark them, and hands the marked
 * ones to the picker. The factory sets the album, picker, title and toolbar, then loadAssets. The
 * asynchronous callback of loadAssets builds one grid item per photo (only located ones if the
 * picker asks), reverses their order, and reloads. Items ask whether a mark is allowed and report
 * changes through the delegate methods, which keep the done button and the prompt up to date; the
 * mark count itself is a process-wide counter in KZIPCGridItem that is zeroed whenever this screen
 * appears. Done hands the marked assets over, back pops, and a library change pops to the root
 * screen.
 */
#include "Toolkit/KZIPCAssetsController.h"

#include <algorithm>
#include <cstdio>

#include "Toolkit/KZIPCLook.h"
#include "platform/foundation/localization.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/control.h"
#include "platform/ui/device.h"

using namespace platform;
using namespace platform::ui;

std::shared_ptr<KZIPCAssetsController> KZIPCAssetsController::initWithImagePickerController(
    const std::shared_ptr<KZImagePickerController>& picker, const std::shared_ptr<media::AssetsGroup>& group) {
  auto screen = std::make_shared<KZIPCAssetsController>();
  screen->assets_.clear();
  // The album first, while the screen has no picker yet: its rows are none until the
  // photos are in.
  screen->setAssetsGroup(group);
  screen->imagePickerController_ = picker;
  screen->setTitle("选择图片");
  screen->navigationItem()->setTitle(screen->title());
  // Rows cannot be selected; marking goes through each item's own tap recogniser.
  screen->tableView_->setAllowsSelection(false);
  screen->tableView_->setSeparatorStyle(TableViewSeparatorStyle::None);
  // The toolbar needs the picker, so it is built after the picker is stored; without a picker it
  // is left empty.
  screen->setupToolbarItems();
  // The grid stays empty and isLoaded stays false until the enumeration's callback runs.
  screen->loadAssets();
  return screen;
}

void KZIPCAssetsController::viewDidLoad() {
  ViewController::viewDidLoad();
  view()->setBackgroundColor(KZIPCLook::kBackground);
  registerForNotifications();
  navigationItem()->setLeftBarButtonItem(kzipcImageBarItem(KZIPCLook::kBackImage, KZIPCLook::kBackImageHighlighted,
                                                           weak_from_this(), [this] { back(); }));
  navigationItem()->setRightBarButtonItem(kzipcImageBarItem(KZIPCLook::kDoneImage, KZIPCLook::kDoneImageHighlighted,
                                                            weak_from_this(), [this] { doneAction(); }));
}

void KZIPCAssetsController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // Zeroes the process-wide mark counter kept by the grid items each time this screen appears.
  KZIPCGridItem::resetNumberOfSelections();
  // The photos may be in before the screen is pushed; the toolbar follows it either way.
  if (auto nav = navigationController()) nav->setToolbarHidden(toolbarHidden(), animated);
}

void KZIPCAssetsController::setAssetsGroup(const std::shared_ptr<media::AssetsGroup>& group) {
  // The same album does nothing, so its filter is not set again and no reload is done.
  if (group == assetsGroup_) return;
  assetsGroup_ = group;
  if (assetsGroup_) assetsGroup_->setAssetsFilter(media::AssetsFilter::AllPhotos);
  reloadData();
}

KZAssetList KZIPCAssetsController::selectedAssets() const {
  KZAssetList out;
  // The order of assets_ is kept, so the assets come out in grid order.
  for (const auto& item : assets_)
    if (item->selected()) out.push_back(item->asset());
  return out;
}

void KZIPCAssetsController::loadAssets() {
  // The list is cleared and the flag reset before the album check, so with no album the grid is
  // empty and isLoaded is false.
  assets_.clear();
  loaded_ = false;
  if (!assetsGroup_) return;
  // Results from an earlier load carry an older generation and are dropped.
  const int generation = ++generation_;
  std::weak_ptr<KZIPCAssetsController> weak = std::static_pointer_cast<KZIPCAssetsController>(shared_from_this());
  assetsGroup_->enumerateAssets(weak, [weak, generation](std::vector<std::shared_ptr<media::Asset>> found) {
    auto self = weak.lock();
    if (!self || generation != self->generation_) return;
    auto picker = self->imagePickerController();
    if (!picker) return;
    // Read once per callback: with the option on, photos with no location or an invalid coordinate
    // are left out.
    const bool locatedOnly = picker->shouldShowPhotosWithLocationOnly();
    std::vector<std::shared_ptr<KZIPCGridItem>> items;
    items.reserve(found.size());
    // Each photo goes to the front: the grid shows the album newest first.
    for (auto& asset : found) {
      if (locatedOnly && !(asset->location() && location::isValidCoordinate(*asset->location()))) continue;
      // Inserting at the front reverses the enumeration order: photos found as [a, b, c] become
      // items [c, b, a].
      items.insert(items.begin(), KZIPCGridItem::initWithImagePickerController(
                                      picker, asset, self->weakAs<KZIPCGridItemDelegate>()));
    }
    // The list is replaced in one step, and then the grid, toolbar and prompt are refreshed.
    self->assets_ = std::move(items);
    self->loaded_ = true;
    self->reloadData();
  });
}

void KZIPCAssetsController::reloadData() {
  // The toolbar is changed here only while this screen is on top; otherwise viewWillAppear sets
  // it.
  if (auto nav = navigationController(); nav && nav->topViewController().get() == this)
    nav->setToolbarHidden(toolbarHidden(), true);
  view();
  tableView_->reloadData();
  // The prompt follows the reload, so it reflects the current mark count.
  changeSelectionInformation();
}

// --- toolbar ---

void KZIPCAssetsController::setupToolbarItems() {
  auto picker = imagePickerController();
  if (!picker) return;
  std::vector<std::shared_ptr<BarButtonItem>> items;
  std::weak_ptr<const void> target = weak_from_this();
  // The presenter's buttons replace the defaults. Each button's action is pointed at
  // customBarButtonItemAction, and entries with no button are skipped.
  if (!picker->toolbarItemsForManagingTheSelection().empty()) {
    for (const auto& custom : picker->toolbarItemsForManagingTheSelection()) {
      const auto& button = custom->barButtonItem();
      if (!button) continue;
      button->setAction(target, [this](BarButtonItem& pressed) { customBarButtonItemAction(pressed); });
      items.push_back(button);
    }
  } else {
    // The defaults are mark-all and unmark-all, kept at the two ends by a flexible space.
    items.push_back(std::make_shared<BarButtonItem>(Localization::lookup("KZIPC.SelectAll", "全选"),
                                                    BarButtonItemStyle::Bordered, target,
                                                    [this](BarButtonItem&) { selectAllAction(); }));
    items.push_back(std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace));
    items.push_back(std::make_shared<BarButtonItem>(Localization::lookup("KZIPC.DeselectAll", "全不选"),
                                                    BarButtonItemStyle::Bordered, target,
                                                    [this](BarButtonItem&) { deselectAllAction(); }));
  }
  setToolbarItems(std::move(items));
}

bool KZIPCAssetsController::toolbarHidden() {
  auto picker = imagePickerController();
  // The toolbar is hidden when there is no picker or when the picker does not ask for it.
  if (!picker || !picker->shouldShowToolbarForManagingTheSelection()) return true;
  return false;
}

void KZIPCAssetsController::selectAllAction() {
  // Each mark passes the delegate check, so a limit stops the loop's effect partway: with a limit
  // of 3 and nothing marked, ten photos give three marks, and the rest are refused.
  for (const auto& item : assets_) item->setSelected(true);
}

void KZIPCAssetsController::deselectAllAction() {
  for (const auto& item : assets_) item->setSelected(false);
}

void KZIPCAssetsController::customBarButtonItemAction(BarButtonItem& pressed) {
  auto picker = imagePickerController();
  if (!picker) return;
  for (const auto& custom : picker->toolbarItemsForManagingTheSelection()) {
    // The pressed button is found by identity; entries without a block are skipped.
    if (custom->barButtonItem().get() != &pressed || !custom->assetIsSelectedBlock()) continue;
    // The block gets each item's grid index and asset, and its answer sets the mark; marking still
    // passes kzGridItemCanSelect.
    for (std::size_t i = 0; i < assets_.size(); ++i)
      assets_[i]->setSelected(custom->assetIsSelectedBlock()(static_cast<unsigned>(i), assets_[i]->asset()));
  }
}

// Only logs; the toolbar is not rebuilt.
void KZIPCAssetsController::didChangeToolbarItemsForManagingTheSelection() { Log::debug("here."); }

// --- marks ---

std::optional<bool> KZIPCAssetsController::kzGridItemCanSelect(KZIPCGridItem&) {
  auto picker = imagePickerController();
  // With no picker, every mark is allowed.
  if (!picker) return true;
  // When selectionMode is 0 and selectionBehaviorInSingleSelectionMode is 1, every other mark is
  // cleared before the new one is allowed, so at most one item stays marked.
  if (picker->selectionMode() == 0 && picker->selectionBehaviorInSingleSelectionMode() == 1) {
    for (const auto& item : assets_)
      if (item->selected()) item->setSelected(false);
    return true;
  }
  const unsigned limit = picker->maximumNumberOfPhotosToBeSelected();
  // A limit of 0 means no limit; with a limit of 5 and 5 items marked, the answer is false.
  return limit == 0 || KZIPCGridItem::numberOfSelections() < limit;
}

void KZIPCAssetsController::kzGridItemDidChangeNumberOfSelections(KZIPCGridItem&, unsigned numberOfSelections) {
  // The done button is enabled only while at least one item is marked; the count is the one the
  // item posted.
  if (auto done = doneButton()) done->setEnabled(numberOfSelections != 0);
  changeSelectionInformation();
}

std::shared_ptr<Control> KZIPCAssetsController::doneButton() {
  auto item = navigationItem()->rightBarButtonItem();
  // Null when there is no right item or its custom view is not a Control.
  return item ? std::dynamic_pointer_cast<Control>(item->customView()) : nullptr;
}

void KZIPCAssetsController::changeSelectionInformation() {
  auto picker = imagePickerController();
  if (!picker || !picker->shouldDisplaySelectionInformation()) return;
  const unsigned count = KZIPCGridItem::numberOfSelections();
  // With no marks the prompt is cleared.
  if (count == 0) {
    navigationItem()->setPrompt("");
    return;
  }
  const unsigned limit = picker->maximumNumberOfPhotosToBeSelected();
  char prompt[48];
  // The total is the limit, or the photo count when there is no limit: 3 marked of 40 photos with
  // no limit gives "(3/40)", and with a limit of 9 gives "(3/9)".
  std::snprintf(prompt, sizeof prompt, "(%u/%u)", count, limit == 0 ? static_cast<unsigned>(assets_.size()) : limit);
  navigationItem()->setPrompt(prompt);
}

// --- leaving ---

void KZIPCAssetsController::doneAction() {
  // Hands over the marked assets in grid order.
  if (auto picker = imagePickerController()) picker->didFinishPickingAssets(selectedAssets());
}

void KZIPCAssetsController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void KZIPCAssetsController::didChangeLibrary() {
  // A library change leaves this album's grid and returns to the root screen instead of reloading.
  if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

// --- table ---

int KZIPCAssetsController::tableViewNumberOfRowsInSection(TableView&, int) {
  auto picker = imagePickerController();
  if (!picker) return 0;
  const std::size_t n = picker->numberOfItemsPerRow();
  // Rounds up: 10 photos at 4 per row give (10 + 3) / 4 = 3 rows.
  return static_cast<int>((assets_.size() + n - 1) / n);
}

std::vector<std::shared_ptr<KZIPCGridItem>> KZIPCAssetsController::itemsForRowAtIndexPath(IndexPath path) {
  auto picker = imagePickerController();
  if (!picker || path.row < 0) return {};
  const std::size_t n = picker->numberOfItemsPerRow();
  // Row 2 at 4 per row with 10 photos gives start 8 and end 10, so the row has two items; a start
  // past the end gives an empty row.
  const std::size_t start = static_cast<std::size_t>(path.row) * n;
  if (start >= assets_.size()) return {};
  const std::size_t end = std::min(start + n, assets_.size());
  return {assets_.begin() + static_cast<std::ptrdiff_t>(start), assets_.begin() + static_cast<std::ptrdiff_t>(end)};
}

std::shared_ptr<TableViewCell> KZIPCAssetsController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath path) {
  auto items = itemsForRowAtIndexPath(path);
  // A reused row only has its items swapped; it keeps the picker it was created with.
  if (auto reused = std::dynamic_pointer_cast<KZIPCGridCell>(table.dequeueReusableCellWithIdentifier("Cell"))) {
    reused->setItems(std::move(items));
    return reused;
  }
  return KZIPCGridCell::initWithImagePickerController(imagePickerController(), std::move(items), "Cell");
}

std::optional<double> KZIPCAssetsController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath) {
  auto picker = imagePickerController();
  // One gap plus one item side, matching the cell, which puts each item one gap below the row's
  // top.
  return picker ? picker->itemGap() + KZIPCLook::kItemSide : KZIPCLook::kItemSide;
}
