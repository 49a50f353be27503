/*
 * Screen for writing one day's work report. viewDidLoad builds the scroll content: the day row,
 * the writing area with its photo strip, voice chip and three media buttons, the trace and
 * customers rows, a hidden customers list, and the location and save control. It then builds the
 * date panel and asks the report manager for the day's statistics. The statistics reply fills the
 * customer traces, both counts and a summary text, and choosing another day asks again. Photo and
 * voice work is delegated to a MediaAttachments object, and saveAction gathers the text, day, last
 * location, traces and media into one report for createWorkReport.
 */
#include "Reports/ZOVWorkReport_createViewController.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "Core/ESettingManager.h"
#include "Core/LocalFileManager.h"
#include "Core/Manager.h"
#include "Core/Utility.h"
#include "Customers/ZOVCustomer_ContentViewController.h"
#include "Model/PhotoObj.h"
#include "Reports/ZOVWorkReport.h"
#include "Reports/ZOVWorkReport_LocusViewController.h"
#include "Reports/ZOVWorkReport_historyViewController.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/dates.h"
#include "platform/foundation/log.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/serial_queue.h"
#include "platform/foundation/text.h"
#include "platform/media/picture_file.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

using namespace platform;
using namespace platform::ui;
using namespace ReportEditorLook;

namespace {

// The multi-photo picker stores each photo at the highest JPEG quality.
constexpr double kPickedQuality = 1.0;

// Absent or non-array entries count as zero, so the customers list gets no height.
std::size_t entryCount(const std::optional<nlohmann::json>& entries) {
  return entries && entries->is_array() ? entries->size() : 0;
}

// A text of the last known position ("addressValue", "longitudeValue", ...), empty when
// there is none.
std::string lastLocation(const char* key) {
  // The location is read afresh on each call; a non-object location, or one without the key, gives
  // an empty string.
  const auto location = ESettingManager::manager()->lastestLocation();
  return location.is_object() && location.contains(key) ? Utility::legalString(location[key]) : std::string();
}

// Only the first "%d" is replaced, so "/%d" with 7 gives "/7". A pattern without "%d" comes back
// unchanged, and nesting two calls fills two placeholders in order.
std::string withNumber(const char* pattern, std::int32_t n) {
  std::string text = pattern;
  const auto at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, text::formatInt(n));
  return text;
}

}  // namespace

ZOVWorkReport_createViewController::ZOVWorkReport_createViewController() { setTitle(kTitle); }

ZOVWorkReport_createViewController::~ZOVWorkReport_createViewController() {
  // Nothing that outlives the screen calls back into it.
  if (reportManager_) reportManager_->setDelegate({});
  if (photoList_) photoList_->setDelegate({});
  if (customersView_) customersView_->setDelegate({});
}

// ---- opening ----

void ZOVWorkReport_createViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const auto self = weak_from_this();
  setleftBtn("ico_44_back", "ico_44_back_over", [this](Object& sender) { back(&sender); }, self);
  setrightBtn("icon_btn_lishi", "icon_btn_lishi_over", [this](Object& sender) { gohistory(&sender); }, self);
  setNavigationTitle(kTitle);

  // Both start at the moment of opening; openedAt_ later caps the picker, so no later day can be
  // chosen.
  MDate_ = openedAt_ = Clock::now();
  media_ = std::make_shared<MediaAttachments>(weakAs<MediaAttachmentsHost>(), "");
  buildContent();
  // Needs dayLabel_ from buildContent, so it must follow it.
  showDay();
  buildDatePanel();
  addressLab_->setText(lastLocation("addressValue"));
  // The customers list starts closed, and the content size is computed for that.
  isHide_ = true;
  updateContentSize();
  // Asked once everything is in place, so that its overlay lies over the content.
  loadViewdayStatstic();
}

// Each button gets a normal image and its "_over" image. Its tag tells sendPic which action to
// take, and taggedButtons_ keeps it for lookup by tag.
std::shared_ptr<Button> ZOVWorkReport_createViewController::addImageButton(const std::shared_ptr<View>& parent,
                                                                           const Rect& frame, const std::string& image,
                                                                           int tag) {
  auto button = std::make_shared<Button>(frame);
  button->setImage(Image::named(image), ControlState::Normal);
  button->setImage(Image::named(image + "_over"), ControlState::Highlighted);
  button->setTag(tag);
  button->addTarget(weak_from_this(), [this](Control& sender) { sendPic(sender); }, ControlEvent::TouchUpInside);
  parent->addSubview(button);
  taggedButtons_.push_back(button);
  return button;
}

