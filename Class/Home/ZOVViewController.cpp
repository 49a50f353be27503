#include "Home/ZOVViewController.h"

#include "Core/CLAccount.h"
#include "Core/ESettingManager.h"
#include "Core/LocationManager.h"
#include "Core/Utility.h"
#include "Customers/ZOVAddressController.h"
#include "Customers/ZOVCustomerViewController.h"
#include "Customers/ZOVShareResourceViewController.h"
#include "Home/ZOVLoginViewController.h"
#include "Home/ZOVTaskViewController.h"
#include "Reports/ZOVWorkReportViewController.h"
#include "Reports/ZOVWorkReport_createViewController.h"
#include "Staff/ZOVStaffViewController.h"
#include "Staff/ZOVUser_Setting2ViewController.h"
#include "Staff/ZOVUser_SettingViewController.h"
#include "Staff/ZOV_LocusViewController.h"
#include "Toolkit/PhotoDownloadCenter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/main_loop.h"
#include "platform/ui/application.h"
#include "platform/foundation/text.h"
#include "platform/graphics/image.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"

using namespace platform;
using namespace platform::ui;

// The home's sizes and colours, in points. H is the screen's height.
namespace HomeLook {
constexpr double kCarouselHeight = 220;
// The menu ends this far above the bottom of the screen.
constexpr double kMenuBottomGap = 60;
// The name line and the sign-out control sit this far above the bottom.
constexpr double kFooterTop = 40;
constexpr double kNameLineHeight = 20;
constexpr double kNameFontSize = 12;
constexpr Color kNameColor = Color::hex(0x3c3c3c);
constexpr Rect kSignOutLabel{240, 0, 50, 20};  // y from kFooterTop
constexpr Rect kSignOutButton{160, 0, 160, 40};
// The quick instructions' pop-ups (each places itself in the window).
constexpr Rect kIndicator{0, 0, 110, 110};
constexpr Rect kListenOrSendSheet{0, 0, 220, 80};
constexpr Rect kTextSheet{0, 0, 280, 200};
// The camera operator's quality level: pictures fitted into 300 x 300.
constexpr int kCameraQuality = 1;
}  // namespace HomeLook

std::optional<std::int64_t> taskCountOf(const std::any& object) {
  if (const auto* v = std::any_cast<int>(&object)) return *v;
  if (const auto* v = std::any_cast<std::int64_t>(&object)) return *v;
  if (const auto* v = std::any_cast<double>(&object)) return static_cast<std::int64_t>(*v);
  if (const auto* v = std::any_cast<std::string>(&object)) {
    if (!text::isNumber(*v)) return std::nullopt;
    return text::longLongValue(text::trim(*v));
  }
  return std::nullopt;
}

ZOVViewController::ZOVViewController()
    : voice_(*this, *this, {HomeLook::kIndicator, HomeLook::kListenOrSendSheet, kSubmittingText}) {
  isFristPage = true;
}

