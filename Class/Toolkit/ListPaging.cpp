/*
 * Pages a list for a screen. setUp adds the pull-to-refresh control and the hidden empty-list
 * notice to the table. A pull-down or restart goes back to page 1 and bumps the generation; a
 * load-more goes one page on. Each request carries a ticket through ask to answered. A reply from
 * an older generation is dropped. A current one sets the notice, the next-page flag, the stored
 * entries, the table and the footer; a failure goes to failed instead. The footer is made on the
 * first reply of a list that loads more, and the done step clears both loading flags 0.3 s after
 * each reply.
 */
#include "Toolkit/ListPaging.h"

#include "Toolkit/BaseViewController.h"
#include "Toolkit/PullToRefreshControl.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/main_loop.h"
#include "platform/graphics/font.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"

using platform::Rect;
using namespace platform::ui;

namespace PagingLook {
constexpr Rect kNotice{0, 123, 320, 20};
// The footer hangs this tall below the last row, so pulling never shows the list's end.
constexpr double kFooterHeight = 650;
// Every list's pull-down drop: black with a white skin, thin line, a soft shadow.
constexpr platform::Color kDropBody = platform::Color::black();
constexpr platform::Color kDropSkin = platform::Color::white();
constexpr double kDropLineWidth = 1;
constexpr double kDropShadowBlur = 4;
constexpr platform::Color kDropShadow = platform::Color::black();
}  // namespace PagingLook

ListPaging::ListPaging(std::shared_ptr<ScrollView> table, Screen screen, Options options)
    : table_(std::move(table)), screen_(std::move(screen)), options_(options) {}

ListPaging::~ListPaging() = default;

// The hooks keep the screen as a raw pointer and use it only while the weak pointer says the
// screen still lives; the table is locked each time.
ListPaging::Screen ListPaging::Screen::of(BaseViewController& screen,
                                          const std::shared_ptr<platform::ui::TableView>& table,
                                          std::string loadingText, std::function<void()> changed) {
  std::weak_ptr<platform::Object> weakScreen = screen.weak_from_this();
  std::weak_ptr<platform::ui::TableView> weakTable = table;
  BaseViewController* s = &screen;
  Screen hooks;
  hooks.showLoading = [weakScreen, s, text = std::move(loadingText)] {
    if (!weakScreen.expired()) s->showLoadingViewWithText(text);
  };
  hooks.hideLoading = [weakScreen, s] {
    if (!weakScreen.expired()) s->hideLoadingView();
  };
  // `changed` runs before reloadData, so the screen's own state already holds the new entries when
  // the table asks for its rows.
  hooks.reloadTable = [weakScreen, weakTable, changed = std::move(changed)] {
    auto t = weakTable.lock();
    if (weakScreen.expired() || !t) return;
    if (changed) changed();
    t->reloadData();
  };
  hooks.flashScrollIndicators = [weakScreen, weakTable] {
    auto t = weakTable.lock();
    if (!weakScreen.expired() && t) t->flashScrollIndicators();
  };
  return hooks;
}

// Must run once the list is held by a shared_ptr, since shared_from_this is used; with the table
// gone nothing is made. answered uses the notice made here.
void ListPaging::setUp() {
  auto table = table_.lock();
  if (!table) return;
  if (options_.pullToRefresh) {
    refreshHeaderView_ = PullToRefreshControl::initInScrollView(table);
    // The drop of every list: it goes when the list goes back up.
    refreshHeaderView_->setLeavesWhenListGoesUp(true);
    refreshHeaderView_->setBodyColor(PagingLook::kDropBody);
    refreshHeaderView_->setSkinColor(PagingLook::kDropSkin);
    refreshHeaderView_->setLineWidth(PagingLook::kDropLineWidth);
    refreshHeaderView_->setShadowBlur(PagingLook::kDropShadowBlur);
    refreshHeaderView_->setShadowColor(PagingLook::kDropShadow);
    // The control holds the list only weakly, so the callback does nothing once the list is gone.
    std::weak_ptr<ListPaging> weak = std::static_pointer_cast<ListPaging>(shared_from_this());
    refreshHeaderView_->setStartRefresh([weak](PullToRefreshControl&) {
      if (auto self = weak.lock()) self->startPullDown();
    });
  }
  noMessageView_ = std::make_shared<View>(PagingLook::kNotice);
  noMessageLabel_ = std::make_shared<Label>(Rect{{0, 0}, PagingLook::kNotice.size});
  noMessageLabel_->setBackgroundColor(platform::Color::clear());
  noMessageLabel_->setTextAlignment(platform::TextAlignment::Center);
  noMessageLabel_->setText("暂无记录");
  noMessageView_->addSubview(noMessageLabel_);
  noMessageView_->setHidden(true);
  table->addSubview(noMessageView_);
  currentPage_ = 1;
}

// The ticket records the page, the generation and the single-page choice as they are now, so the
// reply can be checked against later changes.
void ListPaging::refreshWaiter() {
  if (screen_.showLoading) screen_.showLoading();
  ask(Ticket{currentPage_, generation_, singlePage_});
}

void ListPaging::startPullDown() {
  restart();
  // The control is ended one second after page 1 was asked for, whether or not the reply has come.
  platform::MainLoop::main().after(kPullDownEndDelay, weak_from_this(), [this] {
    if (refreshHeaderView_) refreshHeaderView_->endRefreshing();
  });
}

