/*
 * Builds the emoticon pad as a horizontally paged scroll view of EmotionImageView pages. Each page
 * draws its page picture and lays out the emoticons that EmotionLib lists for it. A tap on a page
 * becomes a pad-wide index through indexAtPoint and goes to EmotionView::emotionChonse. That
 * method turns the index back into a code with EmotionLib and hands the code to the delegate.
 * Pages are numbered from 1, while the indicator counts from 0, and pageControlUsed_ silences
 * scroll reports during a scroll started by the indicator.
 */
#include "Home/EmotionView.h"

#include <cmath>

#include "Home/EScrollView.h"
#include "Toolkit/EmotionLib.h"
#include "platform/foundation/text.h"
#include "platform/ui/gesture_recognizer.h"

using namespace platform;
using namespace platform::ui;

// The pad's sizes and colours, in points.
namespace EmotionPadLook {
constexpr Rect kPageDots{0, 189, 320, 27};
constexpr Color kCurrentDot = Color::hex(0x6b7480);
constexpr Color kOtherDot = Color::hex(0xc4c9cf);
// An emoticon inside its 40 x 46 cell.
constexpr double kEmoticonSide = 28;
}  // namespace EmotionPadLook

// ---------------------------------------------------------------------------------------
// EmotionImageView

EmotionImageView::EmotionImageView(const Rect& frame) : View(frame) {
  setUserInteractionEnabled(true);
  // The image view is made here but added later, by ensureImageView.
  imageView_ = std::make_shared<ImageView>(Rect{0, 0, frame.width(), frame.height()});
  imageView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  imageView_->setUserInteractionEnabled(false);
}

void EmotionImageView::ensureImageView() {
  // Added on first use: a view can take subviews only once it is shared.
  if (!imageView_->superview()) insertSubview(imageView_, 0);
}

void EmotionImageView::didMoveToSuperview() {
  // The tap recognizer is added once, on the first move into a superview, because its target needs
  // shared_from_this. tapAdded_ prevents a second recognizer after re-parenting.
  if (tapAdded_ || !superview()) return;
  tapAdded_ = true;
  auto tap = std::make_shared<TapGestureRecognizer>();
  std::weak_ptr<EmotionImageView> self = std::static_pointer_cast<EmotionImageView>(shared_from_this());
  tap->addTarget(self, [this](GestureRecognizer& g) { handleTap(g); });
  addGestureRecognizer(tap);
}

std::optional<int> EmotionImageView::indexAtPoint(Point p, int pageIndex) {
  // A point left of the page or above kTop has no cell. With 40 x 46 cells, a tap at x 85 and 50
  // below kTop falls in column 3, row 2, giving index (page − 1) × kColumns × kRows + kColumns +
  // 2. Empty cells still get an index; emotionChonse drops it when EmotionLib has no code for it.
  if (p.x < 0 || p.y < kTop) return std::nullopt;
  const int column = static_cast<int>(p.x / kCellWidth) + 1;
  const int row = static_cast<int>((p.y - kTop) / kCellHeight) + 1;
  if (column > kColumns || row > kRows) return std::nullopt;
  return (pageIndex - 1) * kColumns * kRows + (row - 1) * kColumns + (column - 1);
}

void EmotionImageView::setImage(const Image& image) {
  image_ = image;
  ensureImageView();
  imageView_->setImage(image);
}

