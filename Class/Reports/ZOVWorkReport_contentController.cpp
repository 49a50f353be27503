/*
 * Builds the detail screen of one work report. viewDidLoad lays out a white head inside an outer
 * scroll view: the text, then an optional photo strip, voice note and video. Under the head it
 * places a collapsible sections view, whose titles come from messArray_ and whose contents are
 * four views chosen by index. A comment bar is installed and handed to the comment list as its
 * delegate, and a report manager is asked for the detail. didClickKivrelCellAtIndex hides the
 * contents of the other sections, frees or holds the outer scroll view and records the sections'
 * state, which restoreSectionsState puts back when the screen returns from the trace screen.
 */
#include "Reports/ZOVWorkReport_contentController.h"

#include <algorithm>
#include <string>

#include "Core/Utility.h"
#include "Customers/ZOVCustomer_ContentViewController.h"
#include "Model/PhotoObj.h"
#include "Model/SubMessage.h"
#include "Reports/ZOVWorkReport_LocusViewController.h"
#include "Toolkit/DirectionMPMoviePlayerViewController.h"
#include "Toolkit/UserAvatarView.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"

using namespace platform;
using namespace platform::ui;
using L = ReportDetailLook;

namespace {
// The dequeue and the creation of photo cells share this identifier, so recycled cells come back
// under the same name.
constexpr const char* kPhotoCellIdentifier = "ZOVWorkReportPhoto";
}  // namespace

ZOVWorkReport_contentController::ZOVWorkReport_contentController() { setTitle(kDefaultTitle); }

ZOVWorkReport_contentController::~ZOVWorkReport_contentController() {
  // Nothing that outlives the screen calls back into it.
  if (workReportManager_) workReportManager_->setDelegate({});
  // The same pair of calls viewWillDisappear makes is repeated here, so the bar holds no client
  // and observes nothing once the screen is gone.
  if (commentBar_) {
    commentBar_->dropClient();
    commentBar_->removeObserver();
  }
}

// ---- building ----

void ZOVWorkReport_contentController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The captured this is paired with a weak reference to the screen for the back action.
  setleftBtn(L::kBackImage, L::kBackImageOver, [this](Object& sender) { back(&sender); }, weak_from_this());
  setNavigationTitle(kDefaultTitle);
  // Without a report nothing is built: no scroll view, sections or comment bar exist, and the
  // screen only shows the failure text under the default title. Everything below relies on a
  // report being set.
  if (!workReport_) {
    requestFailed(kNoReport);
    return;
  }
  // A date of zero or less keeps the default title; otherwise the formatted date plus the suffix
  // replaces it.
  if (workReport_->date > 0) setNavigationTitle(Utility::literalStringTI(static_cast<double>(workReport_->date)) + kTitleSuffix);

  const Size screen = Device::current().screenSize();
  const double W = screen.width, H = screen.height;
  // The scroll view and the head start as high as the screen less the foot gap; the head is cut to
  // its measured height further down.
  scrollView_ = std::make_shared<ScrollView>(Rect{0, 0, W, H - L::kScrollFootGap});
  view()->addSubview(scrollView_);
  titleView_ = std::make_shared<View>(Rect{0, 0, W, H - L::kScrollFootGap});
  titleView_->setBackgroundColor(L::kHeadBackground);
  scrollView_->addSubview(titleView_);

  // y is the running bottom of the head, advanced by buildHead past each part. For example, a
  // 40-point text gives y = 50, and a photo strip adds 68 + 5 for 123. The head is then 128 high
  // and the sections start at 128.
  double y = 0;
  buildHead(W, y);
  titleView_->setFrame({0, 0, W, y + L::kHeadFoot});
  buildSections(H, y + L::kHeadFoot);

  // The bar gets the screen and the report ID. Its callback holds only a weak reference, so a
  // comment stored after the screen is gone does nothing.
  commentBar_ = ReportCommentBar::make(std::static_pointer_cast<BaseViewController>(shared_from_this()),
                                       workReport_->reportID, [weak = weakAs<ZOVWorkReport_contentController>()] {
                                         if (auto self = weak.lock()) self->commentAdded();
                                       });
  commentBar_->install();
  // The comment list reports to the bar, not to this screen.
  messageView_->setDelegate(commentBar_);
  // While isFrist_ is set, the first tap on the comments scrolls the outer view down to them even
  // if that tap closes the section.
  isFrist_ = true;

  workReportManager_ = std::make_shared<ZOVWorkReportManager>();
  workReportManager_->setDelegate(weakAs<ManagerDelegate>());
  workReportManager_->getWorkReportDetail(workReport_->reportID);
  // The shared record is marked read at once, without waiting for the detail reply.
  workReport_->isReadStatus = 1;

  // The customers section starts open and is recorded as the open one, so a restore always has a
  // state to return to.
  myKivrel_->openKivrelCellAtIndex(kCustomersSection, true);
  keepSectionsState(kCustomersSection);
}

