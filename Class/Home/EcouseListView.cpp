/*
 * Rebuilds the home feature menu each time show is called. It clears every earlier subview and
 * reads the stored menu list from ESettingManager. It keeps the entries in use whose alias is in
 * menuTable and lays their buttons out in a paged three-column grid with one-point separator
 * lines. buttonAction maps the table's tags 1 to 9 onto delegate calls. As the scroll view's
 * delegate, the menu moves the page indicator, and pageControlUsed_ keeps scroll reports from
 * fighting a scroll started by the indicator.
 */
#include "Home/EcouseListView.h"

#include <algorithm>
#include <cmath>

#include "Core/ESettingManager.h"
#include "Core/Utility.h"
#include "Home/EScrollView.h"
#include "Home/PWNumberBadgeView.h"
#include "Toolkit/CustomActionSheetButton.h"
#include "Toolkit/Palette.h"
#include "platform/foundation/log.h"
#include "platform/graphics/image.h"
#include "platform/ui/device.h"

using namespace platform;
using namespace platform::ui;

// The menu's sizes and colours, in points.
namespace MenuLook {
constexpr Color kBackground = Color::white();
// Between two columns of buttons, and the separators' thickness.
constexpr double kColumnGap = 5;
constexpr double kLine = 1;
constexpr Color kLineColor = Palette::kGridLine;
// The page dots, below the menu's lower edge (y from the menu's height).
constexpr Rect kPageDots{140, 10, 40, 6};
constexpr Color kCurrentDot = Palette::kCurrentPageDot;
constexpr Color kOtherDot = Palette::kPageDot;
constexpr Rect kTraceBadge{45, 10, 45, 45};
constexpr Rect kTaskBadge{245, 100, 45, 45};
constexpr Color kBadgeFill = Palette::kBadge;
}  // namespace MenuLook

// Built once on first call. These tags are the ones buttonAction switches on, so a new feature
// needs both a row here and a case there.
const std::vector<EcouseListView::MenuItem>& EcouseListView::menuTable() {
  static const std::vector<MenuItem> table = {
      {"instruction", "1_1.png", "1_1_over.png", "个人轨迹", 1},
      {"workReport", "1_2.png", "1_2_over.png", "一键日报", 2},
      {"myCustomer", "1_3.png", "1_3_over.png", "我的客户", 3},
      {"addressList", "2_1.png", "2_1_over.png", "通讯录", 4},
      {"shareResource", "2_2.png", "2_2_over.png", "共享资料", 5},
      {"task", "2_3.png", "2_3_over.png", "任务", 6},
      {"myStaff", "3_1.png", "3_1_over.png", "我的员工", 7},
      {"staffReport", "3_2.png", "3_2_over.png", "员工日报", 8},
      {"setting", "3_3.png", "3_3_over.png", "个人设置", 9},
  };
  return table;
}

EcouseListView::EcouseListView(const Rect& frame) : View(frame) {}

