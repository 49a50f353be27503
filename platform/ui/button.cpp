/*
 * Implements a control that shows a title, a title colour, an image and a background image, each
 * chosen per control state. Each setter stores into a map keyed by state and calls refresh, which
 * attaches the image view and label once the button is shared and asks for layout and display.
 * layoutSubviews reads the current state's values through lookup, places the two subviews with
 * computeLayout, and shows or hides a touch glow. draw paints only the background image.
 */
#include "platform/ui/button.h"

#include <algorithm>

#include "platform/graphics/painter.h"

namespace platform::ui {

namespace {
const Color kSystemTint = Color::rgb255(0, 122, 255);
// The touch glow: white fading out from the middle, this many points across at most.
constexpr double kGlowDiameter = 44;
constexpr Color kGlowCentre = Color::white().withAlpha(0.85);

class TouchGlow : public View {
 public:
  using View::View;
  void draw(Painter& p, const Rect& rect) override {
    p.save();
    p.clipTo(rect);
    // Fades from kGlowCentre at the middle to fully transparent at the rim of a circle as wide as
    // the glow view.
    p.drawRadialGradient({rect.midX(), rect.midY()}, rect.width() / 2, kGlowCentre, kGlowCentre.withAlpha(0));
    p.restore();
  }
};

// Insets larger than the rect clamp its size to zero: a 10-point width inset by 8 on each side
// gives 0, not -6.
Rect insetClamped(const Rect& r, const EdgeInsets& e) {
  Rect out = r.inset(e);
  out.size.width = std::max(0.0, out.size.width);
  out.size.height = std::max(0.0, out.size.height);
  return out;
}
}  // namespace

Button::Button(ButtonType type) : type_(type) {
  // The label and image view are made here but attached later, by refresh or layoutSubviews.
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::systemFont(15));
  titleLabel_->setTextAlignment(TextAlignment::Left);
  titleLabel_->setLineBreakMode(LineBreakMode::TruncateMiddle);
  imageView_ = std::make_shared<ImageView>();
  imageView_->setContentMode(ContentMode::ScaleToFill);
  // System buttons get the tint, a faded tint and gray for normal, highlighted and disabled.
  // Custom buttons get only white for normal.
  if (type_ == ButtonType::System) {
    titleColors_[ControlState::Normal] = kSystemTint;
    titleColors_[ControlState::Highlighted] = kSystemTint.withAlpha(0.3);
    titleColors_[ControlState::Disabled] = Color::gray(0.55);
  } else {
    titleColors_[ControlState::Normal] = Color::white();
  }
}

Button::Button(const Rect& frame, ButtonType type) : Button(type) { setFrame(frame); }

template <class T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& m, unsigned state) {
  // An exact match for the whole state wins; otherwise each set flag is tried in turn. For
  // Highlighted|Selected with entries only for Selected and Normal, the exact lookup and
  // Highlighted miss, and Selected's entry is returned.
  if (auto it = m.find(state); it != m.end()) return it->second;
  // Highlighted wins over selected, selected over disabled; normal underlies all.
  for (unsigned s : {ControlState::Highlighted, ControlState::Selected, ControlState::Disabled}) {
    if (!(state & s)) continue;
    if (auto it = m.find(s); it != m.end()) return it->second;
  }
  // Normal stands under every state. With no Normal entry either, callers apply their own default:
  // white, a null image or no title.
  if (auto it = m.find(ControlState::Normal); it != m.end()) return it->second;
  return std::nullopt;
}

void Button::setTitle(const std::string& title, unsigned state) {
  // Only a changed value triggers refresh.
  if (!assignIfChanged(titles_, state, title)) return;
  refresh();
}

std::optional<std::string> Button::titleForState(unsigned state) const { return lookup(titles_, state); }

void Button::setTitleColor(const Color& c, unsigned state) {
  if (!assignIfChanged(titleColors_, state, c)) return;
  refresh();
}