// The title and count labels ignore touches, so taps reach the row button. The count label is
// handed back through the reference into the caller's field.
std::shared_ptr<Button> ZOVWorkReport_createViewController::makeRow(const Rect& frame, const std::string& title,
                                                                    std::shared_ptr<Label>& count) {
  auto row = std::make_shared<Button>(frame);
  row->setBackgroundColor(kPanelColor);
  auto name = std::make_shared<Label>(kRowTitle);
  Utility::set6a_15ForUiLabel(*name);
  name->setText(title);
  name->setUserInteractionEnabled(false);
  row->addSubview(name);
  count = std::make_shared<Label>(kRowCount);
  Utility::setc4_12ForUiLabel(*count);
  count->setTextAlignment(TextAlignment::Right);
  count->setUserInteractionEnabled(false);
  row->addSubview(count);
  scroll_->addSubview(row);
  return row;
}

void ZOVWorkReport_createViewController::buildContent() {
  auto root = view();
  root->setBackgroundColor(kBackground);
  scroll_ = std::make_shared<ScrollView>(root->bounds());
  scroll_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  scroll_->setBackgroundColor(kBackground);
  root->addSubview(scroll_);
  const auto self = weak_from_this();

  // The day.
  dayControl_ = std::make_shared<Button>(kDayRow);
  dayControl_->setBackgroundColor(kPanelColor);
  dayLabel_ = std::make_shared<Label>(kDayLabel);
  Utility::set6a_15ForUiLabel(*dayLabel_);
  dayLabel_->setUserInteractionEnabled(false);
  dayControl_->addSubview(dayLabel_);
  auto dayArrow = std::make_shared<ImageView>(kDayArrow);
  dayArrow->setImage(Image::named("report_day_arrow"));
  dayArrow->setUserInteractionEnabled(false);
  dayControl_->addSubview(dayArrow);
  dayControl_->addTarget(self, [this](Control& sender) { showDataPicker(&sender); }, ControlEvent::TouchUpInside);
  scroll_->addSubview(dayControl_);

  // The writing area.
  writeView_ = std::make_shared<View>(kWriteView);
  writeView_->setBackgroundColor(kPanelColor);
  scroll_->addSubview(writeView_);
  contentTextView_ = std::make_shared<TextView>(kTextView);
  contentTextView_->setFont(Font::named("Verdana", kTextFontSize));
  // The text view's height is rounded down to whole lines, at least one, and centred in its box.
  // For example, a 100-point box with 18-point lines gives floor(5.55) = 5 lines, 90 points high,
  // moved down 5. With no line height the box is kept.
  if (const double line = contentTextView_->font().lineHeight(); line > 0) {
    const double height = std::max(1.0, std::floor(kTextView.height() / line)) * line;
    contentTextView_->setFrame(
        {kTextView.x(), kTextView.y() + (kTextView.height() - height) / 2, kTextView.width(), height});
    contentTextView_->setTextContainerInset({0, kTextSideInset, 0, kTextSideInset});
  }
  contentTextView_->setTextColor(kTextColor);
  contentTextView_->setPlaceholder(kPlaceholder);
  contentTextView_->setDelegate(weakAs<TextViewDelegate>());
  writeView_->addSubview(contentTextView_);

  photoList_ = ZOVPhotoList::initUid(1);
  photoList_->setFrame(kPhotoStrip);
  photoList_->setBackgroundColor(Color::clear());
  photoList_->setDelegate(weakAs<showChoosePictureMenuDelegate>());
  photoList_->setEditing(true);
  writeView_->addSubview(photoList_);

  voiceChip_ = std::make_shared<View>(kVoiceChip);
  auto chipImage = std::make_shared<ImageView>(kVoiceChipImage);
  chipImage->setImage(Image::named("audioPlay3"));
  voiceChip_->addSubview(chipImage);
  voiceChipDelete_ = std::make_shared<Button>(kVoiceChipDelete);
  voiceChipDelete_->setBackgroundImage(Image::named("deleteBtu"), ControlState::Normal);
  voiceChipDelete_->addTarget(self, [this](Control& sender) { deleteAudio(&sender); }, ControlEvent::TouchUpInside);
  voiceChip_->addSubview(voiceChipDelete_);
  voiceChip_->setHidden(true);
  writeView_->addSubview(voiceChip_);

  auto hairline = std::make_shared<View>(kButtonsHairline);
  hairline->setBackgroundColor(kHairlineColor);
  writeView_->addSubview(hairline);
  addImageButton(writeView_, kLibraryButton, "report_library", kLibraryTag);
  addImageButton(writeView_, kCameraButton, "report_camera", kCameraTag);
  addImageButton(writeView_, kVoiceButton, "report_voice", kVoiceTag);

  // The trace and the customers rows.
  traceControl_ = makeRow(kTraceRow, "个人轨迹", instructionNumLabe_);
  traceControl_->addTarget(self, [this](Control& sender) { goZOVWorkReportLocusViewController(&sender); },
                           ControlEvent::TouchUpInside);
  customersToggle_ = makeRow(kCustomersRow, "客户跟进", traceNumLabe_);
  moreIcon_ = std::make_shared<ImageView>(kMoreIcon);
  moreIcon_->setImage(Image::named("report_more"));
  moreIcon_->setUserInteractionEnabled(false);
  customersToggle_->addSubview(moreIcon_);
  customersToggle_->addTarget(self, [this](Control& sender) { changeHeiht(&sender); }, ControlEvent::TouchUpInside);

  // Starts hidden at its opening frame; the statistics reply moves it to kCustomersTop, one row
  // height per entry.
  customersView_ = ZOVWorkReport_CustomerTracesView::initWithFrame(kCustomersViewAtOpening);
  customersView_->setDelegate(weakAs<ZQWorkReport_CustomerTracesCellDelegate>());
  customersView_->setBackgroundColor(kPanelColor);
  customersView_->setHidden(true);
  scroll_->addSubview(customersView_);

  // The location and the save control under it.
  locationView_ = std::make_shared<View>(kLocationView);
  locationView_->setBackgroundColor(kPanelColor);
  auto pin = std::make_shared<ImageView>(kLocationIcon);
  pin->setImage(Image::named("report_location"));
  locationView_->addSubview(pin);
  addressLab_ = std::make_shared<Label>(kAddressLabel);
  Utility::seta1_13ForUiLabel(*addressLab_);
  locationView_->addSubview(addressLab_);
  scroll_->addSubview(locationView_);

  emailView_ = std::make_shared<View>(kEmailView);
  emailView_->setBackgroundColor(Color::clear());
  saveControl_ = std::make_shared<Button>(kSaveButton);
  saveControl_->setBackgroundColor(kSaveColor);
  saveControl_->setCornerRadius(kSaveCornerRadius);
  saveControl_->setTitle("提交日报", ControlState::Normal);
  saveControl_->setTitleColor(Color::white(), ControlState::Normal);
  saveControl_->addTarget(self, [this](Control& sender) { saveAction(&sender); }, ControlEvent::TouchUpInside);
  emailView_->addSubview(saveControl_);
  scroll_->addSubview(emailView_);
}