void ZOVViewController::viewDidLoad() {
  isFristPage = true;
  BaseViewController::viewDidLoad();
  const Size screen = Device::current().screenSize();
  const double W = screen.width, H = screen.height;
  auto root = view();

  scrollView_ = EScrollView::initWithFrame({0, 0, W, HomeLook::kCarouselHeight});
  scrollView_->setDelegate(weakAs<EScrollViewDelegate>());
  auto background = std::make_shared<ImageView>(scrollView_->bounds());
  background->setImage(Image::named("main_qiandao_bg"));
  background->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  scrollView_->insertSubview(background, 0);
  root->addSubview(scrollView_);

  const double menuTop = scrollView_->frame().height();
  classView_ = std::make_shared<EcouseListView>(Rect{0, menuTop, W, H - menuTop - HomeLook::kMenuBottomGap});
  classView_->setDelegate(weakAs<EcouseListViewDelegate>());
  root->addSubview(classView_);
  classView_->show();

  const double footerTop = H - HomeLook::kFooterTop;
  userInfoLab_ = std::make_shared<Label>(Rect{0, footerTop, W, HomeLook::kNameLineHeight});
  userInfoLab_->setFont(Font::named("Verdana", HomeLook::kNameFontSize));
  userInfoLab_->setTextColor(HomeLook::kNameColor);
  userInfoLab_->setTextAlignment(TextAlignment::Center);
  root->addSubview(userInfoLab_);

  auto signOut = std::make_shared<Label>(HomeLook::kSignOutLabel.offsetBy(0, footerTop));
  Utility::setRed16ForUiLabel(*signOut);
  signOut->setFont(Font::named("Verdana", HomeLook::kNameFontSize));
  signOut->setText("注销");
  root->addSubview(signOut);

  logoutButton_ = std::make_shared<Button>(HomeLook::kSignOutButton.offsetBy(0, footerTop));
  logoutButton_->setBackgroundColor(Color::clear());
  logoutButton_->setTag(2);
  logoutButton_->addTarget(weak_from_this(), [this](Control& sender) { loginOut(&sender); },
                           ControlEvent::TouchUpInside);
  root->addSubview(logoutButton_);

  // The first position sample starts the position source and the map's location layer:
  // not needed for the first frame, so it waits for it.
  Application::sharedApplication().afterFirstFrame(weak_from_this(), [this] {
    updateLocation();
    sendLocation();
  });

  auto& center = NotificationCenter::defaultCenter();
  center.addObserver(weak_from_this(), "UserWantLogOff", [this](const Notification&) { logOut(); });
  center.addObserver(weak_from_this(), "UserWantLogin", [this](const Notification&) { login(); });
  center.addObserver(weak_from_this(), "UploadTaskNotifyName", [this](const Notification& n) { insertTaskNumber(n); });

  photodownloadCenter_ = PhotoDownloadCenter::userAvatarCenter();
  photodownloadCenter_->setUp();

  voice_.takeRecorder();
}

void ZOVViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  auto account = CLAccount::curAccount();
  if (account->mayBeLegalUser()) {
    userInfoLab_->setText(nameLineText());
  }
  scrollView_->locouseLab()->setText(EScrollView::kCheckInCaption);
  scrollView_->clickBtu()->setUserInteractionEnabled(true);
  if (!account->mayBeLegalUser()) {
    logOut();
  } else if (!account->passwordKnown()) {
    // At start-up the keychain is still being asked (main.cpp): the home is drawn first,
    // and an account without a password ends in the sign-in sheet right after.
    Application::sharedApplication().afterFirstFrame(weak_from_this(), [this] {
      if (!CLAccount::curAccount()->legalUser()) logOut();
    });
  }
}

void ZOVViewController::viewWillDisappear(bool animated) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  // Covered while recording (a sheet came up over the home): the recording ends, unsent.
  voice_.letGoOfRecorder();
  if (chatMan_) {
    chatMan_->setDelegate({});
    chatMan_.reset();
  }
  BaseViewController::viewWillDisappear(animated);
}

std::string ZOVViewController::nameLineText() {
  auto settings = ESettingManager::manager();
  // A company registered here has a boss without a name until one is filled in; the
  // mobile number the boss signs in with says who is signed in meanwhile.
  std::string name = settings->UserInforrealname();
  if (text::trim(name).empty()) name = CLAccount::curAccount()->username();
  return "姓名:" + name + " 员工编号:" + settings->UserInforid() + "  ";
}

// ---- notifications ----

void ZOVViewController::logOut() {
  MainLoop::main().after(kLoginDelay, weak_from_this(), [this] { presentLoginSheet(); });
}

void ZOVViewController::presentLoginSheet() {
  // One sheet at a time: a request while one is up shows no second one.
  if (auto top = navigationController(); top && top->presentedViewController()) return;
  if (presentedViewController()) return;
  auto loginScreen = std::make_shared<ZOVLoginViewController>();
  loginScreen->setDelegate(weakAs<LoginViewControllerDelegate>());
  auto sheet = std::make_shared<NavigationController>(loginScreen);
  presentViewController(sheet, true);
}

void ZOVViewController::login() { classView_->show(); }

void ZOVViewController::insertTaskNumber(const Notification& notification) {
  const auto n = taskCountOf(notification.object);
  if (n && *n > 0) classView_->insertTaskNumber(static_cast<int>(*n));
}

// ---- sign-out ----