Color Button::titleColorForState(unsigned state) const { return lookup(titleColors_, state).value_or(Color::white()); }

void Button::setImage(const Image& image, unsigned state) {
  if (!assignIfChanged(images_, state, image)) return;
  refresh();
}

Image Button::imageForState(unsigned state) const { return lookup(images_, state).value_or(Image()); }

void Button::setBackgroundImage(const Image& image, unsigned state) {
  if (!assignIfChanged(backgrounds_, state, image)) return;
  refresh();
}

Image Button::backgroundImageForState(unsigned state) const { return lookup(backgrounds_, state).value_or(Image()); }

std::string Button::currentTitle() const { return titleForState(state()).value_or(""); }
Color Button::currentTitleColor() const { return titleColorForState(state()); }
Image Button::currentImage() const { return imageForState(state()); }
Image Button::currentBackgroundImage() const { return backgroundImageForState(state()); }

void Button::setContentEdgeInsets(const EdgeInsets& e) {
  if (!assignIfChanged(contentInsets_, e)) return;
  refresh();
}
void Button::setImageEdgeInsets(const EdgeInsets& e) {
  if (!assignIfChanged(imageInsets_, e)) return;
  refresh();
}
void Button::setTitleEdgeInsets(const EdgeInsets& e) {
  if (!assignIfChanged(titleInsets_, e)) return;
  refresh();
}
void Button::setContentHorizontalAlignment(ContentHorizontalAlignment a) {
  if (!assignIfChanged(hAlign_, a)) return;
  refresh();
}
void Button::setContentVerticalAlignment(ContentVerticalAlignment a) {
  if (!assignIfChanged(vAlign_, a)) return;
  refresh();
}

std::shared_ptr<Label> Button::titleLabel() {
  // Attaches the label on first access, if it is not already in the tree, before handing it out
  // for styling.
  if (!titleLabel_->superview()) refresh();
  return titleLabel_;
}

std::shared_ptr<ImageView> Button::imageView() {
  if (!imageView_->superview()) refresh();
  return imageView_;
}

void Button::setShowsTouchWhenHighlighted(bool shows) {
  if (!assignIfChanged(showsTouch_, shows)) return;
  refresh();
}

void Button::stateChanged() { refresh(); }

void Button::refresh() {
  if (weak_from_this().expired()) return;  // still being made
  // Attaches the subviews on the first change after construction, then requests layout and redraw
  // so the new values are shown.
  if (!imageView_->superview()) addSubview(imageView_);
  if (!titleLabel_->superview()) addSubview(titleLabel_);
  setNeedsLayout();
  setNeedsDisplay();
}

Button::Layout Button::computeLayout(const Rect& bounds) const {
  Layout out;
  const Rect content = insetClamped(bounds, contentInsets_);
  const Rect imageArea = insetClamped(content, imageInsets_);
  const Rect titleArea = insetClamped(content, titleInsets_);

  Size isz = currentImage().size();
  // An image larger than its area is shrunk to fit, keeping its shape.
  if (isz.width > 0 && isz.height > 0 && (isz.width > imageArea.width() || isz.height > imageArea.height())) {
    const double s = std::min(imageArea.width() / isz.width, imageArea.height() / isz.height);
    isz = {isz.width * s, isz.height * s};
  }
  const std::string title = currentTitle();
  Size tsz = title.empty() ? Size{0, 0} : titleLabel_->font().measure(title, 0, LineBreakMode::Clip);
  // The title gets at most what the image leaves of the title area, so a long title is cut instead
  // of overlapping the image.
  tsz.width = std::min(tsz.width, std::max(0.0, titleArea.width() - isz.width));
  const double total = isz.width + tsz.width;

  double ix, tx;
  // Fill falls into the default branch and centres like Center. Centred in a 100-point area with
  // no insets, a 20-point image and a 40-point title give total 60, image x 20 and title x 40, so
  // the title follows the image.
  switch (hAlign_) {
    case ContentHorizontalAlignment::Left:
      ix = imageArea.x();
      tx = titleArea.x() + isz.width;
      break;
    case ContentHorizontalAlignment::Right:
      ix = imageArea.maxX() - total;
      tx = titleArea.maxX() - tsz.width;
      break;
    default:
      ix = imageArea.x() + (imageArea.width() - total) / 2;
      tx = titleArea.x() + (titleArea.width() - total) / 2 + isz.width;
      break;
  }
  // Top, bottom or centred in the area; Fill again takes the centred default.
  auto vertical = [&](const Rect& area, double h) {
    switch (vAlign_) {
      case ContentVerticalAlignment::Top: return area.y();
      case ContentVerticalAlignment::Bottom: return area.maxY() - h;
      default: return area.y() + (area.height() - h) / 2;
    }
  };
  out.image = {ix, vertical(imageArea, isz.height), isz.width, isz.height};
  out.title = {tx, vertical(titleArea, tsz.height), tsz.width, tsz.height};
  return out;
}

