/*
 * Lays out and drives the chat input bar: a one-line field or a multi-line text view, a send
 * button, a hold-to-talk voice button, the media strip (MenuView) and the emoticon pad
 * (EmotionView). Keyboard notifications and button taps push step codes onto actionQueue_, and
 * updateUI runs them in order, chaining the animated ones so each begins when the last ends. The
 * bar, the strip and the pad share state: inputMode_ (true for one line), keyboardShown_,
 * keyboardHeight_ and barFrame_, the frame recorded on attach. A sender either moves the bar by
 * the keyboard height or grows it upwards for the multi-line view.
 */
#include "Home/InputBar.h"

#include "Toolkit/Palette.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/notification_center.h"
#include "platform/graphics/font.h"
#include "platform/ui/keyboard.h"

using namespace platform;
using namespace platform::ui;

// The bar's sizes and colours, in points.
namespace InputBarLook {
constexpr Color kBackground = Color::hex(0xf2f3f5);
constexpr Color kTopLine = Color::hex(0xd0d3d8);
constexpr Rect kShowVoiceButton{4, 7, 30, 30};
constexpr Rect kMediaButton{36, 7, 30, 30};
constexpr Rect kInput{70, 7, 194, 30};
constexpr Rect kSendButton{268, 7, 48, 30};
constexpr double kInputRadius = 5;
constexpr double kInputBorder = 0.5;
constexpr Color kInputBorderColor = Color::hex(0xc3c7cd);
constexpr Color kInputFill = Color::white();
constexpr double kFontSize = 15;
constexpr Color kText = Color::hex(0x333333);
constexpr Color kSendFill = Color::hex(0x2d8cf0);
constexpr Color kSendText = Color::white();
constexpr Color kVoiceText = Palette::kPanelText;
constexpr Color kVoiceHighlighted = Color::hex(0xdde1e6);
constexpr double kPadHeight = 216;
// Where the pad is first put (below a 480-point screen's bar) before it moves into place.
constexpr Rect kPadFirstFrame{0, 416, 320, 216};
}  // namespace InputBarLook

namespace {
constexpr const char* kSendTitle = "发送";
constexpr const char* kVoiceTitle = "按住 说话";
}  // namespace

InputBar::InputBar(platform::ConstructionKey<InputBar>, const Rect& frame) : View(frame) {}

// Drops every notification block that addObserver registered for this bar.
InputBar::~InputBar() { NotificationCenter::defaultCenter().removeObserver(static_cast<const Object*>(this)); }

std::shared_ptr<InputBar> InputBar::initWithFrame(const Rect& frame) {
  auto bar = std::make_shared<InputBar>(platform::ConstructionKey<InputBar>{}, frame);
  // build calls shared_from_this, so it can only run after make_shared has handed the bar to a
  // shared_ptr.
  bar->build();
  return bar;
}

