/*
 * Builds an accordion list of locus_log entries. Each cell has a title bar with the entry's time,
 * an icon, a fixed second label and an arrow, above a content view supplied by the delegate.
 * Kivrel asks its delegate for the count, titles, contents and colours, then stacks the cells
 * closed, one title height apart. A tap on a title bar goes to the accordion base through tapTitle
 * and is then reported to the delegate. Scroll events that Kivrel receives as its own scroll
 * delegate are passed on to its delegate.
 */
#include "Toolkit/Kivrel.h"

#include "Core/Utility.h"
#include "Toolkit/Palette.h"
#include "platform/foundation/log.h"
#include "platform/graphics/painter.h"
#include "platform/ui/device.h"

using namespace platform;
using namespace platform::ui;

namespace KivrelLook {
constexpr double kTitleHeight = Kivrel::kTitleHeight;
constexpr Rect kTypeImage{13, 12, 16, 18};
constexpr Rect kTitleLabel{43, 12, 160, 16};
constexpr Rect kDivider{36, 8, 1, 24};
// The second text and the arrow sit at the right end of the title bar.
constexpr double kTimeLabelRightInset = 112;
constexpr Size kTimeLabel{72, 16};
constexpr double kArrowRightInset = 30;
constexpr Rect kArrow{0, 13, 11, 14};
constexpr Color kDividerColor = Color::hex(0xeaeaea);
constexpr Color kTimeLabelColor = Color::hex(0xd8d8d8);
constexpr Color kDefaultTitleViewColor = Color::gray(0.4);
constexpr Color kDefaultTitleLabelColor = Color::white();
constexpr Color kDefaultArrowColor = Palette::kSectionArrow;
constexpr Color kContentBackground = Color::black();
constexpr double kTitleFontSize = 13;
constexpr double kTimeFontSize = 11;
constexpr const char* kTimeLabelText = "联系记录";
constexpr const char* kTimePattern = "yy年MM月dd日 h:mm";
constexpr const char* kArrowImage = "shoppingSidebarDown.png";
constexpr const char* kLineImage = "shoppingSidebarPartingLine.png";
constexpr const char* kTelephoneIcon = "telicon.png";
constexpr const char* kMessageIcon = "msgicon.png";
}  // namespace KivrelLook

// ---- arrow ----

KivrelArrow::KivrelArrow(const Rect& frame) : View(frame) {}

void KivrelArrow::drawWithColor(const Color& color) {
  arrowColor_ = color;
  setNeedsDisplay();
}

void KivrelArrow::draw(Painter& painter, const Rect& rect) {
  // Tiles the arrow image over the rect being redrawn.
  painter.drawTiledImage(Image::named(KivrelLook::kArrowImage), rect);
}

// ---- cell ----

KivrelCell::KivrelCell(const Rect& frame) : View(frame) {}

void KivrelCell::build() {
  using namespace KivrelLook;
  const double w = frame().width();
  // A closed cell shows its title bar only.
  setClipsToBounds(true);
  TitleView_ = std::make_shared<View>(Rect{0, 0, w, kTitleHeight});
  TitleView_->setAutoresizingMask(Autoresizing::FlexibleWidth);
  bgImage_ = std::make_shared<ImageView>(Rect{0, 0, w, kTitleHeight});
  bgImage_->setAutoresizingMask(Autoresizing::FlexibleWidth);
  typeImage_ = std::make_shared<ImageView>(kTypeImage);
  typeImage_->setContentMode(ContentMode::ScaleAspectFit);
  sperabg_ = std::make_shared<View>(kDivider);
  TitleLabel_ = std::make_shared<Label>(kTitleLabel);
  TitleLabel_->setFont(Font::systemFont(kTitleFontSize));
  // On a 320-point-wide cell the label starts at x 208 (320 - 112).
  timeLabel_ = std::make_shared<Label>(
      Rect{w - kTimeLabelRightInset, kTitleLabel.y(), kTimeLabel.width, kTimeLabel.height});
  // Keeps the label's distance from the right edge when the width changes.
  timeLabel_->setAutoresizingMask(Autoresizing::FlexibleLeftMargin);
  timeLabel_->setFont(Font::systemFont(kTimeFontSize));
  timeLabel_->setTextAlignment(TextAlignment::Right);
  timeLabel_->setTextColor(kTimeLabelColor);
  timeLabel_->setText(kTimeLabelText);
  // The arrow's x is the width minus 30, for example 290 on a 320-point cell; its y stays 13.
  TitleArrow_ = std::make_shared<KivrelArrow>(kArrow.offsetBy(w - kArrowRightInset, 0));
  TitleArrow_->setAutoresizingMask(Autoresizing::FlexibleLeftMargin);
  TitleButton_ = std::make_shared<Button>(Rect{0, 0, w, kTitleHeight});
  TitleButton_->setAutoresizingMask(Autoresizing::FlexibleWidth);
  // Added in this order so the full-width button sits on top of the bar and catches its taps.
  for (const std::shared_ptr<View>& part : std::initializer_list<std::shared_ptr<View>>{
           bgImage_, typeImage_, sperabg_, TitleLabel_, timeLabel_, TitleArrow_, TitleButton_})
    TitleView_->addSubview(part);
  // Starts at the bar's bottom with a height of 0; the factory sets the height from the supplied
  // content.
  ContentView_ = std::make_shared<View>(Rect{0, kTitleHeight, w, 0});
  addSubview(TitleView_);
  addSubview(ContentView_);
}