void ZOVViewController::loginOut(Object*) {
  auto alert = std::make_shared<AlertView>("注销当前用户？", "", weakAs<AlertViewDelegate>(), "取消",
                                           std::vector<std::string>{"注销"});
  alert->setTag(kLogoutAlertTag);
  alert->show();
}

void ZOVViewController::alertViewDidDismissWithButtonIndex(AlertView& alert, int buttonIndex) {
  BaseViewController::alertViewDidDismissWithButtonIndex(alert, buttonIndex);
  if (alert.tag() == kLogoutAlertTag && buttonIndex == 1) finishLogoutAction("");
}

void ZOVViewController::finishLogoutAction(const std::string&) {
  CLAccount::logout();
  NotificationCenter::defaultCenter().post("UserWantLogOff");
}

// ---- position ----

void ZOVViewController::updateLocation() {
  LocationManager::shareLocation()->startLocation();
  MainLoop::main().after(kLocationInterval, weak_from_this(), [this] { updateLocation(); });
}

// ---- carousel ----

void ZOVViewController::showLoadingViewWithText(const std::string& text) {
  BaseViewController::showLoadingViewWithText(text);
}

void ZOVViewController::hideLoadingView() { BaseViewController::hideLoadingView(); }

void ZOVViewController::clcick(Object*) {
  if (!scrollView_->clickBtu()->isSelected()) {
    Log::debug("check-in: nothing to send");
    // The press that put up "开始打卡" has ended without a check-in of its own.
    if (hudView && hudView->labelText() == EScrollView::kStartText) hideLoadingView();
    return;
  }
  makeChatManIfMissing();
  showLoadingViewWithText("打卡中..");
  auto message = chatMan_->newLocationMessage();
  chatMan_->submitLocationMessage(message);
  Log::debug("check-in sent: " + message->mid());
}

// ---- menu ----