void ZOVWorkReport_contentController::buildHead(double W, double& y) {
  const ZOVWorkReport& report = *workReport_;
  textLabel_ = std::make_shared<Label>(Rect{});
  Utility::setGray15ForUiLabel(*textLabel_);
  textLabel_->setBackgroundColor(Color::clear());
  textLabel_->setLineBreakMode(LineBreakMode::WordWrap);
  textLabel_->setNumberOfLines(0);
  textLabel_->setText(report.content);
  // Measured within the screen width less 20 and at most kTextMaxHeight; on a 320-point screen the
  // text is 300 wide.
  const Size text =
      textLabel_->font().measure(report.content, {W - L::kTextSideMargins, L::kTextMaxHeight}, LineBreakMode::WordWrap);
  textLabel_->setFrame({L::kTextX, L::kTextY, text.width, text.height});
  titleView_->addSubview(textLabel_);
  y = text.height + L::kAfterText;

  // The strip is built only for a non-empty array of images; otherwise y stays where the text left
  // it.
  if (report.imageIndex.is_array() && !report.imageIndex.empty()) {
    Rect strip = L::kPhotoStrip;
    strip.origin.y = y;
    tableviewH_ = std::make_shared<HorizontalTableView>(strip);
    tableviewH_->setBackgroundColor(Color::clear());
    tableviewH_->setDelegate(weakAs<HorizontalTableViewDelegate>());
    tableviewH_->setDataSource(weakAs<HorizontalTableViewDataSource>());
    titleView_->addSubview(tableviewH_);
    if (tableviewH_->contentTV()) tableviewH_->contentTV()->setAllowsSelection(false);
    tableviewH_->reloadData();
    // Adds the strip's 68 points plus the 5-point gap.
    y += strip.height() + L::kMediaGap;
  }

  const auto self = weak_from_this();
  // One action per touch: a finger held on the button and moved about plays nothing more.
  if (Utility::isLegalString(report.voiceIndex)) {
    auto voice = std::make_shared<AudioMessage>();
    // The audio message's aid is the report ID written as text.
    voice->setAid(std::to_string(report.reportID));
    voice->setFileURL(report.voiceIndex);
    // The cached file is named after the address: two reports' voices never share a file.
    voice->setMediaId(report.voiceIndex);
    Rect frame = L::kVoice;
    frame.origin.y = y;
    audioMV_ = AudioView::initWithFrame(frame);
    audioMV_->setIsMine(false);
    audioMV_->setAudioMess(voice);
    titleView_->addSubview(audioMV_);
    // The clear button has the audio view's own frame and lies over it, so a tap on the voice goes
    // to bkAction.
    voiceButton_ = std::make_shared<Button>(frame);
    voiceButton_->setBackgroundColor(Color::clear());
    voiceButton_->addTarget(self, [this](Control& sender) { bkAction(&sender); }, ControlEvent::TouchUpInside);
    titleView_->addSubview(voiceButton_);
    y += frame.height() + L::kMediaGap;
  }

  if (Utility::isLegalString(report.videoIndex)) {
    Rect frame = L::kVideo;
    frame.origin.y = y;
    videoView_ = PhotoView::userAvatarView();
    videoView_->setFrame(frame);
    auto picture = std::make_shared<AudioMessage>();
    picture->setHeight(frame.height());
    picture->setWidth(frame.width());
    picture->setImgName(L::kVideoImage);
    videoView_->setPhoto11(picture);
    titleView_->addSubview(videoView_);
    // The button sits at (0, 0) because it is a subview of the video view and covers the whole of
    // it.
    videoButton_ = std::make_shared<Button>(Rect{0, 0, frame.width(), frame.height()});
    videoButton_->setBackgroundColor(Color::clear());
    videoButton_->setTag(L::kVideoButtonTag);
    videoButton_->addTarget(self, [this](Control& sender) { videoAction(&sender); }, ControlEvent::TouchUpInside);
    videoView_->addSubview(videoButton_);
    y += frame.height() + L::kMediaGap;
  }

  // Kept with the head but not shown: the report's place is not part of its reading.
  addressLabel_ = std::make_shared<Label>(Rect{});
  Utility::setGray12ForUiLabel(*addressLabel_);
  addressLabel_->setText(report.address);
  addressLabel_->setHidden(true);
  titleView_->addSubview(addressLabel_);
}

