#pragma once
// The voice note sheet of the daily report (and of a sales record): a 140-point sheet that
// slides up from the bottom of the screen with a record button to hold and a cancel button.
// Holding the button records through the shared flow (VoiceRecording: indicator, 60 s
// stop, too-short alert, listen-or-send pop-up); "send" hands the recorder holding the
// recording to the delegate, which encodes and uploads it and closes the sheet once the
// upload is answered. A refused upload leaves the sheet up, so the user can send again or
// record anew. Closing the sheet while recording ends the recording unsent.
#include <memory>

#include "Core/ManagerDelegate.h"
#include "Home/AudioManager.h"
#include "Home/VoiceRecording.h"
#include "platform/foundation/construction_key.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"

// The sheet's delegate; a virtual ManagerDelegate, so a screen's one requestFailed(text,
// code) (its prompt) also shows the sheet's hint.
class shopShareViewDelegate : public virtual ManagerDelegate {
 public:
  // The user chose to send the recording `recorder` holds (its last recording). The sheet
  // stays up: the receiver calls dissmiss() once its upload has been answered.
  virtual void submitAudioMsg(const std::shared_ptr<AudioManager>& recorder) {}
};

class workReport_audioView : public platform::ui::View, public VoiceHandOverOwner {
 public:
  // What a tap on the record button (instead of holding it) says, as
  // requestFailed(kHoldToRecordText, 0).
  static constexpr const char* kHoldToRecordText = "长按录音可以添加语音指令";
  static constexpr double kHeight = 140;

  // The sheet with its background, record button and cancel button; the close button is
  // made but not yet placed.
  static std::shared_ptr<workReport_audioView> init();
  explicit workReport_audioView(platform::ConstructionKey<workReport_audioView>);
  ~workReport_audioView() override;

  // Just below the bottom of the screen, as wide as it, with its parts laid out.
  void show();
  // Adds the close button (as large as the screen) and the sheet to `view`, and slides the
  // sheet up by its height.
  void showInView(const std::shared_ptr<platform::ui::View>& view);
  // Ends a recording under way unsent and closes the pop-ups, slides the sheet down by its
  // height, then takes the close button and the sheet out of their view.
  void dissmiss();

  std::shared_ptr<shopShareViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<shopShareViewDelegate> d) { delegate_ = std::move(d); }

  // The record button's long press: begin records, end stops, cancel throws away.
  void longPressedOncell(platform::ui::GestureRecognizer& recognizer);
  void recordStart();
  void recordEnd();

  const std::shared_ptr<platform::ui::ImageView>& backgroundImageView() const { return backgroundImageView_; }
  const std::shared_ptr<platform::ui::Button>& colseButton() const { return colseButton_; }
  const std::shared_ptr<platform::ui::Button>& audioSheetBtu() const { return audioSheetBtu_; }
  const std::shared_ptr<platform::ui::Button>& cancelButton() const { return cancelButton_; }
  const std::shared_ptr<platform::ui::LongPressGestureRecognizer>& recordPress() const { return recordPress_; }
  // The recorder in use (none before the first press and after the sheet closed).
  const std::shared_ptr<AudioManager>& audioMan() const { return voice_.recorder(); }
  double audioStartTI() const { return voice_.audioStartTI(); }
  bool recording() const { return voice_.recording(); }

 private:
  void build();
  void handOverRecording(const std::shared_ptr<AudioManager>& recorder) override;
  // The slide down has ended.
  void sheetDidDismissed();
  // A tap: the button was not held long enough to record.
  void showHoldHint();

  std::shared_ptr<platform::ui::ImageView> backgroundImageView_;
  std::shared_ptr<platform::ui::Button> colseButton_;
  std::shared_ptr<platform::ui::Button> audioSheetBtu_;
  std::shared_ptr<platform::ui::Button> cancelButton_;
  std::shared_ptr<platform::ui::LongPressGestureRecognizer> recordPress_;
  std::weak_ptr<shopShareViewDelegate> delegate_;
  bool dismissing_ = false;
  VoiceRecording voice_;
};