std::shared_ptr<KivrelCell> KivrelCell::newKivrelCellWithTitle(const locus_log& title, int index,
                                                               const std::shared_ptr<View>& content) {
  using namespace KivrelLook;
  const double screenWidth = Device::current().screenSize().width;
  auto cell = std::make_shared<KivrelCell>(Rect{0, 0, screenWidth, kTitleHeight});
  cell->build();
  cell->sperabg_->setBackgroundColor(kDividerColor);
  // The title text is the entry's addtime formatted with kTimePattern.
  cell->TitleLabel_->setText(Utility::timeStringFromFormatWithTI(kTimePattern, static_cast<double>(title.addtime)));
  cell->TitleLabel_->setTextAlignment(TextAlignment::Left);
  // A method of 1 picks the telephone icon; any other value picks the message icon.
  cell->typeImage_->setImage(Image::named(title.method == 1 ? kTelephoneIcon : kMessageIcon));
  cell->timeLabel_->setShadowOffset({0, 0});
  cell->TitleLabel_->setShadowOffset({0, 0});
  cell->index_ = index;
  // The tag carries the index to didSelectKivrelButton, which reads it back to know which cell was
  // tapped.
  cell->TitleButton_->setTag(index);
  auto line = std::make_shared<View>(Rect{0, cell->TitleView_->frame().height() - 1, screenWidth, 1});
  line->setBackgroundPattern(Image::named(kLineImage));
  // A one-point line along the bar's bottom, kept below the button so taps still reach the button.
  cell->TitleView_->insertSubviewBelow(line, cell->TitleButton_);
  Rect cf = cell->ContentView_->frame();
  // A null content leaves the content view with a height of 0.
  cf.size.height = content ? content->frame().height() : 0;
  cell->ContentView_->setFrame(cf);
  cell->ContentView_->setBackgroundColor(kContentBackground);
  if (content) cell->ContentView_->addSubview(content);
  cell->TitleArrow_->setBackgroundPattern(Image::named(kArrowImage));
  // Every cell starts with its arrow turned to the closed angle.
  cell->TitleArrow_->setTransform(AffineTransform::rotation(KivrelAccordion::kClosedArrowAngle));
  return cell;
}

// ---- list ----

Kivrel::Kivrel(platform::ConstructionKey<Kivrel>, const Rect& frame)
    : KivrelAccordion(frame, Geometry{kTitleHeight, 0, 0}) {}

std::shared_ptr<Kivrel> Kivrel::initWithFrame(const Rect& frame) {
  auto k = std::make_shared<Kivrel>(platform::ConstructionKey<Kivrel>{}, frame);
  // The list is its own scroll delegate and forwards those events to delegate_.
  k->setDelegate(k->weakAs<ScrollViewDelegate>());
  // reloadKivrel adds no cells while delegate_ is empty.
  k->reloadKivrel();
  return k;
}

KivrelAccordion::Row Kivrel::kivrelRow(int i) const {
  const auto& cell = dataArray_[static_cast<std::size_t>(i)];
  // The accordion gets raw pointers; the cells stay owned by dataArray_ and the view tree.
  return {cell.get(), cell->ContentView().get(), cell->TitleArrow().get()};
}

