/*
 * Builds a person's trace screen and drives it: viewDidLoad lays out the background, the timeline
 * spine, the table, the first-page spinner and the map button. It then creates `days_`, a paged
 * list whose page requests go through `pages_` to the subclass's `askForPage`. The client's answer
 * arrives in finishGetMessage, which keeps only the day records, queues copies of them for the
 * cache and hands them to the waiting page. A failure with code 3 answers that same page from the
 * cache instead. The table callbacks read sections and rows from `messArray()`, and scrolling
 * keeps `curLocus_` on the day the map button opens.
 */
#include "Staff/LocusScreen.h"

#include "Core/Utility.h"
#include "Reports/ZOVWorkReport_bindCustomerViewController.h"
#include "Staff/ZOVMapViewController.h"
#include "Staff/zovMapView.h"
#include "Toolkit/DirectionMPMoviePlayerViewController.h"
#include "Toolkit/PhotoView.h"
#include "platform/foundation/serial_queue.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

using namespace platform;
using namespace platform::ui;

namespace {
// The queue the fetched days are written to the cache on.
constexpr const char* kCacheQueue = "processImg";
}  // namespace

// The title is set here so that it already exists when viewDidLoad copies `title()` into the
// navigation bar.
LocusScreen::LocusScreen() { setTitle(kTitle); }

// ---- life ----

void LocusScreen::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The closures below capture `this` raw and check this weak pointer first, so a callback that
  // arrives after the screen is gone does nothing.
  auto self = weak_from_this();
  setleftBtn("ico_44_back", "ico_44_back_over", [this](Object& sender) { back(&sender); }, self);
  setNavigationTitle(title());
  auto root = view();
  const Rect bounds = root->bounds();

  background_ = std::make_shared<ImageView>(bounds);
  background_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  // The tall screen's own picture when the package has one, else the drawn one.
  Image ground = Utility::imageNamedWithiPhone5("taskbg2", "");
  background_->setImage(ground.isNull() ? Image::named("taskbg2") : ground);
  root->addSubview(background_);
  spine_ = std::make_shared<ImageView>(
      Rect{LocusScreenLook::kSpineX, 0, LocusScreenLook::kSpineWidth, bounds.height()});
  spine_->setAutoresizingMask(Autoresizing::FlexibleHeight);
  spine_->setImage(Image::named("spimage"));
  root->addSubview(spine_);

  tableView_ = std::make_shared<TableView>(bounds);
  tableView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  tableView_->setSeparatorStyle(TableViewSeparatorStyle::None);
  tableView_->setBackgroundColor(Color::clear());
  tableView_->setDataSource(weakAs<TableViewDataSource>());
  tableView_->setDelegate(weakAs<TableViewDelegate>());
  root->addSubview(tableView_);

  spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
  // The y is measured from the view's bottom: with bounds 480 high the spinner sits at 292. It is
  // a subview of the table, so it scrolls with the rows.
  spinner_->setFrame({LocusScreenLook::kSpinnerX, bounds.height() - LocusScreenLook::kSpinnerFromBottom,
                      LocusScreenLook::kSpinnerSize, LocusScreenLook::kSpinnerSize});
  tableView_->addSubview(spinner_);
  spinner_->startAnimating();

  ListPaging::Screen hooks;
  hooks.reloadTable = [this, self] {
    if (!self.expired()) tableView_->reloadData();
  };
  hooks.flashScrollIndicators = [this, self] {
    if (!self.expired()) tableView_->flashScrollIndicators();
  };
  ListPaging::Options options;
  options.pageSize = LocusScreenLook::kPageSize;
  // The page number is stored before the request goes out so that a code-3 failure reads the same
  // page from the cache. The second argument is ignored, because the page size comes from
  // `kPageSize`. `waitForPage` registers the reply and returns the client that `askForPage` then
  // uses.
  days_ = Days::make(
      tableView_,
      [this, self](int page, int, Days::Reply reply) {
        if (self.expired()) return;
        pendingPage_ = page;
        askForPage(pages_.waitForPage(std::move(reply), weakAs<ChatMessageManagerDelegate>()), page);
      },
      hooks, options);

  // The button is placed against the device's screen, not the view's bounds: on a 568-point screen
  // its top is at 421.
  const Size screen = Device::current().screenSize();
  mapButton_ = std::make_shared<Button>(
      Rect{LocusScreenLook::kMapButtonX, screen.height - LocusScreenLook::kMapButtonFromBottom,
           LocusScreenLook::kMapButtonSide, LocusScreenLook::kMapButtonSide});
  mapButton_->setImage(Image::named("showMap"), ControlState::Normal);
  mapButton_->addTarget(self, [this](Control&) { showMap(); }, ControlEvent::TouchUpInside);
  root->addSubview(mapButton_);

  // This first request has to come after `days_` exists, because refreshWaiter does nothing while
  // `days_` is null.
  show();
}