Rect Button::imageRectForBounds(const Rect& bounds) const { return computeLayout(bounds).image; }
Rect Button::titleRectForBounds(const Rect& bounds) const { return computeLayout(bounds).title; }

// The proposed size is ignored. Width is image plus title plus the content insets, and height is
// the taller of the two plus the insets, each grown to the background image if that is larger. The
// image and title edge insets are not counted.
Size Button::sizeThatFits(Size) const {
  const Size isz = currentImage().size();
  const std::string title = currentTitle();
  const Size tsz = title.empty() ? Size{0, 0} : titleLabel_->font().measure(title, 0, LineBreakMode::Clip);
  Size s{isz.width + tsz.width + contentInsets_.left + contentInsets_.right,
         std::max(isz.height, tsz.height) + contentInsets_.top + contentInsets_.bottom};
  const Size bg = currentBackgroundImage().size();
  return {std::max(s.width, bg.width), std::max(s.height, bg.height)};
}

void Button::layoutSubviews() {
  if (!imageView_->superview()) addSubview(imageView_);
  if (!titleLabel_->superview()) addSubview(titleLabel_);
  const Layout l = computeLayout(bounds());
  imageView_->setImage(currentImage());
  imageView_->setFrame(l.image);
  // A subview with nothing to show is hidden rather than removed.
  imageView_->setHidden(currentImage().isNull());
  titleLabel_->setText(currentTitle());
  Color c = currentTitleColor();
  titleLabel_->setTextColor(c);
  titleLabel_->setFrame(l.title);
  titleLabel_->setHidden(currentTitle().empty());
  const bool glowing = showsTouch_ && isHighlighted();
  // The glow is made on first need and then kept, only hidden while the button is not highlighted.
  if (glowing && !glow_) {
    glow_ = std::make_shared<TouchGlow>();
    glow_->setUserInteractionEnabled(false);
  }
  if (!glow_) return;
  const Rect b = bounds();
  // The diameter is 44 points unless the bounds are smaller: a 30x60 button gets a 30-point glow
  // centred on it.
  const double d = std::min({kGlowDiameter, b.width(), b.height()});
  glow_->setFrame({b.midX() - d / 2, b.midY() - d / 2, d, d});
  glow_->setHidden(!glowing);
  // Added the first time, and otherwise moved to the front if another subview was added above it,
  // so it stays over the title and image.
  if (glow_->superview().get() != this) addSubview(glow_);
  else if (subviews().back() != glow_) bringSubviewToFront(glow_);
}

void Button::draw(Painter& painter, const Rect&) {
  // Only the background image is painted here, stretched over the bounds. The title and image are
  // drawn by their subviews.
  const Image bg = currentBackgroundImage();
  if (!bg.isNull()) painter.drawImage(bg, bounds());
}

}  // namespace platform::ui