void ZOVWorkReport_contentController::buildSections(double H, double top) {
  const ZOVWorkReport& report = *workReport_;
  // Traces that are not an array count as zero, which makes the customers view zero high.
  const std::size_t customers = report.customerTraces.is_array() ? report.customerTraces.size() : 0;
  CustomerTracesView_ = ZOVWorkReport_CustomerTracesView::initWithFrame(
      {0, 0, L::kCustomersWidth, L::kCustomerRowHeight * static_cast<double>(customers)});
  CustomerTracesView_->setDelegate(weakAs<ZQWorkReport_CustomerTracesCellDelegate>());
  CustomerTracesView_->initData(report.customerTraces);

  // An empty, hidden placeholder: the trace section pushes another screen instead of showing
  // content.
  traceView_ = std::make_shared<View>(Rect{});
  traceView_->setBackgroundColor(Color::clear());
  traceView_->setHidden(true);

  // The reviewers' grid is filled from auditPeople and stays hidden until its section is tapped.
  subVc_ = std::make_shared<SubCateViewController>();
  subVc_->setSubCates(report.auditPeople);
  subVc_->setCateVC(weakAs<ViewController>());
  subVc_->view()->setHidden(true);

  messageView_ = ZOVWorkReport_messageView::initWithFrame({0, 0, L::kCommentsWidth, H - L::kCommentsFootGap});
  messageView_->setBackgroundColor(Color::clear());
  // The list is tied to this report's ID with kind kReportKind.
  messageView_->initUid(report.reportID, kReportKind);
  messageView_->show();

  // The four titles are in the order of the section constants 0 to 3; sectionTitle stores each
  // count as text.
  messArray_ = nlohmann::json::array({
      sectionTitle("list_CustomerTraces_icon", "销售记录", report.customerTraceNum),
      sectionTitle("list_locous_icon", "个人轨迹", report.instructionNum),
      sectionTitle("icon_shenyue", "审阅人", report.auditNum),
      sectionTitle("icon_huifu", "评论", report.msgNum),
  });

  // Tall enough for any one section open below the others' titles.
  double tallest = 0;
  for (const auto& content : {CustomerTracesView_->frame(), traceView_->frame(), subVc_->view()->frame(),
                              messageView_->frame()})
    tallest = std::max(tallest, content.height());
  // With four sections, the height is three row pitches plus one title height, the tallest content
  // and the padding. The larger of this and H + 272 is used, for example 840 on a 568-point
  // screen.
  const double count = static_cast<double>(messArray_.size());
  const double needed = WordReportTitleLook::kRowPitch * (count - 1) + WordReportTitleLook::kTitleHeight + tallest +
                        WordReportTitleLook::kOpenPadding;
  myKivrel_ = CollapseWordReportClick::initWithFrame(
      {L::kSectionsX, top, L::kSectionsWidth, std::max(H + L::kSectionsExtra, needed)});
  myKivrel_->setBackgroundColor(L::kSectionsBackground);
  myKivrel_->setKivrelDelegate(weakAs<CollapseProductClickDelegate>());
  scrollView_->addSubview(myKivrel_);
  myKivrel_->reloadKivrel();
  // The sections view stops scrolling on its own, leaving only the outer view to scroll.
  // fitContent then runs after its frame is final.
  myKivrel_->setScrollEnabled(false);
  fitContent();
}

nlohmann::json ZOVWorkReport_contentController::sectionTitle(const char* icon, const char* name, std::int32_t count) {
  return {{"icon", icon}, {"name", name}, {"num", std::to_string(count)}};
}

