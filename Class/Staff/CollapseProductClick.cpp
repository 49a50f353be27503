/*
 * Builds the day rows of a collapsible list and the list that lays them out.
 * newKivrelCellWithTitle makes a row, has build create its parts at default places, then fits them
 * to the section: date and city for a day group, index tags, foot line, content height, arrow and
 * border. reloadKivrel asks the delegate for the row count and for each row's title, content and
 * colours. It makes every row with that factory and stacks the rows, all closed, at a fixed pitch.
 * initWithFrame makes the list its own scroll delegate before the first rebuild.
 */
#include "Staff/CollapseProductClick.h"

#include <algorithm>
#include <cmath>

#include "Core/Utility.h"
#include "Model/CLMessage.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/device.h"

using namespace platform;
using namespace platform::ui;
using L = CollapseProductLook;

// ---- title row ----

CollapseProductClickCell::CollapseProductClickCell(ConstructionKey<CollapseProductClickCell>, const Rect& frame)
    : CollapseTitleRow(frame) {}

void CollapseProductClickCell::build() {
  // The width is the frame given at construction, which the factory sets to the screen width.
  const double w = frame().width();
  // The row as it stands before the factory fits it to a section: the title bar with its
  // button over the whole of it, the content area right under the title.
  TitleView_ = std::make_shared<View>(Rect{0, 0, w, L::kTitleHeight});
  TitleView_->setBackgroundColor(Color::clear());
  sperabg_ = std::make_shared<View>(Rect{0, 0, w, L::kTitleHeight});
  sperabg_->setBackgroundColor(Color::clear());
  typeImage_ = std::make_shared<ImageView>(Rect{});
  speraImage_ = std::make_shared<ImageView>(Rect{});
  photoView_ = PhotoView::userAvatarView();
  photoView_->setFrame(Rect{});
  photoView_->setHidden(true);
  TitleLabel_ = std::make_shared<Label>(L::kDateLabel);
  timeLabel_ = std::make_shared<Label>(Rect{});
  productLabel_ = std::make_shared<Label>(Rect{});
  for (const auto& label : {TitleLabel_, timeLabel_, productLabel_}) label->setBackgroundColor(Color::clear());
  TitleArrow_ = std::make_shared<KivrelArrow>(L::kArrow);
  TitleButton_ = std::make_shared<Button>(Rect{0, 0, w, L::kTitleHeight});
  productBtu_ = std::make_shared<Button>(Rect{});
  // The second button lies over the title button: a touch on the city is the city's.
  for (const std::shared_ptr<View>& part : std::initializer_list<std::shared_ptr<View>>{
           sperabg_, typeImage_, speraImage_, photoView_, TitleLabel_, timeLabel_, productLabel_, TitleArrow_,
           TitleButton_, productBtu_})
    TitleView_->addSubview(part);
  // The content area starts empty, zero high, just under the title; the factory gives it the
  // content's height later.
  ContentView_ = std::make_shared<View>(Rect{0, L::kTitleHeight, w, 0});
  addSubview(TitleView_);
  addSubview(ContentView_);
}