void ZOVWorkReport_createViewController::buildDatePanel() {
  datePanel_ = std::make_shared<View>(kDatePanel);
  datePanel_->setBackgroundColor(Color::white());
  // Tag 0 means the panel is not shown and 1 means it is; the day alert checks this before adding
  // it again.
  datePanel_->setTag(0);
  dateToolbar_ = std::make_shared<Toolbar>(kDateToolbar);
  dateToolbar_->setBarStyle(BarStyle::Black);
  const auto self = weak_from_this();
  auto cancel = std::make_shared<BarButtonItem>("取消", BarButtonItemStyle::Bordered, self,
                                                [this](BarButtonItem&) { btnCloseClick(); });
  auto space = std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace);
  auto done = std::make_shared<BarButtonItem>("完成", BarButtonItemStyle::Done, self,
                                              [this](BarButtonItem&) { btnOKClick(); });
  dateToolbar_->setItems({cancel, space, done});
  datePanel_->addSubview(dateToolbar_);
  datePicker_ = std::make_shared<DatePicker>(kDatePicker);
  datePicker_->setMaximumDate(openedAt_);
  datePicker_->setDate(openedAt_, false);
  datePanel_->addSubview(datePicker_);
}

void ZOVWorkReport_createViewController::showDay() {
  std::string text = kDayFormat;
  // kDayFormat must contain "%@", which is replaced by MDate_ written as yyyy-MM-dd.
  text.replace(text.find("%@"), 2, dates::format("yyyy-MM-dd", MDate_));
  dayLabel_->setText(text);
}

