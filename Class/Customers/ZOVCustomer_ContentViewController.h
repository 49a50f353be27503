#pragma once
// One customer: its name, contacts to call, its sales stage (a tap changes it) and three
// counters that are also the tabs: the sales records (visits), the attachments and the
// joint followers, each an embedded list below the header. The bottom button adds a sales
// record through the entry popup, or on the attachments tab uploads a picture; a comment
// bar replies to a visit; the right button opens the customer form. Opened with the
// customer list's own record (no fetch) or with an id (fetched first). Until a record is
// there, nothing acts on it: the buttons are inert.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Customers/ShareResourceUpload.h"
#include "Customers/ZOVCustomer.h"
#include "Customers/ZOVCustomerManager.h"
#include "Customers/ZOVCustomer_StaffViewController.h"
#include "Customers/ZOVCustomer_traceManager.h"
#include "Customers/customer_ResourceView.h"
#include "Customers/customer_followerView.h"
#include "Customers/customer_traceView.h"
#include "Customers/customer_writeInfoView.h"
#include "Reports/ReportCommentBar.h"
#include "Toolkit/BaseActionSheet.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/CustomPicker.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

// The detail's sizes, pictures and colours, in the root's points (a 320-point wide phone;
// W and H are the screen's width and height).
namespace CustomerDetailLook {
constexpr const char* kBackImage = "ico_44_back";
constexpr const char* kBackImageOver = "ico_44_back_over";
constexpr const char* kEditImage = "customer_update";
constexpr const char* kEditImageOver = "customer_update_over";
// The header picture carries the tab captions and the stage's frame: the counters and the
// stage name are written into its gaps.
constexpr const char* kHeaderImage = "customer_infobg";
constexpr double kHeaderPictureHeight = 147;
constexpr double kTitleStripHeight = 63;
constexpr double kInfoStripTop = 63;
constexpr double kInfoStripHeight = 81;
// Where the lists begin, and how much header stays when the root has scrolled up: the root
// scrolls by exactly the difference, to give a list more room.
constexpr double kInfoHeight = 152;
constexpr double kTitleHeight = 52;
constexpr double kScrolledUp = kInfoHeight - kTitleHeight;
// The status bar and the navigation bar over the root.
constexpr double kBarsHeight = 64;
// Title strip: the name in white on the picture's dark band; a tap area for the form.
constexpr platform::Rect kNameLabel{8, 8, 310, 20};
constexpr double kNameFontSize = 16;
constexpr platform::Color kNameColor = platform::Color::white();
constexpr platform::Rect kTitleTapArea{245, 35, 75, 45};
// Contacts: a strip of 40-point rows at the top of the info strip, scrolling when there
// are more; each row a name and number and a call button at its right end.
constexpr platform::Rect kContactsStrip{0, 0, 320, 40};
constexpr double kContactRowHeight = 40;
constexpr platform::Rect kContactLabel{18, 10, 260, 15};
constexpr platform::Rect kCallButton{280, 0, 40, 40};
constexpr const char* kCallImage = "customer_call";
constexpr int kCallTagBase = 100;
// Tabs over the picture's captions, the counters above the captions.
constexpr platform::Rect kTraceTab{0, 40, 58, 42};
constexpr platform::Rect kAttachmentTab{58, 40, 58, 42};
constexpr platform::Rect kFollowerTab{116, 40, 78, 42};
constexpr platform::Rect kTraceCounter{0, 45, 58, 12};
constexpr platform::Rect kAttachmentCounter{58, 45, 58, 12};
constexpr platform::Rect kFollowerCounter{116, 45, 78, 12};
// The stage: its name, and the button over the picture's stage frame.
constexpr platform::Rect kStageLabel{209, 53, 65, 16};
constexpr platform::Rect kStageButton{209, 53, 108, 42};
// The stage sheet and its one-column picker (the picker keeps its own wheel height).
constexpr double kStageSheetHeight = 250;
constexpr platform::Rect kStagePicker{0, 50, 320, 20};
// The bottom bar: at the foot of the visible area whatever the root's offset.
constexpr double kBottomBarHeight = 39;
constexpr double kBottomBarRise = kBarsHeight + kBottomBarHeight;  // H - 103
constexpr const char* kBottomBarImage = "wordReport_addInfo_bg";
constexpr platform::Rect kBottomButton{0, 12, 320, 15};
constexpr double kBottomButtonFontSize = 15;
constexpr platform::Color kBottomButtonColor = platform::Color::white();
// The sales record popup, over the top of the visible area.
constexpr platform::Rect kWriteInfoFrame{5, 15, 310, 257};
constexpr double kScrollDuration = 0.3;
}  // namespace CustomerDetailLook

