/*
 * Builds the report detail's section rows and stacks them in the list. build gives a row its fixed
 * parts, newKivrelCellWithTitle fills one from a title dictionary and hangs the section's content
 * under its title, and reloadKivrel asks the delegate for each section's title, content and arrow
 * colour. Order matters: build needs the row already owned by a shared_ptr, so the factory makes
 * the row first and builds it second.
 */
#include "Reports/CollapseWordReportClick.h"

#include "Core/Utility.h"
#include "platform/graphics/image.h"
#include "platform/ui/device.h"

using namespace platform;
using namespace platform::ui;

// ---- title row ----

WordReport_TitleClickCell::WordReport_TitleClickCell(ConstructionKey<WordReport_TitleClickCell>, const Rect& frame)
    : CollapseTitleRow(frame) {}

void WordReport_TitleClickCell::build() {
  using L = WordReportTitleLook;
  // w is the frame width at construction, 310 from the factory; the flexible-width masks let the
  // title bar, separator and button follow later resizes.
  const double w = frame().width();
  // The row as it stands before the factory fits it to a section: a white title bar with a
  // thin line at its foot, the content holder right under the title.
  TitleView_ = std::make_shared<View>(Rect{0, 0, w, L::kTitleHeight});
  TitleView_->setBackgroundColor(L::kTitleBackground);
  TitleView_->setAutoresizingMask(Autoresizing::FlexibleWidth);
  // The separator is the title bar's last point: y = 39 - 1 = 38, one point high.
  sperabg_ = std::make_shared<View>(Rect{0, L::kTitleHeight - 1, w, 1});
  sperabg_->setBackgroundColor(L::kSeparator);
  sperabg_->setAutoresizingMask(Autoresizing::FlexibleWidth);
  typeImage_ = std::make_shared<ImageView>(L::kTypeImage);
  typeImage_->setContentMode(ContentMode::ScaleAspectFit);
  // Width 0 for now; the factory widens the label to its measured title.
  TitleLabel_ = std::make_shared<Label>(Rect{L::kTitleX, L::kTextY, 0, L::kTextHeight});
  numLabel_ = std::make_shared<Label>(Rect{L::kTitleX, L::kTextY, L::kNumWidth, L::kTextHeight});
  // Parts the report sections leave empty.
  timeLabel_ = std::make_shared<Label>(Rect{});
  productLabel_ = std::make_shared<Label>(Rect{});
  photoView_ = PhotoView::userAvatarView();
  photoView_->setFrame(Rect{});
  photoView_->setHidden(true);
  speraImage_ = std::make_shared<ImageView>(Rect{});
  TitleArrow_ = std::make_shared<KivrelArrow>(L::kArrow);
  // The button spans the whole title bar, so a tap anywhere on it counts, and it is added after
  // the labels so it lies above them.
  TitleButton_ = std::make_shared<Button>(Rect{0, 0, w, L::kTitleHeight});
  TitleButton_->setAutoresizingMask(Autoresizing::FlexibleWidth);
  productBtu_ = std::make_shared<Button>(Rect{});
  for (const std::shared_ptr<View>& part : std::initializer_list<std::shared_ptr<View>>{
           sperabg_, typeImage_, TitleLabel_, numLabel_, timeLabel_, productLabel_, photoView_, speraImage_,
           TitleArrow_, TitleButton_, productBtu_})
    TitleView_->addSubview(part);
  // Content starts at the title's foot with height 0; the factory sets its height from the
  // section's content.
  ContentView_ = std::make_shared<View>(Rect{0, L::kTitleHeight, w, 0});
  addSubview(TitleView_);
  addSubview(ContentView_);
}