// ---- statistics ----

void ZOVWorkReport_createViewController::loadViewdayStatstic() {
  // The loading view is hidden again by finishGetListSucceed.
  showLoadingViewWithText(kLoadingStatistics);
  // The day is sent as MDate_ rounded down to a whole number.
  reportClient()->getdailyStatstic(static_cast<std::int64_t>(std::floor(MDate_)));
}

void ZOVWorkReport_createViewController::finishGetListSucceed(const nlohmann::json& entries, std::int32_t traceNum,
                                                              std::int32_t instructionNum, std::int32_t status,
                                                              const std::optional<std::string>& msg) {
  hideLoadingView();
  // An open list was opened for the old entries: the areas below it moved by their count.
  if (!isHide_) closeCustomersNow();
  // A non-array reply becomes an empty list.
  customerTraces_ = entries.is_array() ? entries : nlohmann::json::array();
  workReportForinstructionNum_ = instructionNum;
  customersView_->setFrame(
      {0, kCustomersTop, kCustomersViewAtOpening.width(), static_cast<double>(entryCount(customerTraces_)) * kCustomerRowHeight});
  customersView_->initData(*customerTraces_);
  // Kept hidden; only changeHeiht opens it.
  customersView_->setHidden(true);
  updateContentSize();

  traceNumLabe_->setText(withNumber("/%d", traceNum));
  instructionNumLabe_->setText(withNumber("/%d", instructionNum));
  Utility::setc4_12ForUiLabel(*traceNumLabe_);
  Utility::setc4_12ForUiLabel(*instructionNumLabe_);
  // Overwrites the whole text: kSummary's first "%d" takes traceNum and the next takes
  // instructionNum, and a CRLF follows so writing starts on a new line.
  contentTextView_->setText(withNumber(withNumber(kSummary, traceNum).c_str(), instructionNum) + "\r\n");

  // Statuses 36 to 39 bring a hint alert with the server's message; confirming it opens the
  // history through the alert handler.
  if (status >= 36 && status <= 39) {
    auto alert = std::make_shared<AlertView>(kHintTitle, msg.value_or(""), weakAs<AlertViewDelegate>(), "更新日报",
                                             std::vector<std::string>{"查看"});
    alert->setTag(kHintAlertTag);
    alert->show();
  }
}

// ---- the day ----

void ZOVWorkReport_createViewController::showDataPicker(Object*) {
  // The panel appears only after this question is confirmed, in the alert handler.
  auto alert = std::make_shared<AlertView>(kResetQuestion, "", weakAs<AlertViewDelegate>(), "取消",
                                           std::vector<std::string>{"确定"});
  alert->setTag(kDayAlertTag);
  alert->show();
}

// The new day is shown and its statistics requested before the panel closes.
void ZOVWorkReport_createViewController::btnOKClick() {
  MDate_ = datePicker_->date();
  showDay();
  loadViewdayStatstic();
  btnCloseClick();
}

void ZOVWorkReport_createViewController::btnCloseClick() {
  // The tag is reset so the next confirmed alert adds the panel again.
  datePanel_->setTag(0);
  datePanel_->removeFromSuperview();
}

