/*
 * Shows a content screen's view in a rounded panel whose arrow points at an anchor, over a
 * backdrop the size of the window that closes it on the first touch outside.
 * presentPopoverFromRect finds a window, takes the anchor into it, and asks place for a body and
 * an arrow tip inside the window less its margins and the status bar. It then frames the Panel,
 * the content view and the Backdrop; only a presentation made while hidden adds the overlays and
 * runs the appearance transition. dismissPopoverAnimated and touchedOutside both remove the views
 * through removeViews; touchedOutside also asks the delegate first and tells it afterwards.
 */
#include "platform/ui/popover.h"

#include <algorithm>
#include <array>

#include "platform/foundation/log.h"
#include "platform/graphics/painter.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace platform::ui {

// The panel's sizes and colours, in points.
namespace PopoverLook {
// The arrow's width where it meets the body, and its depth from the body to the tip.
constexpr double kArrowBase = 24;
constexpr double kArrowHeight = 12;
// The dark frame around the content.
constexpr double kBorder = 6;
constexpr double kCornerRadius = 8;
// Kept free along the window's edges (and below the status bar).
constexpr double kEdge = 5;
constexpr Color kFill = Color::rgb255(0x26, 0x30, 0x3b, 0.96);
constexpr double kFadeSeconds = 0.2;
}  // namespace PopoverLook

using namespace PopoverLook;

// The rounded body and its arrow; the content screen's view sits inside the body.
class PopoverController::Panel : public View {
 public:
  Rect body;        // in the panel's coordinates
  Point arrowTip;   // in the panel's coordinates
  // The way the arrow points; the body lies on the opposite side of the tip.
  unsigned direction = PopoverArrowDirection::Up;

  void draw(Painter& painter, const Rect&) override {
    painter.fillRoundedRect(body, kCornerRadius, kFill);
    const double half = kArrowBase / 2;
    std::array<Point, 3> tri;
    switch (direction) {
      case PopoverArrowDirection::Up:
        // Up: the tip lies above the body, and the base runs along the body's top edge, half on
        // each side of the tip.
        tri = {arrowTip, Point{arrowTip.x + half, body.minY()}, Point{arrowTip.x - half, body.minY()}};
        break;
      case PopoverArrowDirection::Down:
        tri = {arrowTip, Point{arrowTip.x - half, body.maxY()}, Point{arrowTip.x + half, body.maxY()}};
        break;
      case PopoverArrowDirection::Left:
        tri = {arrowTip, Point{body.minX(), arrowTip.y - half}, Point{body.minX(), arrowTip.y + half}};
        break;
      default:
        // Any other value draws a right-pointing arrow off the body's right edge.
        tri = {arrowTip, Point{body.maxX(), arrowTip.y + half}, Point{body.maxX(), arrowTip.y - half}};
        break;
    }
    painter.fillPolygon({tri.begin(), tri.end()}, kFill);
  }
};

// Takes every touch outside the panel; the first finger down closes the popover.
class PopoverController::Backdrop : public View {
 public:
  // Weak, since the controller holds the backdrop through backdrop_.
  std::weak_ptr<PopoverController> owner;
  void touchesBegan(const TouchList&) override {
    if (auto o = owner.lock()) o->touchedOutside();
  }
  // The other phases do nothing, so a touch closes the popover only once, when it begins.
  void touchesMoved(const TouchList&) override {}
  void touchesEnded(const TouchList&) override {}
  void touchesCancelled(const TouchList&) override {}
};

PopoverController::PopoverController(std::shared_ptr<ViewController> content) : content_(std::move(content)) {}

// Takes the panel and the backdrop out of the window when the controller goes.
PopoverController::~PopoverController() { removeViews(); }

Size PopoverController::popoverContentSize() const {
  // An explicit content size wins. Otherwise the content view's current frame size is used.
  if (!contentSize_.isEmpty() || !content_) return contentSize_;
  return content_->view()->frame().size;
}

std::shared_ptr<View> PopoverController::panel() const { return panel_; }

namespace {

// The arrow's tip slides along the body's side, but never into its rounded corners.
double clampTip(double v, double lo, double hi) {
  const double inset = kCornerRadius + kArrowBase / 2;
  // The inset is 8 + 12 = 20. A side shorter than 40 keeps the tip at its middle.
  if (hi - lo < 2 * inset) return (lo + hi) / 2;
  // For a body spanning x 100 to 300 with the anchor's middle at 110, the tip goes to 120.
  return std::clamp(v, lo + inset, hi - inset);
}

// Keeps [v, v + len] inside [lo, hi] as far as it goes (the start wins when it cannot).
double clampSpan(double v, double len, double lo, double hi) { return std::max(lo, std::min(v, hi - len)); }

}  // namespace