void EcouseListView::show() {
  // Iterates over a copy, because removing a view changes the subview list being walked.
  for (auto v : std::vector<std::shared_ptr<View>>(subviews())) v->removeFromSuperview();
  buttons_.clear();
  scrollView_.reset();
  pageControl_.reset();
  backgroundImageView_.reset();
  kNumberOfPages_ = 0;

  const nlohmann::json menu = ESettingManager::manager()->UserInforMenu();
  // With no list, the menu stays empty, with no scroll view and no page indicator. insertNumber
  // then does nothing until the next show.
  if (!menu.is_array()) return;

  std::weak_ptr<EcouseListView> self = std::static_pointer_cast<EcouseListView>(shared_from_this());
  for (const auto& entry : menu) {
    const std::string alias = Utility::legalString(Utility::valueForKey(entry, "alias"));
    // Entries with isUse 0 are skipped. An alias missing from the table adds nothing, and an alias
    // listed twice adds two buttons.
    if (Utility::legalInt(Utility::valueForKey(entry, "isUse")) == 0) continue;
    for (const auto& item : menuTable()) {
      if (alias != item.alias) continue;
      buttons_.push_back(CustomActionSheetButton::buttonWithImage(Image::named(item.image),
                                                                  Image::named(item.highlightedImage), item.title,
                                                                  item.tag));
      break;
    }
  }

  const Rect b = bounds();
  backgroundImageView_ = std::make_shared<View>(b);
  backgroundImageView_->setBackgroundColor(MenuLook::kBackground);
  backgroundImageView_->setAlpha(1.0);
  addSubview(backgroundImageView_);

  const Size mode = Device::current().currentModeSize();
  // Nine buttons per page only on a 640 x 1136 display mode, six on any other.
  number_ = mode.width == 640 && mode.height == 1136 ? 9 : 6;
  // number_ is a double, so the division is not truncated. For example, 7 buttons at 6 per page
  // give ceil(1.17) = 2 pages, and no buttons give 0 pages.
  kNumberOfPages_ = static_cast<int>(std::ceil(buttons_.size() / number_));

  setAutoresizesSubviews(true);
  scrollView_ = EScrollView::makePagedScrollView(b, kNumberOfPages_, weakAs<ScrollViewDelegate>());
  const double P = scrollView_->frame().width();
  const double H = scrollView_->frame().height();
  addSubview(scrollView_);

  // With no button there is no cell to size a grid by: the menu stays blank.
  if (!buttons_.empty()) {
    const Size cell = buttons_.front()->frame().size;
    const double bw = cell.width, bh = cell.height;
    // m is the margin that centres three columns and their two gaps. With a 320-point menu and
    // 100-point cells it is (320 − 310) / 2 = 5, putting the columns at x 5, 110 and 215.
    const double m = (b.width() - (3 * bw + 2 * MenuLook::kColumnGap)) / 2;
    const int perPage = static_cast<int>(number_);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
      auto& button = buttons_[i];
      button->addTarget(self, [this](Control& sender) { buttonAction(sender); }, ControlEvent::TouchUpInside);
      button->setBackgroundColor(Color::clear());
      Utility::setBlack12ForUiLabel(*button->titleLabel());
      const int idx = static_cast<int>(i);
      // With six buttons per page, index 7 is page 1, cell 1, column 1, row 0, so it lands at x =
      // P + m + bw + 5, y 0.
      const int page = idx / perPage, c = idx % perPage, column = c % 3, row = c / 3;
      button->setFrame({page * P + m + (bw + MenuLook::kColumnGap) * column, (bh + MenuLook::kLine) * row, bw, bh});
      scrollView_->addSubview(button);
    }
    // Horizontal lines start at y 0 and repeat every cell height plus one point while y is below
    // H, spanning all pages. The rows leave that one point free for them.
    for (double y = 0; y < H; y += bh + MenuLook::kLine) {
      auto v = std::make_shared<View>(Rect{0, y, kNumberOfPages_ * P, MenuLook::kLine});
      v->setBackgroundColor(MenuLook::kLineColor);
      scrollView_->addSubview(v);
    }
    // Three vertical lines per page: one at the page's left edge and one at the left edge of each
    // of the second and third button columns.
    for (int k = 0; k < 3 * kNumberOfPages_; ++k) {
      const int page = k / 3, column = k % 3;
      const double x = column == 0 ? page * P : page * P + m + (bw + MenuLook::kColumnGap) * column;
      auto v = std::make_shared<View>(Rect{x, 0, MenuLook::kLine, H});
      v->setBackgroundColor(MenuLook::kLineColor);
      scrollView_->addSubview(v);
    }
  }

  // The dots are offset by the menu's height, which places them below its lower edge.
  pageControl_ = std::make_shared<PageControl>(MenuLook::kPageDots.offsetBy(0, b.height()));
  if (Device::current().systemVersionNumber() >= 7.0) {
    pageControl_->setCurrentPageIndicatorTintColor(MenuLook::kCurrentDot);
    pageControl_->setPageIndicatorTintColor(MenuLook::kOtherDot);
  }
  // With one page or none, the indicator is hidden.
  pageControl_->setHidden(kNumberOfPages_ < 2);
  pageControl_->setNumberOfPages(kNumberOfPages_);
  pageControl_->setCurrentPage(0);
  pageControl_->addTarget(self, [this](Control&) { changePage(); }, ControlEvent::ValueChanged);
  addSubview(pageControl_);
}

void EcouseListView::insertNumber(int n) {
  auto badge = std::dynamic_pointer_cast<PWNumberBadgeView>(viewWithTag(kTraceBadgeTag));
  if (!badge) {
    // The trace badge lives in the scroll view, so it moves with the grid. Before show has built a
    // scroll view, the count is dropped. Negative counts show as 0.
    if (!scrollView_) return;
    badge = std::make_shared<PWNumberBadgeView>(MenuLook::kTraceBadge);
    badge->setFillColor(MenuLook::kBadgeFill);
    badge->setTag(kTraceBadgeTag);
    badge->setUserInteractionEnabled(false);
    scrollView_->addSubview(badge);
  }
  badge->setValue(static_cast<std::uint32_t>(std::max(0, n)));
}