void InputBar::build() {
  using namespace InputBarLook;
  // The bar itself stays clear (it grows upwards over the content); its panel fills it.
  auto panel = std::make_shared<View>(bounds());
  panel->setBackgroundColor(kBackground);
  panel->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  addSubview(panel);
  // The hairline across the top edge of the panel.
  auto line = std::make_shared<View>(Rect{0, 0, frame().width(), 0.5});
  line->setBackgroundColor(kTopLine);
  line->setAutoresizingMask(Autoresizing::FlexibleWidth);
  panel->addSubview(line);
  std::weak_ptr<InputBar> self = std::static_pointer_cast<InputBar>(shared_from_this());
  // Controls pinned to the bottom edge stay on the bottom row when the bar grows upwards in
  // switchInputMode.
  const auto bottomFixed = Autoresizing::FlexibleTopMargin;

  showVoiceButton_ = std::make_shared<Button>(kShowVoiceButton);
  // showRecode subtracts kTagBase from this tag, so the voice button reaches shouldTakeAction as
  // MenuView::kVoice.
  showVoiceButton_->setTag(MenuView::kTagBase + MenuView::kVoice);
  showVoiceButton_->setImage(Image::named("chatsound.png"), ControlState::Normal);
  showVoiceButton_->setAutoresizingMask(bottomFixed);
  showVoiceButton_->addTarget(self, [this](Control& c) { showRecode(static_cast<Button&>(c)); },
                              ControlEvent::TouchUpInside);
  addSubview(showVoiceButton_);

  mediaButton_ = std::make_shared<Button>(kMediaButton);
  mediaButton_->setImage(Image::named("add.png"), ControlState::Normal);
  mediaButton_->setAutoresizingMask(bottomFixed);
  mediaButton_->addTarget(self, [this](Control& c) { showMedieOptions(static_cast<Button*>(&c)); },
                          ControlEvent::TouchUpInside);
  addSubview(mediaButton_);

  textField_ = std::make_shared<TextField>(kInput);
  textField_->setBorderStyle(TextBorderStyle::RoundedRect);
  textField_->setFont(Font::systemFont(kFontSize));
  textField_->setTextColor(kText);
  textField_->setReturnKeyType(ReturnKeyType::Default);
  textField_->setAutoresizingMask(bottomFixed);
  textField_->setDelegate(weakAs<TextFieldDelegate>());
  addSubview(textField_);

  textView_ = std::make_shared<TextView>(kInput);
  textView_->setFont(Font::systemFont(kFontSize));
  textView_->setTextColor(kText);
  textView_->setBackgroundColor(kInputFill);
  textView_->setCornerRadius(kInputRadius);
  textView_->setBorderWidth(kInputBorder);
  textView_->setBorderColor(kInputBorderColor);
  // Unlike the other inputs this one stretches, so the 158-point growth of the bar becomes extra
  // lines of text.
  textView_->setAutoresizingMask(Autoresizing::FlexibleHeight);
  textView_->setDelegate(weakAs<TextViewDelegate>());
  addSubview(textView_);

  voiceButton_ = std::make_shared<Button>(kInput);
  voiceButton_->setTitle(kVoiceTitle, ControlState::Normal);
  voiceButton_->setTitleColor(kVoiceText, ControlState::Normal);
  voiceButton_->titleLabel()->setFont(Font::boldSystemFont(kFontSize));
  voiceButton_->setBackgroundColor(kInputFill);
  voiceButton_->setCornerRadius(kInputRadius);
  voiceButton_->setBorderWidth(kInputBorder);
  voiceButton_->setBorderColor(kInputBorderColor);
  voiceButton_->setAutoresizingMask(bottomFixed);
  // The highlight is put on at touch down and taken off again by the handler below, on any way the
  // touch ends.
  voiceButton_->addTarget(self, [](Control& c) { c.setBackgroundColor(kVoiceHighlighted); }, ControlEvent::TouchDown);
  voiceButton_->addTarget(self, [](Control& c) { c.setBackgroundColor(kInputFill); },
                          ControlEvent::TouchUpInside | ControlEvent::TouchUpOutside | ControlEvent::TouchCancel);
  addSubview(voiceButton_);

  sendButton_ = std::make_shared<Button>(kSendButton);
  sendButton_->setTitle(kSendTitle, ControlState::Normal);
  sendButton_->setTitleColor(kSendText, ControlState::Normal);
  sendButton_->titleLabel()->setFont(Font::boldSystemFont(kFontSize));
  sendButton_->setBackgroundColor(kSendFill);
  sendButton_->setCornerRadius(kInputRadius);
  sendButton_->setAutoresizingMask(bottomFixed);
  sendButton_->addTarget(self, [this](Control& c) { sendMessage(&c); }, ControlEvent::TouchUpInside);
  addSubview(sendButton_);
}

void InputBar::didMoveToSuperview() {
  auto parent = superview();
  if (!parent) return;
  setBackgroundColor(Color::clear());
  // The strip is later placed from this frame, not from the bar's current frame.
  barFrame_ = frame();
  actionQueue_.clear();
  actionType_ = 1;
  if (textView_) textView_->setHidden(true);
  if (voiceButton_) voiceButton_->setHidden(true);
  inputMode_ = true;
  keyboardShown_ = false;
  addObserver();
  // The strip goes into the parent as a sibling of the bar, so it can sit above the bar without
  // being clipped by it.
  if (!menuView_) setMenuView(std::make_shared<MenuView>());
  if (menuView_ && !menuView_->superview()) parent->addSubview(menuView_);
}

void InputBar::setMenuView(const std::shared_ptr<MenuView>& menu) {
  if (menu == menuView_) return;
  menuView_ = menu;
  if (!menuView_) return;
  menuView_->setDelegate(weakAs<MenuViewDelegate>());
  menuView_->locStatusChanged();
}