class ZOVCustomer_ContentViewController : public BaseViewController,
                                          public customerManagerDelegate,
                                          public ZOVCustomer_traceManagerDelegate,
                                          public customer_ResourceViewDelegate,
                                          public customer_followerViewDelegate,
                                          public customer_traceViewDelegate,
                                          public customer_writeInfoViewDelegate,
                                          public SelectStaffDelegate,
                                          public HsPickerListener,
                                          public HSSheetResponseDelegate,
                                          public platform::ui::ScrollViewDelegate {
 public:
  static constexpr const char* kTitle = "客户详情";
  static constexpr const char* kLoading = "加载数据中..";
  static constexpr const char* kBadParameters = "参数出错，请重试";
  static constexpr const char* kCallQuestion = "确定要拔打%@？";
  static constexpr const char* kStageSheetTitle = "请选择当前状态";
  static constexpr const char* kCancel = "取消";
  static constexpr const char* kDone = "完成";
  static constexpr const char* kConfirm = "确定";
  static constexpr const char* kAddTrace = "添加销售记录";
  static constexpr const char* kAddAttachment = "添加附件";
  static constexpr const char* kAddingFollower = "添加联合跟进人中";
  static constexpr const char* kReplyFormat = "回复%@:";
  static constexpr const char* kDownloadFirst = "请先下载该文件";
  static constexpr int kCallAlertTag = 101;
  enum Tab : int { kTraceTab = 1, kAttachmentTab = 2, kFollowerTab = 3 };

  ZOVCustomer_ContentViewController();
  ~ZOVCustomer_ContentViewController() override;

  // ---- Inputs
  // The customer to fetch when no record is given (below 1: none).
  std::int32_t customerId() const { return customerId_; }
  void setCustomerId(std::int32_t customerId) { customerId_ = customerId; }
  // The opener's very record (the list's row): what changes here shows there on return.
  const std::shared_ptr<ZOVCustomer>& customer() const override { return customer_; }
  void setCustomer(std::shared_ptr<ZOVCustomer> customer) { customer_ = std::move(customer); }
  // The opener, told to reload after a stage change; not kept alive by the detail.
  std::shared_ptr<BaseViewController> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BaseViewController> delegate) { delegate_ = std::move(delegate); }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // ---- Header and tabs
  // The header from the record, rebuilt from scratch.
  void initTitleUI() override;
  void initCustomerStat();
  // Tab 1 sales records, 2 attachments, anything else the followers.
  void showTag(int tab) override;
  // The visits, made once (at opening, or when their tab or a reply first needs them).
  const std::shared_ptr<customer_traceView>& traceView() const override { return traceView_; }
  int currentTab() const { return currentTab_; }

  // ---- Actions (each does nothing until there is a record)
  void showWriteView();
  void callContact(int tag);
  void selectType();
  void openForm();
  void showChoosePictureMenu();

  // ---- Answers
  void finishGeCustomerDetail(const std::shared_ptr<ZOVCustomer>& customer) override;
  void finishupdateCustomerStats(const std::string& text) override;
  void onSelectResponse(const nlohmann::json& entry, int pickerType) override;
  void onSheetDone() override;
  void onSheetCancle() override {}
  void selectStaffCallBack(const std::string& realname, std::int32_t staffId) override;
  // The followers' add tile: the staff picker with this customer.
  void selectFollowerViewController() override;
  // The follower the server added (null: added, but not named in the answer).
  void finishCreateFollower(const std::shared_ptr<ZOVCustomer_follower>& follower) override;
  void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, int buttonIndex) override;

  // ---- The attachments list's questions
  void showLoadingViewWithText(const std::string& text) override { BaseViewController::showLoadingViewWithText(text); }
  void hideLoadingView() override { BaseViewController::hideLoadingView(); }
  using BaseViewController::requestFailed;
  void requestFailed(const std::string& text) override { BaseViewController::requestFailed(text); }
  void goResourecContent(const std::shared_ptr<ZOVShareResource>& resource) override;
  void lookContent(const std::shared_ptr<ZOVShareResource>& resource) override;

  // ---- Scrolling
  // The visit list asks for room (the root up by 100 points) and gives it back.
  void scrollViewTitle() override;
  void scrollViewTop() override;
  // A visit row's reply button: the comment bar answers that visit.
  void replyTrace(const std::shared_ptr<ZOVCustomer_trace>& trace) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;

  // ---- Parts (tests and screenshots)
  const std::shared_ptr<platform::ui::ScrollView>& rootView() const { return root_; }
  const std::shared_ptr<platform::ui::View>& titleView() const { return titleView_; }
  const std::shared_ptr<platform::ui::View>& infoView() const { return infoView_; }
  const std::shared_ptr<platform::ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<platform::ui::ScrollView>& contactsStrip() const { return contactsStrip_; }
  const std::shared_ptr<platform::ui::Label>& stageLabel() const { return stageLabel_; }
  const std::shared_ptr<platform::ui::Button>& stageButton() const { return stageButton_; }
  const std::shared_ptr<platform::ui::Button>& titleTapArea() const { return titleTapArea_; }
  std::shared_ptr<platform::ui::Button> tabButton(int tab) const;
  std::shared_ptr<platform::ui::Label> counter(int tab) const;
  std::shared_ptr<platform::ui::Button> callButton(int index) const;
  const std::shared_ptr<platform::ui::View>& bottomBar() const { return bottomBar_; }
  const std::shared_ptr<platform::ui::Button>& bottomButton() const { return bottomButton_; }
  const std::shared_ptr<ReportCommentBar>& commentBar() const { return commentBar_; }
  const std::shared_ptr<customer_ResourceView>& attachmentView() const { return attachmentView_; }
  const std::shared_ptr<customer_followerView>& pepoleView() const { return pepoleView_; }
  const std::shared_ptr<customer_writeInfoView>& writeInfoView() const { return writeInfoView_; }
  const std::shared_ptr<BaseActionSheet>& stageSheet() const { return stageSheet_; }
  const std::shared_ptr<CustomPicker>& stagePicker() const { return stagePicker_; }
  const std::shared_ptr<ShareResourceUpload>& upload() const { return upload_; }
  const std::shared_ptr<ZOVCustomerManager>& customerManager() const { return customerManager_; }
  const std::shared_ptr<ZOVCustomer_traceManager>& traceManager() const { return traceManager_; }
  const nlohmann::json& curDic() const { return curDic_; }
  const std::shared_ptr<ZOVShareResource>& curShareResource() const { return curShareResource_; }

 private:
  void buildFrame();
  void buildBottomBar();
  // The header and the visit list, once there is a record.
  void showCustomer();
  std::shared_ptr<platform::ui::Button> addButton(const std::shared_ptr<platform::ui::View>& parent,
                                                  const platform::Rect& frame, std::function<void()> action);
  std::shared_ptr<platform::ui::Label> addCounter(const platform::Rect& frame, std::int32_t value);
  // Where an embedded list goes.
  platform::Rect listFrame() const;
  void placeInRoot(const std::shared_ptr<platform::ui::View>& list, bool behindAll);
  void initcustomer_traceView();
  void setBottomButton(const char* title, int tag);
  // The server's current record written into the shown one (the list's row sees it).
  void takeFetched(const ZOVCustomer& fetched);
  std::shared_ptr<ZOVCustomerManager> customerClient();
  std::shared_ptr<ZOVCustomer_traceManager> traceClient();
  void dropManagers();
  // Leaves for another screen; the flag is for what that screen saves.
  void pushScreen(const std::shared_ptr<BaseViewController>& screen);

  std::int32_t customerId_ = 0;
  std::shared_ptr<ZOVCustomer> customer_;
  std::weak_ptr<BaseViewController> delegate_;
  // True while the record on screen is being fetched again after the form saved it.
  bool refetching_ = false;
  int currentTab_ = 0;
  int bottomTag_ = 0;
  nlohmann::json curDic_;
  std::optional<std::int32_t> pendingStage_;
  std::optional<std::size_t> callIndex_;
  std::shared_ptr<ZOVShareResource> curShareResource_;

  std::shared_ptr<platform::ui::ScrollView> root_;
  std::shared_ptr<platform::ui::ImageView> headerPicture_;
  std::shared_ptr<platform::ui::View> titleView_;
  std::shared_ptr<platform::ui::View> infoView_;
  std::shared_ptr<platform::ui::Label> nameLabel_;
  std::shared_ptr<platform::ui::Button> titleTapArea_;
  std::shared_ptr<platform::ui::ScrollView> contactsStrip_;
  std::vector<std::shared_ptr<platform::ui::Button>> callButtons_;
  std::shared_ptr<platform::ui::Label> stageLabel_;
  std::shared_ptr<platform::ui::Button> stageButton_;
  std::shared_ptr<platform::ui::Button> tabButtons_[3];
  std::shared_ptr<platform::ui::Label> counters_[3];
  std::shared_ptr<platform::ui::View> bottomBar_;
  std::shared_ptr<platform::ui::Button> bottomButton_;
  std::shared_ptr<ReportCommentBar> commentBar_;
  std::shared_ptr<customer_ResourceView> attachmentView_;
  std::shared_ptr<customer_followerView> pepoleView_;
  std::shared_ptr<customer_traceView> traceView_;
  std::shared_ptr<customer_writeInfoView> writeInfoView_;
  std::shared_ptr<BaseActionSheet> stageSheet_;
  std::shared_ptr<CustomPicker> stagePicker_;
  std::shared_ptr<ShareResourceUpload> upload_;
  std::shared_ptr<ZOVCustomerManager> customerManager_;
  std::shared_ptr<ZOVCustomer_traceManager> traceManager_;
};
