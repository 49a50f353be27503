/*
 * Builds the two-page address book screen: a ColumnBar tab strip above a ScrollView that pages
 * sideways. Each page is a ZOVAddressView that is made and loaded the first time it is shown. Taps
 * on a tab and swipes both end in columnBarDidSelectedTabAtIndex. A swipe selects the tab on the
 * strip, and the strip's report then records currentPage_ and calls loadScrollViewWithPage. A tap
 * on a person comes back through goAddressController, which pushes the detail screen.
 */
#include "Customers/ZOVAddressController.h"

#include <cmath>

#include "Customers/ZOVAddress_ContentController.h"
#include "platform/graphics/image.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"

using platform::Image;
using platform::Object;
using platform::Rect;
using namespace platform::ui;
using namespace AddressControllerLook;

void ZOVAddressController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setleftBtn("ico_44_back", "ico_44_back_over", [this](Object& sender) { back(&sender); }, weak_from_this());
  setNavigationTitle(kTitle);

  const auto screen = Device::current().screenSize();
  // For example, on a 320 x 568 screen the pager starts at y 35 and is 568 - 64 - 35 = 469 high.
  pager_ = std::make_shared<ScrollView>(Rect{0, kStripHeight, screen.width, screen.height - kBarsHeight - kStripHeight});
  // On that screen the content is 2 x 320 = 640 wide and 568 - 143 = 425 high. That is less than
  // the pager's 469, so it never scrolls vertically.
  pager_->setContentSize({kPages * screen.width, screen.height - kContentHeightLess});
  pager_->setPagingEnabled(true);
  pager_->setShowsHorizontalScrollIndicator(false);
  pager_->setShowsVerticalScrollIndicator(false);
  pager_->setDelegate(weakAs<ScrollViewDelegate>());

  columnBar_ = ColumnBar::initWithFrame({0, 0, screen.width, kStripHeight});
  columnBar_->setDataSource(weakAs<ColumnBarDataSource>());
  columnBar_->setDelegate(weakAs<ColumnBarDelegate>());
  columnBar_->setImage(Image::named(kStripBackground));
  columnBar_->setLeftCapImage(Image::named(kLeftCap));
  columnBar_->setRightCapImage(Image::named(kRightCap));
  columnBar_->setMoverImage(Image::named(kMarker));
  view()->addSubview(columnBar_);
  columnBar_->reloadData();
  // Before any marker exists the first tab stands at position 0; it reports position 1.
  columnBar_->selectTabAtIndex(0);
  view()->addSubview(pager_);
}

void ZOVAddressController::loadScrollViewWithPage(int page, bool, bool) {
  // Pages outside 0 to kPages - 1 are ignored.
  if (page < 0 || page >= kPages) return;
  auto& slot = viewControllers_[static_cast<std::size_t>(page)];
  if (!slot) {
    slot = ZOVAddressView::initWithFrame(pager_->bounds(), page);
    slot->setDelegate(weakAs<ZOVAddressViewDelegate>());
    // show() starts the list request, so each page fetches its list only once, when its slot is
    // first filled.
    slot->show();
  }
  const double width = pager_->bounds().width();
  if (!slot->superview()) {
    // As tall as the pager, so that the last rows of a long list scroll into sight.
    slot->setFrame({width * page, 0, width, pager_->bounds().height()});
    pager_->addSubview(slot);
  }
  // The animated scroll runs even when the page was already loaded, so reselecting a tab brings
  // its page back into view.
  pager_->setContentOffset({width * page, 0}, true);
}

// ---- the tab strip ----

int ZOVAddressController::numberOfTabsInColumnBar(ColumnBar&) { return kPages; }

std::string ZOVAddressController::columnBarTitleForTabAtIndex(ColumnBar&, int index) {
  return index >= 0 && index < kPages ? kTabTitles[static_cast<std::size_t>(index)] : "";
}

void ZOVAddressController::columnBarDidSelectedTabAtIndex(ColumnBar&, int index, bool, bool) {
  // Positions count the marker behind the tabs: tab i reports i + 1.
  const int page = index - 1;
  if (page < 0 || page >= kPages) return;
  currentPage_ = page;
  loadScrollViewWithPage(page);
}

// ---- the pager ----

void ZOVAddressController::scrollViewDidEndDecelerating(ScrollView& scrollView) {
  if (&scrollView != pager_.get()) return;
  const double width = scrollView.bounds().width();
  // Rounds the offset to the nearest page. With a width of 320, an offset of 300 gives floor(140 /
  // 320) + 1 = 1, and an offset of 100 gives floor(-60 / 320) + 1 = 0.
  const int g = static_cast<int>(std::floor((scrollView.contentOffset().x - width / 2) / width)) + 1;
  if (g == currentPage_ || g < 0 || g >= kPages) return;
  // The strip reports the choice back, which shows (and first loads) the page.
  columnBar_->selectTabAtIndex(g + 1);
  currentPage_ = g;
}

// ---- the pages ----

bool ZOVAddressController::goAddressController(const std::shared_ptr<ZOVAddress>& address) {
  auto detail = std::make_shared<ZOVAddress_ContentController>();
  detail->setAddress(address);
  detail->setHidesBottomBarWhenPushed(true);
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
  // Returns true even when there is no navigation controller to push onto.
  return true;
}
