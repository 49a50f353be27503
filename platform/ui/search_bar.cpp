/*
 * Builds the search bar's views and routes its field's editing events and return key to the bar's
 * delegate, then puts a results table over a contents screen while a search is active.
 * SearchBar::make constructs the bar and only then calls build, because build needs the bar
 * already owned by a shared_ptr. SearchDisplayController::make makes the controller the bar's
 * delegate. Each bar message then reaches the controller, which does its own work first
 * (activating when editing begins, reloading the results when the text changes) and then passes
 * the message on to its own delegate. setActive adds the results table to the contents' root view
 * and removes it again.
 */
#include "platform/ui/search_bar.h"

#include <algorithm>

#include "platform/graphics/painter.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {

// Sizes and colours of the search bar.
namespace SearchBarLook {
// A grey strip with a white rounded field inset in it, the symbol at the field's left.
constexpr Color kBarGround = Color::rgb255(201, 201, 206);
constexpr Color kField = Color::white();
constexpr double kFieldInsetX = 8;
constexpr double kFieldHeight = 28;
constexpr double kFieldRadius = 5;
constexpr double kSymbolSize = 13;
constexpr double kSymbolLeft = 8;
// The symbol sits 8 points in and is 13 wide, so the text starts at 8 + 13 + 6 = 27 points, 6
// clear of the symbol's right edge.
constexpr double kTextLeft = kSymbolLeft + kSymbolSize + 6;  // the text starts clear of the symbol
const Color kSymbol = Color::gray(0.56);
constexpr double kFontSize = 14;
// The cancel button at the right, as wide as its title needs.
constexpr double kCancelWidth = 52;
constexpr Color kCancelText = Color::rgb255(0, 122, 255);
constexpr const char* kCancelTitle = "取消";
const Color kHairline = Color::gray(0.7);
// The results table hides the full list under it entirely.
constexpr Color kResultsGround = Color::white();
}  // namespace SearchBarLook

using namespace SearchBarLook;

void drawSearchSymbol(Painter& p, const Rect& r, const Color& c) {
  // The ring fills the upper-left three quarters, the handle runs out to the corner.
  const double side = std::min(r.width(), r.height());
  // Everything scales with the square side of r. For the field's 13-point symbol the ring spans
  // 0.7 × 13 = 9.1 points and the stroke is 0.12 × 13 = 1.56 points; the stroke is never thinner
  // than 1.
  const double ring = side * 0.7;
  const double stroke = std::max(1.0, side * 0.12);
  // The ring is inset by half a stroke so the stroke's outer edge stays inside r. With side 13 the
  // ring's rect starts 0.78 in and is 9.1 − 1.56 = 7.54 wide.
  const Rect ringRect{r.minX() + stroke / 2, r.minY() + stroke / 2, ring - stroke, ring - stroke};
  p.strokeEllipse(ringRect, c, stroke);
  // The handle starts 15% of the ring's size back inside its lower-right corner. It ends half a
  // stroke inside the square's corner, so the line, 1.3 strokes thick, stays within the square.
  const Point from{ringRect.maxX() - ringRect.width() * 0.15, ringRect.maxY() - ringRect.height() * 0.15};
  p.drawLine(from, {r.minX() + side - stroke / 2, r.minY() + side - stroke / 2}, c, stroke * 1.3);
}

namespace {
// The field's own symbol, a view so that it sits in the field's padding.
class SymbolView : public View {
 public:
  SymbolView() : View(Rect{0, 0, kSymbolSize, kSymbolSize}) {
    setBackgroundColor(Color::clear());
    // Interaction is off, so the symbol takes no touches of its own.
    setUserInteractionEnabled(false);
  }
  void draw(Painter& p, const Rect&) override { drawSearchSymbol(p, bounds(), kSymbol); }
};
}  // namespace

SearchBar::SearchBar(const Rect& frame) : View(frame) { setBackgroundColor(kBarGround); }

std::shared_ptr<SearchBar> SearchBar::make(const Rect& frame) {
  // Two steps are needed because build calls shared_from_this, which needs shared ownership. A bar
  // made with the constructor alone has no field or button, and every accessor that uses
  // textField_ needs them, so bars should come from here.
  auto bar = std::make_shared<SearchBar>(frame);
  bar->build();
  return bar;
}

