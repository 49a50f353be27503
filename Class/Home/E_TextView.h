#pragma once
// The small sheet in which the user writes a text instruction: a grey title bar with a
// close button, a text area and a "确认发送" button on a light bottom bar. It floats over a
// dimmed key window and hands the text to its owner, which sends it and closes the sheet.
#include <memory>
#include <string>

#include "platform/foundation/construction_key.h"
#include "platform/foundation/main_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"

class E_TextViewDelegate {
 public:
  virtual ~E_TextViewDelegate() = default;
  // The text to send. The send button stays disabled while the send is in flight, also
  // when the sheet is shown again meanwhile, until the owner reports a failed send
  // (sendDidFail); owners drop the sheet once the send went through, or say so
  // (sendDidEnd) when they keep it.
  virtual void sendTextMessage(const std::string& text) {}
  // A text for the user ("请输入内容" for an empty text area). Owners that are screens pass
  // it to BaseViewController::requestFailed.
  virtual void requestFailed(const std::string& text) = 0;
};

class E_TextView : public platform::ui::View {
 public:
  // The sheet laid out for `frame`'s size, not yet on screen.
  static std::shared_ptr<E_TextView> initWithFrame(const platform::Rect& frame);
  E_TextView(platform::ConstructionKey<E_TextView>, const platform::Rect& frame);

  // Into the key window over a dimming layer, 110 points above the middle, the text area
  // taking the keyboard a second later (when the sheet is still up by then).
  void show();
  void dismiss();
  // The send button.
  void endRecord(platform::Object* sender);
  // A tap on the dimming layer.
  void touchForDismissSelf(platform::Object* sender);
  // Told by the owner when the send of the text failed: the text may be sent again.
  void sendDidFail();
  // Told by an owner that keeps the sheet after its send went through: shown again, it
  // may send again (the home drops its sheet instead).
  void sendDidEnd();
  // Between a send and its failure.
  bool isSending() const { return sending_; }

  void animatedIn();
  void animatedOut();
  void initUI();
  void refreshTheUserInterface();

  std::shared_ptr<platform::ui::Label> titleName() const { return titleName_; }
  void setTitleName(std::shared_ptr<platform::ui::Label> l) { titleName_ = std::move(l); }
  std::shared_ptr<platform::ui::TextView> textView() const { return textView_; }
  void setTextView(std::shared_ptr<platform::ui::TextView> t) { textView_ = std::move(t); }
  std::shared_ptr<platform::ui::Control> controlForDismiss() const { return controlForDismiss_; }
  void setControlForDismiss(std::shared_ptr<platform::ui::Control> c) { controlForDismiss_ = std::move(c); }
  std::shared_ptr<E_TextViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<E_TextViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<platform::ui::Button> doneButton() const { return doneButton_; }
  void setDoneButton(std::shared_ptr<platform::ui::Button> b) { doneButton_ = std::move(b); }
  std::shared_ptr<platform::ui::Button> cancelButton() const { return cancelButton_; }
  void setCancelButton(std::shared_ptr<platform::ui::Button> b) { cancelButton_ = std::move(b); }
  // An optional list (a table view) in the sheet.
  std::shared_ptr<platform::ui::View> mainPopoverListView() const { return mainPopoverListView_; }
  void setMainPopoverListView(std::shared_ptr<platform::ui::View> v) { mainPopoverListView_ = std::move(v); }

  std::shared_ptr<platform::ui::Button> sendButton() const { return sendButton_; }
  std::shared_ptr<platform::ui::Button> closeButton() const { return closeButton_; }

  static constexpr double kAnimationDuration = 0.35;
  static constexpr double kFocusDelay = 1.0;

 private:
  void initTheInterface();

  std::shared_ptr<platform::ui::Label> titleName_;
  std::shared_ptr<platform::ui::TextView> textView_;
  std::shared_ptr<platform::ui::Control> controlForDismiss_;
  std::weak_ptr<E_TextViewDelegate> delegate_;
  std::shared_ptr<platform::ui::Button> doneButton_, cancelButton_;
  std::shared_ptr<platform::ui::View> mainPopoverListView_;
  std::shared_ptr<platform::ui::Button> sendButton_, closeButton_;
  platform::Timer focusTimer_;
  bool sending_ = false;
};