void ZOVWorkReport_contentController::fitContent() {
  // The content height is the sections' bottom edge, their top plus their height, so everything
  // down to the last section can be reached.
  scrollView_->setContentSize({scrollView_->bounds().width(), myKivrel_->frame().maxY()});
}

// ---- appearing ----

void ZOVWorkReport_contentController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The observer is added on every appearance and removed again on disappearing.
  if (commentBar_) commentBar_->addObserver();
  // Runs only after a tap on the trace section set the flag.
  if (restoreOnReturn_) restoreSectionsState();
}

void ZOVWorkReport_contentController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (commentBar_) {
    commentBar_->dropClient();
    commentBar_->removeObserver();
  }
}

void ZOVWorkReport_contentController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  // The observer is removed once more after the screen has gone.
  if (commentBar_) commentBar_->removeObserver();
}

// ---- media ----

void ZOVWorkReport_contentController::bkAction(Object*) {
  // Does nothing for a report without a voice note.
  if (audioMV_) audioMV_->playAudio();
}

void ZOVWorkReport_contentController::videoAction(Object*) {
  if (!workReport_ || !Utility::isLegalString(workReport_->videoIndex)) return;
  DirectionMPMoviePlayerViewController::playFullScreen(*this, workReport_->videoIndex,
                                                       media::MovieScalingMode::AspectFill);
}

int ZOVWorkReport_contentController::tableViewNumberOfColumnsInSection(HorizontalTableView&, int) {
  // Zero columns when there is no report or its images are not an array.
  return workReport_ && workReport_->imageIndex.is_array() ? static_cast<int>(workReport_->imageIndex.size()) : 0;
}

std::optional<double> ZOVWorkReport_contentController::tableViewWidthForColumnAtIndexPath(HorizontalTableView&,
                                                                                          IndexPath) {
  return L::kPhotoColumn;
}

std::shared_ptr<TableViewCell> ZOVWorkReport_contentController::tableViewCellForColumnAtIndexPath(
    HorizontalTableView& table, IndexPath path) {
  // A recycled cell that is missing or not a UserAvatarView is replaced by a new one.
  auto cell = std::dynamic_pointer_cast<UserAvatarView>(table.dequeueReusableCellWithIdentifier(kPhotoCellIdentifier));
  if (!cell) cell = UserAvatarView::initWithStyle(TableViewCellStyle::Default, kPhotoCellIdentifier);
  const auto& list = workReport_->imageIndex;
  // A row outside the list gives an empty address.
  const std::string address = path.row >= 0 && static_cast<std::size_t>(path.row) < list.size()
                                  ? Utility::legalString(list[static_cast<std::size_t>(path.row)])
                                  : std::string();
  auto photo = std::make_shared<PhotoObj>();
  // The poid is made from the row, so row 2 gives "smallImg2".
  photo->setPoid("smallImg" + std::to_string(path.row));
  photo->setImgURL(address);
  cell->setPhotoType(UserAvatarView::WithThumbnailMark);
  cell->setPhoto1(photo);
  return cell;
}

// ---- sections ----

int ZOVWorkReport_contentController::numberOfCellsForKivrel() { return static_cast<int>(messArray_.size()); }

std::any ZOVWorkReport_contentController::titleForKivrelAtIndex(int index) {
  // An index out of range gets an empty object as its title.
  if (index < 0 || index >= static_cast<int>(messArray_.size())) return nlohmann::json::object();
  // The comment count follows the comments added here.
  if (index == kCommentsSection) return sectionTitle("icon_huifu", "评论", workReport_ ? workReport_->msgNum : 0);
  return messArray_[static_cast<std::size_t>(index)];
}

std::shared_ptr<View> ZOVWorkReport_contentController::viewForKivrelContentViewAtIndex(int index) {
  switch (index) {
    case kCustomersSection:
      return CustomerTracesView_;
    case kTraceSection:
      // The trace and comments contents are hidden when handed over; showComments is what reveals
      // the comments on a tap.
      traceView_->setHidden(true);
      return traceView_;
    case kReviewersSection:
      return subVc_->view();
    case kCommentsSection:
      messageView_->setHidden(true);
      return messageView_;
    default:
      return nullptr;
  }
}

