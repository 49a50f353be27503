/*
 * Builds the carousel and keeps its page, its indicator and the saved setting in step. build makes
 * the check-in page, four button pages, the paged scroll view and the indicator strip, then
 * scrolls to the saved page. Each scroll reports through scrollViewDidScroll, which saves the
 * nearest page and lays it out with loadScrollViewWithPage. A tap on the indicator runs
 * changePage, which sets pageControlUsed_ so that the scroll it starts is not tracked page by page
 * until dragging or the animation ends. Presses and taps on the pages go to the delegate, looked
 * up through its weak reference at each event.
 */
#include "Home/EScrollView.h"

#include <cmath>
#include <cstdio>

#include "Core/ESettingManager.h"
#include "Core/Utility.h"
#include "Toolkit/CustomActionSheetButton.h"
#include "Toolkit/Palette.h"
#include "platform/foundation/log.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/text.h"
#include "platform/graphics/image.h"
#include "platform/ui/device.h"

using namespace platform;
using namespace platform::ui;

// The carousel's sizes and colours, in points.
namespace CarouselLook {
// The check-in page: its button, and the caption over the button's lower part (the
// button's picture leaves that part to the caption).
constexpr double kCheckInTop = 50;
constexpr double kCheckInHeight = 147;
constexpr Rect kCheckInButton{0, 0, 91, 127};
constexpr Rect kCaption{4, 82, 82, 40};
// Each page sits this far from its page's left edge.
constexpr double kPageLeft = 115;
// The translucent strip at the bottom with the page dots.
constexpr double kStripHeight = 25;
constexpr double kStripAlpha = 0.6;
constexpr Rect kPageDots{140, 9, 40, 6};
constexpr Color kCurrentDot = Palette::kCurrentPageDot;
constexpr Color kOtherDot = Palette::kPageDot;
}  // namespace CarouselLook

namespace {
// Formats a content offset with two decimals for the debug log.
std::string offsetText(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", x);
  return buf;
}
}  // namespace

EScrollView::EScrollView(platform::ConstructionKey<EScrollView>, const Rect& frame) : View(frame) {}

std::shared_ptr<EScrollView> EScrollView::initWithFrame(const Rect& frame) {
  // build calls shared_from_this, which works only once a shared_ptr owns the object, so it runs
  // here and not in the constructor.
  auto carousel = std::make_shared<EScrollView>(platform::ConstructionKey<EScrollView>{}, frame);
  carousel->build();
  return carousel;
}

void EScrollView::build() {
  const double screenWidth = Device::current().screenSize().width;
  const Rect b = bounds();

  auto checkIn = std::make_shared<View>(Rect{0, CarouselLook::kCheckInTop, screenWidth, CarouselLook::kCheckInHeight});
  checkIn->setBackgroundColor(Color::clear());
  clickBtu_ = std::make_shared<Button>(CarouselLook::kCheckInButton);
  clickBtu_->setImage(Image::named("main_qiandao"), ControlState::Normal);
  clickBtu_->setImage(Image::named("main_img_qiandao_down"), ControlState::Highlighted);
  clickBtu_->setImage(Image::named("main_img_qiandao_down"), ControlState::Selected);
  checkIn->addSubview(clickBtu_);

  locouseLab_ = std::make_shared<Label>(CarouselLook::kCaption);
  Utility::setWhite16ForUiLabel(*locouseLab_);
  locouseLab_->setBackgroundColor(Color::clear());
  locouseLab_->setTextAlignment(TextAlignment::Center);
  locouseLab_->setLineBreakMode(LineBreakMode::WordWrap);
  locouseLab_->setNumberOfLines(0);
  locouseLab_->setText(kCheckInCaption);
  // The caption lies over the button; touches go through it to the button.
  locouseLab_->setUserInteractionEnabled(false);
  checkIn->addSubview(locouseLab_);

  auto weak = std::static_pointer_cast<EScrollView>(shared_from_this());
  std::weak_ptr<EScrollView> self = weak;
  longPress_ = std::make_shared<LongPressGestureRecognizer>();
  // Targets are registered against the weak reference rather than an owning one.
  longPress_->addTarget(self, [this](GestureRecognizer& g) { longPressedforqiandao(g); });
  // With no movement allowed, any drift of the finger fails the press; Began comes after 0.5 s,
  // and the check-in follows kCheckInSeconds after that.
  longPress_->setAllowableMovement(0);
  longPress_->setMinimumPressDuration(0.5);

  struct PageLook {
    const char* image;
    const char* title;
  };
  const PageLook looks[] = {{"main_1_2.png", "录音"}, {"main_1_3.png", "图片"}, {"main_2_1.png", "拍摄"},
                            {"main_2_2.png", "文字"}};
  // Index 0 is the check-in page and 1 to 4 follow looks in order; the index becomes each page's
  // tag, which buttonAction maps to a delegate call, so reordering looks changes what each tap
  // does.
  buttons_ = {checkIn};
  for (const auto& look : looks) {
    auto button = CustomActionSheetButton::scrollerButtonWithImage(Image::named(look.image), Image::named(look.image),
                                                                  look.title);
    Utility::setWhite16ForUiLabel(*button->titleLabel());
    buttons_.push_back(button);
  }

  setAutoresizesSubviews(true);
  scrollView_ = makePagedScrollView(b, kPageCount, weakAs<ScrollViewDelegate>());
  addSubview(scrollView_);

  for (int i = 0; i < kPageCount; ++i) {
    auto page = buttons_[static_cast<std::size_t>(i)];
    page->setTag(i);
    // Page 0 is a plain view; pages 1 to 4 are buttons, which the static cast below relies on.
    if (i == 0) continue;
    auto control = std::static_pointer_cast<Control>(page);
    if (i == 1) {
      recordPress_ = std::make_shared<LongPressGestureRecognizer>();
      recordPress_->addTarget(self, [this](GestureRecognizer& g) { longPressedOncell(g); });
      recordPress_->setAllowableMovement(0);
      // The record page's press begins after 0.01 s, so recording starts almost at touch.
      recordPress_->setMinimumPressDuration(0.01);
      page->addGestureRecognizer(recordPress_);
    }
    control->addTarget(self, [this](Control& sender) { buttonAction(sender); }, ControlEvent::TouchUpInside);
  }

  currentPageIndex_ = 0;

  titleView_ = std::make_shared<View>(
      Rect{0, b.height() - CarouselLook::kStripHeight, b.width(), CarouselLook::kStripHeight});
  titleView_->setBackgroundColor(Color::clear());
  titleView_->setAlpha(CarouselLook::kStripAlpha);
  addSubview(titleView_);
  pageControl_ = std::make_shared<PageControl>(CarouselLook::kPageDots);
  pageControl_->setNumberOfPages(kPageCount);
  pageControl_->setCurrentPage(0);
  // The indicator colours are set only on system 7.0 and later; older systems keep the default
  // dots.
  if (Device::current().systemVersionNumber() >= 7.0) {
    pageControl_->setCurrentPageIndicatorTintColor(CarouselLook::kCurrentDot);
    pageControl_->setPageIndicatorTintColor(CarouselLook::kOtherDot);
  }
  pageControl_->addTarget(self, [this](Control&) { changePage(); }, ControlEvent::ValueChanged);
  titleView_->addSubview(pageControl_);

  // Runs last: the scroll it starts reaches loadScrollViewWithPage, which needs the indicator, the
  // check-in button and its press to exist.
  restoreSavedPage();
}

