/*
 * Builds and shows action sheets. The constructor fixes the button indices and makes the backdrop;
 * the title and button views are made by rebuild whenever dirty_ is set, so titles may change
 * before or while the sheet is shown. showInView finds a window, sizes the panel with sheetHeight,
 * adds backdrop and panel as overlays and records the sheet in a file-wide list; a tap tells the
 * delegate, then dismissWithClickedButtonIndex takes both views and the list entry away. A sheet
 * must be owned by a shared_ptr, because rebuild, showInView and the tap path call
 * shared_from_this.
 */
#include "platform/ui/action_sheet.h"

#include <algorithm>

#include "platform/foundation/log.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace platform::ui {

namespace {
// Weak pointers, so the list never keeps a sheet alive; expired entries are pruned on each show
// and dismissal.
std::vector<std::weak_ptr<ActionSheet>>& shownSheets() {
  static std::vector<std::weak_ptr<ActionSheet>> list;
  return list;
}
}  // namespace

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle,
                         const std::vector<std::string>& otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
  setBackgroundColor(Color::rgb255(239, 239, 244, 0.98));
  if (!destructiveButtonTitle.empty()) {
    destructiveIndex_ = 0;
    buttonTitles_.push_back(destructiveButtonTitle);
  }
  for (const auto& t : otherButtonTitles) buttonTitles_.push_back(t);
  if (!cancelButtonTitle.empty()) {
    // With destructive "Delete", others {"Share"} and cancel "Cancel", the indices are 0, 1 and 2;
    // a button added later takes 3.
    cancelIndex_ = static_cast<int>(buttonTitles_.size());
    buttonTitles_.push_back(cancelButtonTitle);
  }
  backdrop_ = std::make_shared<View>();
  backdrop_->setBackgroundColor(Color::black().withAlpha(kDimAlpha));
}

ActionSheet::~ActionSheet() {
  // The backdrop is the window's overlay, not a subview of the sheet, so it must be removed on its
  // own.
  if (backdrop_) backdrop_->removeFromSuperview();
}

void ActionSheet::setTitle(const std::string& t) {
  // An unchanged title leaves the views as they are.
  if (!assignIfChanged(title_, t)) return;
  dirty_ = true;
  if (visible_) rebuild();
}

int ActionSheet::addButtonWithTitle(const std::string& title) {
  buttonTitles_.push_back(title);
  dirty_ = true;
  if (visible_) rebuild();
  return static_cast<int>(buttonTitles_.size()) - 1;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
  if (index < 0 || index >= numberOfButtons()) return {};
  return buttonTitles_[static_cast<std::size_t>(index)];
}

std::shared_ptr<Button> ActionSheet::buttonAtIndex(int index) {
  // Rebuilds first so the button matches the current titles even before the sheet is shown; a
  // later title change replaces every button, so one fetched earlier is no longer on the sheet.
  if (dirty_) rebuild();
  if (index < 0 || index >= static_cast<int>(buttons_.size())) return nullptr;
  return buttons_[static_cast<std::size_t>(index)];
}

int ActionSheet::titleLineCount() const {
  if (title_.empty()) return 0;
  const auto breaks = static_cast<int>(std::count(title_.begin(), title_.end(), '\n'));
  // "a\nb" has one break and two lines, "a\nb\n" two breaks and two lines, "\n" one line.
  return title_.back() == '\n' ? breaks : breaks + 1;
}

double ActionSheet::sheetHeight() const {
  double h = 0;
  if (const int lines = titleLineCount(); lines > 0) h += lines * kTitleLineHeight + kMargin;
  const int n = numberOfButtons();
  // The top margin is added here only when there is no title. One title line and three buttons
  // give 20 + 10 + 3 × 54 = 192; no title and two buttons give 2 × 54 + 10 = 118.
  if (n > 0) h += n * (kButtonHeight + kMargin) + (h > 0 ? 0 : kMargin);
  return h;
}

