/*
 * Builds a bar of equal section buttons, each with an arrow, with thin separators between them,
 * and one option list shared by all sections that drops open beneath the bar. initWithFrame
 * refuses a data source with no sections; build lays out buttons tagged kButtonTag+i and arrows
 * tagged kArrowTag+i, which are later found by tag. Tapping a section opens the list, or closes it
 * if that section is already open. The list views are created once: a clear base that closes the
 * list when tapped, and a table view, both put into mSuperView or else the superview.
 * currentExtendSection_ holds the open section, or −1 when none is open. Picking a row shows it as
 * the section's title provisionally and asks the delegate, which may refuse.
 */
#include "Toolkit/DropDownListView.h"

#include <cmath>
#include <numbers>

#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/device.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"

using namespace platform;
using namespace platform::ui;

namespace {
constexpr const char* kOptionCell = "DropDownOption";
}  // namespace

std::shared_ptr<DropDownListView> DropDownListView::initWithFrame(const Rect& frame,
                                                                  std::weak_ptr<DropDownChooseDataSource> dataSource,
                                                                  std::weak_ptr<DropDownChooseDelegate> delegate,
                                                                  std::vector<std::string> array, int type) {
  auto source = dataSource.lock();
  // A missing or non-positive section count gives no bar at all. This also keeps build from
  // dividing the width by zero.
  const int sections = source ? source->numberOfSections().value_or(0) : 0;
  if (sections <= 0) return nullptr;
  auto bar = std::make_shared<DropDownListView>(platform::ConstructionKey<DropDownListView>{}, frame);
  bar->dropDownDataSource_ = std::move(dataSource);
  bar->dropDownDelegate_ = std::move(delegate);
  bar->itemList_ = std::move(array);
  bar->controlType_ = type;
  bar->sectionCount_ = sections;
  // build runs only after make_shared because it needs shared_from_this, which is unusable inside
  // the constructor.
  bar->build();
  return bar;
}

DropDownListView::DropDownListView(platform::ConstructionKey<DropDownListView>, const Rect& frame) : View(frame) { setBackgroundColor(Color::clear()); }

DropDownListView::~DropDownListView() {
  // An open (or closing) list stands in another view, the key window perhaps: it must not
  // outlive the screen that owned the bar.
  if (mTableView_) mTableView_->removeFromSuperview();
  if (mTableBaseView_) mTableBaseView_->removeFromSuperview();
}

void DropDownListView::build() {
  auto source = dropDownDataSource_.lock();
  const double w = frame().width(), h = frame().height();
  // Each section gets an equal share: 300 points and 3 sections give 100 each, with section i at x
  // = i × 100.
  const double share = w / sectionCount_;
  const bool titleStyle = controlType_ == kNavigationTitleType;
  std::weak_ptr<DropDownListView> weak = std::static_pointer_cast<DropDownListView>(shared_from_this());
  for (int i = 0; i < sectionCount_; ++i) {
    const double x = i * share;
    auto button = std::make_shared<Button>(
        Rect{x, DropDownLook::kButtonInset, share, h - 2 * DropDownLook::kButtonInset});
    // The tag is how sectionButton and setTitle find this button again.
    button->setTag(kButtonTag + i);
    if (titleStyle) {
      std::string title = DropDownLook::kNoTitle;
      const int index = source ? source->defaultShowSection(i) : 0;
      // The default title is used only when the data source confirms it for that index and the
      // index lies inside itemList_. With 3 items, a default of 2 shows itemList_[2] and a default
      // of 5 shows kNoTitle. All sections draw from the same itemList_.
      if (source && source->titleInSection(i, index) && index >= 0 && index < static_cast<int>(itemList_.size()))
        title = itemList_[static_cast<std::size_t>(index)];
      button->setTitle(title, ControlState::Normal);
      button->setTitleColor(DropDownLook::kTitleColor, ControlState::Normal);
      button->titleLabel()->setFont(Font::named(DropDownLook::kTitleFont, DropDownLook::kTitleFontSize));
    } else {
      button->setTitle(DropDownLook::kFilterTitle, ControlState::Normal);
      button->setTitleColor(DropDownLook::kFilterColor, ControlState::Normal);
      button->titleLabel()->setFont(Font::boldSystemFont(DropDownLook::kFilterFontSize));
    }
    // i is captured by value, so each button opens its own section.
    button->addTarget(weak, [this, i](Control&) { sectionBtnTouch(i); }, ControlEvent::TouchUpInside);
    addSubview(button);

    // The arrow sits kArrowFromRight from the section's right edge and is vertically centred; the
    // filter style uses a square arrow.
    const double arrowX = x + share - DropDownLook::kArrowFromRight;
    auto arrow = std::make_shared<ImageView>(
        titleStyle ? Rect{arrowX, (h - DropDownLook::kArrowSize.height) / 2, DropDownLook::kArrowSize.width,
                          DropDownLook::kArrowSize.height}
                   : Rect{arrowX, (h - DropDownLook::kFilterArrowSide) / 2, DropDownLook::kFilterArrowSide,
                          DropDownLook::kFilterArrowSide});
    arrow->setImage(Image::named(titleStyle ? DropDownLook::kTitleArrowImage : DropDownLook::kFilterArrowImage));
    arrow->setTag(kArrowTag + i);
    // The arrow overlaps its button, so turning off interaction lets taps pass through to the
    // button.
    arrow->setUserInteractionEnabled(false);
    addSubview(arrow);

    if (i > 0) {
      // A separator marks the left edge of every section after the first, spanning the middle half
      // of the height: h = 40 gives y 10 and height 20.
      auto line = std::make_shared<View>(Rect{x, h / 4, DropDownLook::kSectionLineWidth, h / 2});
      line->setBackgroundColor(DropDownLook::kSectionLine);
      addSubview(line);
    }
  }
}

