/*
 * Draws a rating scale: a rounded bar holding one label per value from the minimum to the maximum
 * in steps of `difference_`, with a slider that can be tapped to a label or dragged.
 * `drawRatingControlWithX` sizes the view and then builds the bar, the slider and the labels in
 * that order; these use `shared_from_this`, so the view must already be owned by a `shared_ptr`.
 * The chosen state is shown by text colour alone. A label counts as under the slider only when
 * their x positions format to the same text. The delegate receives the label's index in the scale.
 */
#include "Toolkit/JXRatingView.h"

#include <algorithm>

#include "Toolkit/Palette.h"
#include "platform/foundation/text.h"
#include "platform/graphics/painter.h"

using namespace platform;
using namespace platform::ui;

namespace RatingLook {
constexpr Color kScaleBg = Color::hex(0x1b87e0);
constexpr Color kArrow = Palette::kSignalRed;
constexpr Color kDisabledText = Color::white();
constexpr Color kSelectedText = Color::black();
constexpr Color kSliderBorder = Color::white();
// The bar's shadow, and the soft glow of each state's text.
constexpr Color kBarShadow = Color::gray(2.0 / 3);
constexpr Size kBarShadowOffset{1, 1};
constexpr double kBarShadowOpacity = 1;
constexpr double kBarShadowRadius = 1;
constexpr double kTextGlowRadius = 2;
constexpr double kTextGlowOpacity = 0.3;
// The slider keeps its size whatever the states measure.
constexpr Size kSlider{62, 31};
constexpr double kStateFontSize = 12;
constexpr const char* kStateFont = "Verdana";
constexpr const char* kBarImage = "Rating_bg";
constexpr const char* kSliderImage = "Rating";
constexpr double kMoveDuration = 0.5;
constexpr double kArrowLineWidth = 2;
}  // namespace RatingLook

// Per-view colours start from the `RatingLook` values; labels are coloured from them and later
// compared with them by equality.
JXRatingView::JXRatingView()
    : scaleBgColor_(RatingLook::kScaleBg),
      arrowColor_(RatingLook::kArrow),
      disableStateTextColor_(RatingLook::kDisabledText),
      selectedStateTextColor_(RatingLook::kSelectedText),
      sliderBorderColor_(RatingLook::kSliderBorder) {}

void JXRatingView::drawRatingControlWithX(double x, double y) {
  // A step of 0 would never end; a step is at least 1.
  const unsigned step = std::max(1u, difference_);
  // A first value past the last one makes an empty scale rather than a count wrapped round.
  totalNumberOfRatingViews_ = maximumRating_ < minimumRating_ ? 0 : (maximumRating_ - minimumRating_) / step + 1;
  const unsigned n = totalNumberOfRatingViews_;
  // Five labels 40 wide with 10 between give 5 × 40 + 6 × 10 = 260; the height leaves a slider's
  // height above and below the bar.
  setFrame({x, y, static_cast<double>(n * widthOfEachNo_ + (n + 1) * spaceBetweenEachNo_),
            static_cast<double>(heightOfEachNo_ + 2 * sliderHeight_)});
  // Must follow `setFrame`, since the bar takes its width from the bounds.
  createContainerView();
}

void JXRatingView::createContainerView() {
  using namespace RatingLook;
  containerView_ = std::make_shared<View>(
      Rect{0, static_cast<double>(sliderHeight_), bounds().width(), static_cast<double>(heightOfEachNo_)});
  containerView_->setBackgroundColor(scaleBgColor_);
  containerView_->setLayerShadowColor(kBarShadow);
  containerView_->setLayerShadowOffset(kBarShadowOffset);
  containerView_->setLayerShadowOpacity(kBarShadowOpacity);
  containerView_->setLayerShadowRadius(kBarShadowRadius);
  // Half the bar's height rounds the ends fully.
  containerView_->setCornerRadius(static_cast<double>(heightOfEachNo_ / 2));
  addSubview(containerView_);
  auto bar = std::make_shared<ImageView>(containerView_->bounds());
  bar->setImage(Image::named(kBarImage));
  containerView_->addSubview(bar);
  createSliderView();
}