// The superview begins at the top of the phone's screen, above the navigation bar: a panel
// at the fixed place would cut through the day row and leave the save control half in
// view below it. It opens under the day row, so the day being changed stays in sight, and
// reaches the bottom of the screen.
void ZOVWorkReport_createViewController::placeDatePanel(const View& host) {
  // The day row is converted into the host's coordinates. The top is the lower of the row's bottom
  // and the view's top, and the height is at least kDatePanelMinHeight.
  const Rect row = dayControl_->convertRect(dayControl_->bounds(), &host);
  const double top = std::max(row.maxY(), view()->frame().y());
  datePanel_->setFrame({kDatePanel.x(), top, kDatePanel.width(), std::max(host.bounds().height() - top, kDatePanelMinHeight)});
}

// ---- the customers list ----

void ZOVWorkReport_createViewController::moveBelowList(double dy) {
  // Only the location and save areas move; the customers list keeps its place.
  for (const auto& area : {locationView_, emailView_}) {
    area->setFrame(area->frame().offsetBy(0, dy));
    area->setNeedsDisplay();
  }
}

void ZOVWorkReport_createViewController::updateContentSize() {
  // The base height plus the list's rows while it is open; closed, it is kContentHeight alone.
  const double open = isHide_ ? 0 : static_cast<double>(entryCount(customerTraces_)) * kCustomerRowHeight;
  scroll_->setContentSize({view()->bounds().width(), kContentHeight + open});
}

void ZOVWorkReport_createViewController::changeHeiht(Object*) {
  // Both directions move the areas by the same amount, computed from the current entries, so a
  // close undoes an open exactly.
  const double rows = static_cast<double>(entryCount(customerTraces_)) * kCustomerRowHeight;
  const auto self = weak_from_this();
  if (isHide_) {
    isHide_ = false;
    // The content grows before the animation so the moved areas can be reached; on closing it
    // shrinks only in the completion.
    updateContentSize();
    View::animate(
        kToggleDuration,
        [this, rows] {
          moveBelowList(rows);
          // The arrow turns a quarter turn while the list is open.
          moreIcon_->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
        },
        [this, self](bool) {
          // Still open when the animation ends (statistics may have closed it meanwhile).
          // Before any statistics the view still lies over the toggle row at its opening
          // place: shown, it would take the toggle's taps and the list could not be closed.
          if (!self.expired() && !isHide_ && entryCount(customerTraces_) > 0) customersView_->setHidden(false);
        });
  } else {
    isHide_ = true;
    View::animate(
        kToggleDuration,
        [this, rows] {
          moveBelowList(-rows);
          moreIcon_->setTransform(AffineTransform::identity());
        },
        [this, self](bool) {
          // Skipped when the screen is gone or the list was opened again during the animation.
          if (self.expired() || !isHide_) return;
          customersView_->setHidden(true);
          updateContentSize();
        });
  }
}

// An unanimated close. It offsets by the current entry count, so it must run before
// customerTraces_ is replaced, as finishGetListSucceed does.
void ZOVWorkReport_createViewController::closeCustomersNow() {
  isHide_ = true;
  moveBelowList(-static_cast<double>(entryCount(customerTraces_)) * kCustomerRowHeight);
  moreIcon_->setTransform(AffineTransform::identity());
  customersView_->setHidden(true);
  updateContentSize();
}

// ---- photos ----

std::shared_ptr<Button> ZOVWorkReport_createViewController::taggedButton(int tag) const {
  // The first button with the tag, or null when none has it.
  for (const auto& b : taggedButtons_)
    if (b->tag() == tag) return b;
  return nullptr;
}

// The button's tag tells the media object which action to take.
void ZOVWorkReport_createViewController::sendPic(View& sender) { media_->sendPic(sender.tag(), *view()); }

// Source 2 is passed to pickPhoto as true; every other source as false.
void ZOVWorkReport_createViewController::showChoosePictureMenu(int source) { media_->pickPhoto(source == 2); }

bool ZOVWorkReport_createViewController::showChoosePictureMenu() { return choosePhoto(); }

void ZOVWorkReport_createViewController::deleteImage(int index) { media_->deleteImage(index); }

std::shared_ptr<BaseViewController> ZOVWorkReport_createViewController::mediaScreen() {
  return sharedAs<BaseViewController>();
}

