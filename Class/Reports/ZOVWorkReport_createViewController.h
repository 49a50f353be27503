#pragma once
// The daily report editor ("一键日报"): opens on today, asks the server for the day's
// statistics and writes their summary into the text; the user edits the text, adds photos
// (one from the camera or the library, or several from the albums) and one voice note,
// each uploaded at once so that only their ids go into the report, may open the day's
// customers, change the day, and saves. A saved report opens the history 1 s later.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Reports/MediaAttachments.h"
#include "Reports/ZOVWorkReportManager.h"
#include "Reports/ZOVWorkReport_CustomerTracesView.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/KZImagePickerController.h"
#include "Toolkit/Palette.h"
#include "Toolkit/ZOVPhotoList.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_view.h"
#include "platform/ui/toolbar.h"

// The editor's sizes and colours. Frames are in the content's points (a 320-point wide
// phone); the writing area's parts in the writing area's.
namespace ReportEditorLook {
// Content: scrolls; the open customers list adds its rows to this height.
constexpr double kContentHeight = 700;
constexpr platform::Color kBackground = Palette::kFormBackground;
constexpr platform::Color kPanelColor = platform::Color::white();
constexpr platform::Color kHairlineColor = Palette::kPanelLine;
// The day row: the label and the control over the whole row.
constexpr platform::Rect kDayRow{0, 0, 320, 44};
constexpr platform::Rect kDayLabel{12, 0, 270, 44};
constexpr platform::Rect kDayArrow{294, 15, 14, 14};
// The writing area: text, photo strip, voice chip, the three buttons.
constexpr platform::Rect kWriteView{0, 52, 320, 216};
// The text's area; the text view in it is as many whole lines high as fit, centred, with
// no room above or below its lines: scrolled to the caret, no line shows cut.
constexpr platform::Rect kTextView{6, 4, 308, 56};
constexpr double kTextSideInset = 5;
constexpr double kTextFontSize = 15;
constexpr platform::Color kTextColor = Palette::kText;
constexpr platform::Color kPlaceholderColor = Palette::kTertiaryText;
constexpr platform::Rect kPhotoStrip{10, 63, 290, 56};
constexpr platform::Rect kVoiceChip{10, 130, 122, 31};
constexpr platform::Rect kVoiceChipImage{0, 0, 97, 31};
constexpr platform::Rect kVoiceChipDelete{100, 6, 18, 18};
constexpr platform::Rect kButtonsHairline{0, 170, 320, 0.5};
constexpr platform::Rect kLibraryButton{10, 174, 40, 40};
constexpr platform::Rect kCameraButton{60, 174, 40, 40};
constexpr platform::Rect kVoiceButton{110, 174, 40, 40};
// The trace row, then the customers toggle row with its disclosure icon.
constexpr platform::Rect kTraceRow{0, 276, 320, 38};
constexpr platform::Rect kCustomersRow{0, 320, 320, 38};
constexpr platform::Rect kRowTitle{12, 0, 150, 38};
constexpr platform::Rect kRowCount{170, 0, 110, 38};
constexpr platform::Rect kMoreIcon{294, 12, 14, 14};
// The customers view: where it is added on opening, and where its rows go.
constexpr platform::Rect kCustomersViewAtOpening{0, 320, 320, 38};
constexpr double kCustomersTop = 359;
constexpr double kCustomerRowHeight = 54;
// Below the list: the location area and the area under it with the save button.
constexpr platform::Rect kLocationView{0, 359, 320, 44};
constexpr platform::Rect kLocationIcon{12, 13, 18, 18};
constexpr platform::Rect kAddressLabel{36, 0, 272, 44};
constexpr platform::Rect kEmailView{0, 411, 320, 90};
constexpr platform::Rect kSaveButton{12, 20, 296, 44};
constexpr platform::Color kSaveColor = Palette::kPrimaryButton;
constexpr double kSaveCornerRadius = 5;
constexpr double kToggleDuration = 0.5;
// The date panel on the screen's superview: its width and its height before it is placed
// under the day row, down to the bottom of the screen; never shorter than its toolbar and
// wheels.
constexpr platform::Rect kDatePanel{0, 80, 320, 400};
constexpr double kDatePanelMinHeight = 260;
constexpr platform::Rect kDateToolbar{0, 0, 320, 44};
constexpr platform::Rect kDatePicker{0, 44, 320, 216};
}  // namespace ReportEditorLook