std::shared_ptr<CollapseProductClickCell> CollapseProductClickCell::newKivrelCellWithTitle(
    const std::any& title, int index, const std::shared_ptr<View>& content, int type,
    const std::weak_ptr<CollapseProductClickDelegate>& /*delegate*/) {
  const double screenWidth = Device::current().screenSize().width;
  auto cell = std::make_shared<CollapseProductClickCell>(ConstructionKey<CollapseProductClickCell>{},
                                                         Rect{0, 0, screenWidth, L::kTitleHeight});
  // build runs only after make_shared, because the row must already be owned when its parts are
  // made.
  cell->build();

  if (type == L::kDayCellType) {
    // The pointer form of any_cast yields null for any other stored type instead of throwing; a
    // missing group leaves the date and the city empty.
    const auto* day = std::any_cast<std::shared_ptr<Alllocus_log>>(&title);
    const std::shared_ptr<Alllocus_log> group = day ? *day : nullptr;
    auto& date = *cell->TitleLabel_;
    date.setFrame(L::kDateLabel);
    date.setText(group ? Utility::timeStringFromFormatWithTI(L::kDatePattern, static_cast<double>(group->addTime()))
                       : std::string());
    Utility::setTitle16ForUiLabel(date);

    const std::string city = group ? group->city() : std::string();
    // The city is measured in the bold face inside a 290 by 2000 box, so the line can wrap; only
    // the width is used.
    const double measured =
        Font::named("Verdana-Bold", 12).measure(city, L::kCityMeasure, LineBreakMode::WordWrap).width;
    const double width = std::min(measured, L::kCityMaxWidth);
    auto& place = *cell->productLabel_;
    // The label is capped at 286 - 199 = 87 points. A measured width of 30 gives a label of
    // min(80, 87) = 80; 60 gives min(110, 87) = 87.
    place.setFrame({L::kCityX, L::kCityY, std::min(width + L::kCityExtraWidth, L::kCityMaxRight - L::kCityX),
                    L::kCityHeight});
    place.setText(city);
    place.setLineBreakMode(LineBreakMode::TruncateTail);
    Utility::setTitle16ForUiLabel(place);
    // The button starts at x 107 and is as wide as the capped measure, between 0 and 130 points.
    // It does not match the label's frame.
    cell->productBtu_->setFrame({L::kCityButtonX, L::kCityY, width, L::kCityHeight});
    cell->productBtu_->setUserInteractionEnabled(true);
    cell->productBtu_->setBackgroundColor(Color::clear());
  }

  for (const auto& label : {cell->timeLabel_, cell->TitleLabel_, cell->productLabel_}) label->setShadowOffset({0, 0});
  cell->index_ = index;
  // Both buttons carry the section index as their tag.
  cell->TitleButton_->setTag(index);
  cell->productBtu_->setTag(index);

  auto line = std::make_shared<ImageView>(L::kLine);
  line->setImage(Image::named(L::kLineImage));
  cell->TitleView_->addSubview(line);

  Rect cf = cell->ContentView_->frame();
  // A null content gives a zero-high content area, so the row is only its title.
  cf.size.height = content ? content->frame().height() : 0;
  cell->ContentView_->setFrame(cf);
  if (content) cell->ContentView_->addSubview(content);

  cell->TitleArrow_->setBackgroundPattern(Image::named(L::kArrowImage));
  cell->TitleArrow_->setFrame(L::kArrow);
  // Every new row starts with its arrow at the closed angle.
  cell->TitleArrow_->setTransform(AffineTransform::rotation(KivrelAccordion::kClosedArrowAngle));
  // Coloured by the accordion once the row is in place.
  cell->TitleLabel_->setTextColor(Color::clear());
  // The title view spans the title and the content: with content 120 high it is 36 + 120 = 156
  // points tall.
  cell->TitleView_->setFrame({0, 0, screenWidth, cf.y() + cf.height()});

  cell->setBorderWidth(L::kBorderWidth);
  cell->setBorderColor(L::kBorder);
  cell->setCornerRadius(L::kCornerRadius);
  // Clipping to the bounds hides the content while the row is only 36 high.
  cell->setClipsToBounds(true);
  return cell;
}

// ---- accordion ----

CollapseProductClick::CollapseProductClick(ConstructionKey<CollapseProductClick>, const Rect& frame, int type)
    : CollapseClickList(frame, Geometry{L::kTitleHeight, L::kOpenPadding, L::kOpenPadding}) {
  setCelltype(type);
}

std::shared_ptr<CollapseProductClick> CollapseProductClick::initWithFrame(const Rect& frame, int type) {
  auto k = std::make_shared<CollapseProductClick>(ConstructionKey<CollapseProductClick>{}, frame, type);
  // Setting the delegate here, not in the constructor, is needed because a weak link to itself
  // requires the list to be already owned.
  k->setDelegate(k->weakAs<ScrollViewDelegate>());
  // Right after construction no delegate is set yet, so this first rebuild normally makes no rows.
  k->reloadKivrel();
  return k;
}

void CollapseProductClick::reloadKivrel() {
  // Old rows are dropped first so that a rebuild never stacks new rows over stale ones.
  removeRows();
  auto d = KivrelDelegate();
  // Without a delegate the count is 0 and the list stays empty.
  const int count = d ? d->numberOfCellsForKivrel() : 0;
  const double w = bounds().width();
  for (int i = 0; i < count; ++i) {
    auto cell = CollapseProductClickCell::newKivrelCellWithTitle(d->titleForKivrelAtIndex(i), i,
                                                                 d->viewForKivrelContentViewAtIndex(i), celltype(), d);
    cell->setBackgroundColor(L::kRowBackground);
    // With no colour given, only the title turns white; the time label keeps its colour.
    if (auto colour = d->colorForTitleLabelAtIndex(i)) {
      cell->TitleLabel()->setTextColor(*colour);
      cell->timeLabel()->setTextColor(*colour);
    } else {
      cell->TitleLabel()->setTextColor(Color::white());
    }
    cell->TitleArrow()->drawWithColor(d->colorForTitleArrowAtIndex(i).value_or(L::kDefaultArrow));
    const double contentHeight = cell->ContentView()->frame().height();
    // The content area is refitted to the list's own width, which may differ from the screen width
    // used by the factory.
    cell->ContentView()->setFrame({0, L::kTitleHeight, w, contentHeight});
    // Closed rows are as high as their title; the row clips its content away.
    cell->setFrame({0, L::kRowPitch * i, w, L::kTitleHeight});
    appendRow(cell);
  }
  // Taller than the accordion itself: the rows' pitch is what scrolls.
  if (L::kRowPitch * count > bounds().height()) {
    setContentSize({w, L::kRowPitch * count});
    setContentOffset({0, 0});
  }
}