bool ZOVWorkReport_createViewController::choosePhoto() {
  const auto self = weak_from_this();
  // Both blocks do nothing once the screen is gone. A failure logs and closes after
  // kPickerErrorDelay when an error is present, at once otherwise. A success closes at once, shows
  // the upload text and prepares the assets.
  multiPicker_ = KZImagePickerController::initWithFailureBlock(
      [this, self](const KZLibraryError& error) {
        if (self.expired()) return;
        Log::info(std::string("Fail. Error: ") + (error ? error->description : std::string("(null)")));
        closeMultiPicker(error ? kPickerErrorDelay : 0);
      },
      [this, self](const KZAssetList& assets) {
        if (self.expired()) return;
        closeMultiPicker(0);
        showLoadingViewWithText(kUploading);
        preparePicked(assets);
      });
  multiPicker_->setShouldShowSavedPhotosOnTop(true);
  presentViewController(multiPicker_, true);
  // Always reports that the picker was shown.
  return true;
}

void ZOVWorkReport_createViewController::closeMultiPicker(double delay) {
  // Dismisses the picker, releases it and resets the status bar style; a delayed close is tied to
  // the screen's life through the weak reference.
  auto close = [this] {
    dismissViewControllerAnimated(true);
    multiPicker_.reset();
    Application::sharedApplication().setStatusBarStyle(StatusBarStyle::Default);
  };
  if (delay <= 0) close();
  else MainLoop::main().after(delay, weak_from_this(), close);
}

void ZOVWorkReport_createViewController::preparePicked(const KZAssetList& assets) {
  const Size bound = Device::current().currentModeSize();
  const auto self = weak_from_this();
  // Null assets are skipped. Each other asset reserves an upload item whose mid names its local
  // picture file, is scaled on the named serial queue and is then handed to uploadPrepared.
  for (const auto& asset : assets) {
    if (!asset) continue;
    auto item = media_->prepareUpload();
    const std::string source = asset->path();
    const std::string destination = LocalFileManager::manager()->pictureFile(item->mid);
    SerialQueue::named(kPickedPhotosQueue)
        .async<bool>([source, destination, bound] { return preparePickedPhoto(source, destination, bound); }, self,
                     [this, item](bool) { media_->uploadPrepared(item); });
  }
}

bool ZOVWorkReport_createViewController::preparePickedPhoto(const std::string& source, const std::string& destination,
                                                            Size bound) {
  std::string error;
  // Scaled to fit the device's current mode size at quality 1.0; on failure the error text is
  // logged and false returned.
  const bool stored = media::storeScaledPicture(source, std::nullopt, bound, kPickedQuality, destination, &error);
  if (!stored) Log::error("picked photo not stored: " + error);
  return stored;
}

// ---- voice ----

void ZOVWorkReport_createViewController::deleteAudio(Object*) { media_->askDeleteVoice(); }

// ---- saving ----

void ZOVWorkReport_createViewController::saveAction(Object*) {
  const std::string text = contentTextView_->text();
  // Only an empty string is refused; a text of spaces passes.
  if (text.empty()) {
    std::make_shared<AlertView>(kEmptyText, "", std::weak_ptr<AlertViewDelegate>{}, "确定")->show();
    return;
  }
  // Ends any editing before the text is stored.
  view()->endEditing(true);
  ZOVWorkReport report;
  report.content = text;
  report.date = static_cast<std::int64_t>(std::floor(MDate_));
  report.address = lastLocation("addressValue");
  report.longitude = text::doubleValue(lastLocation("longitudeValue"));
  report.latitude = text::doubleValue(lastLocation("latitudeValue"));
  // Without statistics the report carries an empty traces list; personal traces and reviewers are
  // always sent empty.
  report.customerTraces = customerTraces_ ? *customerTraces_ : nlohmann::json::array();
  report.personalTraces = nlohmann::json::array();
  report.auditPeople = nlohmann::json::array();
  report.imageIndex = nlohmann::json(media_->ImgStrList());
  report.voiceIndex = media_->voiceIndex().value_or("");
  report.videoIndex = videoIndex_.value_or("");
  report.instructionNum = workReportForinstructionNum_;
  reportClient()->createWorkReport(report);
}