class ZOVWorkReport_createViewController : public BaseViewController,
                                           public WorkReportManagerDelegate,
                                           public MediaAttachmentsHost,
                                           public showChoosePictureMenuDelegate,
                                           public ZQWorkReport_CustomerTracesCellDelegate,
                                           public platform::ui::TextViewDelegate {
 public:
  static constexpr const char* kTitle = "一键日报";
  static constexpr const char* kDayFormat = "日报日期       %@";
  static constexpr const char* kPlaceholder = "填写你当天主要工作内容";
  static constexpr const char* kLoadingStatistics = "加载日报汇总信息";
  static constexpr const char* kUploading = MediaAttachments::kUploading;
  static constexpr const char* kSubmitting = MediaAttachments::kSubmitting;
  static constexpr const char* kSummary = "日报总结:个人销售记录%d条,个人轨迹%d条";
  static constexpr const char* kHintTitle = "温馨提示";
  static constexpr const char* kResetQuestion = "手工选择时间会初始化导致输入框中的内容,确定要重置时间吗?";
  static constexpr const char* kDeleteVoiceQuestion = MediaAttachments::kDeleteVoiceQuestion;
  static constexpr const char* kEmptyText = "日报内容不能为空";
  static constexpr const char* kRefused = "操作失败";
  static constexpr const char* kUnreadable = "数据出错";
  static constexpr int kLibraryTag = MediaAttachments::kLibraryTag;
  static constexpr int kCameraTag = MediaAttachments::kCameraTag;
  static constexpr int kVoiceTag = MediaAttachments::kVoiceTag;
  static constexpr int kDayAlertTag = 100;
  static constexpr int kVoiceAlertTag = MediaAttachments::kVoiceAlertTag;
  static constexpr int kHintAlertTag = 102;
  static constexpr double kHistoryDelay = 1.0;
  static constexpr double kPickerErrorDelay = 0.5;

  ZOVWorkReport_createViewController();
  ~ZOVWorkReport_createViewController() override;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  // ---- Actions
  void gohistory(platform::Object* sender = nullptr);
  void showDataPicker(platform::Object* sender = nullptr);
  void sendPic(platform::ui::View& sender);
  void changeHeiht(platform::Object* sender = nullptr);
  void goZOVWorkReportLocusViewController(platform::Object* sender = nullptr);
  void saveAction(platform::Object* sender = nullptr);
  void deleteAudio(platform::Object* sender = nullptr);
  void btnCloseClick();
  void btnOKClick();
  // One photo: 1 the library, 2 the camera.
  void showChoosePictureMenu(int source);
  // Several photos from the albums, through the multi-photo picker (also the strip's add
  // tile and the operator sheet's library choice).
  bool choosePhoto() override;
  bool showChoosePictureMenu() override;
  // The picker's answer: the picked photos, read and stored one after another off the main
  // thread (on the queue kPickedPhotosQueue); each upload is made and started on the main
  // thread as its file is written.
  void preparePicked(const KZAssetList& assets);
  // One picked photo fitted to the screen's pixels and stored as JPEG at the highest
  // quality under `destination` (any thread).
  static bool preparePickedPhoto(const std::string& source, const std::string& destination, platform::Size bound);
  static constexpr const char* kPickedPhotosQueue = "pickedPhotos";

  // ---- Statistics
  void loadViewdayStatstic();
  void finishGetListSucceed(const nlohmann::json& customerTraces, std::int32_t traceNum, std::int32_t instructionNum,
                            std::int32_t status, const std::optional<std::string>& msg) override;
  void getCallBackForDictionary(const nlohmann::json& reply) override;

  // ---- Photos and the voice note
  void deleteImage(int index) override;
  std::shared_ptr<BaseViewController> mediaScreen() override;
  std::shared_ptr<ZOVPhotoList> mediaStrip() override { return photoList_; }
  std::shared_ptr<platform::ui::View> mediaVoiceChip() override { return voiceChip_; }

  // ---- Other screens
  void goCustomer_ContentViewController(const nlohmann::json& entry) override;

  // ---- Text and alerts
  bool textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView& textView, platform::ui::TextRange range,
                                                      const std::string& text) override;
  void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, int buttonIndex) override;

  // ---- State and parts (tests and screenshots)
  double MDate() const { return MDate_; }
  const std::optional<nlohmann::json>& customerTraces() const { return customerTraces_; }
  std::int32_t workReportForinstructionNum() const { return workReportForinstructionNum_; }
  const std::vector<std::string>& ImgStrList() const { return media_->ImgStrList(); }
  const std::optional<std::string>& voiceIndex() const { return media_->voiceIndex(); }
  const std::shared_ptr<QalPhoto>& photo() const { return media_->photo(); }
  bool isHide() const { return isHide_; }
  const std::shared_ptr<ZOVWorkReportManager>& reportManager() const { return reportManager_; }
  const std::shared_ptr<ZOVphotoManager>& photoManager() const { return media_->photoManager(); }
  const std::shared_ptr<PictureOperator>& pictureOperator() const { return media_->pictureOperator(); }
  const std::shared_ptr<platform::ui::ScrollView>& contentView() const { return scroll_; }
  const std::shared_ptr<platform::ui::Label>& dayLabel() const { return dayLabel_; }
  const std::shared_ptr<platform::ui::Button>& dayControl() const { return dayControl_; }
  const std::shared_ptr<platform::ui::View>& writeView() const { return writeView_; }
  const std::shared_ptr<platform::ui::TextView>& contentTextView() const { return contentTextView_; }
  const std::shared_ptr<platform::ui::View>& locationView() const { return locationView_; }
  const std::shared_ptr<platform::ui::Label>& addressLab() const { return addressLab_; }
  const std::shared_ptr<platform::ui::View>& emailView() const { return emailView_; }
  const std::shared_ptr<platform::ui::ImageView>& moreIcon() const { return moreIcon_; }
  const std::shared_ptr<platform::ui::Label>& traceNumLabe() const { return traceNumLabe_; }
  const std::shared_ptr<platform::ui::Label>& instructionNumLabe() const { return instructionNumLabe_; }
  const std::shared_ptr<platform::ui::Button>& customersToggle() const { return customersToggle_; }
  const std::shared_ptr<platform::ui::Button>& traceControl() const { return traceControl_; }
  const std::shared_ptr<platform::ui::Button>& saveControl() const { return saveControl_; }
  std::shared_ptr<platform::ui::Button> taggedButton(int tag) const;
  const std::shared_ptr<ZOVPhotoList>& photoList() const { return photoList_; }
  const std::shared_ptr<platform::ui::View>& voiceChip() const { return voiceChip_; }
  const std::shared_ptr<platform::ui::Button>& voiceChipDelete() const { return voiceChipDelete_; }
  const std::shared_ptr<ZOVWorkReport_CustomerTracesView>& customersView() const { return customersView_; }
  const std::shared_ptr<platform::ui::View>& datePanel() const { return datePanel_; }
  const std::shared_ptr<platform::ui::DatePicker>& datePicker() const { return datePicker_; }
  const std::shared_ptr<platform::ui::Toolbar>& dateToolbar() const { return dateToolbar_; }
  const std::shared_ptr<workReport_audioView>& voiceSheet() const { return media_->voiceSheet(); }
  const std::shared_ptr<KZImagePickerController>& multiPicker() const { return multiPicker_; }

 private:
  void buildContent();
  void buildDatePanel();
  void placeDatePanel(const platform::ui::View& host);
  std::shared_ptr<platform::ui::Button> makeRow(const platform::Rect& frame, const std::string& title,
                                                std::shared_ptr<platform::ui::Label>& count);
  std::shared_ptr<platform::ui::Button> addImageButton(const std::shared_ptr<platform::ui::View>& parent,
                                                       const platform::Rect& frame, const std::string& image, int tag);
  void showDay();
  // The content's height for the customers list as it stands (open or closed).
  void updateContentSize();
  // Closes the customers list at once, without its animation.
  void closeCustomersNow();
  void moveBelowList(double dy);
  std::shared_ptr<ZOVWorkReportManager> reportClient();
  void closeMultiPicker(double delay);
  // Managers and their requests let go of (the screen is left).
  void dropManagers();

  double MDate_ = 0;
  double openedAt_ = 0;
  std::optional<nlohmann::json> customerTraces_;
  std::int32_t workReportForinstructionNum_ = 0;
  std::optional<std::string> videoIndex_;
  // Made when the view loads.
  std::shared_ptr<MediaAttachments> media_;
  bool isHide_ = true;
  std::shared_ptr<ZOVWorkReportManager> reportManager_;

  std::shared_ptr<platform::ui::ScrollView> scroll_;
  std::shared_ptr<platform::ui::Label> dayLabel_;
  std::shared_ptr<platform::ui::Button> dayControl_;
  std::shared_ptr<platform::ui::View> writeView_;
  std::shared_ptr<platform::ui::TextView> contentTextView_;
  std::shared_ptr<platform::ui::View> locationView_;
  std::shared_ptr<platform::ui::Label> addressLab_;
  std::shared_ptr<platform::ui::View> emailView_;
  std::shared_ptr<platform::ui::ImageView> moreIcon_;
  std::shared_ptr<platform::ui::Label> traceNumLabe_;
  std::shared_ptr<platform::ui::Label> instructionNumLabe_;
  std::shared_ptr<platform::ui::Button> customersToggle_;
  std::shared_ptr<platform::ui::Button> traceControl_;
  std::shared_ptr<platform::ui::Button> saveControl_;
  std::vector<std::shared_ptr<platform::ui::Button>> taggedButtons_;
  std::shared_ptr<ZOVPhotoList> photoList_;
  std::shared_ptr<platform::ui::View> voiceChip_;
  std::shared_ptr<platform::ui::Button> voiceChipDelete_;
  std::shared_ptr<ZOVWorkReport_CustomerTracesView> customersView_;
  std::shared_ptr<platform::ui::View> datePanel_;
  std::shared_ptr<platform::ui::Toolbar> dateToolbar_;
  std::shared_ptr<platform::ui::DatePicker> datePicker_;
  std::shared_ptr<KZImagePickerController> multiPicker_;
};
