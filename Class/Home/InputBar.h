#pragma once
// A chat-style input bar for composing instructions: a one-line field that grows into a
// multi-line text view, a send button, a hold-to-talk voice button and the button that
// switches to it, the strip of media actions (MenuView) and the emoticon pad
// (EmotionView). Layout steps that animate run one after another from a queue, so a voice
// switch can first shrink the text view, then drop the keyboard, then swap the buttons.
#include <deque>
#include <memory>
#include <string>

#include "Home/EmotionView.h"
#include "Home/MenuView.h"
#include "platform/foundation/construction_key.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"

namespace platform {
struct Notification;
}

// Every operation is optional.
class InputBarDelegate {
 public:
  virtual ~InputBarDelegate() = default;
  virtual void sendMessage(const std::string& text) {}
  // The bar moved up for the keyboard (YES) or back down (NO).
  virtual void inutBarNowFirstResponder(bool up) {}
  virtual void showChoosePhotoLibrary() {}
  virtual void showChoosePictureCamera() {}
  virtual void enterAudioRecordMode() {}
};

class InputBar : public platform::ui::View,
                 public platform::ui::TextFieldDelegate,
                 public platform::ui::TextViewDelegate,
                 public EmotionViewDelegate,
                 public MenuViewDelegate {
 public:
  // Codes of the layout queue.
  static constexpr int kKeyboardUp = 1;
  static constexpr int kKeyboardDown = 2;
  static constexpr int kSwitchInput = 5;
  static constexpr int kSwitchVoice = 20;
  // The action type while the strip is open.
  static constexpr int kStripOpen = 4;
  static constexpr double kStepSeconds = 0.3;
  // How much taller the bar is with the multi-line view.
  static constexpr double kMultiLineGrowth = 158;
  static constexpr double kVoiceStartDelay = 0.1;
  static constexpr double kHeight = 44;

  // The bar with its inputs and buttons laid out; call once it is owned by a shared_ptr.
  static std::shared_ptr<InputBar> initWithFrame(const platform::Rect& frame);
  InputBar(platform::ConstructionKey<InputBar>, const platform::Rect& frame);
  ~InputBar() override;

  std::shared_ptr<InputBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<InputBarDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<MenuView>& menuView() const { return menuView_; }
  // A different strip is kept, answers to the bar, and hears locStatusChanged.
  void setMenuView(const std::shared_ptr<MenuView>& menu);
  // The content above the bar, shortened while the keyboard is up.
  const std::shared_ptr<platform::ui::ScrollView>& scrollView() const { return scrollView_; }
  void setScrollView(std::shared_ptr<platform::ui::ScrollView> s) { scrollView_ = std::move(s); }

  // The input in use: the field in single-line mode, else the text view.
  std::shared_ptr<platform::ui::View> curResponder() const;
  std::string currentText() const;

  void sendMessage(platform::ui::Control* sender);
  // The same, but an empty text is sent too.
  void giftMessage(platform::ui::Control* sender);
  void stopWork();
  // With a sender: opens or closes the strip above the bar; without: closes it.
  void showMedieOptions(platform::ui::Button* sender);
  void showRecode(platform::ui::Button& button);
  void shouldTakeAction(int actionCode) override;
  void showEmotionPad();
  void getEmotion(const std::string& code) override;
  void addEmotionDesc(const std::string& code);
  void updateAudioUI();
  // Runs the first queued layout step (the animated ones run the next when they end).
  void updateUI();

  void addObserver();
  void removeObserver();

  // Text input delegates.
  void textFieldDidBeginEditing(platform::ui::TextField& field) override;
  bool textFieldShouldChangeCharactersInRangeReplacementString(platform::ui::TextField& field,
                                                               platform::ui::TextRange range,
                                                               const std::string& text) override;
  void textFieldDidEndEditing(platform::ui::TextField& field) override;
  bool textFieldShouldReturn(platform::ui::TextField& field) override;
  void textViewDidBeginEditing(platform::ui::TextView& textView) override;
  bool textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView& textView, platform::ui::TextRange range,
                                                      const std::string& text) override;
  void textViewDidEndEditing(platform::ui::TextView& textView) override;

  // State, for the owner and tests.
  int actionType() const { return actionType_; }
  bool inputMode() const { return inputMode_; }
  bool keyboardShown() const { return keyboardShown_; }
  bool editing() const { return editing_; }
  bool voiceMode() const { return voiceMode_; }
  double keyboardHeight() const { return keyboardHeight_; }
  const std::deque<int>& actionQueue() const { return actionQueue_; }
  const std::shared_ptr<EmotionView>& emotionView() const { return emotionView_; }

  const std::shared_ptr<platform::ui::TextField>& textField() const { return textField_; }
  const std::shared_ptr<platform::ui::TextView>& textView() const { return textView_; }
  const std::shared_ptr<platform::ui::Button>& sendButton() const { return sendButton_; }
  const std::shared_ptr<platform::ui::Button>& voiceButton() const { return voiceButton_; }
  const std::shared_ptr<platform::ui::Button>& showVoiceButton() const { return showVoiceButton_; }
  const std::shared_ptr<platform::ui::Button>& mediaButton() const { return mediaButton_; }

 protected:
  void didMoveToSuperview() override;

 private:
  void build();
  void runStep(int code);
  void moveForKeyboard(bool up);
  void switchInputMode();
  void closeStripIfOpen();
  void beginEditing();
  void setCurrentText(const std::string& text);
  void keyboardWillShow(const platform::Notification& n);
  void keyboardDidShow(const platform::Notification& n);
  void hideStrip(const platform::Notification& n);
  void send(bool evenEmpty);

  std::weak_ptr<InputBarDelegate> delegate_;
  std::shared_ptr<MenuView> menuView_;
  std::shared_ptr<platform::ui::ScrollView> scrollView_;
  std::shared_ptr<platform::ui::TextField> textField_;
  std::shared_ptr<platform::ui::TextView> textView_;
  std::shared_ptr<platform::ui::Button> sendButton_;
  std::shared_ptr<platform::ui::Button> voiceButton_;
  std::shared_ptr<platform::ui::Button> showVoiceButton_;
  std::shared_ptr<platform::ui::Button> mediaButton_;
  std::shared_ptr<EmotionView> emotionView_;
  platform::Rect barFrame_;
  int actionType_ = 1;
  bool inputMode_ = true;
  bool keyboardShown_ = false;
  bool editing_ = false;
  bool voiceMode_ = false;
  std::deque<int> actionQueue_;
  double keyboardHeight_ = 0;
  double newKeyboardHeight_ = 0;
};
