/*
 * Builds a modal alert as a full-window overlay: a dimmed view holding a centred box with a title,
 * a message and a row or column of buttons. The setters only record text and titles and clear
 * built_, so the next layout or buttonAtIndex recreates every subview through rebuild before
 * layoutSubviews sizes them and the box. show attaches the alert to the key window and records it
 * in a process-wide list that visibleAlerts reads. A button tap calls the delegate, then
 * dismissWithClickedButtonIndex sends the will-dismiss and did-dismiss calls around removing the
 * alert from the window and from that list.
 */
#include "platform/ui/alert_view.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/log.h"
#include "platform/graphics/painter.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace platform::ui {

namespace {
constexpr double kButtonHeight = 44;
constexpr double kTextMargin = 16;
constexpr double kTopMargin = 20;
const Color kSeparator = Color::gray(0.75);

// Entries are weak pointers, so the list never keeps an alert alive. The vector is allocated once
// and never deleted, so it stays usable while other statics are torn down.
std::vector<std::weak_ptr<AlertView>>& shownAlerts() {
  static auto* list = new std::vector<std::weak_ptr<AlertView>>();
  return *list;
}
}  // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
  // The cancel title goes first, so the cancel button has index 0. The other constructor leaves
  // cancelIndex_ at -1, so no button is set apart there.
  buttonTitles_.push_back(cancelButtonTitle);
  cancelIndex_ = 0;
  for (const auto& t : otherButtonTitles) buttonTitles_.push_back(t);
  setBackgroundColor(Color::black().withAlpha(0.4));
}

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
  setBackgroundColor(Color::black().withAlpha(0.4));
}

void AlertView::setTitle(const std::string& t) {
  // Unchanged text returns early. Otherwise built_ is cleared, so the next layout makes new labels
  // and new buttons, and any button view handed out earlier is left out of the tree.
  if (!assignIfChanged(title_, t)) return;
  built_ = false;
  setNeedsLayout();
}

void AlertView::setMessage(const std::string& m) {
  if (!assignIfChanged(message_, m)) return;
  built_ = false;
  setNeedsLayout();
}

int AlertView::addButtonWithTitle(const std::string& title) {
  buttonTitles_.push_back(title);
  built_ = false;
  setNeedsLayout();
  // The new button's index is its position in buttonTitles_: after a cancel title and one other
  // title, it returns 2.
  return static_cast<int>(buttonTitles_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
  // An index out of range gives an empty string rather than failing.
  if (index < 0 || index >= numberOfButtons()) return {};
  return buttonTitles_[static_cast<std::size_t>(index)];
}

std::shared_ptr<Button> AlertView::buttonAtIndex(int index) {
  // Builds and lays out first, so the returned button exists and has its final frame even before
  // show. An index past the built buttons gives null.
  if (!built_) rebuild();
  layoutIfNeeded();
  if (index < 0 || index >= static_cast<int>(buttons_.size())) return nullptr;
  return buttons_[static_cast<std::size_t>(index)];
}

void AlertView::rebuild() {
  // Iterates over a copy of the subview list, since each removal changes the original.
  for (auto& v : std::vector<std::shared_ptr<View>>(subviews())) v->removeFromSuperview();
  box_ = std::make_shared<View>();
  box_->setBackgroundColor(Color::gray(0.97));
  box_->setCornerRadius(7);
  box_->setClipsToBounds(true);
  addSubview(box_);
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::boldSystemFont(17));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setLineBreakMode(LineBreakMode::WordWrap);
  titleLabel_->setText(title_);
  messageLabel_ = std::make_shared<Label>();
  messageLabel_->setFont(Font::systemFont(14));
  messageLabel_->setTextAlignment(TextAlignment::Center);
  messageLabel_->setNumberOfLines(0);
  messageLabel_->setLineBreakMode(LineBreakMode::WordWrap);
  messageLabel_->setText(message_);
  box_->addSubview(titleLabel_);
  box_->addSubview(messageLabel_);
  buttons_.clear();
  for (int i = 0; i < numberOfButtons(); ++i) {
    auto b = std::make_shared<Button>(ButtonType::System);
    b->setTitle(buttonTitles_[static_cast<std::size_t>(i)], ControlState::Normal);
    b->titleLabel()->setFont(i == cancelIndex_ ? Font::boldSystemFont(17) : Font::systemFont(17));
    // The tag and the captured i both carry the button's index, which buttonTapped reports on
    // touch-up inside.
    b->setTag(i);
    b->addTarget(weak_from_this(), [this, i](Control&) { buttonTapped(i); }, ControlEvent::TouchUpInside);
    buttons_.push_back(b);
    box_->addSubview(b);
  }
  built_ = true;
}

