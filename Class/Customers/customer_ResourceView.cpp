/*
 * Drives the shared-file list: build makes the table and a PagedList whose page fetches go through
 * pages_ with this view as the client's delegate, so answers come back in finishGetList or the
 * failure methods. show builds once, registers once with ShareResourceDownloads and reloads page
 * 1. Download reports arrive by cache name and reach only the visible rows showing that name.
 * Tapping an uncached file opens an alert whose 下载 button, on dismissal, calls operateClick on the
 * row now showing that file; swipe buttons and editing deletes go through deleteRow.
 */
#include "Customers/customer_ResourceView.h"

#include "Core/ESettingManager.h"
#include "Core/LocalFileManager.h"
#include "Toolkit/PullToRefreshControl.h"
#include "platform/foundation/text.h"
#include "platform/services/file_preview.h"
#include "platform/ui/view_controller.h"

using namespace platform;
using namespace platform::ui;
namespace Look = ShareResourceListLook;

namespace {
// The alert's button index taken as 下载; any other index closes the alert without a download.
constexpr int kAlertDownloadIndex = 1;
}  // namespace

customer_ResourceView::customer_ResourceView(const Rect& frame) : View(frame) {}

bool customer_ResourceView::presentPreview(const std::shared_ptr<platform::Object>& screen,
                                           const ZOVShareResource& resource) {
  auto controller = std::dynamic_pointer_cast<platform::ui::ViewController>(screen);
  // The screen must be a view controller and the file already downloaded; otherwise nothing is
  // presented.
  if (!controller || !resource.isDownloaded()) return false;
  // The name the download gave the file (the shared cache-name function), never one of
  // its own making.
  const auto path = LocalFileManager::manager()->pathForShareresource(*resource.cacheFileName());
  platform::services::FilePreviewController::presentFrom(controller, path, resource.title);
  return true;
}

bool customer_ResourceView::offersButtons() {
  // The role string is read as an integer, and only 3 withholds the buttons and deletes.
  return text::intValue(ESettingManager::manager()->UserInforRolse()) != 3;
}

void customer_ResourceView::show() {
  if (!tableView_) build();
  // Repeated show calls register the observer only once, and only weakly.
  if (!observing_) {
    observing_ = true;
    ShareResourceDownloads::shared()->addObserver(weakAs<ShareResourceDownloadsObserver>());
  }
  paging_->restart();
}

void customer_ResourceView::refreshWaiter() {
  if (paging_) paging_->refreshWaiter();
}

void customer_ResourceView::build() {
  auto self = weak_from_this();
  tableView_ = std::make_shared<TableView>(bounds());
  tableView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  tableView_->setRowHeight(Look::kRowHeight);
  tableView_->setSeparatorColor(Look::kSeparator);
  tableView_->setDataSource(weakAs<TableViewDataSource>());
  tableView_->setDelegate(weakAs<TableViewDelegate>());
  addSubview(tableView_);

  ListPaging::Screen hooks;
  // Each hook checks the weak self before touching this, so a hook run after the view is gone does
  // nothing.
  hooks.showLoading = [this, self] {
    if (auto d = self.expired() ? nullptr : delegate()) d->showLoadingViewWithText(kLoading);
  };
  hooks.hideLoading = [this, self] {
    if (auto d = self.expired() ? nullptr : delegate()) d->hideLoadingView();
  };
  hooks.reloadTable = [this, self] {
    if (!self.expired()) tableView_->reloadData();
  };
  hooks.flashScrollIndicators = [this, self] {
    if (!self.expired()) tableView_->flashScrollIndicators();
  };
  resources_ = Resources::make(
      tableView_,
      [this, self](int page, int pageSize, Resources::Reply reply) {
        // Each page request hands its reply to pages_, which sends the request with this view as
        // delegate; the records then come back through finishGetList.
        if (self.expired()) return;
        pages_.waitForPage(std::move(reply), weakAs<ManagerDelegate>()).getResourceList(page, pageSize, customerId_);
      },
      hooks);
  // paging_ is the same list seen as ListPaging, which refreshWaiter and the scroll forwards use.
  paging_ = resources_;
  if (auto& control = resources_->refreshHeaderView()) {
    control->setLeavesWhenListGoesUp(true);
    control->setBodyColor(Look::kDropBody);
    control->setSkinColor(Look::kDropSkin);
    control->setLineWidth(Look::kDropLineWidth);
    control->setShadowBlur(Look::kDropShadowBlur);
    control->setShadowColor(Look::kDropShadow);
  }
}