void SearchBar::build() {
  textField_ = std::make_shared<TextField>(Rect{});
  textField_->setBackgroundColor(kField);
  textField_->setCornerRadius(kFieldRadius);
  textField_->setFont(Font::systemFont(kFontSize));
  textField_->setReturnKeyType(ReturnKeyType::Search);
  // The bar is the field's delegate, so the keyboard's search key reaches textFieldShouldReturn.
  textField_->setDelegate(weakAs<TextFieldDelegate>());
  textField_->setLeftTextInset(kTextLeft);
  auto symbol = std::make_shared<SymbolView>();
  // The symbol is centred in the field's fixed 28-point height: (28 − 13) / 2 = 7.5 points from
  // the field's top.
  symbol->setFrame({kSymbolLeft, (kFieldHeight - kSymbolSize) / 2, kSymbolSize, kSymbolSize});
  textField_->addSubview(symbol);
  // Each action is registered against a weak reference to the bar. Each action looks the delegate
  // up when its event arrives, so a delegate set after build still hears them.
  auto weak = std::weak_ptr<SearchBar>(std::static_pointer_cast<SearchBar>(shared_from_this()));
  textField_->addTarget(weak, [this](Control&) {
    if (auto d = delegate()) d->searchBarTextDidBeginEditing(*this);
  }, ControlEvent::EditingDidBegin);
  textField_->addTarget(weak, [this](Control&) {
    if (auto d = delegate()) d->searchBarTextDidEndEditing(*this);
  }, ControlEvent::EditingDidEnd);
  textField_->addTarget(weak, [this](Control&) {
    // Passes the field's text as it stands after the edit.
    if (auto d = delegate()) d->searchBarTextDidChange(*this, text());
  }, ControlEvent::EditingChanged);
  addSubview(textField_);

  cancelButton_ = std::make_shared<Button>(Rect{});
  cancelButton_->setTitle(kCancelTitle, ControlState::Normal);
  cancelButton_->setTitleColor(kCancelText, ControlState::Normal);
  // The button stays hidden until setShowsCancelButton(true). Its frame is still kept up to date
  // by layoutSubviews.
  cancelButton_->setHidden(true);
  cancelButton_->addTarget(weak, [this](Control&) {
    if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
  }, ControlEvent::TouchUpInside);
  addSubview(cancelButton_);
  // No frames are set here; layoutSubviews places the field and the button from the bar's bounds.
  setNeedsLayout();
}

std::string SearchBar::text() const { return textField_->text(); }

void SearchBar::setText(const std::string& text) { textField_->setText(text); }

void SearchBar::setShowsCancelButton(bool shows) {
  showsCancel_ = shows;
  cancelButton_->setHidden(!shows);
  setNeedsLayout();
}

void SearchBar::layoutSubviews() {
  const Rect b = bounds();
  // The field's right margin. For a bar 320 wide and 44 high with the cancel button shown, the
  // field runs from x 8 with width 320 − 8 − 52 = 260, so it ends at 268, the button's left edge.
  // Without the button its width is 304. Its top is round((44 − 28) / 2) = 8.
  const double right = showsCancel_ ? kCancelWidth : kFieldInsetX;
  textField_->setFrame({kFieldInsetX, std::round((b.height() - kFieldHeight) / 2),
                        std::max(0.0, b.width() - kFieldInsetX - right), kFieldHeight});
  cancelButton_->setFrame({b.width() - kCancelWidth, 0, kCancelWidth, b.height()});
}

void SearchBar::draw(Painter& p, const Rect& dirty) {
  View::draw(p, dirty);
  const Rect b = bounds();
  // A half-point line along the bottom edge, drawn after the background.
  p.fillRect({0, b.height() - 0.5, b.width(), 0.5}, kHairline);
}

bool SearchBar::textFieldShouldReturn(TextField&) {
  if (auto d = delegate()) d->searchBarSearchButtonClicked(*this);
  // The search key only reports to the delegate; the keyboard is not dismissed here.
  return true;
}

