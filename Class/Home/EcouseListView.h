#pragma once
// The home screen's feature menu: a paged grid of image-and-title buttons built from the
// menu list the server sent at sign-in, only the features in use, in the server's order.
// A tap asks the delegate (the home) to open the feature. Two entries carry a counter
// badge: the personal trace (tag 101, scrolls with the grid) and the tasks (tag 106,
// fixed on the menu).
#include <memory>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/page_control.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

class CustomActionSheetButton;

class EcouseListViewDelegate {
 public:
  virtual ~EcouseListViewDelegate() = default;
  virtual void goList() {}
  virtual void goCreateworkReport() {}
  virtual void goCustomerList() {}
  virtual void goAddressList() {}
  virtual void goShareResource() {}
  virtual void goWorkList() {}
  virtual void goEmployeeList() {}
  virtual void goworkReportList() {}
  virtual void gosettingViewController() {}
};

class EcouseListView : public platform::ui::View, public platform::ui::ScrollViewDelegate {
 public:
  static constexpr int kTraceBadgeTag = 101;
  static constexpr int kTaskBadgeTag = 106;

  struct MenuItem {
    const char* alias;
    const char* image;
    const char* highlightedImage;
    const char* title;
    int tag;
  };
  // The features the menu knows, by tag order.
  static const std::vector<MenuItem>& menuTable();

  explicit EcouseListView(const platform::Rect& frame);

  // (Re)builds the whole menu from the stored menu list.
  void show();

  void insertNumber(int n);
  void deleteNumber();
  void insertTaskNumber(int n);
  void deleteTaskNumber();
  void buttonAction(platform::ui::Control& sender);
  void loadScrollViewWithPage(int page);
  // The indicator was tapped: scroll to its page.
  void changePage();

  // The alternative slide-in and slide-out presentation.
  void showInView(const std::shared_ptr<platform::ui::View>& view);
  void dissmiss();
  void sheetDidDismissed();

  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView& scrollView) override;

  std::shared_ptr<EcouseListViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<EcouseListViewDelegate> d) { delegate_ = std::move(d); }
  const std::vector<std::shared_ptr<CustomActionSheetButton>>& buttons() const { return buttons_; }
  const std::shared_ptr<platform::ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<platform::ui::PageControl>& pageControl() const { return pageControl_; }
  const std::shared_ptr<platform::ui::View>& backgroundImageView() const { return backgroundImageView_; }
  double number() const { return number_; }
  int kNumberOfPages() const { return kNumberOfPages_; }
  bool pageControlUsed() const { return pageControlUsed_; }

 private:
  std::vector<std::shared_ptr<CustomActionSheetButton>> buttons_;
  std::shared_ptr<platform::ui::ScrollView> scrollView_;
  std::shared_ptr<platform::ui::PageControl> pageControl_;
  std::shared_ptr<platform::ui::View> backgroundImageView_;
  std::weak_ptr<EcouseListViewDelegate> delegate_;
  double number_ = 6;
  int kNumberOfPages_ = 0;
  bool pageControlUsed_ = false;
};
