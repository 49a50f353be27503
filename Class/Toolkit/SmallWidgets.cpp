/*
 * Lays out, builds and animates four small views. MultiTextView throws away its labels on each
 * layout pass and makes one label per "|"-separated run, taking that run's font and colour from
 * the settings entry with the same index. LeftCell lets the base cell lay out first and then moves
 * its parts. ClickImage is made through initWithFrame so its tap, pinch and animation callbacks
 * can hold it weakly, and showImage builds the zoom area and picture that pinches and closeEvent
 * later use. TapTabBarItemView builds its parts in setTitle, and a tap on its cover button posts
 * its tag and highlights it.
 */
#include "Toolkit/SmallWidgets.h"

#include <cmath>

#include "Toolkit/Palette.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/text.h"
#include "platform/qt/render.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"

using namespace platform;
using namespace platform::ui;

namespace MultiTextLook {
constexpr double kDefaultFontSize = 16;
constexpr Color kDefaultColor = Color::black();
constexpr const char* kSeparator = "|";
}  // namespace MultiTextLook

namespace LeftCellLook {
constexpr double kIconX = 10;
constexpr double kIconSide = 17;
constexpr double kTextX = 37;
}  // namespace LeftCellLook

namespace ClickImageLook {
constexpr Color kDim = Palette::kDarkDimming;
}  // namespace ClickImageLook

namespace TabItemLook {
constexpr Rect kIcon{21, 4, 30, 27};
constexpr Rect kTitle{0, 32, 80, 12};
constexpr double kTitleFontSize = 10;
constexpr Color kTitleColor = Color::white();
constexpr const char* kHighlightImage = "bg_but_over.png";
}  // namespace TabItemLook

// ---- MultiTextView ----

namespace {
// The run's settings: its entry when that is a dictionary, else none.
const MultiTextView::Setting* settingAt(const std::vector<std::any>& settings, std::size_t i) {
  // Past the end of the list, or when the entry holds anything but a Setting (the pointer form of
  // any_cast yields null on a type mismatch), the run gets the defaults.
  if (i >= settings.size()) return nullptr;
  return std::any_cast<MultiTextView::Setting>(&settings[i]);
}

// Gives the value under `key` only when it is present and of exactly type T; a missing setting, a
// missing key or a value of another type all give `fallback`.
template <class T>
T settingOr(const MultiTextView::Setting* setting, const char* key, T fallback) {
  if (!setting) return fallback;
  auto it = setting->find(key);
  if (it == setting->end()) return fallback;
  if (const T* v = std::any_cast<T>(&it->second)) return *v;
  return fallback;
}

// A run without a "Font" entry gets the 16-point system font; the same lookup sizes the run and
// styles its label, so the two agree.
Font runFont(const MultiTextView::Setting* s) {
  return settingOr(s, "Font", Font::systemFont(MultiTextLook::kDefaultFontSize));
}
}  // namespace

// Clear, so whatever lies behind shows between and around the runs.
MultiTextView::MultiTextView(const Rect& frame) : View(frame) { setBackgroundColor(Color::clear()); }

// Both values must have the right type before either is stored, so a half-valid call leaves the
// old text and settings together.
void MultiTextView::setShowText(const std::any& text, const std::any& setting) {
  const auto* t = std::any_cast<std::string>(&text);
  const auto* s = std::any_cast<std::vector<std::any>>(&setting);
  if (!t || !s) return;
  showText_ = *t;
  setArray_ = *s;
  setNeedsLayout();
}

// The plain setters do not ask for layout; the runs change only when a layout pass next runs.
void MultiTextView::setShowText(const std::string& t) { showText_ = t; }
void MultiTextView::setSetArray(const std::vector<std::any>& a) { setArray_ = a; }
void MultiTextView::setAlignmentType(int t) { alignmentType_ = t; }

Size MultiTextView::getStringSizeByFont(const Font& font, const std::string& text) {
  if (text.empty()) return {0, 0};
  return font.measure(text);
}

