#pragma once
// What the two trace screens share: a person's days as a timeline, five days a page, one
// table section a day under a 32-point header with the day and the city. Every page that
// arrives is also written to the instruction cache (off the main thread), and when the
// server cannot be reached the cached days of the person shown answer the page instead,
// without a word. From a row the user opens a picture full screen, a video in the player,
// a position on the pop-up map, the day on the map, or binds the entry to a customer.
//
// The own trace and the staff trace differ only in the request they make, whose days they
// read from the cache, their title and whether their client lives on while another screen
// is on top; each says so in a few small overrides.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Home/ZOVChatMessageManager.h"
#include "Model/BaseDao/TaskDao.h"
#include "Staff/LocusCell.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/ListPaging.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/table_view.h"

class PhotoView;

// The sizes and colours of a trace screen, in points.
namespace LocusScreenLook {
constexpr int kPageSize = 5;  // days a page
constexpr double kHeaderHeight = 32;
// The day's header: its date and city on a dark strip, readable over the background.
constexpr platform::Color kHeaderColor = platform::Color::gray(0, 0.35);
constexpr platform::Color kHeaderTextColor = platform::Color::white();
constexpr platform::Rect kHeaderText{10, 0, 300, 32};
constexpr double kHeaderFontSize = 14;
// The timeline's spine, over the full height.
constexpr double kSpineX = 115;
constexpr double kSpineWidth = 2;
// The spinner until the first page (y from the bottom of the view).
constexpr double kSpinnerX = 125;
constexpr double kSpinnerFromBottom = 188;
constexpr double kSpinnerSize = 50;
// The map button, fixed over the table near the bottom left (y from the screen's bottom).
constexpr double kMapButtonX = 13;
constexpr double kMapButtonFromBottom = 147;
constexpr double kMapButtonSide = 44;
// The row whose day the map button shows lies under this point of the screen's view.
constexpr platform::Point kCurrentDayProbe{5, 100};
// The full-screen picture: over black at 70 %, growing in and shrinking out in 0.5 s.
constexpr platform::Color kPictureVeil = platform::Color::gray(0, 0.7);
constexpr double kPictureAnimation = 0.5;
}  // namespace LocusScreenLook

class LocusScreen : public BaseViewController,
                    public ChatMessageManagerDelegate,
                    public ChatMessageCellDelegate,
                    public platform::ui::TableViewDataSource,
                    public platform::ui::TableViewDelegate {
 public:
  static constexpr const char* kTitle = "个人轨迹";

  using Days = PagedList<std::shared_ptr<Alllocus_log>>;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // ---- Pages
  // Asks for the current page; `show` is the first request.
  void refreshWaiter();
  void show() { refreshWaiter(); }
  // A page of days: from the server, or from the cache in its place.
  void finishGetMessage(const std::vector<std::shared_ptr<CLMessage>>& list) override;
  // Code 3 (no connection): the cache answers the page. Anything else is presented.
  void requestFailed(const std::string& text, std::int32_t errorCode) override;
  void requestFailed(const std::string& text) override;

  // ---- The map button, and the row's actions
  void showMap();
  void bindCompany(const std::shared_ptr<CLMessage>& entry) override;
  void showBigMapWithLatitudeWithLongitude(double latitude, double longitude) override;
  void imageTapped(const std::shared_ptr<SubMessage>& picture) override;
  void goVAViewController(const std::string& address) override;
  void exitFullScreenPictureShow(const std::shared_ptr<PhotoView>& picture);

  // ---- Table
  int numberOfSectionsInTableView(platform::ui::TableView& table) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView& table,
                                                         platform::ui::IndexPath path) override;
  std::optional<double> tableViewHeightForHeaderInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView& table,
                                                                      int section) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool decelerate) override;

  // ---- Accessors
  const std::vector<std::shared_ptr<Alllocus_log>>& messArray() const;
  const std::shared_ptr<Days>& days() const { return days_; }
  int currentPage() const { return days_ ? days_->currentPage() : 1; }
  int pageSize() const { return LocusScreenLook::kPageSize; }
  bool isHasnext() const { return days_ && days_->isHasnext(); }
  const std::shared_ptr<Alllocus_log>& curLocus() const { return curLocus_; }
  const std::shared_ptr<ZOVChatMessageManager>& manager() const { return pages_.current(); }
  const std::shared_ptr<TaskDao>& productDao() const { return productDao_; }
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::ui::ActivityIndicatorView>& spinner() const { return spinner_; }
  const std::shared_ptr<platform::ui::Button>& mapButton() const { return mapButton_; }
  // The full-screen picture while it shows.
  std::shared_ptr<PhotoView> fullScreenPicture() const { return fullScreenPicture_.lock(); }
  // The header text of a day: its date and city.
  static std::string headerText(const Alllocus_log& day);

 protected:
  LocusScreen();
  // The request for page `page` of this screen's person.
  virtual void askForPage(ZOVChatMessageManager& manager, int page) = 0;
  // Whose cached days answer when the server cannot be reached.
  virtual std::int32_t cachedUserId() const = 0;
  // Whether the client lives on while another screen is on top (a page then still shows).
  virtual bool keepsClientWhileCovered() const = 0;

 private:
  // Writes copies of the days into the instruction cache on the "processImg" queue.
  static void cacheDays(const std::vector<std::shared_ptr<Alllocus_log>>& days);
  std::shared_ptr<CLMessage> entryAt(platform::ui::IndexPath path) const;
  void stopSpinner();

  std::shared_ptr<platform::ui::TableView> tableView_;
  std::shared_ptr<platform::ui::ImageView> background_;
  std::shared_ptr<platform::ui::ImageView> spine_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> spinner_;
  std::shared_ptr<platform::ui::Button> mapButton_;
  std::shared_ptr<Days> days_;
  PageClient<ZOVChatMessageManager, Alllocus_log> pages_;
  int pendingPage_ = 1;
  std::shared_ptr<Alllocus_log> curLocus_;
  std::shared_ptr<TaskDao> productDao_;
  std::weak_ptr<PhotoView> fullScreenPicture_;
};
