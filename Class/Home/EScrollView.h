#pragma once
// The band at the top of the home screen: a paged carousel of five pages (check-in,
// record, picture, video, text) with a small page indicator. It remembers the page last
// shown in the settings store and opens on it again. A long press on the check-in button
// checks in, a long press on the record button records, a tap on the others starts the
// matching quick instruction; every action is an operation of the delegate, the home.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/construction_key.h"
#include "platform/foundation/object.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

class EScrollViewDelegate {
 public:
  virtual ~EScrollViewDelegate() = default;
  virtual void showLoadingViewWithText(const std::string& text) {}
  // A check-in press wants to go out (sender always nothing).
  virtual void clcick(platform::Object* sender) {}
  // A check-in press ended without a check-in: the "开始打卡" overlay goes.
  virtual void hideLoadingView() {}
  virtual void recordStart() {}
  virtual void recordEnd() {}
  virtual void CancelAudio() {}
  virtual void showAudioAlert() {}
  virtual void showChoosePictureCamera() {}
  virtual void showChooseAv() {}
  virtual void showTextView() {}
};

class EScrollView : public platform::ui::View, public platform::ui::ScrollViewDelegate {
 public:
  static constexpr int kPageCount = 5;
  static constexpr double kPageWidth = 90;
  static constexpr double kPageHeight = 126;
  static constexpr double kCheckInSeconds = 2.0;
  static constexpr const char* kCheckInCaption = "一键签到(长按2秒)";
  static constexpr const char* kStartText = "开始打卡";

  EScrollView(platform::ConstructionKey<EScrollView>, const platform::Rect& frame);
  // Builds the carousel and starts the scroll back to the saved page.
  static std::shared_ptr<EScrollView> initWithFrame(const platform::Rect& frame);

  // Lays out page p (0..4) if it is not yet in the scroll view, moves the indicator to it
  // and gives the check-in press to the button only on page 0.
  void loadScrollViewWithPage(int page);
  // The page a paged scroll view is nearest to (its offset goes to the debug log); the
  // feature menu pages the same way.
  static int pageAtOffset(const platform::ui::ScrollView& scrollView);
  // A paged strip of `pages` pages filling `bounds`, resizing with its superview, without
  // indicators.
  static std::shared_ptr<platform::ui::ScrollView> makePagedScrollView(
      const platform::Rect& bounds, int pages, std::weak_ptr<platform::ui::ScrollViewDelegate> delegate);

  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView& scrollView) override;

  void longPressedforqiandao(platform::ui::GestureRecognizer& recognizer);
  void longPressedOncell(platform::ui::GestureRecognizer& recognizer);
  void buttonAction(platform::ui::Control& sender);
  // The indicator was tapped: scroll to its page.
  void changePage();

  std::shared_ptr<EScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<EScrollViewDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<platform::ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<platform::ui::PageControl>& pageControl() const { return pageControl_; }
  const std::shared_ptr<platform::ui::View>& titleView() const { return titleView_; }
  const std::shared_ptr<platform::ui::Button>& clickBtu() const { return clickBtu_; }
  const std::shared_ptr<platform::ui::Label>& locouseLab() const { return locouseLab_; }
  const std::shared_ptr<platform::ui::LongPressGestureRecognizer>& longPress() const { return longPress_; }
  const std::vector<std::shared_ptr<platform::ui::View>>& buttons() const { return buttons_; }
  int currentPageIndex() const { return currentPageIndex_; }
  void setCurrentPageIndex(int i) { currentPageIndex_ = i; }
  bool pageControlUsed() const { return pageControlUsed_; }

 private:
  void build();
  void restoreSavedPage();

  std::shared_ptr<platform::ui::ScrollView> scrollView_;
  std::shared_ptr<platform::ui::PageControl> pageControl_;
  std::shared_ptr<platform::ui::View> titleView_;
  std::shared_ptr<platform::ui::Button> clickBtu_;
  std::shared_ptr<platform::ui::Label> locouseLab_;
  std::shared_ptr<platform::ui::LongPressGestureRecognizer> longPress_;
  std::shared_ptr<platform::ui::LongPressGestureRecognizer> recordPress_;
  std::vector<std::shared_ptr<platform::ui::View>> buttons_;
  std::weak_ptr<EScrollViewDelegate> delegate_;
  int currentPageIndex_ = 0;
  bool pageControlUsed_ = false;
};