void InputBar::addObserver() {
  auto& center = NotificationCenter::defaultCenter();
  // Removing first keeps a second addObserver call from registering each block twice.
  center.removeObserver(static_cast<const Object*>(this));
  std::weak_ptr<const void> owner = weak_from_this();
  center.addObserver(owner, kKeyboardWillShowNotification, [this](const Notification& n) { keyboardWillShow(n); });
  center.addObserver(owner, kKeyboardDidShowNotification, [this](const Notification& n) { keyboardDidShow(n); });
  // Both the will-hide and the did-hide events only close the strip; they leave keyboardShown_ and
  // the bar's position unchanged.
  center.addObserver(owner, kKeyboardWillHideNotification, [this](const Notification& n) { hideStrip(n); });
  center.addObserver(owner, kKeyboardDidHideNotification, [this](const Notification& n) { hideStrip(n); });
}

void InputBar::removeObserver() { NotificationCenter::defaultCenter().removeObserver(static_cast<const Object*>(this)); }

std::shared_ptr<View> InputBar::curResponder() const {
  if (inputMode_) return textField_;
  return textView_;
}

std::string InputBar::currentText() const { return inputMode_ ? textField_->text() : textView_->text(); }

void InputBar::setCurrentText(const std::string& text) {
  if (inputMode_) textField_->setText(text);
  else textView_->setText(text);
}

void InputBar::closeStripIfOpen() {
  if (menuView_ && menuView_->isShown()) showMedieOptions(nullptr);
}

// ---------------------------------------------------------------------------------------
// The layout queue

void InputBar::updateUI() {
  if (actionQueue_.empty()) return;
  const int code = actionQueue_.front();
  actionQueue_.pop_front();
  // Codes 1, 2 and 5 are animated, and their completion runs the next code. Code 20 runs at once
  // and does not continue the queue, so it has to be queued last. For example, [5, 2, 20] takes
  // 0.3 s to shrink, then 0.3 s to drop the keyboard, and then swaps the buttons.
  if (code < kSwitchVoice) {
    std::weak_ptr<InputBar> weak = std::static_pointer_cast<InputBar>(shared_from_this());
    View::animate(kStepSeconds, [this, code] { runStep(code); }, [weak](bool) {
      if (auto bar = weak.lock()) bar->updateUI();
    });
  } else {
    runStep(code);
  }
}

void InputBar::runStep(int code) {
  switch (code) {
    case kKeyboardUp:
      keyboardShown_ = true;
      moveForKeyboard(true);
      break;
    case kKeyboardDown:
      keyboardShown_ = false;
      // The input is resigned before the bar moves, so the keyboard and the bar go down in the
      // same step.
      curResponder()->resignFirstResponder();
      moveForKeyboard(false);
      break;
    case kSwitchInput:
      switchInputMode();
      break;
    case kSwitchVoice:
      updateAudioUI();
      break;
    default:
      break;
  }
}

void InputBar::moveForKeyboard(bool up) {
  // With a 216-point keyboard, going up moves the bar from y 436 to 220 and makes the scroll view
  // 216 points shorter; going down reverses both.
  const double dy = up ? -keyboardHeight_ : keyboardHeight_;
  setFrame(frame().offsetBy(0, dy));
  if (scrollView_) {
    Rect f = scrollView_->frame();
    f.size.height += dy;
    scrollView_->setFrame(f);
  }
  if (auto d = delegate_.lock()) d->inutBarNowFirstResponder(up);
}

void InputBar::switchInputMode() {
  // The responder, the focus and the text are all read before inputMode_ flips, because
  // curResponder and currentText follow that flag.
  const bool toMultiLine = inputMode_;
  std::shared_ptr<View> from = curResponder();
  const bool hadKeyboard = from->isFirstResponder();
  const std::string text = currentText();
  inputMode_ = !inputMode_;
  // Grow upwards into the multi-line view, or shrink back to one line.
  const double growth = toMultiLine ? kMultiLineGrowth : -kMultiLineGrowth;
  const Rect f = frame();
  // Going to multi-line, y 436 and height 44 become y 278 and height 202; going back subtracts the
  // same 158 points.
  setFrame({f.x(), f.y() - growth, f.width(), f.height() + growth});
  std::shared_ptr<View> to = curResponder();
  to->setHidden(false);
  bringSubviewToFront(to);
  // Now that the mode has flipped, this writes the carried text into the new input.
  setCurrentText(text);
  if (hadKeyboard) to->becomeFirstResponder();
  // The old input is emptied, so its stale text cannot come back on the next switch.
  if (toMultiLine) textField_->setText("");
  else textView_->setText("");
  from->setHidden(true);
}

