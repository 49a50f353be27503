/*
 * Implements the overlay's behaviour. Each setter stores its value and asks for relayout only when
 * assignIfChanged reports a change. updateIndicator picks the view in the indicator slot from the
 * mode; setMode, setCustomView and show all call it. show reveals the subviews at once or after
 * the grace time, hide jumps to the hidden end state and then tells the delegate, and
 * layoutSubviews sizes and centres the box around whatever is shown. show and hide both cancel the
 * grace and delayed-hide timers, so the latest call wins.
 */
#include "platform/ui/progress_overlay.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/painter.h"

namespace platform::ui {

namespace {
// Space between the box edge and its content; layout also keeps twice this on each side of the
// overlay when limiting text width.
constexpr double kMargin = 20;
// Vertical gap between stacked items (indicator, label, details).
constexpr double kPadding = 4;
constexpr double kCornerRadius = 10;
}  // namespace

// The overlay starts hidden; the label, details label and spinner are built here but are not added
// as subviews, which show does.
ProgressOverlay::ProgressOverlay(const Rect& frame) : View(frame) {
  setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  setHidden(true);
  indicator_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
  label_ = std::make_shared<Label>();
  label_->setFont(Font::boldSystemFont(16));
  label_->setTextColor(Color::white());
  label_->setTextAlignment(TextAlignment::Center);
  details_ = std::make_shared<Label>();
  details_->setFont(Font::boldSystemFont(12));
  details_->setTextColor(Color::white());
  details_->setTextAlignment(TextAlignment::Center);
  // Zero lines with word wrap lets the details label take as many lines as layout measured.
  details_->setNumberOfLines(0);
  details_->setLineBreakMode(LineBreakMode::WordWrap);
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::makeOverView(const std::shared_ptr<View>& host) {
  // A null host gives an empty frame.
  return std::make_shared<ProgressOverlay>(host ? host->bounds() : Rect{});
}

void ProgressOverlay::setLabelText(const std::string& t) {
  if (!assignIfChanged(labelText_, t)) return;
  setNeedsLayout();
}

void ProgressOverlay::setDetailsLabelText(const std::string& t) {
  if (!assignIfChanged(detailsText_, t)) return;
  setNeedsLayout();
}

void ProgressOverlay::setMode(ProgressOverlayMode m) {
  if (!assignIfChanged(mode_, m)) return;
  updateIndicator();
  setNeedsLayout();
}

void ProgressOverlay::setCustomView(const std::shared_ptr<View>& v) {
  if (!assignIfChanged(customView_, v)) return;
  updateIndicator();
  setNeedsLayout();
}

void ProgressOverlay::setMinSize(Size s) {
  if (!assignIfChanged(minSize_, s)) return;
  setNeedsLayout();
}

void ProgressOverlay::setXOffset(double x) {
  if (!assignIfChanged(xOffset_, x)) return;
  setNeedsLayout();
}

void ProgressOverlay::setYOffset(double y) {
  if (!assignIfChanged(yOffset_, y)) return;
  setNeedsLayout();
}

// Indeterminate puts the spinner in the slot, CustomView puts the custom view there (possibly
// null), and Text leaves it empty; the previous occupant leaves the view tree.
void ProgressOverlay::updateIndicator() {
  std::shared_ptr<View> want;
  if (mode_ == ProgressOverlayMode::Indeterminate) want = indicator_;
  else if (mode_ == ProgressOverlayMode::CustomView) want = customView_;
  if (want == shownIndicator_) return;
  if (shownIndicator_) shownIndicator_->removeFromSuperview();
  shownIndicator_ = want;
  // An overlay not yet owned by a shared_ptr only records the view, and show's reveal adds it
  // later.
  if (want && !weak_from_this().expired()) addSubview(want);
  // The spinner runs only while it holds the slot and the overlay is showing; every other case
  // stops it.
  if (want == indicator_ && showing_) indicator_->startAnimating();
  else indicator_->stopAnimating();
}

void ProgressOverlay::show(bool) {
  // Cancelling both timers first keeps a pending delayed hide or an earlier grace reveal from
  // acting after this call.
  hideTimer_.cancel();
  graceTimer_.cancel();
  // showing_ turns true before the grace delay, so a hide during the delay still passes its check,
  // cancels the reveal and tells the delegate.
  showing_ = true;
  auto reveal = [this] {
    // reveal checks each superview first, so a repeated show does not add the subviews twice.
    if (!label_->superview()) addSubview(label_);
    if (!details_->superview()) addSubview(details_);
    updateIndicator();
    if (shownIndicator_ && !shownIndicator_->superview()) addSubview(shownIndicator_);
    if (shownIndicator_ == indicator_) indicator_->startAnimating();
    setAlpha(1);
    setHidden(false);
    setNeedsLayout();
  };
  // With a grace time of 0.5 s, a hide within 0.5 s cancels graceTimer_ and nothing is ever drawn.
  if (graceTime_ > 0) {
    setHidden(true);
    graceTimer_ = MainLoop::main().after(graceTime_, weak_from_this(), reveal);
  } else {
    reveal();
  }
}

void ProgressOverlay::hide(bool animated) {
  graceTimer_.cancel();
  hideTimer_.cancel();
  // A hide while not showing only cancels the timers, so the delegate hears nothing.
  if (!showing_) return;
  showing_ = false;
  // keep holds a strong reference, so removeFromSuperview cannot free the overlay mid-call, and
  // the lambda keeps it alive until finishHide.
  auto keep = std::static_pointer_cast<ProgressOverlay>(shared_from_this());
  // The end state at once; the delegate hears of it when the animation would have ended.
  setHidden(true);
  indicator_->stopAnimating();
  if (removeOnHide_) removeFromSuperview();
  // An animated hide delays only the delegate call, by kAnimationDuration (0.3 s); the view is
  // already hidden.
  if (animated)
    MainLoop::main().after(kAnimationDuration, [keep] { keep->finishHide(); });
  else
    finishHide();
}

void ProgressOverlay::hide(bool animated, double afterDelay) {
  // Replaces any pending delayed hide; the grace timer is left to the hide itself.
  hideTimer_.cancel();
  hideTimer_ = MainLoop::main().after(afterDelay, weak_from_this(), [this, animated] { hide(animated); });
}

void ProgressOverlay::finishHide() {
  if (auto d = delegate_.lock()) d->hudWasHidden(*this);
}

void ProgressOverlay::layoutSubviews() {
  const Rect b = bounds();
  // Bounds 320 wide give a text width limit of 320 − 80 = 240; bounds under 80 wide give 0.
  const double maxWidth = std::max(0.0, b.width() - 4 * kMargin);
  Size ind = shownIndicator_ ? shownIndicator_->frame().size : Size{0, 0};
  // The label is measured as a single clipped line and then capped at maxWidth, while the details
  // wrap within maxWidth.
  Size lab = labelText_.empty() ? Size{0, 0} : label_->font().measure(labelText_, 0, LineBreakMode::Clip);
  lab.width = std::min(lab.width, maxWidth);
  Size det = detailsText_.empty() ? Size{0, 0} : details_->font().measure(detailsText_, maxWidth, LineBreakMode::WordWrap);

  double contentH = ind.height;
  // Padding goes only between items that have height: a 37-high spinner plus a 20-high label gives
  // 37 + 4 + 20 = 61.
  if (lab.height > 0) contentH += (contentH > 0 ? kPadding : 0) + lab.height;
  if (det.height > 0) contentH += (contentH > 0 ? kPadding : 0) + det.height;
  const double contentW = std::max({ind.width, lab.width, det.width});
  // Content plus a margin on each side, grown to minSize: content 100×61 gives a 140×101 box, or
  // 150×150 with a minSize of 150×150.
  const Size box{std::max(contentW + 2 * kMargin, minSize_.width), std::max(contentH + 2 * kMargin, minSize_.height)};
  // The box is centred on the bounds, moved by the offsets, with its origin rounded to whole
  // points.
  box_ = {std::round(b.midX() + xOffset_ - box.width / 2), std::round(b.midY() + yOffset_ - box.height / 2), box.width,
          box.height};

  // The stack is centred inside the box, which matters when minSize made the box taller than the
  // content.
  double y = box_.y() + std::round((box_.height() - contentH) / 2);
  if (shownIndicator_) {
    shownIndicator_->setFrame({std::round(box_.midX() - ind.width / 2), y, ind.width, ind.height});
    y += ind.height + kPadding;
  }
  // The text reaches the labels here, not in the setters, so a change shows on the next layout
  // pass.
  label_->setText(labelText_);
  label_->setFrame({std::round(box_.midX() - lab.width / 2), y, lab.width, lab.height});
  // Empty text hides the label, whose frame is then zero-sized.
  label_->setHidden(labelText_.empty());
  if (lab.height > 0) y += lab.height + kPadding;
  details_->setText(detailsText_);
  details_->setFrame({std::round(box_.midX() - det.width / 2), y, det.width, det.height});
  details_->setHidden(detailsText_.empty());
}

Rect ProgressOverlay::boxFrame() {
  // Runs any pending layout first, so the returned box is current.
  layoutIfNeeded();
  return box_;
}

void ProgressOverlay::draw(Painter& painter, const Rect&) {
  // Only the box is painted, as black at 0.8 alpha with 10-point corners; the rest of the overlay
  // stays transparent.
  painter.fillRoundedRect(box_, kCornerRadius, Color::black().withAlpha(0.8));
}

std::shared_ptr<View> ProgressOverlay::hitTest(Point p) {
  // While not showing, neither the overlay nor its subviews return a hit.
  if (!showing_) return nullptr;
  return View::hitTest(p);
}

}  // namespace platform::ui
