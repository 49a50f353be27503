/*
 * Shared engine of the pull-to-load header and footer. build makes the labels, arrow and spinner
 * and starts in Normal; the owning screen then forwards its list's scroll, end-of-drag and
 * finished-loading events. A drag past the load point moves Normal to Pulling and back, an
 * accepted release moves to Loading and notifies the delegate, and the finished call returns to
 * Normal. Subclasses supply the texts, the pull measure and the inset side they own, so build must
 * run before any event arrives.
 */
#include "Toolkit/UlvRefreshView.h"

#include <numbers>

#include "platform/foundation/localization.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/graphics/font.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

using platform::Color;
using platform::EdgeInsets;
using platform::Font;
using platform::Image;
using platform::Rect;
using namespace platform::ui;

namespace RefreshLook {
constexpr Color kBackground = Color::hex(0xe2e7ed);
constexpr double kLastUpdatedFontSize = 12;
constexpr double kStatusFontSize = 13;
constexpr Color kLabelShadow = Color::gray(0.9);
constexpr platform::Size kLabelShadowOffset{0, 1};
constexpr double kTurnDuration = 0.18;
constexpr double kLoadingInsetDuration = 0.2;
constexpr double kFinishedInsetDuration = 0.3;
}  // namespace RefreshLook

namespace {

std::shared_ptr<Label> makeLabel(const Rect& frame, const Font& font, const Color& color) {
  auto label = std::make_shared<Label>(frame);
  // The flexible width lets labels made at width 0 grow with the view.
  label->setAutoresizingMask(Autoresizing::FlexibleWidth);
  label->setFont(font);
  label->setTextColor(color);
  label->setBackgroundColor(Color::clear());
  label->setTextAlignment(platform::TextAlignment::Center);
  label->setShadowColor(RefreshLook::kLabelShadow);
  label->setShadowOffset(RefreshLook::kLabelShadowOffset);
  return label;
}

}  // namespace

UlvRefreshView::UlvRefreshView(const Rect& frame) : View(frame) {}

void UlvRefreshView::build(const Layout& layout, const Color& textColor, const std::string& arrowImageName) {
  setAutoresizingMask(Autoresizing::FlexibleWidth);
  setBackgroundColor(RefreshLook::kBackground);

  lastUpdatedLabel_ = makeLabel(layout.lastUpdated, Font::systemFont(RefreshLook::kLastUpdatedFontSize), textColor);
  addSubview(lastUpdatedLabel_);
  statusLabel_ = makeLabel(layout.status, Font::boldSystemFont(RefreshLook::kStatusFontSize), textColor);
  addSubview(statusLabel_);

  arrowImage_ = std::make_shared<ImageView>(layout.arrow);
  arrowImage_->setContentMode(ContentMode::ScaleAspectFit);
  arrowImage_->setImage(Image::named(arrowImageName));
  addSubview(arrowImage_);

  activityView_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
  activityView_->setFrame(layout.activity);
  addSubview(activityView_);
  // Comes last because it writes both labels. When called from initWithFrame no delegate is set
  // yet, so the last-updated line starts empty.
  setState(Normal);
}

UlvRefreshView::~UlvRefreshView() = default;

void UlvRefreshView::setArrowTurned(bool turned) {
  if (!assignIfChanged(arrowTurned_, turned)) return;
  // Half a turn about the arrow's centre: it points the other way while the list is
  // pulled far enough to load.
  arrowImage_->setTransform(turned ? platform::AffineTransform::rotation(std::numbers::pi) : platform::AffineTransform::identity());
}

void UlvRefreshView::setState(int state) {
  switch (state) {
    case Pulling:
      statusLabel_->setText(platform::localized(statusText(Pulling)));
      View::animate(RefreshLook::kTurnDuration, [this] { setArrowTurned(true); });
      break;
    case Normal:
      // Only a return from Pulling animates the arrow back; after Loading the arrow was hidden and
      // is simply shown unturned.
      if (state_ == Pulling) View::animate(RefreshLook::kTurnDuration, [this] { setArrowTurned(false); });
      statusLabel_->setText(platform::localized(statusText(Normal)));
      activityView_->stopAnimating();
      arrowImage_->setHidden(false);
      setArrowTurned(false);
      refreshLastUpdatedDate();
      break;
    case Loading:
      statusLabel_->setText(platform::localized(statusText(Loading)));
      activityView_->startAnimating();
      arrowImage_->setHidden(true);
      break;
    // Any other value changes no view but is still stored as the state.
    default:
      break;
  }
  state_ = state;
}

void UlvRefreshView::refreshLastUpdatedDate() {
  const auto date = delegateLastUpdated();
  if (!date) {
    lastUpdatedLabel_->setText("");
    return;
  }
  lastUpdatedLabel_->setText(lastUpdatedText(*date));
  auto& defaults = platform::UserDefaults::standard();
  // The formatted text, not the date, is kept under kLastRefreshKey.
  defaults.setString(kLastRefreshKey, lastUpdatedLabel_->text());
  defaults.synchronize();
}

bool UlvRefreshView::isLoading() { return delegateIsLoading().value_or(false); }

// Only the side chosen by ownEdge (top for the header, bottom for the footer) changes; the other
// insets are written back as they were.
void UlvRefreshView::setOwnEdge(ScrollView& sv, double edge) const {
  EdgeInsets inset = sv.contentInset();
  ownEdge(inset) = edge;
  sv.setContentInset(inset);
}

void UlvRefreshView::ulvRefreshScrollViewDidScroll(ScrollView& sv) {
  // While loading, only the owned inset is kept in step, which lets the header shrink its inset as
  // the list scrolls back.
  if (state_ == Loading) {
    setOwnEdge(sv, loadingEdge(sv));
    return;
  }
  // Scrolling after the finger lifts, such as a bounce back, changes no state.
  if (!sv.isDragging()) return;
  const bool loading = isLoading();
  const double pulled = pulledBy(sv);
  // A pull exactly at the load point changes the state in neither direction.
  if (state_ == Pulling && pulled < kLoadPoint && movedTowardEnd(sv) && !loading) {
    setState(Normal);
  } else if (state_ == Normal && pulled > kLoadPoint && !loading) {
    setState(Pulling);
  }
  // Outside loading, every drag event sets the owned inset back to 0.
  setOwnEdge(sv, 0);
}

void UlvRefreshView::ulvRefreshScrollViewDidEndDragging(ScrollView& sv) {
  const bool loading = isLoading();
  platform::Log::debugLazy([&] { return std::string(loading ? "yes" : "no"); });
  if (!releaseLoads(pulledBy(sv)) || loading) return;
  // The view shows it is loading before the screen hears of it, so a screen that finds
  // nothing to load can end the loading at once.
  setState(Loading);
  View::animate(RefreshLook::kLoadingInsetDuration, [&] { setOwnEdge(sv, triggeredEdge()); });
  // Holds this view for the call, since the delegate may drop its last reference while handling
  // it.
  auto keepAlive = shared_from_this();
  tellDelegateTriggered();
}

void UlvRefreshView::ulvRefreshScrollViewDataSourceDidFinishedLoading(ScrollView& sv) {
  // The inset animates back to 0, and Normal then refreshes the last-updated line.
  View::animate(RefreshLook::kFinishedInsetDuration, [&] { setOwnEdge(sv, 0); });
  setState(Normal);
}