const std::vector<std::shared_ptr<ZOVShareResource>>& customer_ResourceView::messArray() const {
  // Before build there is no list, so callers get this empty vector.
  static const std::vector<std::shared_ptr<ZOVShareResource>> none;
  return resources_ ? resources_->messArray() : none;
}

// ---- the client's answers ----

void customer_ResourceView::finishGetList(const RecordList& list) {
  pages_.answerRecords(list);
}

void customer_ResourceView::requestFailed(const std::string& text) {
  // pages_ learns of the failure first; then the loading view goes and the text is shown.
  pages_.fail();
  if (auto d = delegate()) {
    d->hideLoadingView();
    d->requestFailed(text);
  }
}

void customer_ResourceView::requestFailed(const std::string& text, std::int32_t) { requestFailed(text); }

void customer_ResourceView::loginFailed() {
  // A failed login only ends the wait and hides the loading view; no message is shown.
  pages_.fail();
  if (auto d = delegate()) d->hideLoadingView();
}

// ---- downloads ----

template <class Each>
void customer_ResourceView::forVisibleCellsOf(const std::string& cacheName, const Each& each) const {
  if (!tableView_) return;
  for (const auto& c : tableView_->visibleCells()) {
    auto cell = std::dynamic_pointer_cast<ZOVShareResourceCell>(c);
    if (!cell || !cell->shareResource()) continue;
    // Every visible row whose resource has this cache name gets the call, so two rows showing one
    // file both update.
    if (cell->shareResource()->cacheFileName() == cacheName) each(*cell);
  }
}

std::shared_ptr<ZOVShareResourceCell> customer_ResourceView::visibleCell(const ZOVShareResource& resource) const {
  const auto name = resource.cacheFileName();
  if (!tableView_) return nullptr;
  for (const auto& c : tableView_->visibleCells()) {
    auto cell = std::dynamic_pointer_cast<ZOVShareResourceCell>(c);
    if (!cell || !cell->shareResource()) continue;
    const auto& shown = *cell->shareResource();
    // The same object always matches; another object matches only with the same cache name and id,
    // so a resource without a cache name matches only itself.
    if (&shown == &resource || (name && shown.cacheFileName() == name && shown.resourceID == resource.resourceID))
      return cell;
  }
  return nullptr;
}

void customer_ResourceView::updateCell(ZOVShareResourceCell& cell, const std::shared_ptr<ZOVShareResource>& resource) {
  cell.updateSizeLine();
  const auto name = resource ? resource->cacheFileName() : std::nullopt;
  // A bar shows only while ShareResourceDownloads reports progress for the file's cache name.
  const auto progress = name ? ShareResourceDownloads::shared()->progress(*name) : std::nullopt;
  if (progress) cell.showProgress(progress->received, progress->total);
  else cell.hideProgress();
}

void customer_ResourceView::download(ZOVShareResourceCell& cell) {
  auto resource = cell.shareResource();
  if (!resource) return;
  if (resource->isDownloaded()) {
    // A file already in the cache is reported through requestFailed with kAlreadyThere and is not
    // fetched again.
    if (auto d = delegate()) d->requestFailed(kAlreadyThere);
    return;
  }
  // The row is refreshed only when a new download started; any other start result leaves it as it
  // was.
  if (ShareResourceDownloads::shared()->start(*resource) == ShareResourceDownloads::Start::Started)
    updateCell(cell, resource);
}

void customer_ResourceView::downloadProgressed(const std::string& cacheName, std::int64_t received,
                                               std::int64_t total) {
  forVisibleCellsOf(cacheName, [&](ZOVShareResourceCell& cell) { cell.showProgress(received, total); });
}

void customer_ResourceView::downloadFinished(const std::string& cacheName) {
  forVisibleCellsOf(cacheName, [&](ZOVShareResourceCell& cell) {
    cell.hideProgress();
    cell.updateSizeLine();
  });
}

// ---- rows ----

void customer_ResourceView::swippableTableViewCellDidTriggerRightUtilityButtonWithIndex(HBSwipeableCell& cell,
                                                                                        int index) {
  auto* row = dynamic_cast<ZOVShareResourceCell*>(&cell);
  // Only share-resource cells that carry a resource react, and only once the table exists.
  if (!row || !row->shareResource() || !tableView_) return;
  if (index == kDetailButton) {
    if (auto d = delegate()) d->goResourecContent(row->shareResource());
  } else if (index == kDeleteButton) {
    // A cell the table no longer places gives no index path, and nothing is deleted.
    if (auto path = tableView_->indexPathForCell(cell)) deleteRow(path->row);
  }
}