void EScrollView::restoreSavedPage() {
  const double screenWidth = Device::current().screenSize().width;
  const double height = bounds().height();
  const std::string saved = ESettingManager::manager()->UserCurInstructionType();
  const int page = text::intValue(saved);
  // A saved "3" scrolls to the rect at 3 × screen width; an empty, unparsable or "0" value goes to
  // page 0.
  if (Utility::isLegalString(saved) && page >= 1) {
    scrollView_->scrollRectToVisible({page * screenWidth, 0, screenWidth, height}, true);
  } else {
    // A nudge first, so that the scroll back to page 0 reports and lays the page out.
    scrollView_->setContentOffset({1, 0});
    scrollView_->scrollRectToVisible({0, 0, screenWidth, height}, true);
  }
}

void EScrollView::loadScrollViewWithPage(int page) {
  // pageAtOffset returns -1 when the strip is pulled past its left edge (width 320, offset -170
  // gives floor(-1.03) + 1 = -1); such pages are dropped here.
  if (page < 0 || page >= kPageCount) return;
  pageControl_->setCurrentPage(page);
  // The check-in press lives only on page 0: elsewhere the button takes no touches and the
  // recognizer is detached, and the view() check keeps it from being attached twice.
  if (page != 0) {
    clickBtu_->setUserInteractionEnabled(false);
    clickBtu_->removeGestureRecognizer(longPress_);
  } else {
    clickBtu_->setUserInteractionEnabled(true);
    if (!longPress_->view()) clickBtu_->addGestureRecognizer(longPress_);
  }
  const auto& view = buttons_[static_cast<std::size_t>(page)];
  // Each page is added once, on first visit. Example: bounds 320 × 200 put page 2 at x = 640 + 115
  // = 755 and y = (200 − 126) / 2 = 37.
  if (view->superview() != scrollView_) {
    const Rect b = bounds();
    view->setFrame({page * b.width() + CarouselLook::kPageLeft, (b.height() - kPageHeight) / 2, kPageWidth, kPageHeight});
    scrollView_->addSubview(view);
  }
}

