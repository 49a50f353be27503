#pragma once
// One daily report, as a report list hands it over: the text, photos, voice note and video
// at the top, then four collapsible sections (the customers traced that day, the author's
// trace of the day, the reviewers, the comments) and the comment field at the foot. The
// record is the list's own object, so what changes here (read, one more comment) shows in
// the list when it redraws. Opening the report also asks the server for it once, which
// marks it read there.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Home/AudioView.h"
#include "Reports/CollapseWordReportClick.h"
#include "Reports/ReportCommentBar.h"
#include "Reports/ZOVWorkReport.h"
#include "Reports/ZOVWorkReportManager.h"
#include "Reports/ZOVWorkReport_CustomerTracesView.h"
#include "Reports/ZOVWorkReport_messageView.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/HorizontalTableView.h"
#include "Toolkit/PhotoView.h"
#include "Toolkit/SubCateViewController.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

// Sizes and colours of the report detail, with why. W and H are the screen's width and
// height; the frames here are in points of a 320-point wide phone.
struct ReportDetailLook {
  // The outer scroll view and the head end this far above the screen's foot: the
  // navigation bar (64) and the comment bar (44) less the 5 points the bar overlaps.
  static constexpr double kScrollFootGap = 103;
  static constexpr double kTextX = 10;
  static constexpr double kTextY = 5;
  static constexpr double kTextSideMargins = 20;  // the text is W less 10 on each side
  static constexpr double kTextMaxHeight = 2000;
  static constexpr double kAfterText = 10;  // the media (or the sections) start below the text
  static constexpr double kMediaGap = 5;    // under each of the photos, the voice and the video
  // y of the media: where they stand. The strip is as high as its picture cells reach
  // (the picture 9 to 59, its thumbnail mark 20 to 68), so neither is cut.
  static constexpr platform::Rect kPhotoStrip{10, 0, 272, 68};
  static constexpr double kPhotoColumn = 55;  // 50-point pictures, 5 apart
  static constexpr platform::Rect kVoice{10, 0, 59, 26};
  static constexpr platform::Rect kVideo{10, 0, 89, 49};  // in line with the photos and the voice
  static constexpr int kVideoButtonTag = 102;
  static constexpr double kHeadFoot = 5;  // white under the last of the head's parts
  // The sections: inset 5 on each side, on a light grey that shows between the rows; at
  // least as high as the screen plus 272, so the comment list fits open below its title.
  static constexpr double kSectionsX = 5;
  static constexpr double kSectionsWidth = 310;
  static constexpr double kSectionsExtra = 272;
  static constexpr platform::Color kSectionsBackground = platform::Color::hex(0xeeeeee);
  static constexpr double kCustomersWidth = 300;
  static constexpr double kCustomerRowHeight = 54;
  static constexpr double kCommentsWidth = 320;
  static constexpr double kCommentsFootGap = 152;  // the comment list is H less this high
  // Opening the comments scrolls the outer view so that the sections from this far down
  // their top fill it: the comment title (the fourth, at 132) and its list under it.
  static constexpr double kCommentsScrollDown = 128;
  static constexpr platform::Color kHeadBackground = platform::Color::white();
  static constexpr const char* kVideoImage = "videoIcon";
  static constexpr const char* kBackImage = "ico_44_back";
  static constexpr const char* kBackImageOver = "ico_44_back_over";
};