std::shared_ptr<WordReport_TitleClickCell> WordReport_TitleClickCell::newKivrelCellWithTitle(
    const nlohmann::json& title, int index, const std::shared_ptr<View>& content, int /*type*/,
    const std::weak_ptr<CollapseProductClickDelegate>& /*delegate*/) {
  using L = WordReportTitleLook;
  // The row is made before build runs because build needs it owned.
  auto cell = std::make_shared<WordReport_TitleClickCell>(ConstructionKey<WordReport_TitleClickCell>{},
                                                          Rect{0, 0, L::kWidth, L::kTitleHeight});
  cell->build();
  // A title that is not an object, or lacks a key, gives "" for that key.
  auto field = [&](const char* key) {
    return title.is_object() && title.contains(key) ? Utility::legalString(title[key]) : std::string();
  };
  cell->typeImage_->setImage(Image::named(field("icon")));

  Utility::set47_14ForUiLabel(*cell->TitleLabel_);
  const std::string name = field("name");
  cell->TitleLabel_->setText(name);
  cell->TitleLabel_->setLineBreakMode(LineBreakMode::WordWrap);
  // The count is placed after this measured width, so the title's own length decides where "/num"
  // sits.
  const double titleWidth = cell->TitleLabel_->font().measure(name, L::kTitleMax, LineBreakMode::WordWrap).width;
  cell->TitleLabel_->setFrame({L::kTitleX, L::kTextY, titleWidth, L::kTextHeight});

  // A title 60 points wide puts "/num" at x = 36 + 60 + 5 = 101.
  cell->numLabel_->setFrame({L::kTitleX + titleWidth + L::kNumGap, L::kTextY, L::kNumWidth, L::kTextHeight});
  cell->numLabel_->setText("/" + field("num"));
  Utility::seta1_12ForUiLabel(*cell->numLabel_);

  cell->productBtu_->setUserInteractionEnabled(true);
  cell->productBtu_->setBackgroundColor(Color::clear());
  for (const auto& label : {cell->timeLabel_, cell->TitleLabel_, cell->productLabel_}) label->setShadowOffset({0, 0});

  // Both buttons carry the section index as their tag, so a tap tells which section it came from.
  cell->index_ = index;
  cell->TitleButton_->setTag(index);
  cell->productBtu_->setTag(index);

  // The title view grows to hold the content: its height is the content's y plus its height, 39 +
  // 120 = 159 for content 120 points high, and stays 39 when content is null.
  Rect cf = cell->ContentView_->frame();
  cf.size.height = content ? content->frame().height() : 0;
  cell->ContentView_->setFrame(cf);
  if (content) cell->ContentView_->addSubview(content);
  Rect tf = cell->TitleView_->frame();
  tf.size.height = cf.y() + cf.height();
  cell->TitleView_->setFrame(tf);

  cell->TitleArrow_->setBackgroundPattern(Image::named(L::kArrowImage));
  cell->TitleArrow_->setFrame(L::kArrow);
  // Rows start closed, so the arrow is turned to the accordion's closed angle.
  cell->TitleArrow_->setTransform(AffineTransform::rotation(KivrelAccordion::kClosedArrowAngle));
  return cell;
}

// ---- list ----

CollapseWordReportClick::CollapseWordReportClick(ConstructionKey<CollapseWordReportClick>, const Rect& frame)
    : CollapseClickList(frame, Geometry{WordReportTitleLook::kTitleHeight, WordReportTitleLook::kOpenPadding,
                                        WordReportTitleLook::kOpenPadding}) {}

std::shared_ptr<CollapseWordReportClick> CollapseWordReportClick::initWithFrame(const Rect& frame) {
  // The shared_ptr must exist before the list can hand out a weak pointer to itself as its scroll
  // delegate.
  auto k = std::make_shared<CollapseWordReportClick>(ConstructionKey<CollapseWordReportClick>{}, frame);
  k->setDelegate(k->weakAs<ScrollViewDelegate>());
  k->reloadKivrel();
  return k;
}

void CollapseWordReportClick::reloadKivrel() {
  using L = WordReportTitleLook;
  // Old rows go first, so a reload never doubles them.
  removeRows();
  auto d = KivrelDelegate();
  // Without a delegate the count is 0 and no row is built.
  const int count = d ? d->numberOfCellsForKivrel() : 0;
  const double w = bounds().width();
  for (int i = 0; i < count; ++i) {
    const std::any title = d->titleForKivrelAtIndex(i);
    // A title that is not JSON becomes an empty object, so its row shows empty fields.
    const auto* dict = std::any_cast<nlohmann::json>(&title);
    auto cell = WordReport_TitleClickCell::newKivrelCellWithTitle(dict ? *dict : nlohmann::json::object(), i,
                                                                  d->viewForKivrelContentViewAtIndex(i), celltype(), d);
    // A section that gives no arrow colour gets the default.
    cell->TitleArrow()->drawWithColor(d->colorForTitleArrowAtIndex(i).value_or(L::kDefaultArrow));
    const double contentHeight = cell->ContentView()->frame().height();
    // Content takes the list's width, not the 310 the row was built with.
    cell->ContentView()->setFrame({0, L::kTitleHeight, w, contentHeight});
    // Not clipped: a later row covers what an earlier one holds below its pitch, so only an
    // open section's content (or the last one's) is seen.
    cell->setFrame({0, L::kRowPitch * i, w, contentHeight + L::kTitleHeight});
    appendRow(cell);
  }
  // Taller than the list itself (not the screen): the rows' pitch is what scrolls.
  if (L::kRowPitch * count > bounds().height()) {
    // Ten rows need 440 points; the content size is set only when that exceeds the list's height,
    // and the offset goes back to the top.
    setContentSize({w, L::kRowPitch * count});
    setContentOffset({0, 0});
  }
}