void AlertView::layoutSubviews() {
  if (!built_) rebuild();
  const double textWidth = kBoxWidth - 2 * kTextMargin;
  double y = kTopMargin;
  // An empty title or message measures as zero height, so its label collapses and takes no space.
  const Size ts = title_.empty() ? Size{0, 0} : titleLabel_->font().measure(title_, textWidth);
  titleLabel_->setFrame({kTextMargin, y, textWidth, ts.height});
  y += ts.height;
  const Size ms = message_.empty() ? Size{0, 0} : messageLabel_->font().measure(message_, textWidth);
  // The 4-point gap under the title appears only when there is a message.
  if (ms.height > 0) y += 4;
  messageLabel_->setFrame({kTextMargin, y, textWidth, ms.height});
  y += ms.height + kTopMargin;

  // Two buttons sit side by side (cancel on the left); otherwise they stack, cancel last.
  std::vector<int> order;
  // With three buttons and cancel at 0, order becomes 1, 2, 0, stacked with cancel at the bottom.
  // With two buttons it becomes 0, 1, side by side with cancel on the left.
  for (int i = 0; i < numberOfButtons(); ++i)
    if (i != cancelIndex_) order.push_back(i);
  const bool sideBySide = numberOfButtons() == 2;
  if (cancelIndex_ >= 0) {
    if (sideBySide) order.insert(order.begin(), cancelIndex_);
    else order.push_back(cancelIndex_);
  }
  const double buttonsTop = y;
  if (sideBySide) {
    for (std::size_t k = 0; k < order.size(); ++k)
      buttons_[static_cast<std::size_t>(order[k])]->setFrame({k * kBoxWidth / 2, y, kBoxWidth / 2, kButtonHeight});
    y += kButtonHeight;
  } else {
    for (int idx : order) {
      buttons_[static_cast<std::size_t>(idx)]->setFrame({0, y, kBoxWidth, kButtonHeight});
      y += kButtonHeight;
    }
  }
  // Hairlines between the text and the buttons and between the buttons.
  std::vector<std::shared_ptr<View>> lines;
  // Separators carry tag -1 and are removed before new ones are added, so repeated layouts do not
  // stack them.
  for (auto& v : box_->subviews())
    if (v->tag() == -1) lines.push_back(v);
  for (auto& l : lines) l->removeFromSuperview();
  auto hairline = [&](const Rect& r) {
    auto line = std::make_shared<View>(r);
    line->setTag(-1);
    line->setBackgroundColor(kSeparator);
    line->setUserInteractionEnabled(false);
    box_->addSubview(line);
  };
  if (!buttons_.empty()) {
    hairline({0, buttonsTop, kBoxWidth, 0.5});
    if (sideBySide) hairline({kBoxWidth / 2, buttonsTop, 0.5, kButtonHeight});
    else
      for (std::size_t k = 1; k < order.size(); ++k) hairline({0, buttonsTop + k * kButtonHeight, kBoxWidth, 0.5});
  }
  const Rect b = bounds();
  // The box height is the running y. A 21-point title, a 17-point message and two side-by-side
  // buttons give 20+21+4+17+20+44 = 126. The box is centred on the alert's bounds, with its origin
  // rounded to whole points.
  box_->setFrame({std::round(b.midX() - kBoxWidth / 2), std::round(b.midY() - y / 2), kBoxWidth, y});
}

// Draws nothing itself: the dimming is the background colour and everything else is subviews.
void AlertView::draw(Painter&, const Rect&) {}

void AlertView::show() {
  // A second show while visible does nothing. Without a key window it logs and returns with
  // visible_ still false.
  if (visible_) return;
  auto window = Application::sharedApplication().keyWindow();
  if (!window) {
    Log::error("alert shown without a key window: " + title_);
    return;
  }
  // Covers the whole window and resizes with it, so the dimming always fills the window.
  setFrame(window->bounds());
  setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  if (!built_) rebuild();
  window->endEditing(true);
  window->addOverlayView(self());
  visible_ = true;
  auto& list = shownAlerts();
  // Expired entries are purged before appending, so the list holds live alerts in show order,
  // oldest first.
  std::erase_if(list, [](const std::weak_ptr<AlertView>& w) { return w.expired(); });
  list.push_back(std::static_pointer_cast<AlertView>(shared_from_this()));
}

void AlertView::buttonTapped(int index) {
  // The strong reference keeps the alert alive through all the delegate calls, even if the
  // delegate drops its last reference. The clicked call comes before both dismiss calls.
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->alertViewClickedButtonAtIndex(*this, index);
  dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool) {
  // Dismissing an alert that is not visible sends no delegate calls. The animated flag is ignored.
  if (!visible_) return;
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->alertViewWillDismissWithButtonIndex(*this, index);
  visible_ = false;
  removeFromSuperview();
  // Removes this alert and any expired entries in one pass.
  std::erase_if(shownAlerts(), [this](const std::weak_ptr<AlertView>& w) {
    auto a = w.lock();
    return !a || a.get() == this;
  });
  if (auto d = delegate_.lock()) d->alertViewDidDismissWithButtonIndex(*this, index);
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() {
  std::vector<std::shared_ptr<AlertView>> out;
  for (auto& w : shownAlerts())
    if (auto a = w.lock(); a && a->visible_ && a->window()) out.push_back(a);
  return out;
}

}  // namespace platform::ui
