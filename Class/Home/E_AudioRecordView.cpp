/*
 * Builds the listen-or-send sheet and presents it zoomed over a dimming layer. initWithFrame makes
 * the title and both buttons; show creates the dimming control once and hands both views to
 * SheetZoom, and a tap on the dimming closes the sheet. Listen and send forward to the delegate,
 * and send turns itself off until the next show.
 */
#include "Home/E_AudioRecordView.h"

#include "Core/Utility.h"
#include "Toolkit/Palette.h"
#include "Toolkit/SheetZoom.h"
#include "platform/graphics/image.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"

using namespace platform;
using namespace platform::ui;

// The listen-or-send sheet's sizes and colours, in points; W is the sheet's width.
namespace RecordSheetLook {
constexpr Color kBorder = Palette::kSheetBorder;
constexpr double kBorderWidth = 1.0;
constexpr double kTitleHeight = 40;
constexpr double kTitleFontSize = 16;
constexpr Color kTitleColor = Palette::kDestructive;
constexpr Rect kListen{10, 40, 91, 34};
constexpr Rect kSend{120, 40, 91, 34};
constexpr Color kDimming = Palette::kDimming;
// The sheet sits this far above the middle of the window.
constexpr double kAboveMiddle = 50;
}  // namespace RecordSheetLook

using namespace RecordSheetLook;

std::shared_ptr<E_AudioRecordView> E_AudioRecordView::initWithFrame(const Rect& frame) {
  auto sheet = std::make_shared<E_AudioRecordView>(platform::ConstructionKey<E_AudioRecordView>{}, frame);
  // initTheInterface uses weak_from_this for the button targets, which needs a shared_ptr owning
  // the sheet, so it runs after construction.
  sheet->initTheInterface();
  return sheet;
}

E_AudioRecordView::E_AudioRecordView(platform::ConstructionKey<E_AudioRecordView>, const Rect& frame) : View(frame) {}

// Each button gets the same background pair and white title and is added to the sheet before it is
// returned.
std::shared_ptr<Button> E_AudioRecordView::makeButton(const Rect& frame, const char* title) {
  auto button = std::make_shared<Button>(frame);
  button->setTitle(title, ControlState::Normal);
  button->setBackgroundImage(Image::named("audiosubmitbg"), ControlState::Normal);
  button->setBackgroundImage(Image::named("audiosubmitbg_over"), ControlState::Highlighted);
  Utility::setWhite16ForUiLabel(*button->titleLabel());
  button->setTitleColor(Color::white(), ControlState::Normal);
  addSubview(button);
  return button;
}

void E_AudioRecordView::initTheInterface() {
  setBackgroundColor(Color::white());
  setBorderColor(kBorder);
  setBorderWidth(kBorderWidth);

  titleName_ = std::make_shared<Label>(Rect{0, 0, frame().width(), kTitleHeight});
  titleName_->setFont(Font::systemFont(kTitleFontSize));
  titleName_->setTextAlignment(TextAlignment::Center);
  titleName_->setTextColor(kTitleColor);
  titleName_->setLineBreakMode(LineBreakMode::TruncateTail);
  titleName_->setText(kTitle);
  addSubview(titleName_);

  auto self = weak_from_this();
  listenButton_ = makeButton(kListen, "试 听");
  listenButton_->addTarget(self, [this](Control& sender) { seePlay(&sender); }, ControlEvent::TouchUpInside);
  sendButton_ = makeButton(kSend, "发 送");
  sendButton_->addTarget(self, [this](Control& sender) { submit(&sender); }, ControlEvent::TouchUpInside);
}

void E_AudioRecordView::show() {
  // The dimming control is made on the first show, covers the whole screen, and is reused by later
  // shows.
  if (!controlForDismiss_) {
    controlForDismiss_ = std::make_shared<Control>(Device::current().screenBounds());
    controlForDismiss_->setBackgroundColor(kDimming);
    controlForDismiss_->addTarget(weak_from_this(), [this](Control& sender) { touchForDismissSelf(&sender); },
                                  ControlEvent::TouchUpInside);
  }
  // Re-enabled on each show because submit turns it off.
  sendButton_->setEnabled(true);
  SheetZoom::present(self(), controlForDismiss_, kAboveMiddle, kAnimationDuration);
}

void E_AudioRecordView::dismiss() {
  SheetZoom::dismiss(self(), [this] { return controlForDismiss_; }, kAnimationDuration);
}

void E_AudioRecordView::touchForDismissSelf(Object*) { dismiss(); }

void E_AudioRecordView::seePlay(Object*) {
  if (auto d = delegate()) d->seePlayAudioMsg();
}

void E_AudioRecordView::submit(Object*) {
  // Turned off before the delegate call so that a second tap cannot send again before the next
  // show.
  sendButton_->setEnabled(false);
  if (auto d = delegate()) d->submitAudioMsg();
}