std::shared_ptr<Button> DropDownListView::sectionButton(int section) {
  return std::dynamic_pointer_cast<Button>(viewWithTag(kButtonTag + section));
}

std::shared_ptr<ImageView> DropDownListView::sectionArrow(int section) {
  return std::dynamic_pointer_cast<ImageView>(viewWithTag(kArrowTag + section));
}

void DropDownListView::setTitle(const std::string& title, int section) {
  if (auto button = sectionButton(section)) button->setTitle(title, ControlState::Normal);
}

std::string DropDownListView::sectionTitle(int section) {
  auto button = sectionButton(section);
  return button ? button->titleForState(ControlState::Normal).value_or("") : "";
}

void DropDownListView::sectionBtnTouch(int section) {
  if (currentExtendSection_ == section) {
    hideExtendedChooseView();
    return;
  }
  // Another section's list gives the one option list over to this section.
  if (currentExtendSection_ != -1) turnArrow(currentExtendSection_, false);
  currentExtendSection_ = section;
  turnArrow(section, true);
  // Asked as the list opens; it marks no row.
  if (auto source = dropDownDataSource_.lock()) source->defaultShowSection(section);
  showChooseListViewInSection(section);
}

Rect DropDownListView::frameInHost(const View& host) const {
  // Within one window, the bar's bounds go to window coordinates and then into the host's.
  // Otherwise the plain frame is used, which fits only when the host is the superview.
  if (window() && host.window() == window()) return host.convertRectFrom(convertRect(bounds(), nullptr), nullptr);
  return frame();
}

void DropDownListView::showChooseListViewInSection(int) {
  auto host = mSuperView();
  if (!host) host = superview();
  if (!host) return;
  const Rect bar = frameInHost(*host);
  const Size screen = Device::current().screenSize();
  std::weak_ptr<DropDownListView> weak = std::static_pointer_cast<DropDownListView>(shared_from_this());
  // The views are created on the first open and reused afterwards. The tap closes the list only
  // once the gesture has ended.
  if (!mTableBaseView_) {
    mTableBaseView_ = std::make_shared<View>();
    mTableBaseView_->setBackgroundColor(Color::clear());
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addTarget(weak, [this](GestureRecognizer& g) {
      if (g.state() == GestureState::Ended) hideExtendedChooseView();
    });
    mTableBaseView_->addGestureRecognizer(tap);
    mTableView_ = std::make_shared<TableView>(Rect{bar.x(), bar.maxY(), bar.width(), DropDownLook::kFirstHeight},
                                              TableViewStyle::Plain);
    mTableView_->setDataSource(weakAs<TableViewDataSource>());
    mTableView_->setDelegate(weakAs<TableViewDelegate>());
    mTableView_->setRowHeight(DropDownLook::kRowHeight);
    mTableView_->setLayerShadowColor(DropDownLook::kListShadow);
    mTableView_->setLayerShadowOpacity(DropDownLook::kListShadowOpacity);
    mTableView_->setLayerShadowRadius(DropDownLook::kListShadowRadius);
    mTableView_->setLayerShadowOffset(DropDownLook::kListShadowOffset);
  }
  // The base covers a screen's size from the bar's bottom down, so a tap anywhere below outside
  // the list closes it. It is added before the table so the table lies above it.
  mTableBaseView_->setFrame({bar.x(), bar.maxY(), screen.width, screen.height});
  // The list is one section wide and always starts at the bar's left edge: 320 / 3 floors to 106.
  // It starts at height 0 for the opening animation.
  const double width = std::floor(bar.width() / sectionCount_);
  mTableView_->setFrame({bar.x(), mTableView_->frame().y(), width, 0});
  host->addSubview(mTableBaseView_);
  host->addSubview(mTableView_);

  // The list starts faded and animates to full opacity and kOpeningHeight.
  mTableBaseView_->setAlpha(DropDownLook::kFaded);
  mTableView_->setAlpha(DropDownLook::kFaded);
  auto base = mTableBaseView_;
  auto table = mTableView_;
  View::animate(DropDownLook::kDuration, [&] {
    base->setAlpha(1);
    table->setAlpha(1);
    Rect grown = table->frame();
    grown.size.height = DropDownLook::kOpeningHeight;
    table->setFrame(grown);
  });
  Rect final = table->frame();
  // The final height fits every option: 4 options give 4 × kRowHeight. The title style moves the
  // list's top to kTitleListTop.
  final.size.height = static_cast<double>(itemList_.size()) * DropDownLook::kRowHeight;
  if (controlType_ == kNavigationTitleType) final.origin.y = DropDownLook::kTitleListTop;
  table->setFrame(final);
  table->reloadData();
}