PopoverController::Placement PopoverController::place(const Rect& anchor, Size content, unsigned permitted,
                                                      const Rect& area) {
  using namespace PopoverArrowDirection;
  // With no permitted direction, every direction is allowed.
  if ((permitted & Any) == 0) permitted = Any;
  // The border adds kBorder on each side: 200 by 100 content gives a 212 by 112 body.
  const Size body{content.width + 2 * kBorder, content.height + 2 * kBorder};
  const auto at = [&](unsigned d) {
    Placement p;
    p.direction = d;
    if (d == Up || d == Down) {
      const double x = clampSpan(anchor.midX() - body.width / 2, body.width, area.minX(), area.maxX());
      // Up puts the body below the anchor, one arrow depth away; Down puts it above.
      const double y = d == Up ? anchor.maxY() + kArrowHeight : anchor.minY() - kArrowHeight - body.height;
      p.body = {x, y, body.width, body.height};
      p.arrowTip = {clampTip(anchor.midX(), x, x + body.width), d == Up ? anchor.maxY() : anchor.minY()};
    } else {
      const double y = clampSpan(anchor.midY() - body.height / 2, body.height, area.minY(), area.maxY());
      const double x = d == Left ? anchor.maxX() + kArrowHeight : anchor.minX() - kArrowHeight - body.width;
      p.body = {x, y, body.width, body.height};
      p.arrowTip = {d == Left ? anchor.maxX() : anchor.minX(), clampTip(anchor.midY(), y, y + body.height)};
    }
    return p;
  };
  // Room on each side of the anchor, arrow included.
  const auto room = [&](unsigned d) {
    switch (d) {
      // Up needs room below the anchor, and Down room above it.
      case Up: return area.maxY() - anchor.maxY() - kArrowHeight - body.height;
      case Down: return anchor.minY() - area.minY() - kArrowHeight - body.height;
      case Left: return area.maxX() - anchor.maxX() - kArrowHeight - body.width;
      default: return anchor.minX() - area.minX() - kArrowHeight - body.width;
    }
  };
  constexpr std::array<unsigned, 4> order{Up, Down, Left, Right};
  unsigned best = 0;
  // The first permitted direction with room, in the order Up, Down, Left, Right, wins. Otherwise
  // the one with the most room does, the earlier one on a tie.
  for (unsigned d : order) {
    if (!(permitted & d)) continue;
    if (room(d) >= 0) return at(d);
    if (best == 0 || room(d) > room(best)) best = d;
  }
  Placement p = at(best);
  // Nowhere does it fit: keep the body on screen, even over the anchor.
  p.body.origin.x = clampSpan(p.body.x(), p.body.width(), area.minX(), area.maxX());
  p.body.origin.y = clampSpan(p.body.y(), p.body.height(), area.minY(), area.maxY());
  return p;
}

void PopoverController::presentPopoverFromRect(const Rect& rect, const std::shared_ptr<View>& view,
                                               unsigned permittedArrowDirections, bool animated) {
  // The window is the view's window, the view itself when it is a window, or else the key window.
  std::shared_ptr<Window> window = view ? view->window() : nullptr;
  if (!window) window = std::dynamic_pointer_cast<Window>(view);
  if (!window) window = Application::sharedApplication().keyWindow();
  if (!window || !content_) {
    Log::error("popover shown without a window or content");
    return;
  }
  auto keep = shared_from_this();
  // rect is in the view's coordinates; without a view it is used as given.
  const Rect anchor = view ? view->convertRect(rect, nullptr) : rect;
  const Rect wb = window->bounds();
  const Rect area{wb.minX() + kEdge, wb.minY() + Device::kStatusBarHeight + kEdge, wb.width() - 2 * kEdge,
                  wb.height() - Device::kStatusBarHeight - 2 * kEdge};
  const Size content = popoverContentSize();
  const Placement p = place(anchor, content, permittedArrowDirections, area);

  if (!panel_) panel_ = std::make_shared<Panel>();
  if (!backdrop_) {
    auto b = std::make_shared<Backdrop>();
    b->owner = std::static_pointer_cast<PopoverController>(shared_from_this());
    backdrop_ = b;
  }
  // The panel's frame holds the body and the arrow.
  const Rect tipBox{p.arrowTip, Size{0, 0}};
  // The frame spans the body and the tip, so the arrow drawn outside the body still lies inside
  // it. A body at y 100 with its tip at y 88 starts the frame at 88, with the body 12 down.
  const Rect outer = p.body.unionWith(tipBox);
  panel_->setFrame(outer);
  panel_->body = p.body.offsetBy(-outer.minX(), -outer.minY());
  panel_->arrowTip = {p.arrowTip.x - outer.minX(), p.arrowTip.y - outer.minY()};
  panel_->direction = p.direction;
  panel_->setNeedsDisplay();
  direction_ = p.direction;

  auto contentView = content_->view();
  // The content sits kBorder in from each side of the body.
  contentView->setFrame({panel_->body.minX() + kBorder, panel_->body.minY() + kBorder, content.width, content.height});
  contentView->setClipsToBounds(true);
  if (contentView->superview() != panel_) panel_->addSubview(contentView);

  backdrop_->setFrame(wb);
  backdrop_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  // Presenting again while visible only moves the views.
  if (!visible_) {
    window->addOverlayView(backdrop_);
    window->addOverlayView(panel_);
    visible_ = true;
    content_->beginAppearanceTransition(true, animated);
    if (animated) {
      panel_->setAlpha(0);
      // Fades the panel in from transparent.
      View::animate(kFadeSeconds, [this] { panel_->setAlpha(1); });
    } else {
      panel_->setAlpha(1);
    }
    content_->endAppearanceTransition();
  }
}

void PopoverController::dismissPopoverAnimated(bool) {
  if (!visible_) return;
  auto keep = shared_from_this();
  // The content hears it is disappearing around the views' removal.
  content_->beginAppearanceTransition(false, false);
  removeViews();
  content_->endAppearanceTransition();
}

void PopoverController::removeViews() {
  // visible_ is cleared first, so a touch arriving later finds the popover gone.
  visible_ = false;
  if (panel_) panel_->removeFromSuperview();
  if (backdrop_) backdrop_->removeFromSuperview();
}

void PopoverController::touchedOutside() {
  if (!visible_) return;
  auto keep = shared_from_this();
  // A delegate can refuse; without one, the popover closes.
  if (auto d = delegate_.lock(); d && !d->popoverControllerShouldDismissPopover(*this)) return;
  dismissPopoverAnimated(true);
  // Did-dismiss is sent here only, not when code calls dismissPopoverAnimated.
  if (auto d = delegate_.lock()) d->popoverControllerDidDismissPopover(*this);
}

}  // namespace platform::ui