void EcouseListView::deleteNumber() {
  if (auto v = viewWithTag(kTraceBadgeTag)) v->removeFromSuperview();
}

void EcouseListView::insertTaskNumber(int n) {
  auto badge = std::dynamic_pointer_cast<PWNumberBadgeView>(viewWithTag(kTaskBadgeTag));
  // The task badge goes on the menu itself, so it stays put while pages scroll, and it can be
  // added before show.
  if (!badge) {
    badge = std::make_shared<PWNumberBadgeView>(MenuLook::kTaskBadge);
    badge->setFillColor(MenuLook::kBadgeFill);
    badge->setTag(kTaskBadgeTag);
    badge->setUserInteractionEnabled(false);
    addSubview(badge);
  }
  badge->setValue(static_cast<std::uint32_t>(std::max(0, n)));
}

void EcouseListView::deleteTaskNumber() {
  if (auto v = viewWithTag(kTaskBadgeTag)) v->removeFromSuperview();
}

void EcouseListView::buttonAction(Control& sender) {
  // Keeps the menu alive through the delegate call.
  auto keep = shared_from_this();
  const int tag = sender.tag();
  // Tapping the trace or task feature clears its badge, even when no delegate is set.
  if (tag == 1) deleteNumber();
  if (tag == 6) deleteTaskNumber();
  auto d = delegate();
  if (!d) return;
  switch (tag) {
    case 1: d->goList(); break;
    case 2: d->goCreateworkReport(); break;
    case 3: d->goCustomerList(); break;
    case 4: d->goAddressList(); break;
    case 5: d->goShareResource(); break;
    case 6: d->goWorkList(); break;
    case 7: d->goEmployeeList(); break;
    case 8: d->goworkReportList(); break;
    case 9: d->gosettingViewController(); break;
    default: break;
  }
}

void EcouseListView::loadScrollViewWithPage(int page) {
  if (page < 0 || page >= kNumberOfPages_ || !pageControl_) return;
  pageControl_->setCurrentPage(page);
}

void EcouseListView::scrollViewDidScroll(ScrollView& scrollView) {
  // While a scroll started by the indicator runs, intermediate offsets must not move the indicator
  // back.
  if (pageControlUsed_) return;
  loadScrollViewWithPage(EScrollView::pageAtOffset(scrollView));
}

void EcouseListView::scrollViewWillBeginDragging(ScrollView&) { pageControlUsed_ = false; }

void EcouseListView::scrollViewDidEndDecelerating(ScrollView&) { pageControlUsed_ = false; }

void EcouseListView::scrollViewDidEndScrollingAnimation(ScrollView&) { pageControlUsed_ = false; }

void EcouseListView::changePage() {
  if (!pageControl_ || !scrollView_) return;
  const int page = pageControl_->currentPage();
  pageControlUsed_ = true;
  scrollView_->setContentOffset({page * scrollView_->frame().width(), 0}, true);
  // If the scroll view reports no animation, the flag is lowered at once rather than waiting for
  // the next drag or the end of an animation.
  if (!scrollView_->isAnimating()) pageControlUsed_ = false;
}

void EcouseListView::showInView(const std::shared_ptr<View>& view) {
  if (!view) return;
  view->addSubview(self());
  // Slides the menu up by its own height over 0.3 s, so the caller must place it one height below
  // where it should end.
  View::animate(0.3, [this] {
    const Rect f = frame();
    setFrame(f.offsetBy(0, -f.height()));
  });
}

void EcouseListView::dissmiss() {
  // Slides down by its height, then removes the menu in the completion. The weak pointer skips the
  // removal if the menu is gone by then.
  std::weak_ptr<EcouseListView> weak = std::static_pointer_cast<EcouseListView>(shared_from_this());
  View::animate(
      0.3,
      [this] {
        const Rect f = frame();
        setFrame(f.offsetBy(0, f.height()));
      },
      [weak](bool) {
        if (auto menu = weak.lock()) menu->sheetDidDismissed();
      });
}

void EcouseListView::sheetDidDismissed() { removeFromSuperview(); }
