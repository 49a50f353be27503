#pragma once
// The home screen: the root of the one navigation stack and the hub of the client. The
// check-in carousel at the top, the feature menu below it, the user's name and staff
// number beside the sign-out control at the bottom. It samples the position every 120 s
// for as long as it lives, presents the login sheet whenever the stored account is not
// valid, sends the one-touch check-in, opens the feature screens and keeps the trace and
// task counters on the menu.
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Home/EScrollView.h"
#include "Home/EcouseListView.h"
#include "Home/ZOVChatMessageManager.h"
#include "Home/ZOVLoginViewController.h"
#include "Toolkit/BaseViewController.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

class PhotoDownloadCenter;

class ZOVViewController : public BaseViewController,
                          public EScrollViewDelegate,
                          public EcouseListViewDelegate,
                          public ChatMessageManagerDelegate,
                          public LoginViewControllerDelegate {
 public:
  static constexpr double kLocationInterval = 120.0;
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

  // Instruction client.
  void finishSendMessage(const std::optional<std::string>& msg, const std::optional<std::string>& msgType,
                         bool isShow) override;
  using BaseViewController::requestFailed;
  void requestFailed(const std::string& text, std::int32_t errorCode) override;
  void hidePopView();

  const std::shared_ptr<EScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<EcouseListView>& classView() const { return classView_; }
  const std::shared_ptr<platform::ui::Label>& userInfoLab() const { return userInfoLab_; }
  const std::shared_ptr<platform::ui::Button>& logoutButton() const { return logoutButton_; }
  const std::shared_ptr<PhotoDownloadCenter>& photodownloadCenter() const { return photodownloadCenter_; }
  const std::shared_ptr<ZOVChatMessageManager>& chatMan() const { return chatMan_; }
  int instructionNumber() const { return instructionNumber_; }

 private:
  void push(const std::shared_ptr<platform::ui::ViewController>& screen);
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
};

// The task count an "UploadTaskNotifyName" carries: its object as an integer (a number, or
// a text read as one); nothing when there is no object or no number.
std::optional<std::int64_t> taskCountOf(const std::any& object);