void LocusScreen::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // The current client gets this screen back as its delegate each time the screen appears. The
  // list restarts only when `isNeedDisplay()` asks for it.
  if (auto& client = pages_.current()) client->setDelegate(weakAs<ChatMessageManagerDelegate>());
  if (isNeedDisplay() && days_) days_->restart();
}

void LocusScreen::viewWillDisappear(bool animated) {
  // The page still on its way is abandoned with the client: the list stops waiting for it,
  // so the next request (a pull-down, the footer) is not taken for one already under way.
  if (!keepsClientWhileCovered()) pages_.drop();
  BaseViewController::viewWillDisappear(animated);
}

// ---- pages ----

void LocusScreen::refreshWaiter() {
  if (days_) days_->refreshWaiter();
}

const std::vector<std::shared_ptr<Alllocus_log>>& LocusScreen::messArray() const {
  // The static empty vector keeps the returned reference valid before viewDidLoad has created
  // `days_`.
  static const std::vector<std::shared_ptr<Alllocus_log>> none;
  return days_ ? days_->messArray() : none;
}

void LocusScreen::stopSpinner() {
  if (spinner_) spinner_->stopAnimating();
}

// Every answer stops the spinner, whether it came from the server or from the cache.
void LocusScreen::finishGetMessage(const std::vector<std::shared_ptr<CLMessage>>& list) {
  stopSpinner();
  std::vector<std::shared_ptr<Alllocus_log>> days;
  days.reserve(list.size());
  for (const auto& m : list)
    if (auto day = std::dynamic_pointer_cast<Alllocus_log>(m)) days.push_back(std::move(day));
  cacheDays(days);
  pages_.answer(std::move(days));
}

void LocusScreen::cacheDays(const std::vector<std::shared_ptr<Alllocus_log>>& days) {
  // An empty page queues no work.
  if (days.empty()) return;
  // Copies: the records shown stay on the main thread; each copy leaves its parts behind.
  std::vector<std::vector<std::shared_ptr<CLMessage>>> copies;
  copies.reserve(days.size());
  for (const auto& day : days) {
    std::vector<std::shared_ptr<CLMessage>> entries;
    entries.reserve(day->childList().size());
    for (const auto& entry : day->childList()) {
      // Null entries are skipped rather than copied.
      if (!entry) continue;
      auto copy = std::make_shared<CLMessage>(*entry);
      copy->setMessageContent({});
      entries.push_back(std::move(copy));
    }
    copies.push_back(std::move(entries));
  }
  // The copies move into the task, so the queue owns them and the screen may go away before they
  // are written. Each day is inserted with one call.
  SerialQueue::named(kCacheQueue).async([copies = std::move(copies)] {
    for (const auto& entries : copies) TaskDao().insertQalProducts(entries, true);
  });
}

void LocusScreen::requestFailed(const std::string& text, std::int32_t errorCode) {
  // The cache stands in only for code 3, and only when `pages_` tests true. Any other code is
  // shown to the user through the base screen.
  if (errorCode == 3 && pages_) {
    // No connection: the cached days of the person shown answer the page that failed.
    if (!productDao_) productDao_ = std::make_shared<TaskDao>();
    // With `pendingPage_` 2, this reads days 6 to 10 of `cachedUserId()`. Because they pass
    // through finishGetMessage, they are also queued for writing to the cache again.
    const auto cached = productDao_->getLocus(cachedUserId(), pendingPage_, LocusScreenLook::kPageSize);
    finishGetMessage(std::vector<std::shared_ptr<CLMessage>>(cached.begin(), cached.end()));
    return;
  }
  // A refusal: whatever is shown stays, and the spinner does not turn on for good.
  stopSpinner();
  pages_.fail();
  BaseViewController::requestFailed(text, errorCode);
}