void InputBar::updateAudioUI() {
  voiceButton_->setHidden(!voiceButton_->isHidden());
  textField_->setHidden(!textField_->isHidden());
  // This runs after the voice button has toggled, so the send button shows exactly when the voice
  // button is hidden.
  sendButton_->setHidden(!voiceButton_->isHidden());
}

// ---------------------------------------------------------------------------------------
// Actions

void InputBar::send(bool evenEmpty) {
  // The delegate call may release the bar's last owner, so a local reference keeps it alive until
  // the method ends.
  auto keep = shared_from_this();
  closeStripIfOpen();
  const std::string text = currentText();
  if (evenEmpty || !text.empty()) {
    if (auto d = delegate_.lock()) d->sendMessage(text);
  }
  setCurrentText("");
  // A message sent from the multi-line view shrinks the bar back to one line.
  if (!inputMode_) {
    actionQueue_.push_front(kSwitchInput);
    updateUI();
  }
}

void InputBar::sendMessage(Control*) { send(false); }

void InputBar::giftMessage(Control*) { send(true); }

void InputBar::stopWork() {
  // The lowering goes to the front of the queue, ahead of any step still waiting.
  if (keyboardShown_) {
    actionQueue_.push_front(kKeyboardDown);
    updateUI();
  }
  closeStripIfOpen();
}

void InputBar::showMedieOptions(Button* sender) {
  if (!menuView_) return;
  // With a null sender the strip only closes, as it does from closeStripIfOpen.
  if (!sender) {
    menuView_->hideMe();
    actionType_ = 0;
    return;
  }
  // A bar attached at y 436 with a 216-point keyboard up puts the strip's bottom edge at y 220.
  Point corner = barFrame_.origin;
  if (keyboardShown_) corner.y -= keyboardHeight_;
  menuView_->showAtPoint(corner);
  // actionType_ and the icon alternate on each tap, in step with showAtPoint, which either shows
  // the strip or hides it.
  actionType_ = actionType_ == kStripOpen ? 0 : kStripOpen;
  sender->setImage(Image::named(actionType_ == kStripOpen ? "chatclose.png" : "add.png"), ControlState::Normal);
}

void InputBar::showRecode(Button& button) {
  auto keep = shared_from_this();
  if (menuView_ && menuView_->isShown()) menuView_->hideMe();
  // The first tap asks for voice and shows the typing icon; the next asks for text and restores
  // the sound icon.
  if (!voiceMode_) {
    shouldTakeAction(button.tag() - MenuView::kTagBase);
    button.setImage(Image::named("chattype.png"), ControlState::Normal);
  } else {
    shouldTakeAction(MenuView::kText);
    button.setImage(Image::named("chatsound.png"), ControlState::Normal);
  }
  voiceMode_ = !voiceMode_;
}

void InputBar::shouldTakeAction(int actionCode) {
  auto keep = shared_from_this();
  switch (actionCode) {
    case MenuView::kPhotoLibrary:
      if (auto d = delegate_.lock()) d->showChoosePhotoLibrary();
      break;
    case MenuView::kCamera:
      if (auto d = delegate_.lock()) d->showChoosePictureCamera();
      break;
    case MenuView::kVoice: {
      if (voiceButton_->isHidden()) {
        // The steps are appended after any that are still pending: shrink to one line if needed,
        // lower the keyboard if it is up, then swap in the voice button.
        if (!inputMode_ && keyboardShown_) actionQueue_.push_back(kSwitchInput);
        if (keyboardShown_) actionQueue_.push_back(kKeyboardDown);
        actionQueue_.push_back(kSwitchVoice);
        updateUI();
      }
      std::weak_ptr<InputBarDelegate> delegate = delegate_;
      // The recording call comes 0.1 s later, even if the voice button was already showing; the
      // delegate is held weakly.
      MainLoop::main().after(kVoiceStartDelay, weak_from_this(), [delegate] {
        if (auto d = delegate.lock()) d->enterAudioRecordMode();
      });
      break;
    }
    case MenuView::kEmoticons:
      showEmotionPad();
      break;
    // This leaves voice mode if it is on, then raises the keyboard for the current input.
    case MenuView::kText:
      if (!voiceButton_->isHidden()) updateAudioUI();
      curResponder()->becomeFirstResponder();
      break;
    default:
      break;
  }
}