void MultiTextView::layoutSubviews() {
  // Iterates over a copy of the subviews, because each removal changes the live list.
  for (const auto& v : std::vector<std::shared_ptr<View>>(subviews())) v->removeFromSuperview();
  const std::vector<std::string> runs = text::split(showText_, MultiTextLook::kSeparator);
  std::vector<Size> sizes;
  double total = 0, tallest = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Size size = getStringSizeByFont(runFont(settingAt(setArray_, i)), runs[i]);
    sizes.push_back(size);
    // The running total is truncated at each step, and so are the label positions below, so
    // offsets stay whole points: widths 50.4 and 30.9 give totals of 50 and then 80.
    total = std::trunc(total + size.width);
    tallest = std::max(tallest, size.height);
  }
  // Spare room on the line, negative when the runs overflow. A width of 200.7 and a total of 80
  // give 120, so centring starts at 60 and right alignment at 120; any other alignment value
  // leaves x at 0.
  const double spare = std::trunc(bounds().width()) - total;
  double x = 0;
  if (alignmentType_ == kAlignRight) x = spare;
  else if (alignmentType_ == kAlignCenter) x = std::trunc(spare / 2);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Setting* s = settingAt(setArray_, i);
    // The y puts each run's bottom on the bottom of the tallest run, centred in the view: height
    // 30, tallest 20 and a run of 14 give trunc((20 + 30 - 28) / 2) = 11, which ends at 25 like
    // the tallest run.
    auto label = std::make_shared<Label>(
        Rect{x, std::trunc((tallest + bounds().height() - 2 * sizes[i].height) / 2), sizes[i].width, sizes[i].height});
    label->setText(runs[i]);
    label->setTextColor(settingOr(s, "Color", MultiTextLook::kDefaultColor));
    label->setFont(runFont(s));
    label->setBackgroundColor(Color::clear());
    label->setTextAlignment(TextAlignment::Center);
    addSubview(label);
    // x advances by the truncated sum, while the label keeps its untruncated width.
    x = std::trunc(x + sizes[i].width);
  }
}

// ---- LeftCell ----

void LeftCell::layoutSubviews() {
  using namespace LeftCellLook;
  // The base layout runs first so its placement does not overwrite the changes below; the labels
  // keep their own y and size and only move to start at x 37.
  TableViewCell::layoutSubviews();
  const double h = bounds().height();
  auto icon = imageView();
  // 10 points from the left and centred vertically: in a 44-point cell the icon's top is at 13.5.
  icon->setFrame({kIconX, (h - kIconSide) / 2, kIconSide, kIconSide});
  icon->setContentMode(ContentMode::ScaleAspectFit);
  for (const auto& label : {textLabel(), detailTextLabel()}) {
    // Either label may be null and is then skipped.
    if (!label) continue;
    Rect f = label->frame();
    f.origin.x = kTextX;
    label->setFrame(f);
    label->setBackgroundColor(Color::clear());
  }
  // The cell's own width is forced to 200, whatever width the table gave it.
  Rect f = frame();
  f.size.width = kWidth;
  setFrame(f);
}

// ---- ClickImage ----

ClickImage::ClickImage(platform::ConstructionKey<ClickImage>, const Rect& frame) : View(frame) {
  // Interaction is on, so a tap anywhere on the dimmed overlay reaches its tap recogniser.
  setBackgroundColor(ClickImageLook::kDim);
  setUserInteractionEnabled(true);
}

std::shared_ptr<ClickImage> ClickImage::initWithFrame(const Rect& frame) {
  // The key keeps construction in this function, where the object is owned by a shared_ptr before
  // any callback takes a weak reference to it.
  auto c = std::make_shared<ClickImage>(platform::ConstructionKey<ClickImage>{}, frame);
  auto tap = std::make_shared<TapGestureRecognizer>();
  std::weak_ptr<ClickImage> weak = c;
  // The recogniser holds the overlay only weakly, so it does not keep the overlay alive; a tap
  // after the overlay is released does nothing.
  tap->addTarget(weak, [weak](GestureRecognizer& g) {
    if (auto self = weak.lock()) self->closeEvent(g);
  });
  c->addGestureRecognizer(tap);
  return c;
}

Rect ClickImage::inZoomArea(const Rect& inWindow) const {
  // Converts from window coordinates (null as the source view) into the zoom area's; before the
  // zoom area exists the rectangle comes back unchanged.
  return myScrollView_ ? myScrollView_->convertRectFrom(inWindow, nullptr) : inWindow;
}