// This overload has no code, so it never falls back to the cache.
void LocusScreen::requestFailed(const std::string& text) {
  stopSpinner();
  pages_.fail();
  BaseViewController::requestFailed(text);
}

// ---- the map button and the rows' actions ----

void LocusScreen::showMap() {
  // Until a scroll has picked a day, the first loaded day stands in. With nothing loaded, the
  // button does nothing.
  if (!curLocus_ && !messArray().empty()) curLocus_ = messArray().front();
  auto nav = navigationController();
  if (!curLocus_ || !nav) return;
  auto map = std::make_shared<ZOVMapViewController>();
  map->setLocus_log(curLocus_);
  map->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(map, true);
}

void LocusScreen::bindCompany(const std::shared_ptr<CLMessage>& entry) {
  auto nav = navigationController();
  if (!nav || !entry) return;
  auto bind = std::make_shared<ZOVWorkReport_bindCustomerViewController>();
  // shared_from_this requires the screen to be owned by a shared_ptr when a row asks for binding.
  bind->setDelegate(std::static_pointer_cast<BaseViewController>(shared_from_this()));
  bind->setMassage(entry);
  bind->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(bind, true);
}

void LocusScreen::showBigMapWithLatitudeWithLongitude(double latitude, double longitude) {
  // A position out of range gets the "无效的地址信息" alert instead of a map.
  zovMapView::showOver(view(), latitude, longitude, weakAs<AlertViewDelegate>());
}

// The window keeps the picture view, and `fullScreenPicture_` holds it weakly, so the accessor
// returns null once the picture has been removed.
void LocusScreen::imageTapped(const std::shared_ptr<SubMessage>& picture) {
  auto window = Application::sharedApplication().keyWindow();
  if (!window || !picture) return;
  auto full = PhotoView::userAvatarView();
  full->setImgPlaceHolder("defaultPhotoThum.png");
  // The whole window: the veil covers the bar and the screen alike.
  full->setFrame(window->bounds());
  full->setBackgroundColor(LocusScreenLook::kPictureVeil);
  full->setNeedButton(true);
  auto self = weakAs<LocusScreen>();
  // The close target holds the screen weakly: after the screen is gone, tapping it does nothing.
  full->addTarget(self, [self](const std::shared_ptr<PhotoView>& shown) {
    if (auto s = self.lock()) s->exitFullScreenPictureShow(shown);
  });
  window->addSubview(full);
  View::animate(LocusScreenLook::kPictureAnimation, [] {});
  full->setNeedSpinner(true);
  full->setIsZip(true);
  full->setPhoto11(picture);
  fullScreenPicture_ = full;
}

void LocusScreen::exitFullScreenPictureShow(const std::shared_ptr<PhotoView>& picture) {
  if (!picture) return;
  // The picture shrinks into the centre of its superview: in a 320 × 480 window it ends as a
  // zero-size frame at (160, 240). Without a superview, its own frame is used instead.
  const Rect b = picture->superview() ? picture->superview()->bounds() : picture->frame();
  View::animate(
      LocusScreenLook::kPictureAnimation,
      [&] { picture->setFrame(Rect{b.midX(), b.midY(), 0, 0}); },
      [picture](bool) { picture->removeFromSuperview(); });
}

void LocusScreen::goVAViewController(const std::string& address) {
  // Only what the player accepts of a server's text is played (an http(s) address or a
  // file in the app's caches); anything else posts nothing and opens nothing.
  DirectionMPMoviePlayerViewController::playFullScreen(*this, address, media::MovieScalingMode::AspectFill);
}

// ---- table ----

std::shared_ptr<CLMessage> LocusScreen::entryAt(IndexPath path) const {
  // Any out-of-range section or row gives null, and the cell and height callbacks accept null.
  const auto& days = messArray();
  if (path.section < 0 || path.section >= static_cast<int>(days.size())) return nullptr;
  const auto& entries = days[static_cast<std::size_t>(path.section)]->childList();
  if (path.row < 0 || path.row >= static_cast<int>(entries.size())) return nullptr;
  return entries[static_cast<std::size_t>(path.row)];
}