void EmotionImageView::setPageIndex(int index) {
  pageIndex_ = index;
  ensureImageView();
  // Old cells are removed so that setting the page again does not stack emoticons.
  for (auto& c : cells_) c->removeFromSuperview();
  cells_.clear();
  // The emoticons come from the one table, so the pad shows exactly what it inserts.
  const auto lib = EmotionLib::lib();
  for (int cell = 0; cell < kColumns * kRows; ++cell) {
    const auto code = lib->descForIndex((index - 1) * kColumns * kRows + cell);
    // The first index without a code ends the page. A code without an image leaves its cell blank
    // but keeps the cells after it in place.
    if (!code) break;
    const auto name = lib->imageNameForEmotion(*code);
    if (!name) continue;
    // Each 28-point emoticon is centred in its 40 x 46 cell: 6 points in from each side and 9 from
    // the top and bottom.
    const double x = (cell % kColumns) * kCellWidth + (kCellWidth - EmotionPadLook::kEmoticonSide) / 2;
    const double y = kTop + (cell / kColumns) * kCellHeight + (kCellHeight - EmotionPadLook::kEmoticonSide) / 2;
    auto v = std::make_shared<ImageView>(Rect{x, y, EmotionPadLook::kEmoticonSide, EmotionPadLook::kEmoticonSide});
    v->setImage(Image::named(*name));
    v->setContentMode(ContentMode::ScaleAspectFit);
    v->setUserInteractionEnabled(false);
    addSubview(v);
    cells_.push_back(v);
  }
}

void EmotionImageView::handleTap(GestureRecognizer& tap) {
  // Only a finished tap counts.
  if (tap.state() != GestureState::Ended) return;
  const auto index = indexAtPoint(tap.locationInView(this), pageIndex_);
  if (!index) return;
  if (auto d = delegate_.lock()) d->emotionChonse(*index);
}

// ---------------------------------------------------------------------------------------
// EmotionView

EmotionView::EmotionView(platform::ConstructionKey<EmotionView>, const Rect& frame) : View(frame) {}

std::shared_ptr<EmotionView> EmotionView::initWithFrame(const Rect& frame) {
  // build runs after make_shared because it takes weak pointers to the pad.
  auto v = std::make_shared<EmotionView>(platform::ConstructionKey<EmotionView>{}, frame);
  v->build();
  return v;
}

void EmotionView::build() {
  setBackgroundPattern(Image::named("emotion_background"));
  const Rect b = bounds();
  scrollView_ = EScrollView::makePagedScrollView(b, kPages, weakAs<ScrollViewDelegate>());
  scrollView_->setBounces(false);
  addSubview(scrollView_);
  for (int i = 1; i <= kPages; ++i) {
    // Page i sits (i − 1) widths along the scroll view and shows the picture named with its
    // number.
    auto page = std::make_shared<EmotionImageView>(Rect{(i - 1) * b.width(), 0, b.width(), b.height()});
    page->setImage(Image::named("emotion_page" + text::formatInt(i)));
    page->setPageIndex(i);
    page->setDelegate(weakAs<EmotionImageViewDelegate>());
    scrollView_->addSubview(page);
    pages_.push_back(page);
  }
  pageControl_ = std::make_shared<PageControl>(EmotionPadLook::kPageDots);
  pageControl_->setNumberOfPages(kPages);
  pageControl_->setCurrentPage(0);
  pageControl_->setCurrentPageIndicatorTintColor(EmotionPadLook::kCurrentDot);
  pageControl_->setPageIndicatorTintColor(EmotionPadLook::kOtherDot);
  std::weak_ptr<EmotionView> self = std::static_pointer_cast<EmotionView>(shared_from_this());
  pageControl_->addTarget(self, [this](Control&) { changePage(); }, ControlEvent::ValueChanged);
  addSubview(pageControl_);
}

void EmotionView::scrollViewDidScroll(ScrollView& scrollView) {
  if (pageControlUsed_) return;
  pageControl_->setCurrentPage(EScrollView::pageAtOffset(scrollView));
}

void EmotionView::scrollViewWillBeginDragging(ScrollView&) { pageControlUsed_ = false; }

void EmotionView::scrollViewDidEndDecelerating(ScrollView&) { pageControlUsed_ = false; }

void EmotionView::changePage() {
  const int page = pageControl_->currentPage();
  // Raising the flag first keeps the animated scroll from moving the indicator back through
  // intermediate pages.
  pageControlUsed_ = true;
  scrollView_->setContentOffset({page * scrollView_->frame().width(), 0}, true);
}

void EmotionView::emotionChonse(int index) {
  const auto code = EmotionLib::lib()->descForIndex(index);
  if (!code) return;
  if (auto d = delegate_.lock()) d->getEmotion(*code);
}