void ListPaging::restart() {
  singlePage_ = false;
  restartPageOne();
}

void ListPaging::restartSinglePage() {
  singlePage_ = true;
  restartPageOne();
}

void ListPaging::restartPageOne() {
  // reloading_ makes the footer report loading until the done step.
  reloading_ = true;
  currentPage_ = 1;
  // Whatever is still on its way from before no longer counts.
  ++generation_;
  refreshWaiter();
}

void ListPaging::reloadTableViewDataSource() {
  if (!options_.loadsMore) return;
  // For example, a last reply of 13 out of 20 leaves isHasnext_ false, so nothing is asked.
  if (!isHasnext_) {
    // Nothing to load: the footer must not stay loading with its inset open.
    auto table = table_.lock();
    if (table && refreshBottomView_) refreshBottomView_->ulvRefreshScrollViewDataSourceDidFinishedLoading(*table);
    return;
  }
  bottomreloading_ = true;
  // After a full page 3, the request asks for page 4.
  ++currentPage_;
  refreshWaiter();
}

void ListPaging::doneLoadingTableViewData() {
  bottomreloading_ = false;
  reloading_ = false;
  auto table = table_.lock();
  if (table && refreshBottomView_) refreshBottomView_->ulvRefreshScrollViewDataSourceDidFinishedLoading(*table);
}

void ListPaging::answered(Ticket ticket, std::optional<std::size_t> received,
                          const std::function<void(bool replace)>& apply) {
  // The generation is checked first, so a stale failure does not step the page back or clear the
  // flags either.
  if (ticket.generation != generation_) return;
  if (!received) {
    failed(ticket);
    return;
  }
  auto table = table_.lock();
  if (!table) return;
  if (screen_.hideLoading) screen_.hideLoading();
  singlePageShown_ = ticket.singlePage;
  // The notice shows only for an empty page 1; an empty page 2 leaves it hidden over the rows
  // already shown.
  noMessageView_->setHidden(*received > 0 || ticket.page > 1);
  // A full page means another may follow: 20 of 20 sets it, and 19 clears it; a single-page list
  // never has a next page.
  isHasnext_ = !singlePage_ && *received == static_cast<std::size_t>(options_.pageSize);
  // With keepsRowsWhenEmpty, an empty answer never calls apply, so the rows stay; otherwise page 1
  // replaces the rows and later pages append.
  if (*received > 0 || !options_.keepsRowsWhenEmpty) apply(ticket.page == 1);
  if (screen_.reloadTable) screen_.reloadTable();
  if (options_.loadsMore) {
    // The footer is made on the first reply and added to the table then, with the list as its
    // delegate.
    if (!refreshBottomView_) {
      refreshBottomView_ = UlvRefreshTableBottomView::initWithFrame();
      refreshBottomView_->setDelegate(weakAs<UlvRefreshTableBottomDelegate>());
      table->addSubview(refreshBottomView_);
    }
    refreshBottomView_->setHidden(!isHasnext_);
  }
  if (screen_.flashScrollIndicators) screen_.flashScrollIndicators();
  // A pull-down started meanwhile has its own done step; this one must not end its loading.
  platform::MainLoop::main().after(kDoneDelay, weak_from_this(), [this, generation = ticket.generation] {
    if (generation == generation_) doneLoadingTableViewData();
  });
  // The footer sits at the content's bottom as it stands after the reload, 650 points tall.
  if (refreshBottomView_)
    refreshBottomView_->setFrame(Rect{0, table->contentSize().height, Device::current().screenSize().width,
                                      PagingLook::kFooterHeight});
}

void ListPaging::failed(Ticket ticket) {
  // Only a failure of the current generation restores the kind of list last shown.
  if (ticket.generation == generation_) singlePage_ = singlePageShown_;
  // Back to the page before the one that failed, so that the next load-more asks for it
  // again instead of skipping it.
  if (ticket.page > 1 && currentPage_ == ticket.page) currentPage_ = ticket.page - 1;
  doneLoadingTableViewData();
}

void ListPaging::scrollViewDidScroll(ScrollView& table) {
  if (refreshBottomView_) refreshBottomView_->ulvRefreshScrollViewDidScroll(table);
  if (refreshHeaderView_) refreshHeaderView_->scrollViewDidScroll(table);
}

void ListPaging::scrollViewDidEndDragging(ScrollView& table) {
  if (refreshBottomView_) refreshBottomView_->ulvRefreshScrollViewDidEndDragging(table);
  if (refreshHeaderView_) refreshHeaderView_->scrollViewDidEndDragging(table);
}

void ListPaging::ulvRefreshTableBottomDidTriggerRefresh(UlvRefreshTableBottomView&) { reloadTableViewDataSource(); }

std::optional<bool> ListPaging::ulvRefreshTableBottomDataSourceIsLoading(UlvRefreshTableBottomView&) {
  return reloading_ || bottomreloading_;
}

std::optional<double> ListPaging::ulvRefreshTableBottomDataSourceLastUpdated(UlvRefreshTableBottomView&) {
  // Every call answers the current time.
  return platform::Clock::now();
}
