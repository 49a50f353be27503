#include "Reports/workReport_audioView.h"

#include "Toolkit/Palette.h"
#include "platform/foundation/log.h"
#include "platform/graphics/image.h"
#include "platform/ui/device.h"

using namespace platform;
using namespace platform::ui;

// The voice note sheet's sizes and colours, in points; W is the screen's width.
namespace VoiceSheetLook {
// The sheet's own colour (the platform's gray) shows through its background a little.
constexpr Color kSheetColor = Color::gray(0.5);
constexpr Color kBackground = Palette::kBackground.withAlpha(0.8);
constexpr Rect kRecordButton{126, 25, 68, 68};
// The cancel button, centred on W, below the record button.
constexpr Size kCancelSize{130, 38};
constexpr double kCancelTop = 97;
constexpr double kCancelFontSize = 15;
constexpr Color kCancelTitle = Palette::kText;
// Only the rounded ends of the cancel button's picture keep their width.
constexpr EdgeInsets kCancelCaps{0, 19, 0, 19};
// The platform's default animation length.
constexpr double kSlideDuration = 0.2;
// The recording pop-ups: the indicator and the listen-or-send sheet place themselves in
// the window.
constexpr Rect kIndicator{0, 0, 110, 110};
constexpr Rect kListenOrSendSheet{0, 0, 220, 80};
// The record button reacts at once: a hold starts recording, a tap only hints.
constexpr double kHoldToRecord = 0.01;
}  // namespace VoiceSheetLook

using namespace VoiceSheetLook;

std::shared_ptr<workReport_audioView> workReport_audioView::init() {
  auto sheet = std::make_shared<workReport_audioView>(ConstructionKey<workReport_audioView>{});
  sheet->build();
  return sheet;
}

workReport_audioView::workReport_audioView(ConstructionKey<workReport_audioView>)
    : View(Rect{0, 0, Device::current().screenSize().width, kHeight}),
      voice_(*this, *this, {kIndicator, kListenOrSendSheet, ""}) {}

workReport_audioView::~workReport_audioView() = default;

void workReport_audioView::build() {
  setBackgroundColor(kSheetColor);
  const auto self = weak_from_this();

  backgroundImageView_ = std::make_shared<ImageView>(bounds());
  backgroundImageView_->setBackgroundColor(kBackground);
  addSubview(backgroundImageView_);

  audioSheetBtu_ = std::make_shared<Button>(kRecordButton);
  audioSheetBtu_->setBackgroundImage(Image::named("recordingBtu"), ControlState::Normal);
  audioSheetBtu_->setBackgroundImage(Image::named("recordingBtu_over"), ControlState::Highlighted);
  audioSheetBtu_->setBackgroundImage(Image::named("recordingBtu_over"), ControlState::Selected);
  recordPress_ = std::make_shared<LongPressGestureRecognizer>();
  recordPress_->setMinimumPressDuration(kHoldToRecord);
  recordPress_->setAllowableMovement(0);
  recordPress_->addTarget(self, [this](GestureRecognizer& g) { longPressedOncell(g); });
  audioSheetBtu_->addGestureRecognizer(recordPress_);
  // A press the recogniser did not take (too quick) reaches the button as a tap.
  audioSheetBtu_->addTarget(self, [this](Control&) { showHoldHint(); }, ControlEvent::TouchUpInside);
  addSubview(audioSheetBtu_);

  cancelButton_ = std::make_shared<Button>(Rect{0, 0, kCancelSize.width, kCancelSize.height});
  cancelButton_->setTitle("取消", ControlState::Normal);
  cancelButton_->setTitleColor(kCancelTitle, ControlState::Normal);
  cancelButton_->titleLabel()->setFont(Font::systemFont(kCancelFontSize));
  cancelButton_->setBackgroundImage(Image::named("share_cancel.png").resizable(kCancelCaps), ControlState::Normal);
  cancelButton_->addTarget(self, [this](Control&) { dissmiss(); }, ControlEvent::TouchUpInside);
  addSubview(cancelButton_);

  // Invisible: it only catches a tap anywhere outside the sheet.
  colseButton_ = std::make_shared<Button>(Device::current().screenBounds());
  colseButton_->setBackgroundColor(Color::clear());
  colseButton_->addTarget(self, [this](Control&) { dissmiss(); }, ControlEvent::TouchUpInside);
}

void workReport_audioView::show() {
  const Size screen = Device::current().screenSize();
  setFrame({0, screen.height, screen.width, kHeight});
  backgroundImageView_->setFrame(bounds());
  cancelButton_->setFrame(
      {(screen.width - kCancelSize.width) / 2, kCancelTop, kCancelSize.width, kCancelSize.height});
}

void workReport_audioView::showInView(const std::shared_ptr<View>& view) {
  if (!view) return;
  dismissing_ = false;
  view->addSubview(colseButton_);
  view->addSubview(self());
  View::animate(kSlideDuration, [this] { setFrame(frame().offsetBy(0, -kHeight)); });
}

void workReport_audioView::dissmiss() {
  if (dismissing_ || !superview()) return;
  dismissing_ = true;
  auto keep = shared_from_this();
  // Left recording, the microphone would run on for nobody until the 60 s stop.
  voice_.letGoOfRecorder();
  voice_.hidePopUps();
  audioSheetBtu_->setSelected(false);
  View::animate(
      kSlideDuration, [this] { setFrame(frame().offsetBy(0, kHeight)); },
      [weak = weak_from_this(), this](bool) {
        if (weak.lock()) sheetDidDismissed();
      });
}

void workReport_audioView::sheetDidDismissed() {
  // Shown again meanwhile: it stays.
  if (!dismissing_) return;
  auto keep = shared_from_this();
  colseButton_->removeFromSuperview();
  removeFromSuperview();
}

// ---- recording ----

void workReport_audioView::longPressedOncell(GestureRecognizer& recognizer) {
  const GestureState state = recognizer.state();
  Log::debug(std::string("voice note press ") + stateName(state));
  auto keep = shared_from_this();
  switch (state) {
    case GestureState::Began:
      audioSheetBtu_->setSelected(true);
      recordStart();
      break;
    case GestureState::Ended:
      audioSheetBtu_->setSelected(false);
      recordEnd();
      break;
    case GestureState::Cancelled:
      // The press was taken away: its recording ends unheard and unsent.
      audioSheetBtu_->setSelected(false);
      voice_.CancelAudio();
      break;
    default: break;
  }
}

void workReport_audioView::recordStart() {
  // A closing sheet records nothing more.
  if (dismissing_) return;
  voice_.recordStart();
}

void workReport_audioView::recordEnd() { voice_.recordEnd(); }

void workReport_audioView::showHoldHint() {
  if (auto d = delegate()) d->requestFailed(kHoldToRecordText, 0);
}

void workReport_audioView::handOverRecording(const std::shared_ptr<AudioManager>& recorder) {
  if (auto d = delegate()) d->submitAudioMsg(recorder);
}