void customer_ResourceView::deleteRow(int row) {
  const auto& rows = messArray();
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  auto resource = rows[static_cast<std::size_t>(row)];
  // One delete client is made on first use and kept for later deletes.
  if (!deleteManager_) deleteManager_ = std::make_shared<ZOVShareResourceManager>();
  deleteManager_->deleteResource(resource->resourceID);
  // The entry leaves the list before the table deletes the row, so the row count the table asks
  // for next is already one less.
  resources_->removeEntry(static_cast<std::size_t>(row));
  tableView_->deleteRowsAtIndexPaths({IndexPath::forRow(row, 0)}, TableViewRowAnimation::Fade);
}

void customer_ResourceView::alertViewDidDismissWithButtonIndex(AlertView& alert, int buttonIndex) {
  if (&alert != alert_.get()) return;
  // The alert and its resource are cleared before acting, so a second dismissal finds nothing to
  // start.
  alert_.reset();
  auto resource = std::move(alertResource_);
  alertResource_.reset();
  if (buttonIndex != kAlertDownloadIndex || !resource) return;
  // The file the alert was opened for, in the row showing it now; none on screen, nothing
  // starts.
  if (auto cell = visibleCell(*resource)) cell->operateClick();
}

int customer_ResourceView::tableViewNumberOfRowsInSection(TableView&, int) {
  return static_cast<int>(messArray().size());
}

std::optional<double> customer_ResourceView::tableViewHeightForRowAtIndexPath(TableView&, IndexPath) {
  return Look::kRowHeight;
}

std::shared_ptr<TableViewCell> customer_ResourceView::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                     IndexPath path) {
  auto cell = std::dynamic_pointer_cast<ZOVShareResourceCell>(
      table.dequeueReusableCellWithIdentifier(ZOVShareResourceCell::kReuseIdentifier));
  if (!cell) {
    HBUtilityButtons right;
    // Buttons are fixed when a cell is first made, so a reused cell keeps the ones it was built
    // with.
    if (offersButtons()) {
      addUtilityButtonWithColor(right, Look::kDetailButton, Look::kDetailTitle);
      addUtilityButtonWithColor(right, Look::kDeleteButton, Look::kDeleteTitle);
    }
    cell = HBSwipeableCell::initWithStyle<ZOVShareResourceCell>(TableViewCellStyle::Subtitle,
                                                                ZOVShareResourceCell::kReuseIdentifier,
                                                                tableView_, {}, std::move(right));
    cell->setDelegate(weakAs<HBTableViewCellDelegate>());
    // The download callback holds the view weakly, so a cell kept by the table does not keep the
    // view alive.
    std::weak_ptr<customer_ResourceView> self = std::static_pointer_cast<customer_ResourceView>(shared_from_this());
    cell->setDowningCellOperateClick([self](ZOVShareResourceCell& c) {
      if (auto view = self.lock()) view->download(c);
    });
  }
  const auto& rows = messArray();
  // Only rows inside the list are filled with a resource and its download state.
  if (path.row >= 0 && path.row < static_cast<int>(rows.size())) {
    const auto& resource = rows[static_cast<std::size_t>(path.row)];
    cell->setAddress(resource, 0);
    updateCell(*cell, resource);
  }
  return cell;
}

void customer_ResourceView::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) {
  table.deselectRowAtIndexPath(path, false);
  const auto& rows = messArray();
  if (path.row < 0 || path.row >= static_cast<int>(rows.size())) return;
  auto resource = rows[static_cast<std::size_t>(path.row)];
  if (resource->isDownloaded()) {
    if (auto d = delegate()) d->lookContent(resource);
    return;
  }
  // The resource is remembered for the alert's dismissal; a new tap replaces both it and the
  // alert.
  alertResource_ = resource;
  alert_ = std::make_shared<AlertView>(kDownloadFirst, "", weakAs<AlertViewDelegate>(), kCancel,
                                       std::vector<std::string>{kDownload});
  alert_->show();
}

// Editing follows offersButtons, which is checked again when a delete is committed.
bool customer_ResourceView::tableViewCanEditRowAtIndexPath(TableView&, IndexPath) { return offersButtons(); }

void customer_ResourceView::tableViewCommitEditingStyle(TableView&, TableViewCellEditingStyle style, IndexPath path) {
  if (style == TableViewCellEditingStyle::Delete && offersButtons()) deleteRow(path.row);
}

void customer_ResourceView::scrollViewDidScroll(ScrollView& scrollView) {
  // Scrolling and drag ends go to the paging, which handles pull-down and load-more.
  if (paging_) paging_->scrollViewDidScroll(scrollView);
}

void customer_ResourceView::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
  if (paging_) paging_->scrollViewDidEndDragging(scrollView);
}