void ClickImage::showImage(View& source, const Image& image) {
  const Size screen = Device::current().screenSize();
  const Size picture = image.size();
  // The tapped view's bounds in window coordinates, kept so closeEvent can fly the picture back to
  // them.
  defaultRect_ = source.convertRect(source.bounds(), nullptr);
  // The zoom area and the picture are built on the first show only; later shows reuse them as they
  // are.
  if (!myScrollView_) {
    // The picture ends up at the zoom area's top-left corner: centred on the screen.
    myScrollView_ = std::make_shared<ScrollView>(Rect{(screen.width - picture.width) / 2,
                                                      (screen.height - picture.height) / 2, bounds().width(),
                                                      bounds().height()});
    myScrollView_->setDelegate(weakAs<ScrollViewDelegate>());
    addSubview(myScrollView_);
  }
  if (!imageView_) {
    // From the tapped spot: the window's rectangle seen from the zoom area (it lies off
    // the window's origin, so the rectangle itself would put the picture elsewhere).
    imageView_ = std::make_shared<ImageView>(inZoomArea(defaultRect_));
    imageView_->setImage(image);
    // Tag 1 is how closeEvent finds the picture again, through the view of the tap recogniser.
    imageView_->setTag(1);
    myScrollView_->addSubview(imageView_);
  }
  // shared_from_this needs the overlay to be owned by a shared_ptr, which initWithFrame ensures.
  std::weak_ptr<ClickImage> weak = std::static_pointer_cast<ClickImage>(shared_from_this());
  if (clickViewController_) {
    // The controller's view is taken once, then rendered into fakeImage_ at the device scale on
    // each show.
    if (!snapView_) snapView_ = clickViewController_->view();
    fakeImage_ = qt::renderView(*snapView_, Device::current().scale());
    // The picture fades while growing to the whole screen. An empty animation of half the duration
    // then serves as a pause before the screen is presented, with no animation.
    const Rect full = inZoomArea({0, 0, screen.width, screen.height});
    View::animate(
        duration_,
        [&] {
          imageView_->setAlpha(0);
          imageView_->setFrame(full);
        },
        [weak](bool) {
          auto self = weak.lock();
          if (!self) return;
          View::animate(self->duration_ / 2, [] {}, [weak](bool) {
            auto self = weak.lock();
            if (!self || !self->clickViewController_) return;
            // The screen is presented once, by the nearest screen that holds the overlay.
            for (auto v = self->superview(); v; v = v->superview())
              if (auto screenOfView = v->viewController()) {
                screenOfView->presentViewController(self->clickViewController_, false);
                return;
              }
          });
        });
    return;
  }
  // Without a screen to go to, the picture grows from the tapped spot to its natural size at the
  // zoom area's origin, which was placed so the picture lands centred.
  View::animate(
      duration_, [&] { imageView_->setFrame({0, 0, picture.width, picture.height}); },
      [weak](bool) {
        auto self = weak.lock();
        // One pinch recogniser, however often the overlay is shown.
        if (!self || self->pinch_) return;
        self->pinch_ = std::make_shared<PinchGestureRecognizer>();
        self->pinch_->addTarget(weak, [weak](GestureRecognizer& g) {
          if (auto s = weak.lock()) s->scale(static_cast<PinchGestureRecognizer&>(g));
        });
        self->pinch_->setDelegate(self->weakAs<GestureRecognizerDelegate>());
        self->addGestureRecognizer(self->pinch_);
      });
}

// The recogniser's view is the overlay the tap was attached to, and its tag-1 descendant is the
// picture.
void ClickImage::closeEvent(GestureRecognizer& recognizer) {
  auto holder = recognizer.view();
  auto picture = holder ? holder->viewWithTag(1) : nullptr;
  std::weak_ptr<ClickImage> weak = std::static_pointer_cast<ClickImage>(shared_from_this());
  View::animate(
      duration_,
      [&] {
        // The picture goes back to the tapped spot in zoom-area coordinates while the zoom area's
        // background clears.
        if (picture) picture->setFrame(inZoomArea(defaultRect_));
        if (myScrollView_) myScrollView_->setBackgroundColor(Color::clear());
      },
      [weak](bool) {
        if (auto self = weak.lock()) {
          self->setAlpha(1);
          self->removeFromSuperview();
        }
      });
}

