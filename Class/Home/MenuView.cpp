/*
 * Builds and shows the strip of media actions that sits above the input bar: five icon-and-caption
 * buttons laid side by side. The strip is built once, when it first joins a superview, and starts
 * hidden. showAtPoint and hideMe fade it in or out, and each button tap closes it and hands the
 * button's action code to the delegate. A button's code travels as its tag, offset by kTagBase.
 */
#include "Home/MenuView.h"

#include "Toolkit/Palette.h"
#include "platform/graphics/font.h"

using namespace platform;
using namespace platform::ui;

// The strip's sizes and colours, in points.
namespace MenuStripLook {
constexpr double kWidth = 320;
constexpr Color kBackground = Color::hex(0xf4f5f7, 0.98);
constexpr Color kTopLine = Color::hex(0xd5d5d5);
constexpr double kButtonWidth = 64;
constexpr double kIconTop = 8;
constexpr double kIconSide = 44;
constexpr double kCaptionTop = 56;
constexpr double kCaptionHeight = 18;
constexpr Color kCaption = Palette::kPanelText;
constexpr double kCaptionSize = 11;
}  // namespace MenuStripLook

namespace {

// Each entry gives an action code, an image name and a caption; the array's order fixes each
// button's position and its slot below.
struct StripButton {
  int code;
  const char* image;
  const char* caption;
};

// Left to right as the strip shows them.
constexpr StripButton kButtons[] = {
    {MenuView::kPhotoLibrary, "menu_picture", "相册"},
    {MenuView::kCamera, "menu_camera", "拍照"},
    {MenuView::kVoice, "menu_audio", "语音"},
    {MenuView::kEmoticons, "menu_emotion", "表情"},
    {MenuView::kText, "menu_text", "文字"},
};

}  // namespace

// The default frame is 320 points wide, at the origin, and showAtPoint moves it later.
MenuView::MenuView() : MenuView(Rect{0, 0, MenuStripLook::kWidth, kHeight}) {}

MenuView::MenuView(const Rect& frame) : View(frame) {
  setBackgroundColor(MenuStripLook::kBackground);
}

void MenuView::build() {
  // The guard keeps a second attach from adding the buttons twice.
  if (built_) return;
  built_ = true;
  auto line = std::make_shared<View>(Rect{0, 0, MenuStripLook::kWidth, 0.5});
  line->setBackgroundColor(MenuStripLook::kTopLine);
  addSubview(line);
  std::weak_ptr<MenuView> self = std::static_pointer_cast<MenuView>(shared_from_this());
  // slots[i] receives the button built from kButtons[i], so the two lists must stay in the same
  // order.
  std::shared_ptr<Button>* slots[] = {&pictureButton_, &locationButton_, &audioButton_, &emotionButton_, &textButton_};
  for (std::size_t i = 0; i < std::size(kButtons); ++i) {
    const StripButton& entry = kButtons[i];
    // Five 64-point buttons fill the 320-point strip exactly.
    auto b = std::make_shared<Button>(Rect{i * MenuStripLook::kButtonWidth, 0, MenuStripLook::kButtonWidth, kHeight});
    b->setTag(kTagBase + entry.code);
    // (64 − 44) / 2 gives a 10-point margin, which centres the icon.
    auto icon = std::make_shared<ImageView>(Rect{(MenuStripLook::kButtonWidth - MenuStripLook::kIconSide) / 2,
                                                 MenuStripLook::kIconTop, MenuStripLook::kIconSide,
                                                 MenuStripLook::kIconSide});
    icon->setImage(Image::named(entry.image));
    // The icon and the caption ignore touches, so a tap anywhere on them reaches the button.
    icon->setUserInteractionEnabled(false);
    b->addSubview(icon);
    auto caption = std::make_shared<Label>(
        Rect{0, MenuStripLook::kCaptionTop, MenuStripLook::kButtonWidth, MenuStripLook::kCaptionHeight});
    caption->setText(entry.caption);
    caption->setFont(Font::systemFont(MenuStripLook::kCaptionSize));
    caption->setTextColor(MenuStripLook::kCaption);
    caption->setTextAlignment(TextAlignment::Center);
    caption->setUserInteractionEnabled(false);
    b->addSubview(caption);
    b->addTarget(self, [this](Control& sender) { takeAction(sender); }, ControlEvent::TouchUpInside);
    addSubview(b);
    *slots[i] = b;
  }
}

void MenuView::didMoveToSuperview() {
  if (!superview()) return;
  build();
  // On each attach the strip starts hidden and transparent, so isShown is false until it is shown.
  setHidden(true);
  setAlpha(0);
  frozen_ = false;
}

// This needs both a full alpha and not being hidden.
bool MenuView::isShown() const { return alpha() == 1 && !isHidden(); }

void MenuView::showAtPoint(Point point) {
  // While frozen_ is set, show requests are ignored, including the ones that would hide the strip.
  if (frozen_) return;
  if (isShown()) {
    hideMe();
    return;
  }
  if (auto s = superview()) s->bringSubviewToFront(self());
  setHidden(false);
  // The strip's bottom edge lands on point.y.
  setFrame({0, point.y - kHeight, MenuStripLook::kWidth, kHeight});
  fade(true);
}

void MenuView::hideMe() {
  if (isShown()) fade(false);
}

void MenuView::fade(bool showing) {
  std::weak_ptr<View> weak = self();
  // The fade-out hides the strip only if its alpha is still 0 when the fade ends, so a show that
  // starts meanwhile keeps it visible.
  View::animate(kFadeSeconds, [this, showing] { setAlpha(showing ? 1 : 0); }, [weak](bool) {
    // Hidden at the end of a fade out, unless it was shown again meanwhile.
    if (auto v = weak.lock(); v && v->alpha() == 0) v->setHidden(true);
  });
}

void MenuView::takeAction(Control& button) {
  auto keep = shared_from_this();
  hideMe();
  // The emoticon button toggles its selected state and calls locStatusChanged before the delegate
  // hears the code.
  if (button.tag() == kTagBase + kEmoticons) {
    button.setSelected(!button.isSelected());
    locStatusChanged();
  }
  // Removing kTagBase turns the tag back into the action code; the local reference keeps the strip
  // alive while the delegate acts.
  if (auto d = delegate_.lock()) d->shouldTakeAction(button.tag() - kTagBase);
}
