#pragma once
// The list of shared files, a view that screens embed: the company's files, or one
// customer's attachments when a customer id is set. Pages of 20 with pull-down and
// load-more; a tap previews a file in the cache or offers to download it; a row swiped to
// the left uncovers "详情" and "删除" (not for staff). Downloads belong to the process
// (ShareResourceDownloads): they go on after the list is gone, and show their progress in
// whichever row shows their file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/ManagerDelegate.h"
#include "Customers/ShareResourceDownloads.h"
#include "Customers/ZOVShareResource.h"
#include "Customers/ZOVShareResourceCell.h"
#include "Customers/ZOVShareResourceManager.h"
#include "Toolkit/ListPaging.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/table_view.h"

// What the list asks of the screen around it; every method is optional.
class customer_ResourceViewDelegate {
 public:
  virtual ~customer_ResourceViewDelegate() = default;
  virtual void showLoadingViewWithText(const std::string& text) {}
  virtual void hideLoadingView() {}
  // Open the detail of this resource.
  virtual void goResourecContent(const std::shared_ptr<ZOVShareResource>& resource) {}
  virtual void requestFailed(const std::string& text) {}
  // Preview the downloaded file of this resource.
  virtual void lookContent(const std::shared_ptr<ZOVShareResource>& resource) {}
};

class customer_ResourceView : public platform::ui::View,
                              public virtual ManagerDelegate,
                              public ShareResourceDownloadsObserver,
                              public HBTableViewCellDelegate,
                              public platform::ui::AlertViewDelegate,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate {
 public:
  static constexpr const char* kLoading = "加载信息";
  static constexpr const char* kDownloadFirst = "请先下载该文件";
  static constexpr const char* kCancel = "取消";
  static constexpr const char* kDownload = "下载";
  static constexpr const char* kAlreadyThere = "该文件已存在";
  static constexpr int kDetailButton = 0;
  static constexpr int kDeleteButton = 1;

  explicit customer_ResourceView(const platform::Rect& frame);

  std::int32_t customerId() const { return customerId_; }
  void setCustomerId(std::int32_t id) { customerId_ = id; }
  std::shared_ptr<customer_ResourceViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<customer_ResourceViewDelegate> d) { delegate_ = std::move(d); }

  // Builds the list on the first call; every call loads page 1 again.
  void show();
  // Asks for the current page.
  void refreshWaiter();
  // The row's size line, and its bar from the download of its file if one runs.
  void updateCell(ZOVShareResourceCell& cell, const std::shared_ptr<ZOVShareResource>& resource);
  // The download action of a row: the row's file into the cache, unless it is there or on
  // its way already.
  void download(ZOVShareResourceCell& cell);

  // Whether this person gets the buttons and the delete action (staff do not).
  static bool offersButtons();
  // Shows the cached file of `resource` in the client's own viewer over `screen`, never in
  // another program; false (nothing shown) when the file is not in the cache.
  static bool presentPreview(const std::shared_ptr<platform::Object>& screen, const ZOVShareResource& resource);

  // ---- State
  const std::vector<std::shared_ptr<ZOVShareResource>>& messArray() const;
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ListPaging>& paging() const { return paging_; }
  // The visible row showing this resource's file, if any.
  std::shared_ptr<ZOVShareResourceCell> visibleCell(const ZOVShareResource& resource) const;
  const std::shared_ptr<ZOVShareResource>& alertResource() const { return alertResource_; }

  // ---- The client's answers
  void finishGetList(const RecordList& list) override;
  void requestFailed(const std::string& text) override;
  void requestFailed(const std::string& text, std::int32_t errorCode) override;
  void loginFailed() override;

  // ---- Downloads
  void downloadProgressed(const std::string& cacheName, std::int64_t received, std::int64_t total) override;
  void downloadFinished(const std::string& cacheName) override;

  // ---- Rows
  void swippableTableViewCellDidTriggerRightUtilityButtonWithIndex(HBSwipeableCell& cell, int index) override;
  void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, int buttonIndex) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView& table,
                                                         platform::ui::IndexPath path) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath path) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath path) override;
  void tableViewCommitEditingStyle(platform::ui::TableView& table, platform::ui::TableViewCellEditingStyle style,
                                   platform::ui::IndexPath path) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool decelerate) override;

 private:
  using Resources = PagedList<std::shared_ptr<ZOVShareResource>>;

  void build();
  // Takes the row out at once and asks the server to delete its file; the answer is
  // not shown (a refused delete comes back with the next load).
  void deleteRow(int row);
  template <class Each>
  void forVisibleCellsOf(const std::string& cacheName, const Each& each) const;

  std::int32_t customerId_ = 0;
  std::weak_ptr<customer_ResourceViewDelegate> delegate_;
  std::shared_ptr<platform::ui::TableView> tableView_;
  std::shared_ptr<Resources> resources_;
  std::shared_ptr<ListPaging> paging_;
  PageClient<ZOVShareResourceManager, ZOVShareResource> pages_;
  // Deletes go through a client of their own that reports to nobody.
  std::shared_ptr<ZOVShareResourceManager> deleteManager_;
  // The resource the download alert was opened for.
  std::shared_ptr<ZOVShareResource> alertResource_;
  std::shared_ptr<platform::ui::AlertView> alert_;
  bool observing_ = false;
};
