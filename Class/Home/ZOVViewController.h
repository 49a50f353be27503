#pragma once
// The home screen: the root of the one navigation stack and the hub of the client. The
// check-in carousel at the top, the feature menu below it, the user's name and staff
// number beside the sign-out control at the bottom. It samples the position every 120 s
// for as long as it lives, presents the login sheet whenever the stored account is not
// valid, sends the one-touch check-in and the quick instructions (voice held on the
// carousel's record button, a picture or a clip from the camera, a text from the text
// sheet), opens the feature screens and the tasks screen and keeps the trace and task
// counters on the menu.
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Home/EScrollView.h"
#include "Home/E_TextView.h"
#include "Home/EcouseListView.h"
#include "Home/ZOVChatMessageManager.h"
#include "Home/ZOVLoginViewController.h"
#include "Home/VoiceRecording.h"
#include "Home/ZOVTaskViewController.h"
#include "Model/CLMessage.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/PictureOperator.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

class PhotoDownloadCenter;

class ZOVViewController : public BaseViewController,
                          public EScrollViewDelegate,
                          public EcouseListViewDelegate,
                          public ChatMessageManagerDelegate,
                          public TaskViewControllerDelegate,
                          public LoginViewControllerDelegate,
                          public VoiceRecordingOwner,
                          public E_TextViewDelegate {
 public:
  static constexpr double kLocationInterval = 120.0;
  static constexpr double kRecordLimit = VoiceRecording::kRecordLimit;
  static constexpr double kShortestRecording = VoiceRecording::kShortestRecording;
  static constexpr const char* kTooShortText = VoiceRecording::kTooShortText;
  static constexpr const char* kHoldToRecordText = "长按录音可以添加语音指令";
  static constexpr const char* kSubmittingText = "提交中..";
  static constexpr double kLoginDelay = 0.1;
  static constexpr int kLogoutAlertTag = 1000;
  static constexpr const char* kCheckInDone = "签到完成";

  ZOVViewController();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  bool shouldAutorotate() const { return false; }

  // Notifications.
  void logOut();
  void login();
  void insertTaskNumber(const platform::Notification& notification);

  // Sign-out.
  void loginOut(platform::Object* sender);
  void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, int buttonIndex) override;
  void finishLogoutAction(const std::string& text) override;

  // Position.
  void updateLocation();
  void sendLocation() {}

  // Carousel.
  using BaseViewController::showLoadingViewWithText;
  void showLoadingViewWithText(const std::string& text) override;
  void hideLoadingView() override;
  void clcick(platform::Object* sender) override;

  // Menu.
  void goList() override;
  void goCreateworkReport() override;
  void goCustomerList() override;
  void goAddressList() override;
  void goShareResource() override;
  void goWorkList() override;
  void goEmployeeList() override;
  void goworkReportList() override;
  void gosettingViewController() override;
  void addInstruction();

  // Quick instructions: voice (carousel press, recorder, listen-or-send sheet), through the
  // shared recording flow; the recorder's and the sheet's operations (`didStartRecord`,
  // `didFinishRecord`, `didFinishPlay`, `seePlayAudioMsg`, `submitAudioMsg`),
  // `enterAudioRecordMode` and the accessors `audioView`, `audioAnimationView` and
  // `duration` come from VoiceRecordingOwner.
  void recordStart() override;
  void recordEnd() override;
  void CancelAudio() override;
  void showAudioAlert() override;
  void showAudioRecordView() {}
  // The flow's questions: a voice send goes out as a new instruction, through the client.
  std::shared_ptr<CLMessage> voiceRecord() override;
  void sendVoice(const std::shared_ptr<CLMessage>& record) override;
  // Picture and video (camera operator).
  void showChoosePictureCamera() override;
  void showChooseAv() override;
  void imageReady() override;
  void videoReady() override;
  // Text (text sheet).
  void showTextView() override;
  void sendTextMessage(const std::string& text) override;

  // Instruction client, and the tasks screen (the same operation serves both).
  void finishSendMessage(const std::optional<std::string>& msg, const std::optional<std::string>& msgType,
                         bool isShow) override;
  void requestFailed(const std::string& text) override;
  void requestFailed(const std::string& text, std::int32_t errorCode) override;
  // Closes every pop-up of the home: the text sheet (dropped), the listen-or-send sheet,
  // the recording indicator and the loading overlay.
  void hidePopView();

  const std::shared_ptr<EScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<EcouseListView>& classView() const { return classView_; }
  const std::shared_ptr<platform::ui::Label>& userInfoLab() const { return userInfoLab_; }
  const std::shared_ptr<platform::ui::Button>& logoutButton() const { return logoutButton_; }
  const std::shared_ptr<PhotoDownloadCenter>& photodownloadCenter() const { return photodownloadCenter_; }
  const std::shared_ptr<ZOVChatMessageManager>& chatMan() const { return chatMan_; }
  int instructionNumber() const { return instructionNumber_; }
  const std::shared_ptr<AudioManager>& audioMan() const { return voice_.recorder(); }
  const std::shared_ptr<PictureOperator>& picOp() const { return picOp_; }
  // The instruction a picture or clip pick goes out as, from the pick until its send is
  // handed over (a cancelled pick leaves it for the next); none when none is pending. A
  // voice send has a record of its own.
  const std::shared_ptr<CLMessage>& curMessage() const { return curMessage_; }
  const std::shared_ptr<E_TextView>& textView() const { return textView_; }
  double audioStartTI() const { return voice_.audioStartTI(); }

 private:
  void push(const std::shared_ptr<platform::ui::ViewController>& screen);
  void makeChatManIfMissing();
  // The operator (quality 1, the home as delegate) and the instruction a picture or clip
  // goes out as: the pending one, or a new one; the operator always files the capture
  // under that instruction's id.
  void preparePictureOrVideo();
  // A refusal ended the text send: its sheet may send again.
  void textSendRefused();
  void presentLoginSheet();
  // "姓名:%@ 员工编号:%@  " for the signed-in user.
  static std::string nameLineText();

  std::shared_ptr<EScrollView> scrollView_;
  std::shared_ptr<EcouseListView> classView_;
  std::shared_ptr<platform::ui::Label> userInfoLab_;
  std::shared_ptr<platform::ui::Button> logoutButton_;
  std::shared_ptr<PhotoDownloadCenter> photodownloadCenter_;
  std::shared_ptr<ZOVChatMessageManager> chatMan_;
  int instructionNumber_ = 0;

  std::shared_ptr<PictureOperator> picOp_;
  std::shared_ptr<CLMessage> curMessage_;
  std::shared_ptr<E_TextView> textView_;
  VoiceRecording voice_;
  // The local id of the text sheet's send while it is in flight.
  std::string textMid_;
};

// The task count an "UploadTaskNotifyName" carries: its object as an integer (a number, or
// a text read as one); nothing when there is no object or no number.
std::optional<std::int64_t> taskCountOf(const std::any& object);