void ZOVWorkReport_contentController::didClickKivrelCellAtIndex(int index, bool isNowOpen) {
  // The state is not recorded for this tap, so the restore goes back to the state kept by the tap
  // before it.
  if (index == kTraceSection) {
    // The trace opens over this screen, which comes back as it was before the tap.
    restoreOnReturn_ = true;
    CustomerTracesView_->setHidden(true);
    auto nav = navigationController();
    if (!nav || !workReport_) return;
    auto trace = std::make_shared<ZOVWorkReport_LocusViewController>();
    trace->setStaffId(workReport_->userId);
    trace->setDate(workReport_->date);
    nav->pushViewController(trace, true);
    return;
  }
  // Only the customers list of the tapped section stays visible; any other tap hides it.
  CustomerTracesView_->setHidden(index != kCustomersSection);
  // The people grid is dark: out of its section it would show in the gap under its title.
  subVc_->view()->setHidden(index != kReviewersSection);
  if (index == kCommentsSection) {
    showComments(isNowOpen);
  } else if (!scrollView_->isScrollEnabled()) {
    // The comments held the outer view; another section lets it go, back at the top.
    scrollView_->setContentOffset({0, 0}, true);
    scrollView_->setScrollEnabled(true);
  }
  // A tap that closes a section records no open section.
  keepSectionsState(isNowOpen ? std::optional<int>(index) : std::nullopt);
}

void ZOVWorkReport_contentController::showComments(bool isNowOpen) {
  messageView_->setHidden(false);
  // The first tap, and any tap that opens the comments, scrolls to 128 points below the sections'
  // top and locks the outer view there. A closing tap returns to the top and frees it.
  if (isFrist_ || isNowOpen) {
    isFrist_ = false;
    // The target keeps the scroll view's own x, width and height and changes only y.
    const Rect visible = scrollView_->frame();
    scrollView_->scrollRectToVisible(
        {visible.x(), myKivrel_->frame().y() + L::kCommentsScrollDown, visible.width(), visible.height()}, true);
    scrollView_->setScrollEnabled(false);
  } else {
    scrollView_->setContentOffset({0, 0}, true);
    scrollView_->setScrollEnabled(true);
  }
  myKivrel_->setScrollEnabled(false);
}

void ZOVWorkReport_contentController::keepSectionsState(std::optional<int> open) {
  // Keeps the open section, the sections view's own remembered index and whether the customers
  // list is hidden.
  sectionsState_ = {open, myKivrel_->last_open_collapseCellIndex(), CustomerTracesView_->isHidden()};
}

void ZOVWorkReport_contentController::restoreSectionsState() {
  // Cleared first, so each trip to the trace screen gives one restore.
  restoreOnReturn_ = false;
  const int count = static_cast<int>(messArray_.size());
  for (int i = 0; i < count; ++i)
    if (i != sectionsState_.open) myKivrel_->closeKivrelCellAtIndex(i, false);
  if (sectionsState_.open) myKivrel_->openKivrelCellAtIndex(*sectionsState_.open, false);
  myKivrel_->setLast_open_collapseCellIndex(sectionsState_.remembered);
  CustomerTracesView_->setHidden(sectionsState_.customersHidden);
}

// ---- comments ----

void ZOVWorkReport_contentController::commentAdded() {
  if (!workReport_) return;
  // titleForKivrelAtIndex reads msgNum, so the rebuilt comment title shows the new count while
  // messArray_ keeps the old one.
  workReport_->msgNum += 1;
  messageView_->show();
  myKivrel_->reloadKivrel();
  // The comments are the last section: after the rebuild their list lies open under
  // their title, and the outer view goes to them.
  CustomerTracesView_->setHidden(true);
  subVc_->view()->setHidden(true);
  showComments(true);
  // Nothing is recorded as open after the rebuild.
  keepSectionsState(std::nullopt);
}

// ---- other screens ----

void ZOVWorkReport_contentController::goCustomer_ContentViewController(const nlohmann::json& entry) {
  auto nav = navigationController();
  if (!nav) return;
  auto customer = std::make_shared<ZOVCustomer_ContentViewController>();
  // The customer ID goes through Utility::valueForKey and legalInt, then is narrowed to 32 bits.
  customer->setCustomerId(static_cast<std::int32_t>(Utility::legalInt(Utility::valueForKey(entry, "customerId"))));
  customer->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(customer, true);
}