void ActionSheet::rebuild() {
  dirty_ = false;
  for (auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  if (titleLabel_) titleLabel_->removeFromSuperview();
  titleLabel_.reset();
  // A title of line breaks only reserves room and shows nothing.
  if (title_.find_first_not_of("\n ") != std::string::npos) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setText(title_);
    titleLabel_->setFont(Font::systemFont(13));
    titleLabel_->setTextColor(Color::gray(0.45));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    addSubview(titleLabel_);
  }
  for (int i = 0; i < numberOfButtons(); ++i) {
    auto b = std::make_shared<Button>();
    b->setTitle(buttonTitles_[static_cast<std::size_t>(i)], ControlState::Normal);
    const Color text = i == destructiveIndex_ ? Color::rgb255(255, 59, 48) : Color::rgb255(0, 122, 255);
    b->setTitleColor(text, ControlState::Normal);
    b->setTitleColor(text.withAlpha(0.35), ControlState::Highlighted);
    b->titleLabel()->setFont(i == cancelIndex_ ? Font::boldSystemFont(20) : Font::systemFont(20));
    b->setBackgroundColor(Color::white());
    b->setCornerRadius(6);
    // The handler holds only a weak pointer, since the sheet owns its buttons and a strong one
    // would keep the sheet alive through them.
    std::weak_ptr<ActionSheet> weak = std::static_pointer_cast<ActionSheet>(shared_from_this());
    b->addTarget({}, [weak, i](Control&) {
      if (auto s = weak.lock()) s->buttonTapped(i);
    }, ControlEvent::TouchUpInside);
    buttons_.push_back(b);
    addSubview(b);
  }
  setNeedsLayout();
}

void ActionSheet::layoutSubviews() {
  const Rect b = bounds();
  double y = 0;
  if (const int lines = titleLineCount(); lines > 0) {
    // The title's room is reserved even when titleLabel_ is null, so the buttons sit where
    // sheetHeight counted them.
    if (titleLabel_) titleLabel_->setFrame({kMargin, kMargin / 2, b.width() - 2 * kMargin, lines * kTitleLineHeight});
    y = lines * kTitleLineHeight + kMargin;
  } else if (!buttons_.empty()) {
    y = kMargin;
  }
  // Every button but the cancel one in index order, the cancel button at the bottom.
  std::vector<int> order;
  for (int i = 0; i < static_cast<int>(buttons_.size()); ++i)
    if (i != cancelIndex_) order.push_back(i);
  // cancelIndex_ is -1 when there is no cancel button, and then nothing is appended.
  if (cancelIndex_ >= 0 && cancelIndex_ < static_cast<int>(buttons_.size())) order.push_back(cancelIndex_);
  for (int i : order) {
    buttons_[static_cast<std::size_t>(i)]->setFrame({kMargin, y, b.width() - 2 * kMargin, kButtonHeight});
    y += kButtonHeight + kMargin;
  }
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
  // Showing a sheet that is already up does nothing.
  if (visible_) return;
  // The window is looked up in order: the view's window, the view itself when it is one, then the
  // key window.
  std::shared_ptr<Window> window = view ? view->window() : nullptr;
  if (!window) window = std::dynamic_pointer_cast<Window>(view);
  if (!window) window = Application::sharedApplication().keyWindow();
  if (!window) {
    Log::error("action sheet shown without a window: " + title_);
    return;
  }
  if (dirty_) rebuild();
  window->endEditing(true);
  const Rect wb = window->bounds();
  backdrop_->setFrame(wb);
  backdrop_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  const double h = sheetHeight();
  // The panel sits on the bottom edge: in a 320 × 480 window a 192-high panel starts at y = 288,
  // and the flexible top margin keeps it there when the window resizes.
  setFrame({0, wb.height() - h, wb.width(), h});
  setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
  // The backdrop goes in before the panel so the panel lies above it.
  window->addOverlayView(backdrop_);
  window->addOverlayView(self());
  visible_ = true;
  auto& list = shownSheets();
  std::erase_if(list, [](const std::weak_ptr<ActionSheet>& w) { return w.expired(); });
  list.push_back(std::static_pointer_cast<ActionSheet>(shared_from_this()));
}

void ActionSheet::buttonTapped(int index) {
  // Keeps the sheet alive through the delegate calls and the dismissal, even when the delegate
  // drops its last reference.
  auto keep = shared_from_this();
  // The delegate hears the click first, then the will-dismiss and did-dismiss calls.
  if (auto d = delegate_.lock()) d->actionSheetClickedButtonAtIndex(*this, index);
  dismissWithClickedButtonIndex(index, true);
}

// The second argument is not used; the sheet goes at once.
void ActionSheet::dismissWithClickedButtonIndex(int index, bool) {
  if (!visible_) return;
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->actionSheetWillDismissWithButtonIndex(*this, index);
  visible_ = false;
  removeFromSuperview();
  backdrop_->removeFromSuperview();
  // Removes this sheet's entry together with any expired ones.
  std::erase_if(shownSheets(), [this](const std::weak_ptr<ActionSheet>& w) {
    auto s = w.lock();
    return !s || s.get() == this;
  });
  if (auto d = delegate_.lock()) d->actionSheetDidDismissWithButtonIndex(*this, index);
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() {
  std::vector<std::shared_ptr<ActionSheet>> out;
  for (auto& w : shownSheets())
    if (auto s = w.lock(); s && s->visible_ && s->window()) out.push_back(s);
  return out;
}

}  // namespace platform::ui