void ClickImage::scale(PinchGestureRecognizer& recognizer) {
  // lastScale_ goes back to 1 at the end of a pinch, as the starting point for the next gesture's
  // readings.
  if (recognizer.state() == GestureState::Ended) {
    lastScale_ = 1;
    return;
  }
  if (!imageView_ || !myScrollView_) return;
  const Size screen = Device::current().screenSize();
  const double s = recognizer.scale();
  // Turns the reading into a step from the previous reading by difference: readings of 1.2 and
  // then 1.3, starting from 1, give factors of 1.2 and then 1.1, each applied on top of the
  // transform so far.
  const double factor = 1 - (lastScale_ - s);
  const Rect before = imageView_->frame();
  const AffineTransform t = imageView_->transform().concat(AffineTransform::scale(factor, factor));
  imageView_->setTransform(t);
  const Size newSize = t.apply(before).size;
  // The zoom area takes the picture's frame, capped at the screen size and centred: on a 320 x 568
  // screen a 400 x 300 picture gives the area (0, 134, 320, 300), and the content size lets the
  // rest scroll.
  const double w = std::min(imageView_->frame().width(), screen.width);
  const double h = std::min(imageView_->frame().height(), screen.height);
  myScrollView_->setFrame({(screen.width - w) / 2, (screen.height - h) / 2, w, h});
  myScrollView_->setContentSize(newSize);
  myScrollView_->setNeedsDisplay();
  lastScale_ = s;
}

// Removes the overlay at once, without the fly-back of closeEvent.
void ClickImage::tapIt() { removeFromSuperview(); }

bool ClickImage::gestureRecognizerShouldRecognizeSimultaneouslyWith(GestureRecognizer&, GestureRecognizer& other) {
  // Any other recogniser, such as the tap, may be recognised together with the pinch; a pan may
  // not.
  return dynamic_cast<PanGestureRecognizer*>(&other) == nullptr;
}

// ---- TapTabBarItemView ----

void TapTabBarItemView::setTitle(const std::string& title, const std::string& imageName,
                                 const std::string& highlightedImageName, int tag) {
  using namespace TabItemLook;
  setTag(tag);
  // Items sit side by side by tag, so tag 2 starts at x 160.
  setFrame({tag * kSize.width, 0, kSize.width, kSize.height});
  setBackgroundColor(Color::clear());
  // The same highlighted picture serves both the background view and the icon.
  const Image highlightedIcon = Image::named(highlightedImageName);
  auto highlight = std::make_shared<ImageView>(Rect{0, 0, kSize.width, kSize.height});
  highlight->setImage(Image::named(kHighlightImage));
  highlight->setHighlightedImage(highlightedIcon);
  highlight->setTag(kHighlightTag);
  // The highlight background stays hidden until handleTapFrom shows it.
  highlight->setHidden(true);
  addSubview(highlight);
  auto icon = std::make_shared<ImageView>(kIcon);
  icon->setImage(Image::named(imageName));
  icon->setHighlightedImage(highlightedIcon);
  icon->setContentMode(ContentMode::ScaleAspectFit);
  icon->setTag(kIconTag);
  addSubview(icon);
  auto label = std::make_shared<Label>(kTitle);
  label->setFont(Font::systemFont(kTitleFontSize));
  label->setTextColor(kTitleColor);
  label->setTextAlignment(TextAlignment::Center);
  label->setBackgroundColor(Color::clear());
  label->setText(title);
  addSubview(label);
  // The clear button is added last so it lies over the other parts and gets the touches.
  auto cover = std::make_shared<Button>(Rect{0, 0, kSize.width, kSize.height});
  cover->setBackgroundColor(Color::clear());
  // shared_from_this requires the item to be owned by a shared_ptr when setTitle is called.
  std::weak_ptr<TapTabBarItemView> weak = std::static_pointer_cast<TapTabBarItemView>(shared_from_this());
  // A finger lifted on the item selects it; the other touch events have nothing to do.
  cover->addTarget(weak, [weak](Control&) {
    if (auto self = weak.lock()) self->handleTapFrom();
  }, ControlEvent::TouchUpInside);
  addSubview(cover);
}

void TapTabBarItemView::handleTapFrom(GestureRecognizer*) {
  // Listeners get the item's tag as the notification's object; only this item is highlighted here.
  NotificationCenter::defaultCenter().post(kNotification, std::any(tag()));
  if (auto icon = std::dynamic_pointer_cast<ImageView>(viewWithTag(kIconTag))) icon->setHighlighted(true);
  if (auto highlight = viewWithTag(kHighlightTag)) highlight->setHidden(false);
}