class ZOVWorkReport_contentController : public BaseViewController,
                                        public CollapseProductClickDelegate,
                                        public HorizontalTableViewDataSource,
                                        public HorizontalTableViewDelegate,
                                        public ZQWorkReport_CustomerTracesCellDelegate,
                                        public WorkReportManagerDelegate {
 public:
  static constexpr const char* kDefaultTitle = "05-06日报";
  static constexpr const char* kTitleSuffix = "日报";
  static constexpr const char* kNoReport = "参数出错，请重试";
  static constexpr int kCustomersSection = 0;
  static constexpr int kTraceSection = 1;
  static constexpr int kReviewersSection = 2;
  static constexpr int kCommentsSection = 3;
  static constexpr std::int32_t kReportKind = 1;

  ZOVWorkReport_contentController();
  ~ZOVWorkReport_contentController() override;

  // The report shown: the very record of the list that opened the screen. Set before the
  // screen is shown.
  const std::shared_ptr<ZOVWorkReport>& workReport() const { return workReport_; }
  void setWorkReport(const std::shared_ptr<ZOVWorkReport>& report) { workReport_ = report; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // ---- Actions
  // The voice note: plays, or stops while it plays.
  void bkAction(platform::Object* sender = nullptr);
  // The video full screen in landscape, filling the screen ("PlayVideoStart" first);
  // nothing for a report without one, or with an address that may not be played.
  void videoAction(platform::Object* sender = nullptr);

  // ---- The sections
  int numberOfCellsForKivrel() override;
  std::any titleForKivrelAtIndex(int index) override;
  std::shared_ptr<platform::ui::View> viewForKivrelContentViewAtIndex(int index) override;
  void didClickKivrelCellAtIndex(int index, bool isNowOpen) override;

  // ---- The photo strip
  int tableViewNumberOfColumnsInSection(HorizontalTableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForColumnAtIndexPath(HorizontalTableView& table,
                                                                                 platform::ui::IndexPath path) override;
  std::optional<double> tableViewWidthForColumnAtIndexPath(HorizontalTableView& table,
                                                           platform::ui::IndexPath path) override;

  // ---- Other screens
  void goCustomer_ContentViewController(const nlohmann::json& entry) override;

  // ---- Parts and state (tests and screenshots)
  const nlohmann::json& messArray() const { return messArray_; }
  bool isFrist() const { return isFrist_; }
  const std::shared_ptr<platform::ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<platform::ui::View>& titleView() const { return titleView_; }
  const std::shared_ptr<platform::ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<platform::ui::Label>& addressLabel() const { return addressLabel_; }
  const std::shared_ptr<HorizontalTableView>& tableviewH() const { return tableviewH_; }
  const std::shared_ptr<AudioView>& audioMV() const { return audioMV_; }
  const std::shared_ptr<platform::ui::Button>& voiceButton() const { return voiceButton_; }
  const std::shared_ptr<PhotoView>& videoView() const { return videoView_; }
  const std::shared_ptr<platform::ui::Button>& videoButton() const { return videoButton_; }
  const std::shared_ptr<CollapseWordReportClick>& myKivrel() const { return myKivrel_; }
  const std::shared_ptr<ZOVWorkReport_CustomerTracesView>& CustomerTracesView() const { return CustomerTracesView_; }
  const std::shared_ptr<platform::ui::View>& traceView() const { return traceView_; }
  const std::shared_ptr<SubCateViewController>& subVc() const { return subVc_; }
  const std::shared_ptr<ZOVWorkReport_messageView>& messageView() const { return messageView_; }
  const std::shared_ptr<ReportCommentBar>& commentBar() const { return commentBar_; }
  const std::shared_ptr<ZOVWorkReportManager>& workReportManager() const { return workReportManager_; }

 private:
  void buildHead(double width, double& y);
  void buildSections(double height, double top);
  // The title of a section: its icon, its name and its count.
  static nlohmann::json sectionTitle(const char* icon, const char* name, std::int32_t count);
  // The outer content: the head and the sections under it, all of them in reach.
  void fitContent();
  // The comment section's part of a tap: the list shown, the outer view moved to it and
  // held there, or back at the top and free again.
  void showComments(bool isNowOpen);
  // A comment the server stored: one more on the record, the list and titles anew.
  void commentAdded();
  // The sections and the customers list as they stood before the tap on the trace, put
  // back when the screen shows again.
  struct SectionsState {
    std::optional<int> open;
    int remembered = 0;
    bool customersHidden = false;
  };
  void keepSectionsState(std::optional<int> open);
  void restoreSectionsState();

  std::shared_ptr<ZOVWorkReport> workReport_;
  nlohmann::json messArray_ = nlohmann::json::array();
  bool isFrist_ = false;
  SectionsState sectionsState_;
  bool restoreOnReturn_ = false;

  std::shared_ptr<platform::ui::ScrollView> scrollView_;
  std::shared_ptr<platform::ui::View> titleView_;
  std::shared_ptr<platform::ui::Label> textLabel_;
  std::shared_ptr<platform::ui::Label> addressLabel_;
  std::shared_ptr<HorizontalTableView> tableviewH_;
  std::shared_ptr<AudioView> audioMV_;
  std::shared_ptr<platform::ui::Button> voiceButton_;
  std::shared_ptr<PhotoView> videoView_;
  std::shared_ptr<platform::ui::Button> videoButton_;
  std::shared_ptr<CollapseWordReportClick> myKivrel_;
  std::shared_ptr<ZOVWorkReport_CustomerTracesView> CustomerTracesView_;
  std::shared_ptr<platform::ui::View> traceView_;
  std::shared_ptr<SubCateViewController> subVc_;
  std::shared_ptr<ZOVWorkReport_messageView> messageView_;
  std::shared_ptr<ReportCommentBar> commentBar_;
  std::shared_ptr<ZOVWorkReportManager> workReportManager_;
};