int LocusScreen::numberOfSectionsInTableView(TableView&) { return static_cast<int>(messArray().size()); }

int LocusScreen::tableViewNumberOfRowsInSection(TableView&, int section) {
  const auto& days = messArray();
  if (section < 0 || section >= static_cast<int>(days.size())) return 0;
  return static_cast<int>(days[static_cast<std::size_t>(section)]->childList().size());
}

std::shared_ptr<TableViewCell> LocusScreen::tableViewCellForRowAtIndexPath(TableView& table, IndexPath path) {
  // A reused cell is reset with the delegate, the row index and the entry each time, so nothing
  // from its last row remains.
  auto cell = std::dynamic_pointer_cast<LocusCell>(table.dequeueReusableCellWithIdentifier(LocusCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<LocusCell>();
  cell->setDelegate(weakAs<ChatMessageCellDelegate>());
  // The index counts rows within the day's section only.
  cell->setCellIndex(path.row);
  cell->setMessage(entryAt(path));
  return cell;
}

std::optional<double> LocusScreen::tableViewHeightForRowAtIndexPath(TableView&, IndexPath path) {
  auto entry = entryAt(path);
  // A missing entry gets the base row height rather than no height.
  return entry ? entry->height() : CLMessage::kBaseHeight;
}

std::optional<double> LocusScreen::tableViewHeightForHeaderInSection(TableView&, int) {
  return LocusScreenLook::kHeaderHeight;
}

std::string LocusScreen::headerText(const Alllocus_log& day) {
  // The day's `addTime` is formatted as a date. With a city, the text becomes the date, two spaces
  // and the city.
  std::string text = Utility::timeStringFromFormatWithTI("yyyy-MM-dd", static_cast<double>(day.addTime()));
  if (!day.city().empty()) text += "  " + day.city();
  return text;
}

std::shared_ptr<View> LocusScreen::tableViewViewForHeaderInSection(TableView& table, int section) {
  const auto& days = messArray();
  // A section outside the loaded days gets no header view.
  if (section < 0 || section >= static_cast<int>(days.size())) return nullptr;
  auto header = std::make_shared<View>(Rect{0, 0, table.bounds().width(), LocusScreenLook::kHeaderHeight});
  header->setBackgroundColor(LocusScreenLook::kHeaderColor);
  auto label = std::make_shared<Label>(LocusScreenLook::kHeaderText);
  label->setBackgroundColor(Color::clear());
  label->setTextColor(LocusScreenLook::kHeaderTextColor);
  label->setFont(Font::named(LocusLook::kFont, LocusScreenLook::kHeaderFontSize));
  label->setText(headerText(*days[static_cast<std::size_t>(section)]));
  header->addSubview(label);
  return header;
}

void LocusScreen::scrollViewDidScroll(ScrollView& scrollView) {
  // The paging sees every scroll first, so its footer and pull-down logic run even when the
  // content fits on one screen.
  if (days_) days_->scrollViewDidScroll(scrollView);
  // When the content fits, the tracked day stays where it was.
  if (scrollView.contentSize().height <= scrollView.frame().height()) return;
  // The day under the probe point is the one the map button shows.
  const Point probe = view()->convertPoint(LocusScreenLook::kCurrentDayProbe, tableView_.get());
  if (auto path = tableView_->indexPathForRowAtPoint(probe)) {
    const auto& days = messArray();
    // Only the upper bound is checked here; the section comes from the table itself.
    if (path->section < static_cast<int>(days.size())) curLocus_ = days[static_cast<std::size_t>(path->section)];
  }
  // The day headers scroll away with their rows: this table's headers never stick under
  // the bar, so no inset has to push them out (an inset moved during a pull-down would
  // leave the list resting below its top).
}

void LocusScreen::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
  // Ending a drag is passed on so that the paging can decide whether a pull-down or the footer
  // asks for a page.
  if (days_) days_->scrollViewDidEndDragging(scrollView);
}