std::shared_ptr<ScrollView> EScrollView::makePagedScrollView(const Rect& bounds, int pages,
                                                             std::weak_ptr<ScrollViewDelegate> delegate) {
  auto scroll = std::make_shared<ScrollView>(bounds);
  scroll->setAutoresizingMask(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleWidth |
                              Autoresizing::FlexibleRightMargin | Autoresizing::FlexibleTopMargin |
                              Autoresizing::FlexibleHeight | Autoresizing::FlexibleBottomMargin);
  scroll->setShowsHorizontalScrollIndicator(false);
  scroll->setShowsVerticalScrollIndicator(false);
  scroll->setContentMode(ContentMode::Center);
  // Five pages on a 320-point strip give a content width of 1600.
  scroll->setContentSize({pages * bounds.width(), bounds.height()});
  scroll->setDelegate(std::move(delegate));
  scroll->setPagingEnabled(true);
  return scroll;
}

int EScrollView::pageAtOffset(const ScrollView& scrollView) {
  const double w = scrollView.frame().width();
  const double x = scrollView.contentOffset().x;
  Log::debug(offsetText(x));
  // The page whose centre is nearest.
  return static_cast<int>(std::floor((x - w / 2) / w)) + 1;
}

void EScrollView::scrollViewDidScroll(ScrollView& scrollView) {
  // While changePage drives the scroll, the pages passed on the way are neither saved nor laid
  // out.
  if (pageControlUsed_) return;
  const int page = pageAtOffset(scrollView);
  // Saved on every scroll event as a decimal string; restoreSavedPage reads it back at the next
  // build.
  ESettingManager::manager()->setUserCurInstructionType(text::formatInt(page));
  loadScrollViewWithPage(page);
}

// Dragging, or a scroll that has come to rest, gives page tracking back to scrollViewDidScroll.
void EScrollView::scrollViewWillBeginDragging(ScrollView&) { pageControlUsed_ = false; }

void EScrollView::scrollViewDidEndDecelerating(ScrollView&) { pageControlUsed_ = false; }

void EScrollView::scrollViewDidEndScrollingAnimation(ScrollView&) { pageControlUsed_ = false; }

void EScrollView::changePage() {
  const int page = pageControl_->currentPage();
  // The page is laid out and saved at once; the scroll there does not move the indicator
  // back and forth on its way.
  loadScrollViewWithPage(page);
  ESettingManager::manager()->setUserCurInstructionType(text::formatInt(page));
  pageControlUsed_ = true;
  scrollView_->setContentOffset({page * scrollView_->frame().width(), 0}, true);
  // When no animation runs, as when the offset was already there, the flag is cleared here;
  // otherwise scrolls would go untracked until the next drag or scroll end.
  if (!scrollView_->isAnimating()) pageControlUsed_ = false;
}

void EScrollView::longPressedforqiandao(GestureRecognizer& recognizer) {
  const GestureState state = recognizer.state();
  Log::debug(std::string("check-in press ") + stateName(state));
  // keep holds the carousel alive while the delegate calls below run, in case one of them lets go
  // of it.
  auto keep = shared_from_this();
  switch (state) {
    case GestureState::Began: {
      clickBtu_->setSelected(true);
      if (auto d = delegate()) d->showLoadingViewWithText(kStartText);
      std::weak_ptr<EScrollView> weak = std::static_pointer_cast<EScrollView>(shared_from_this());
      // kCheckInSeconds after Began the check-in goes out and the button returns to normal; the
      // call is tied to the carousel through its weak reference.
      MainLoop::main().after(kCheckInSeconds, weak, [this] {
        if (auto d = delegate()) d->clcick(nullptr);
        clickBtu_->setSelected(false);
      });
      break;
    }
    case GestureState::Ended:
      if (auto d = delegate()) d->clcick(nullptr);
      clickBtu_->setSelected(false);
      break;
    case GestureState::Cancelled:
      clickBtu_->setSelected(false);
      // No check-in follows this press: the overlay must not stay over the screen.
      if (auto d = delegate()) d->hideLoadingView();
      break;
    default: break;
  }
}

void EScrollView::longPressedOncell(GestureRecognizer& recognizer) {
  const GestureState state = recognizer.state();
  Log::debug(std::string("record press ") + stateName(state));
  auto keep = shared_from_this();
  // The recognizer's view is the record button; a view that is not a control only skips the
  // selected look.
  auto button = std::dynamic_pointer_cast<Control>(recognizer.view());
  switch (state) {
    case GestureState::Began:
      if (button) button->setSelected(true);
      if (auto d = delegate()) d->recordStart();
      break;
    case GestureState::Ended:
      if (auto d = delegate()) d->recordEnd();
      if (button) button->setSelected(false);
      break;
    case GestureState::Cancelled:
      // A cancelled press goes to CancelAudio rather than recordEnd.
      if (auto d = delegate()) d->CancelAudio();
      if (button) button->setSelected(false);
      break;
    default: break;
  }
}

void EScrollView::buttonAction(Control& sender) {
  auto d = delegate();
  if (!d) return;
  // Tags were set in build to the page index, so 1 is the record page and 4 the last page; page 0
  // has no tap target.
  switch (sender.tag()) {
    case 1: d->showAudioAlert(); break;
    case 2: d->showChoosePictureCamera(); break;
    case 3: d->showChooseAv(); break;
    case 4: d->showTextView(); break;
    default: break;
  }
}