void Kivrel::reloadKivrel() {
  using namespace KivrelLook;
  // Open states, cells and subviews are all dropped first, so each reload starts from an empty
  // list.
  clearOpenStates();
  dataArray_.clear();
  // Iterates over a copy, because each removal changes subviews().
  for (const auto& v : std::vector<std::shared_ptr<View>>(subviews())) v->removeFromSuperview();
  auto d = delegate_.lock();
  double y = 0;
  const double w = bounds().width();
  std::weak_ptr<Kivrel> weak = std::static_pointer_cast<Kivrel>(shared_from_this());
  for (int i = 0; d && i < d->numberOfCellsForKivrel(); ++i) {
    auto cell = KivrelCell::newKivrelCellWithTitle(d->titleForKivrelAtIndex(i), i, d->viewForKivrelContentViewAtIndex(i));
    // Each look question left unanswered takes the KivrelLook default.
    cell->TitleView()->setBackgroundColor(d->colorForKivrelTitleViewAtIndex(i).value_or(kDefaultTitleViewColor));
    // A title colour also colours the time label; without one, the time label keeps the colour it
    // got in build.
    if (auto c = d->colorForTitleLabelAtIndex(i)) {
      cell->TitleLabel()->setTextColor(*c);
      cell->timeLabel()->setTextColor(*c);
    } else {
      cell->TitleLabel()->setTextColor(kDefaultTitleLabelColor);
    }
    cell->TitleArrow()->drawWithColor(d->colorForTitleArrowAtIndex(i).value_or(kDefaultArrowColor));
    cell->ContentView()->setFrame({0, kTitleHeight, w, cell->ContentView()->frame().height()});
    // Cells stack closed, one title height apart: cell i sits at i × kTitleHeight.
    cell->setFrame({0, y, w, kTitleHeight});
    cell->TitleButton()->addTarget(
        weak,
        [weak](Control& sender) {
          if (auto self = weak.lock()) self->didSelectKivrelButton(static_cast<Button&>(sender));
        },
        ControlEvent::TouchUpInside);
    addSubview(cell);
    // One closed state is appended per cell, which keeps the accordion's states in step with the
    // dataArray_ indices.
    appendClosedState();
    dataArray_.push_back(cell);
    y += kTitleHeight;
  }
  // y is now the cell count times kTitleHeight, the height of the fully closed list.
  fitContentAfterReload(y);
}

std::shared_ptr<KivrelCell> Kivrel::kivrelCellForIndex(int index) const {
  // An index out of range, negative ones included, gives null.
  if (index < 0 || index >= static_cast<int>(dataArray_.size())) return nullptr;
  return dataArray_[static_cast<std::size_t>(index)];
}

std::shared_ptr<View> Kivrel::contentViewForCellAtIndex(int index) const {
  // Looks in subviews rather than dataArray_, and gives null when the view at that place is not a
  // KivrelCell.
  const auto& subs = subviews();
  if (index < 0 || index >= static_cast<int>(subs.size())) return nullptr;
  auto cell = std::dynamic_pointer_cast<KivrelCell>(subs[static_cast<std::size_t>(index)]);
  return cell ? cell->ContentView() : nullptr;
}

void Kivrel::didSelectKivrelButton(Button& button) {
  const int t = button.tag();
  Log::debug(std::to_string(t));
  // A switch reports NO although the tapped cell opens: the list has always told its
  // delegate so, and delegates may count on it.
  const bool isNowOpen = tapTitle(t) == Tap::Opened;
  // The delegate hears the cell index and whether tapTitle reported Opened.
  if (auto d = delegate_.lock()) d->didClickKivrelCellAtIndex(t, isNowOpen);
}

void Kivrel::scrollViewDidScroll(ScrollView& s) {
  // Each scroll callback is passed on only while the delegate lives.
  if (auto d = delegate_.lock()) d->scrollViewDidScroll(s);
}
void Kivrel::scrollViewWillBeginDragging(ScrollView& s) {
  if (auto d = delegate_.lock()) d->scrollViewWillBeginDragging(s);
}
void Kivrel::scrollViewDidEndDragging(ScrollView& s, bool decelerate) {
  if (auto d = delegate_.lock()) d->scrollViewDidEndDragging(s, decelerate);
}
void Kivrel::scrollViewDidEndDecelerating(ScrollView& s) {
  if (auto d = delegate_.lock()) d->scrollViewDidEndDecelerating(s);
}