void JXRatingView::createSliderView() {
  using namespace RatingLook;
  // The slider starts at the first label's x, so the first state begins under it.
  sliderView_ = std::make_shared<View>(Rect{static_cast<double>(spaceBetweenEachNo_), 0, kSlider.width, kSlider.height});
  insertSubviewAbove(sliderView_, containerView_);
  // The slider picture sits `sliderHeight_` down inside the slider view.
  rating_ = std::make_shared<ImageView>(
      Rect{0, static_cast<double>(sliderHeight_), kSlider.width, kSlider.height});
  rating_->setImage(Image::named(kSliderImage));
  sliderView_->addSubview(rating_);
  auto pan = std::make_shared<PanGestureRecognizer>();
  // `shared_from_this` needs an owning `shared_ptr` to this view; gesture actions capture only a
  // weak pointer, so they do not keep the view alive.
  std::weak_ptr<JXRatingView> weak = std::static_pointer_cast<JXRatingView>(shared_from_this());
  pan->addTarget(weak, [weak](GestureRecognizer& g) {
    if (auto self = weak.lock()) self->handlePan(static_cast<PanGestureRecognizer&>(g));
  });
  pan->setDelegate(weakAs<GestureRecognizerDelegate>());
  sliderView_->addGestureRecognizer(pan);
  drawRatingView();
}

void JXRatingView::drawRatingView() {
  using namespace RatingLook;
  itemsAry_.clear();
  itemsXPositionAry_.clear();
  const unsigned step = std::max(1u, difference_);
  const double w = widthOfEachNo_, h = heightOfEachNo_, s = spaceBetweenEachNo_;
  std::weak_ptr<JXRatingView> weak = std::static_pointer_cast<JXRatingView>(shared_from_this());
  double x = s;
  // Each label stands in the bar at x = s, s + w + s, …; with s = 10 and w = 40 that is 10, 60,
  // 110.
  for (unsigned v = minimumRating_; v <= maximumRating_; v += step) {
    auto label = std::make_shared<Label>(Rect{x, 0, w, h});
    label->setNumberOfLines(0);
    // The tag is the rating value, not the label's index.
    label->setTag(static_cast<int>(v));
    label->setBackgroundColor(Color::clear());
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(Font::named(kStateFont, kStateFontSize));
    // The scale has five states; a value past them shows no text.
    label->setText(v < statsArray.size() ? statsArray[v] : "");
    label->setTextColor(disableStateTextColor_);
    // The glow takes the disabled colour at creation and is not changed on selection.
    label->setLayerShadowColor(label->textColor());
    label->setLayerShadowOffset({0, 0});
    label->setLayerShadowRadius(kTextGlowRadius);
    label->setLayerShadowOpacity(kTextGlowOpacity);
    label->setUserInteractionEnabled(true);
    containerView_->addSubview(label);
    itemsAry_.push_back(label);
    // `positionUnderSlider` matches the slider's formatted x against these strings.
    itemsXPositionAry_.push_back(text::formatDouble(label->frame().x()));
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addTarget(weak, [weak](GestureRecognizer& g) {
      if (auto self = weak.lock()) self->handleTap(g);
    });
    label->addGestureRecognizer(tap);
    x = label->frame().x() + w + s;
    if (maximumRating_ - v < step) break;  // the next step would pass the end (or wrap round)
  }
  // The first label starts chosen, matching the slider's starting place.
  if (!itemsAry_.empty()) itemsAry_.front()->setTextColor(selectedStateTextColor_);
}

int JXRatingView::positionUnderSlider() const {
  // −1 when there is no slider yet or, as mid-drag, the slider's x matches no label.
  if (!sliderView_) return -1;
  const std::string x = text::formatDouble(sliderView_->frame().x());
  auto it = std::find(itemsXPositionAry_.begin(), itemsXPositionAry_.end(), x);
  return it == itemsXPositionAry_.end() ? -1 : static_cast<int>(it - itemsXPositionAry_.begin());
}

void JXRatingView::disableChosenLabels() {
  // Works by colour equality, so every label currently in the selected colour is reset.
  for (auto& label : itemsAry_)
    if (label->textColor() == selectedStateTextColor_) label->setTextColor(disableStateTextColor_);
}

void JXRatingView::changeTextColor(Label& label) { label.setTextColor(selectedStateTextColor_); }

void JXRatingView::moveSliderTo(double x) {
  Rect f = sliderView_->frame();
  f.origin.x = x;
  sliderView_->setFrame(f);
}

