#pragma once
// The address book: the company's people on two sideways pages under a tab strip,
// "员工" (by the initial of the name's pinyin) and "部门" (by department). Each page loads
// once, when first shown; a swipe or a tab turns the page; a tap on a person opens their
// detail, from which they can be called.
#include <array>
#include <memory>
#include <string>

#include "Customers/ZOVAddressView.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/ColumnBar.h"
#include "platform/ui/scroll_view.h"

// In the screen view's points (it begins under the status and navigation bars).
namespace AddressControllerLook {
// Status bar 20 and navigation bar 44 above the screen view.
constexpr double kBarsHeight = 64;
// The tab strip across the top; the pager fills the rest of the screen below it.
constexpr double kStripHeight = 35;
// The pager's content is no taller than the pager, so it only ever moves sideways.
constexpr double kContentHeightLess = 143;
constexpr const char* kStripBackground = "navbar_background";
constexpr const char* kLeftCap = "navbar_left_more";
constexpr const char* kRightCap = "navbar_right_more";
constexpr const char* kMarker = "navbar_selected_background";
}  // namespace AddressControllerLook

class ZOVAddressController : public BaseViewController,
                             public ZOVAddressViewDelegate,
                             public ColumnBarDataSource,
                             public ColumnBarDelegate,
                             public platform::ui::ScrollViewDelegate {
 public:
  static constexpr const char* kTitle = "通讯录";
  static constexpr std::array<const char*, 2> kTabTitles = {"员工", "部门"};
  static constexpr int kPages = static_cast<int>(kTabTitles.size());

  ZOVAddressController() { setTitle(kTitle); }

  void viewDidLoad() override;

  // Shows page `page` (made and loaded on first showing); the flags are not used.
  void loadScrollViewWithPage(int page, bool isup = false, bool isScroll = false);

  // ---- The tab strip
  int numberOfTabsInColumnBar(ColumnBar& bar) override;
  std::string columnBarTitleForTabAtIndex(ColumnBar& bar, int index) override;
  void columnBarDidSelectedTabAtIndex(ColumnBar& bar, int index, bool order, bool isScroll) override;
  // ---- The pager
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
  // ---- The pages (the overlay is the screen's own)
  using BaseViewController::showLoadingViewWithText;
  void showLoadingViewWithText(const std::string& text) override { BaseViewController::showLoadingViewWithText(text); }
  void hideLoadingView() override { BaseViewController::hideLoadingView(); }
  bool goAddressController(const std::shared_ptr<ZOVAddress>& address) override;

  // ---- What tests read
  int currentPage() const { return currentPage_; }
  std::shared_ptr<ZOVAddressView> page(int n) const {
    return n >= 0 && n < kPages ? viewControllers_[static_cast<std::size_t>(n)] : nullptr;
  }
  const std::shared_ptr<platform::ui::ScrollView>& pager() const { return pager_; }
  const std::shared_ptr<ColumnBar>& columnBar() const { return columnBar_; }

 private:
  // One slot per page, empty until the page is first shown.
  std::array<std::shared_ptr<ZOVAddressView>, kPages> viewControllers_;
  std::shared_ptr<platform::ui::ScrollView> pager_;
  std::shared_ptr<ColumnBar> columnBar_;
  int currentPage_ = 0;
};
