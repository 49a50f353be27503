#pragma once
// The small sheet shown after a recording long enough to send: "录音完毕 是否发送？" with a
// listen button ("试 听") and a send button ("发 送"), over a dimming layer that closes it
// when tapped. Its owner sends and closes it.
#include <memory>

#include "platform/foundation/construction_key.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"

class E_AudioRecordViewDelegate {
 public:
  virtual ~E_AudioRecordViewDelegate() = default;
  // Listen to the recording.
  virtual void seePlayAudioMsg() {}
  // Send it. The send button stays disabled until the sheet is shown again.
  virtual void submitAudioMsg() {}
};

class E_AudioRecordView : public platform::ui::View {
 public:
  static constexpr const char* kTitle = "录音完毕 是否发送？";
  static constexpr double kAnimationDuration = 0.35;

  // The sheet laid out for `frame`'s size (the screens make it 220 x 80), not yet on screen.
  static std::shared_ptr<E_AudioRecordView> initWithFrame(const platform::Rect& frame);
  E_AudioRecordView(platform::ConstructionKey<E_AudioRecordView>, const platform::Rect& frame);

  // Into the key window over the dimming layer, 50 points above the middle, fading in;
  // sending is possible again.
  void show();
  // Fades out, then leaves the window with its dimming layer.
  void dismiss();
  // A tap on the dimming layer.
  void touchForDismissSelf(platform::Object* sender);
  // The listen button.
  void seePlay(platform::Object* sender);
  // The send button: disabled, then the delegate's submitAudioMsg.
  void submit(platform::Object* sender);

  std::shared_ptr<platform::ui::Label> titleName() const { return titleName_; }
  std::shared_ptr<platform::ui::Button> listenButton() const { return listenButton_; }
  std::shared_ptr<platform::ui::Button> sendButton() const { return sendButton_; }
  std::shared_ptr<platform::ui::Control> controlForDismiss() const { return controlForDismiss_; }
  std::shared_ptr<E_AudioRecordViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<E_AudioRecordViewDelegate> d) { delegate_ = std::move(d); }
  // Parts a sheet may carry; nothing sets them and the layout leaves them out while unset.
  std::shared_ptr<platform::ui::TextView> textView() const { return textView_; }
  void setTextView(std::shared_ptr<platform::ui::TextView> t) { textView_ = std::move(t); }
  std::shared_ptr<platform::ui::View> mainPopoverListView() const { return mainPopoverListView_; }
  void setMainPopoverListView(std::shared_ptr<platform::ui::View> v) { mainPopoverListView_ = std::move(v); }
  std::shared_ptr<platform::ui::Button> doneButton() const { return doneButton_; }
  void setDoneButton(std::shared_ptr<platform::ui::Button> b) { doneButton_ = std::move(b); }
  std::shared_ptr<platform::ui::Button> cancelButton() const { return cancelButton_; }
  void setCancelButton(std::shared_ptr<platform::ui::Button> b) { cancelButton_ = std::move(b); }

 private:
  void initTheInterface();
  std::shared_ptr<platform::ui::Button> makeButton(const platform::Rect& frame, const char* title);

  std::shared_ptr<platform::ui::Label> titleName_;
  std::shared_ptr<platform::ui::Button> listenButton_, sendButton_;
  std::shared_ptr<platform::ui::Control> controlForDismiss_;
  std::weak_ptr<E_AudioRecordViewDelegate> delegate_;
  std::shared_ptr<platform::ui::TextView> textView_;
  std::shared_ptr<platform::ui::View> mainPopoverListView_;
  std::shared_ptr<platform::ui::Button> doneButton_, cancelButton_;
};