void JXRatingView::moveSliderThenColour(double x) {
  View::animate(RatingLook::kMoveDuration, [&] { moveSliderTo(x); });
  // Clears the chosen colour now; the new one is applied once the move has finished.
  disableChosenLabels();
  // Several taps in quick succession each leave a colouring behind: each colours the
  // label under the slider when it fires, and only that one, so one state stays chosen.
  colouring_ = MainLoop::main().after(RatingLook::kMoveDuration, weak_from_this(), [this] {
    const int position = positionUnderSlider();
    if (position < 0) return;
    disableChosenLabels();
    changeTextColor(*itemsAry_[static_cast<std::size_t>(position)]);
  });
}

void JXRatingView::handleTap(GestureRecognizer& recognizer) {
  auto label = recognizer.view();
  if (!label || !sliderView_) return;
  // The delegate is told only when, right after the move call, the slider's x matches a label.
  moveSliderThenColour(label->frame().x());
  const int position = positionUnderSlider();
  if (position < 0) return;
  if (auto d = delegate_.lock()) d->selectedRating(static_cast<unsigned>(position));
}

void JXRatingView::handlePan(PanGestureRecognizer& recognizer) {
  if (!sliderView_) return;
  const Point t = recognizer.translationInView(this);
  // The right edge is clamped so the slider stays inside the bounds; resetting the translation
  // makes each event carry only the new movement.
  moveSliderTo(std::min(sliderView_->frame().x() + t.x, bounds().width() - sliderView_->frame().width()));
  recognizer.setTranslation({0, 0}, this);
  if (const int position = positionUnderSlider(); position >= 0) {
    disableChosenLabels();
    itemsAry_[static_cast<std::size_t>(position)]->setTextColor(selectedStateTextColor_);
  }
  // On release the slider snaps to a label.
  if (recognizer.state() == GestureState::Ended) calculateAppropriateSelectorXposition(*sliderView_);
}

void JXRatingView::calculateAppropriateSelectorXposition(View& slider) {
  if (itemsXPositionAry_.empty()) return;
  const double d = slider.frame().x();
  std::vector<double> xs;
  for (const auto& label : itemsAry_) xs.push_back(label->frame().x());
  std::size_t fi = 0;
  while (fi < xs.size() && !(xs[fi] > d)) ++fi;
  if (fi == xs.size()) fi = xs.size() - 1;
  const double f = xs[fi];
  const double e = fi == 0 ? 0 : xs[fi - 1];
  const double s = spaceBetweenEachNo_;
  // Labels at 10, 60, 110 with s = 10: a slider at 80 lies 30 from 110 and 20 from 60, so it snaps
  // to 60; at 90 it snaps to 110; a tie goes right; at or left of s it goes to the first label.
  const double snapped = d > s ? (f - d > d - e ? e : f) : s;
  Rect frame = slider.frame();
  frame.origin.x = snapped;
  slider.setFrame(frame);
  disableChosenLabels();
  const int position = positionUnderSlider();
  if (position < 0) return;
  changeTextColor(*itemsAry_[static_cast<std::size_t>(position)]);
  // The delegate receives the index in the scale; the value is in the label's tag.
  if (auto dlg = delegate_.lock()) dlg->selectedRating(static_cast<unsigned>(position));
}

void JXRatingView::setIndex(int k) {
  if (!sliderView_) return;
  const double s = spaceBetweenEachNo_;
  // With s = 10 and w = 40, index 2 gives 10 + 2 × 50 = 110, the third label; an index outside the
  // scale matches no label, so nothing is coloured.
  moveSliderThenColour(s + k * (widthOfEachNo_ + s));
}

// ---- arrow ----

JXArrow::JXArrow(const Rect& frame, const Color& arrowColor, const Color& strokeColor, bool isUpArrow)
    : View(frame), arrowCr_(arrowColor), strokeCr_(strokeColor), arrow_(isUpArrow) {
  // A clear background leaves only the triangle visible.
  setBackgroundColor(Color::clear());
}

std::vector<Point> JXArrow::corners() const {
  const double w = bounds().width(), h = bounds().height();
  // Up puts the apex at the top middle; down puts it at the bottom middle.
  if (arrow_) return {{w / 2, 0}, {w, h}, {0, h}};
  return {{0, 0}, {w, 0}, {w / 2, h}};
}

void JXArrow::draw(Painter& painter, const Rect&) {
  const auto pts = corners();
  Path path;
  path.moveTo(pts[0]);
  path.lineTo(pts[1]);
  path.lineTo(pts[2]);
  path.close();
  painter.fillPath(path, arrowCr_);
  // The outline is stroked after the fill so it lies on top.
  painter.strokePath(path, strokeCr_, RatingLook::kArrowLineWidth);
}