void DropDownListView::hideExtendedChooseView() {
  // With nothing open this is a no-op, so repeated calls do no harm.
  if (currentExtendSection_ == -1) return;
  turnArrow(currentExtendSection_, false);
  currentExtendSection_ = -1;
  auto base = mTableBaseView_;
  auto table = mTableView_;
  // If the list was never opened there are no views to remove; the state is already reset.
  if (!base || !table) return;
  std::weak_ptr<DropDownListView> weak = std::static_pointer_cast<DropDownListView>(shared_from_this());
  View::animate(
      DropDownLook::kDuration,
      [&] {
        // The list fades and shrinks to zero height; the completion then removes both views.
        base->setAlpha(DropDownLook::kFaded);
        table->setAlpha(DropDownLook::kFaded);
        Rect shrunk = table->frame();
        shrunk.size.height = 0;
        table->setFrame(shrunk);
      },
      [weak, base, table](bool) {
        // Opened again meanwhile: the list stays.
        auto self = weak.lock();
        if (self && self->isShow()) return;
        table->removeFromSuperview();
        base->removeFromSuperview();
      });
}

void DropDownListView::turnArrow(int section, bool open) {
  auto arrow = sectionArrow(section);
  if (!arrow) return;
  View::animate(DropDownLook::kDuration, [&] {
    // Half a turn points the arrow the other way while the list is open; the identity transform
    // restores it.
    arrow->setTransform(open ? AffineTransform::rotation(std::numbers::pi) : AffineTransform::identity());
  });
}

// Every section shows the same list, so the row count is always the size of itemList_.
int DropDownListView::tableViewNumberOfRowsInSection(TableView&, int) { return static_cast<int>(itemList_.size()); }

std::optional<double> DropDownListView::tableViewHeightForRowAtIndexPath(TableView&, IndexPath) {
  return DropDownLook::kRowHeight;
}

std::shared_ptr<TableViewCell> DropDownListView::tableViewCellForRowAtIndexPath(TableView& table, IndexPath path) {
  // Cells are reused under kOptionCell; the font and centring are set only when a new cell is
  // created.
  auto cell = table.dequeueReusableCellWithIdentifier(kOptionCell);
  if (!cell) {
    cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kOptionCell);
    cell->textLabel()->setFont(Font::systemFont(DropDownLook::kRowFontSize));
    cell->textLabel()->setTextAlignment(TextAlignment::Center);
  }
  cell->setAccessoryType(TableViewCellAccessory::None);
  if (path.row >= 0 && path.row < static_cast<int>(itemList_.size()))
    cell->textLabel()->setText(itemList_[static_cast<std::size_t>(path.row)]);
  return cell;
}

void DropDownListView::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) {
  // The row is deselected at once, so no highlight stays on the chosen row.
  table.deselectRowAtIndexPath(path, false);
  const int section = currentExtendSection_;
  // A pick while no section is open, or a row outside itemList_, is ignored.
  if (section == -1 || path.row < 0 || path.row >= static_cast<int>(itemList_.size())) return;
  auto delegate = dropDownDelegate_.lock();
  if (!delegate) return;
  // The delegate may let go of the bar while it is told.
  auto keep = shared_from_this();
  // The new title is shown before the delegate is asked. A false answer puts back the earlier
  // title and leaves the list open: "All", then a pick of "Open" that is refused, shows "All"
  // again.
  const std::string before = sectionTitle(section);
  setTitle(itemList_[static_cast<std::size_t>(path.row)], section);
  if (!delegate->chooseAtSection(section, path.row, controlType_)) {
    setTitle(before, section);
    return;
  }
  // Only an accepted choice closes the list.
  hideExtendedChooseView();
}