void InputBar::showEmotionPad() {
  auto keep = shared_from_this();
  if (!voiceButton_->isHidden()) updateAudioUI();
  // If the keyboard is down, focusing the input raises it, and the keyboard notifications then
  // move the bar up.
  if (!keyboardShown_) curResponder()->becomeFirstResponder();
  auto parent = superview();
  if (!emotionView_) {
    emotionView_ = EmotionView::initWithFrame(InputBarLook::kPadFirstFrame);
    emotionView_->setAutoresizingMask(Autoresizing::FlexibleTopMargin);
    emotionView_->setDelegate(weakAs<EmotionViewDelegate>());
  }
  if (parent) {
    if (emotionView_->superview() != parent) parent->addSubview(emotionView_);
    parent->bringSubviewToFront(emotionView_);
    // Where the keyboard was: the pad shows in its place.
    const Rect f = emotionView_->frame();
    emotionView_->setFrame({0, parent->bounds().height() - InputBarLook::kPadHeight, f.width(), f.height()});
  }
  // The keyboard is dismissed, but the hide notifications do not reset keyboardShown_, so the bar
  // stays raised above the pad. With a 480-point parent the pad sits at y 264.
  curResponder()->resignFirstResponder();
}

void InputBar::getEmotion(const std::string& code) { addEmotionDesc(code); }

void InputBar::addEmotionDesc(const std::string& code) {
  // The code is appended at the end of the text, not at the caret, and the input then regains
  // focus.
  setCurrentText(currentText() + code);
  curResponder()->becomeFirstResponder();
}

// ---------------------------------------------------------------------------------------
// The keyboard

void InputBar::keyboardWillShow(const Notification& n) {
  closeStripIfOpen();
  const auto info = KeyboardInfo::from(n);
  if (!info) return;
  const double h = info->frameEnd.height();
  newKeyboardHeight_ = h;
  // A first showing only records the height, and the queued up-step then moves the bar by it. A
  // repeat of the same height changes nothing.
  if (h == keyboardHeight_ || !keyboardShown_) {
    keyboardHeight_ = h;
    if (!keyboardShown_) {
      actionQueue_.push_front(kKeyboardUp);
      updateUI();
    }
    return;
  }
  // A keyboard already up changed its height: follow it.
  const double diff = h - keyboardHeight_;
  // From 216 to 252 the difference is 36, so the bar rises 36 points and the scroll view loses 36.
  setFrame(frame().offsetBy(0, -diff));
  if (scrollView_) {
    Rect f = scrollView_->frame();
    f.size.height -= diff;
    scrollView_->setFrame(f);
  }
  keyboardHeight_ = h;
}

void InputBar::keyboardDidShow(const Notification& n) {
  // This is also set here, for a keyboard that appeared without the up-step having run.
  keyboardShown_ = true;
  hideStrip(n);
}

void InputBar::hideStrip(const Notification&) {
  if (menuView_) menuView_->hideMe();
}

// ---------------------------------------------------------------------------------------
// Text input delegates

void InputBar::beginEditing() {
  closeStripIfOpen();
  editing_ = true;
}

void InputBar::textFieldDidBeginEditing(TextField&) { beginEditing(); }

// Each edit counts as editing, which closes the strip again if it has opened meanwhile.
bool InputBar::textFieldShouldChangeCharactersInRangeReplacementString(TextField&, TextRange, const std::string&) {
  beginEditing();
  return true;
}

void InputBar::textFieldDidEndEditing(TextField&) { editing_ = false; }

bool InputBar::textFieldShouldReturn(TextField&) {
  // In single-line mode the return key grows the bar into the multi-line view instead of sending.
  if (inputMode_) {
    actionQueue_.push_front(kSwitchInput);
    updateUI();
  }
  return true;
}

void InputBar::textViewDidBeginEditing(TextView&) { beginEditing(); }

bool InputBar::textViewShouldChangeTextInRangeReplacementText(TextView&, TextRange, const std::string&) {
  beginEditing();
  return true;
}

void InputBar::textViewDidEndEditing(TextView&) { editing_ = false; }