void ZOVWorkReport_createViewController::getCallBackForDictionary(const nlohmann::json& reply) {
  // A reply that is not an object is reported as unreadable.
  if (!reply.is_object()) {
    requestFailed(kUnreadable);
    return;
  }
  const std::int64_t code = Manager::errorCodeOf(reply);
  // A refusal without its reason still says it failed: never the success text.
  requestFailed(Manager::messageOf(reply, code == 0 ? "" : kRefused));
  // Only a success, code 0, moves on to the history, after kHistoryDelay and only while the screen
  // exists.
  if (code == 0) MainLoop::main().after(kHistoryDelay, weak_from_this(), [this] { gohistory(); });
}

// ---- other screens ----

void ZOVWorkReport_createViewController::gohistory(Object*) {
  auto nav = navigationController();
  if (!nav) return;
  auto history = std::make_shared<ZOVWorkReport_historyViewController>();
  // The history is for the signed-in user, whose ID is read as an integer.
  history->setSearchUserId(text::intValue(ESettingManager::manager()->UserInforid()));
  history->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(history, true);
}

void ZOVWorkReport_createViewController::goZOVWorkReportLocusViewController(Object*) {
  auto nav = navigationController();
  if (!nav) return;
  auto trace = std::make_shared<ZOVWorkReport_LocusViewController>();
  trace->setStaffId(text::intValue(ESettingManager::manager()->UserInforid()));
  // The trace is for the signed-in user on the chosen day, rounded down as in the statistics
  // request.
  trace->setDate(static_cast<std::int64_t>(std::floor(MDate_)));
  nav->pushViewController(trace, true);
}

void ZOVWorkReport_createViewController::goCustomer_ContentViewController(const nlohmann::json& entry) {
  auto nav = navigationController();
  if (!nav) return;
  auto customer = std::make_shared<ZOVCustomer_ContentViewController>();
  // An entry that is not an object, or has no customerId, passes a null JSON value to legalInt.
  customer->setCustomerId(static_cast<std::int32_t>(
      Utility::legalInt(entry.is_object() && entry.contains("customerId") ? entry["customerId"] : nlohmann::json())));
  customer->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(customer, true);
}

// ---- text and alerts ----

bool ZOVWorkReport_createViewController::textViewShouldChangeTextInRangeReplacementText(TextView& textView, TextRange,
                                                                                        const std::string& text) {
  // Return closes the keyboard; the report's lines come from the summary alone.
  if (text == "\n") {
    textView.resignFirstResponder();
    return false;
  }
  return true;
}

void ZOVWorkReport_createViewController::alertViewDidDismissWithButtonIndex(AlertView& alert, int buttonIndex) {
  BaseViewController::alertViewDidDismissWithButtonIndex(alert, buttonIndex);
  // Any button other than the cancel button counts as confirming.
  const bool confirmed = buttonIndex != alert.cancelButtonIndex();
  switch (alert.tag()) {
    case kDayAlertTag:
      // The panel is added only when it is not already shown and the view has a superview to hold
      // it.
      if (confirmed && datePanel_->tag() != 1) {
        if (auto host = view()->superview()) {
          placeDatePanel(*host);
          datePanel_->setTag(1);
          host->addSubview(datePanel_);
        }
      }
      break;
    case kHintAlertTag:
      if (confirmed) gohistory();
      break;
    default:
      break;
  }
}

// ---- managers ----

std::shared_ptr<ZOVWorkReportManager> ZOVWorkReport_createViewController::reportClient() {
  // Created on first use with this screen as its delegate, and again after dropManagers released
  // it.
  if (!reportManager_) {
    reportManager_ = std::make_shared<ZOVWorkReportManager>();
    reportManager_->setDelegate(weakAs<ManagerDelegate>());
  }
  return reportManager_;
}

void ZOVWorkReport_createViewController::dropManagers() {
  // The delegate is cleared before release so a late reply does not reach the screen; pending
  // uploads are dropped too.
  if (reportManager_) reportManager_->setDelegate({});
  reportManager_.reset();
  media_->dropUploads();
}

void ZOVWorkReport_createViewController::viewWillDisappear(bool animated) {
  // A picker over the screen keeps its uploads and the save under way: the user comes
  // straight back to them.
  if (!presentedViewController()) dropManagers();
  BaseViewController::viewWillDisappear(animated);
}