void ZOVViewController::push(const std::shared_ptr<ViewController>& screen) {
  screen->setHidesBottomBarWhenPushed(true);
  if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

void ZOVViewController::goList() {
  instructionNumber_ = 0;
  push(std::make_shared<ZOV_LocusViewController>());
}

void ZOVViewController::goEmployeeList() { push(std::make_shared<ZOVStaffViewController>()); }
void ZOVViewController::goAddressList() { push(std::make_shared<ZOVAddressController>()); }
void ZOVViewController::goCreateworkReport() { push(std::make_shared<ZOVWorkReport_createViewController>()); }
void ZOVViewController::goworkReportList() { push(std::make_shared<ZOVWorkReportViewController>()); }
void ZOVViewController::goCustomerList() { push(std::make_shared<ZOVCustomerViewController>()); }
void ZOVViewController::goShareResource() { push(std::make_shared<ZOVShareResourceViewController>()); }
void ZOVViewController::goWorkList() {
  auto tasks = std::make_shared<ZOVTaskViewController>();
  tasks->setDelegate(weakAs<TaskViewControllerDelegate>());
  push(tasks);
}

void ZOVViewController::gosettingViewController() {
  auto staff = ESettingManager::manager()->UserInforStaff();
  if (!staff) {
    logOut();
    return;
  }
  const int role = text::intValue(ESettingManager::manager()->UserInforRolse());
  std::shared_ptr<StaffRecordScreen> screen;
  if (role == 1 || role == 2) screen = std::make_shared<ZOVUser_Setting2ViewController>();
  else screen = std::make_shared<ZOVUser_SettingViewController>();
  screen->setStaff(staff);
  push(screen);
}

void ZOVViewController::addInstruction() { classView_->insertNumber(instructionNumber_); }

// ---- quick instructions: voice ----

void ZOVViewController::recordStart() { voice_.recordStart(); }
void ZOVViewController::recordEnd() { voice_.recordEnd(); }
void ZOVViewController::CancelAudio() { voice_.CancelAudio(); }

std::shared_ptr<CLMessage> ZOVViewController::voiceRecord() {
  makeChatManIfMissing();
  // The voice send keeps its record to itself: a picture taken while it is being encoded
  // or sent must not go out under the voice's id (it would be refused as already in
  // flight) nor lose its own record to the voice's reply.
  return chatMan_->newAudioMessage();
}

void ZOVViewController::sendVoice(const std::shared_ptr<CLMessage>& record) {
  makeChatManIfMissing();
  chatMan_->submitAudioMsg(record);
}

void ZOVViewController::showAudioAlert() { requestFailed(kHoldToRecordText); }

// ---- quick instructions: picture and video ----

void ZOVViewController::preparePictureOrVideo() {
  makeChatManIfMissing();
  if (!picOp_) {
    picOp_ = PictureOperator::init();
    picOp_->setQulity(HomeLook::kCameraQuality);
    picOp_->setDelegate(weakAs<PictureOperatorDelegate>());
  }
  // A cancelled pick leaves its instruction pending: it goes out now, under its own id.
  // The operator must file the capture under that id too, or the send would look for a
  // file that is not there.
  if (!curMessage_) curMessage_ = chatMan_->newPictureMessage();
  picOp_->setPid(curMessage_->mid());
}

void ZOVViewController::showChoosePictureCamera() {
  preparePictureOrVideo();
  picOp_->showImagePicker(true);
}

void ZOVViewController::showChooseAv() {
  preparePictureOrVideo();
  picOp_->showAvPicker(true);
}

void ZOVViewController::imageReady() {
  if (!curMessage_) return;
  makeChatManIfMissing();
  showLoadingViewWithText(kSubmittingText);
  chatMan_->submitPictureMsg(curMessage_);
  curMessage_.reset();
}

void ZOVViewController::videoReady() {
  if (!curMessage_) return;
  makeChatManIfMissing();
  // The operator showed its own overlay while it exported the clip.
  chatMan_->submitMediaMsg(curMessage_);
  curMessage_.reset();
}

// ---- quick instructions: text ----

void ZOVViewController::showTextView() {
  if (!textView_) {
    textView_ = E_TextView::initWithFrame(HomeLook::kTextSheet);
    textView_->setDelegate(weakAs<E_TextViewDelegate>());
  }
  textView_->show();
}

void ZOVViewController::sendTextMessage(const std::string& text) {
  showLoadingViewWithText(kSubmittingText);
  makeChatManIfMissing();
  auto message = chatMan_->newTextMessage();
  message->setTextString(text);
  textMid_ = message->mid();
  chatMan_->submitTextMessage(message);
}

void ZOVViewController::textSendRefused() {
  if (!textView_ || textMid_.empty()) return;
  // Another send's refusal says nothing about the text: only once the text's own send is
  // over may its sheet send again.
  if (chatMan_ && chatMan_->msgingDic().count(textMid_)) return;
  textMid_.clear();
  textView_->sendDidFail();
}

// ---- instruction client ----

void ZOVViewController::makeChatManIfMissing() {
  if (chatMan_) return;
  chatMan_ = std::make_shared<ZOVChatMessageManager>();
  chatMan_->setDelegate(weakAs<ChatMessageManagerDelegate>());
}

void ZOVViewController::finishSendMessage(const std::optional<std::string>& msg,
                                          const std::optional<std::string>& msgType, bool isShow) {
  const std::string kind = msgType.value_or("");
  if (kind != "image" && kind != "voice" && kind != "video" && kind != "text") {
    scrollView_->locouseLab()->setText(kCheckInDone);
    scrollView_->clickBtu()->setUserInteractionEnabled(false);
  }
  hidePopView();
  // Every send took its record along when it went out: an instruction still pending is a
  // pick's, whose capture may yet come, whichever send this reply is for.
  if (isShow) requestFailed(msg.value_or(""), 0);
  ++instructionNumber_;
  addInstruction();
}

void ZOVViewController::requestFailed(const std::string& text) { BaseViewController::requestFailed(text); }

void ZOVViewController::requestFailed(const std::string& text, std::int32_t errorCode) {
  // A transport failure closes the pop-ups; a pick's pending instruction stays for its
  // picture or clip.
  if (errorCode == 7) hidePopView();
  else textSendRefused();
  BaseViewController::requestFailed(text, errorCode);
}

void ZOVViewController::hidePopView() {
  if (textView_) {
    textView_->dismiss();
    textView_.reset();
    textMid_.clear();
  }
  voice_.hidePopUps();
  hideLoadingView();
}