// ---- the search display ----

std::shared_ptr<SearchDisplayController> SearchDisplayController::make(const std::shared_ptr<SearchBar>& bar,
                                                                       const std::shared_ptr<ViewController>& contents) {
  auto c = std::make_shared<SearchDisplayController>(bar, contents);
  // The controller becomes the bar's delegate only after it is owned by a shared_ptr, because
  // weakAs needs that ownership.
  bar->setDelegate(c->weakAs<SearchBarDelegate>());
  return c;
}

SearchDisplayController::SearchDisplayController(std::shared_ptr<SearchBar> bar, std::weak_ptr<ViewController> contents)
    : bar_(std::move(bar)), contents_(std::move(contents)), results_(std::make_shared<TableView>(Rect{})) {
  results_->setHidden(true);
  results_->setBackgroundColor(kResultsGround);
  results_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
}

void SearchDisplayController::placeResults() {
  auto contents = contents_.lock();
  // Without a live contents screen there is nowhere to show the results.
  if (!contents) return;
  auto root = contents->view();
  if (results_->superview() != root) root->addSubview(results_);
  // From the bar's bottom edge to the bottom of the screen's view.
  auto barParent = bar_->superview();
  // The bar's frame is converted from its parent into the root's coordinates; a bar with no parent
  // uses its frame as it is. For example, a bar at y 64 and 44 high in a root 568 high gives
  // results from y 108, 460 high.
  const Rect barInRoot = barParent ? barParent->convertRect(bar_->frame(), root.get()) : bar_->frame();
  const Rect b = root->bounds();
  results_->setFrame({b.minX(), barInRoot.maxY(), b.width(), std::max(0.0, b.maxY() - barInRoot.maxY())});
  // Brought to the front so the table covers the contents that were added after it.
  root->bringSubviewToFront(results_);
}

void SearchDisplayController::setActive(bool active, bool) {
  // Keeps the controller alive through the delegate calls below, which may release it.
  auto keep = shared_from_this();
  // Repeating the current state does nothing, so each delegate hears begin and end search once per
  // change.
  if (active == active_) return;
  active_ = active;
  if (active) {
    placeResults();
    results_->setHidden(false);
    // Reloaded so the table asks its data source for the results as they are now.
    results_->reloadData();
    if (auto d = delegate()) d->searchDisplayControllerDidBeginSearch(*this);
  } else {
    results_->setHidden(true);
    results_->removeFromSuperview();
    bar_->resignFirstResponder();
    // setText does not tell the delegate, so clearing the text here sends no text change.
    bar_->setText("");
    if (auto d = delegate()) d->searchDisplayControllerDidEndSearch(*this);
  }
}

void SearchDisplayController::searchBarTextDidBeginEditing(SearchBar& bar) {
  auto keep = shared_from_this();
  // Activation comes before the message is passed on, so the delegate already sees isActive() true
  // and the table in place.
  setActive(true, true);
  if (auto d = delegate()) d->searchBarTextDidBeginEditing(bar);
}

void SearchDisplayController::searchBarTextDidEndEditing(SearchBar& bar) {
  if (auto d = delegate()) d->searchBarTextDidEndEditing(bar);
}

void SearchDisplayController::searchBarTextDidChange(SearchBar& bar, const std::string& text) {
  auto keep = shared_from_this();
  auto d = delegate();
  if (d) d->searchBarTextDidChange(bar, text);
  // The results are reloaded only while the search is active, and then when there is no delegate
  // or the delegate agrees. The delegate's method answers true by default.
  if (active_ && (!d || d->searchDisplayControllerShouldReloadTableForSearchString(*this, text))) results_->reloadData();
}

void SearchDisplayController::searchBarSearchButtonClicked(SearchBar& bar) {
  if (auto d = delegate()) d->searchBarSearchButtonClicked(bar);
}

void SearchDisplayController::searchBarCancelButtonClicked(SearchBar& bar) {
  if (auto d = delegate()) d->searchBarCancelButtonClicked(bar);
}

}  // namespace platform::ui
