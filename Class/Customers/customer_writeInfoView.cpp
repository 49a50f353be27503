/*
 * Builds and runs a popup for writing a sales visit: a title strip with a close button, a text
 * view, the last known address, library, camera and voice buttons, and a save button. show places
 * a dimming control and the popup over the delegate screen's view, fades in, and after a delay
 * adds the photo strip and voice chip. Photos and voice go through media_, which calls back for
 * the strip and chip. Saving builds a ZOVCustomer_trace from the text, last location and media and
 * sends it through a trace manager. Success clears the form, updates the customer detail and
 * closes after a pause.
 */
#include "Customers/customer_writeInfoView.h"

#include "Core/ESettingManager.h"
#include "Core/Utility.h"
#include "Customers/CustomerVisitsLook.h"
#include "Customers/customer_traceView.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/text.h"
#include "platform/ui/device.h"

using namespace platform;
using namespace platform::ui;
namespace Look = SalesRecordEntryLook;

namespace {

// A value of the last known position ("addressValue", "longitudeValue", ...), empty when
// there is none.
std::string lastLocation(const char* key) {
  // Returns empty when the stored location is not a JSON object or lacks the key; otherwise it
  // returns the value through Utility::legalString.
  const auto location = ESettingManager::manager()->lastestLocation();
  return location.is_object() && location.contains(key) ? Utility::legalString(location[key]) : std::string();
}

}  // namespace

// The constructor needs the construction key, so views are made here. The media host and build's
// button targets take weak references to the view, so they run after make_shared has given it
// shared ownership.
std::shared_ptr<customer_writeInfoView> customer_writeInfoView::init() {
  auto view = std::make_shared<customer_writeInfoView>(platform::ConstructionKey<customer_writeInfoView>{}, Look::kFrame);
  // Media picture ids use the "smallImg" prefix, the same one customer_imageView gives its
  // thumbnails.
  view->media_ = std::make_shared<MediaAttachments>(view->weakAs<MediaAttachmentsHost>(), "smallImg");
  view->build();
  return view;
}

customer_writeInfoView::customer_writeInfoView(platform::ConstructionKey<customer_writeInfoView>, const Rect& frame) : View(frame) {}

customer_writeInfoView::~customer_writeInfoView() {
  // Nothing that outlives the popup calls back into it.
  if (traceManager_) traceManager_->setDelegate({});
  // The photo strip's delegate is cleared too, so it cannot call back after the popup is freed.
  if (photoView_) photoView_->setDelegate({});
}

void customer_writeInfoView::build() {
  // build runs only once: after the title label exists, later calls, including the one from show,
  // return at once.
  if (titleName_) return;
  const auto self = weak_from_this();
  setBackgroundColor(Look::kBackground);
  const double width = frame().width();

  titleName_ = std::make_shared<Label>(Rect{0, 0, width, Look::kTitleHeight});
  titleName_->setFont(Font::systemFont(Look::kTitleFontSize));
  titleName_->setTextColor(Look::kTitleColor);
  titleName_->setBackgroundColor(Look::kTitleStripColor);
  titleName_->setTextAlignment(TextAlignment::Center);
  titleName_->setText(kTitle);
  addSubview(titleName_);
  closeButton_ = std::make_shared<Button>(Rect{width - Look::kCloseWidth, 0, Look::kCloseWidth, Look::kTitleHeight});
  // Pads the close picture equally top and bottom, which centres it in the title strip's height.
  const double vertical = (Look::kTitleHeight - Look::kClosePictureHeight) / 2;
  closeButton_->setImage(Image::named("colseBtu"), ControlState::Normal);
  closeButton_->setImageEdgeInsets({vertical, Look::kCloseSideInset, vertical, Look::kCloseSideInset});
  closeButton_->addTarget(self, [this](Control& sender) { dismiss(&sender); }, ControlEvent::TouchUpInside);
  addSubview(closeButton_);

  contentTextView_ = std::make_shared<TextView>(Look::kTextView);
  contentTextView_->setFont(Font::named("Verdana", Look::kTextFontSize));
  contentTextView_->setTextColor(Look::kTextColor);
  contentTextView_->setDelegate(weakAs<TextViewDelegate>());
  addSubview(contentTextView_);

  addressLab_ = std::make_shared<Label>(Look::kAddressLabel);
  addressLab_->setBackgroundColor(Color::clear());
  addSubview(addressLab_);

  auto hairline = std::make_shared<View>(Look::kButtonsHairline);
  hairline->setBackgroundColor(Look::kHairlineColor);
  addSubview(hairline);
  // Each button's tag tells sendPic which source was tapped, and taggedButton finds the button
  // again by it.
  addButton(Look::kLibraryButton, "report_library", kLibraryTag);
  addButton(Look::kCameraButton, "report_camera", kCameraTag);
  addButton(Look::kVoiceButton, "report_voice", kVoiceTag);
  saveButton_ = std::make_shared<Button>(Look::kSaveButton);
  saveButton_->setBackgroundColor(Look::kSaveColor);
  saveButton_->setCornerRadius(Look::kSaveCornerRadius);
  saveButton_->setTitle(kSaveTitle, ControlState::Normal);
  saveButton_->setTitleColor(Color::white(), ControlState::Normal);
  saveButton_->addTarget(self, [this](Control& sender) { saveAction(&sender); }, ControlEvent::TouchUpInside);
  addSubview(saveButton_);
}

void customer_writeInfoView::addButton(const Rect& frame, const std::string& image, int tag) {
  auto button = std::make_shared<Button>(frame);
  button->setImage(Image::named(image), ControlState::Normal);
  button->setImage(Image::named(image + "_over"), ControlState::Highlighted);
  button->setTag(tag);
  // Every tagged button goes to sendPic, which hands its tag to media_.
  button->addTarget(weak_from_this(), [this](Control& sender) { sendPic(sender); }, ControlEvent::TouchUpInside);
  addSubview(button);
  taggedButtons_.push_back(button);
}

std::shared_ptr<Button> customer_writeInfoView::taggedButton(int tag) const {
  // Returns the first button with the tag, or null when none has it.
  for (const auto& b : taggedButtons_)
    if (b->tag() == tag) return b;
  return nullptr;
}

std::shared_ptr<customer_writeInfoViewDelegate> customer_writeInfoView::detail() const {
  // Null when there is no delegate or it is not a customer_writeInfoViewDelegate; the detail
  // updates after a save are then skipped.
  return std::dynamic_pointer_cast<customer_writeInfoViewDelegate>(delegate());
}

// ---- showing and closing ----

void customer_writeInfoView::show() {
  // Builds if needed; without a delegate screen nothing is shown.
  build();
  auto screen = delegate();
  if (!screen) return;
  contentTextView_->setPlaceholder(kPlaceholder);
  // The dimming control is made once, covers the screen bounds, and closes the popup when tapped.
  if (!controlForDismiss_) {
    controlForDismiss_ = std::make_shared<Control>(Device::current().screenBounds());
    controlForDismiss_->setBackgroundColor(Look::kDimming);
    controlForDismiss_->addTarget(weak_from_this(), [this](Control& sender) { touchForDismissSelf(&sender); },
                                  ControlEvent::TouchUpInside);
  }
  auto host = screen->view();
  // The dimming goes in first and the popup after, so the popup sits above it; placeDimming then
  // adjusts both for a scrolled host.
  host->addSubview(controlForDismiss_);
  host->addSubview(sharedAs<customer_writeInfoView>());
  placeDimming();
  Utility::seta1_10ForUiLabel(*addressLab_);
  addressLab_->setText(lastLocation("addressValue"));
  // Starts fully transparent and fades to opaque over kFadeDuration.
  setAlpha(0);
  View::animate(Look::kFadeDuration, [this] { setAlpha(1); });
  // The photo strip and voice chip come after kPartsDelay; the weak reference drops the call if
  // the popup is already freed.
  MainLoop::main().after(Look::kPartsDelay, weak_from_this(), [this] { initUI(); });
}

void customer_writeInfoView::placeDimming() {
  if (!controlForDismiss_) return;
  auto host = controlForDismiss_->superview();
  if (!host) return;
  // A scrolled host shows its content from its bounds' origin: the dimming covers what is
  // seen, the bars at the foot of the visible area included, and stays just under the popup.
  controlForDismiss_->setFrame(Device::current().screenBounds().offsetBy(0, host->bounds().y()));
  host->bringSubviewToFront(controlForDismiss_);
  // The popup is raised only when it shares the host, which keeps it above the dimming.
  if (superview() == host) host->bringSubviewToFront(sharedAs<customer_writeInfoView>());
}

void customer_writeInfoView::initUI() {
  // Each part is made only once, whether initUI runs from the delayed call or earlier from
  // mediaStrip or mediaVoiceChip.
  if (!photoView_) {
    photoView_ = ZOVPhotoList::initUid(1);
    photoView_->setFrame(Look::kPhotoStrip);
    photoView_->setBackgroundColor(Color::clear());
    photoView_->setDelegate(weakAs<showChoosePictureMenuDelegate>());
    photoView_->setEditing(true);
    addSubview(photoView_);
  }
  if (!demoAUDIOView_) {
    demoAUDIOView_ = std::make_shared<View>(Look::kVoiceChip);
    auto chipImage = std::make_shared<ImageView>(Look::kVoiceChipImage);
    chipImage->setImage(Image::named("audioPlay3"));
    demoAUDIOView_->addSubview(chipImage);
    voiceChipDelete_ = std::make_shared<Button>(Look::kVoiceChipDelete);
    voiceChipDelete_->setBackgroundImage(Image::named("deleteBtu"), ControlState::Normal);
    voiceChipDelete_->addTarget(weak_from_this(), [this](Control& sender) { deleteAudio(&sender); },
                                ControlEvent::TouchUpInside);
    demoAUDIOView_->addSubview(voiceChipDelete_);
    // A voice note sent before the chip was made shows at once.
    demoAUDIOView_->setHidden(voiceIndex().empty());
    addSubview(demoAUDIOView_);
  }
}

void customer_writeInfoView::dismiss(Object*) {
  // media_ drops its picture operator and the keyboard closes before the fade begins.
  media_->dropPictureOperator();
  endEditing(true);
  const auto self = weak_from_this();
  View::animate(Look::kFadeDuration, [this] { setAlpha(0); },
                [this, self](bool) {
                  if (self.expired()) return;
                  if (controlForDismiss_) controlForDismiss_->removeFromSuperview();
                  removeFromSuperview();
                });
}

// A tap on the dimming closes the popup the same way the close button does.
void customer_writeInfoView::touchForDismissSelf(Object* sender) { dismiss(sender); }

// ---- photos ----

void customer_writeInfoView::sendPic(View& sender) { media_->sendPic(sender.tag(), *this); }

// Only source 2 passes true to pickPhoto; the strip's add tile passes 1, so it passes false.
void customer_writeInfoView::showChoosePictureMenu(int source) { media_->pickPhoto(source == 2); }

// The strip's add tile picks from the library, as the library button does.
bool customer_writeInfoView::showChoosePictureMenu() {
  showChoosePictureMenu(1);
  return true;
}

void customer_writeInfoView::deleteImage(int index) { media_->deleteImage(index); }

std::shared_ptr<ZOVPhotoList> customer_writeInfoView::mediaStrip() {
  // initUI runs first, so media_ gets the strip even before the delayed call has run.
  initUI();
  return photoView_;
}

std::shared_ptr<View> customer_writeInfoView::mediaVoiceChip() {
  initUI();
  // As with the strip, the chip exists before this returns.
  return demoAUDIOView_;
}

// Deleting the voice note is left to media_.
void customer_writeInfoView::deleteAudio(Object*) { media_->askDeleteVoice(); }

// ---- text ----

bool customer_writeInfoView::textViewShouldChangeTextInRangeReplacementText(TextView& textView, TextRange,
                                                                            const std::string& text) {
  // Return closes the keyboard: a sales record is one paragraph.
  if (text == "\n") {
    textView.resignFirstResponder();
    // Returning false keeps the newline out of the text.
    return false;
  }
  return true;
}

// ---- saving ----

void customer_writeInfoView::saveAction(Object*) {
  const std::string text = contentTextView_->text();
  // Text failing the "(.)+" check shows an alert and returns before any loading view or request.
  if (!Utility::verifyString(text, "(.)+")) {
    std::make_shared<AlertView>(kEmptyText, "", std::weak_ptr<AlertViewDelegate>{}, "确定")->show();
    return;
  }
  if (auto screen = delegate()) screen->showLoadingViewWithText(kSaving);
  endEditing(true);
  // A save that failed stays listed with its client: a re-login would send it again beside
  // this one, and the customer would get the visit twice.
  if (traceManager_ && !traceManager_->minionsArray().empty()) {
    traceManager_->setDelegate({});
    traceManager_.reset();
  }
  // A fresh manager reports to this popup; its answers come to finishCreateCustomertrace or to the
  // forwarders below.
  if (!traceManager_) {
    traceManager_ = std::make_shared<ZOVCustomer_traceManager>();
    traceManager_->setDelegate(weakAs<ManagerDelegate>());
  }
  ZOVCustomer_trace trace;
  trace.content = text;
  trace.customerId = customerId_;
  // Address and coordinates come from the last known position at the moment of saving. With none
  // stored, the strings passed to doubleValue are empty.
  trace.address = lastLocation("addressValue");
  trace.longitude = text::doubleValue(lastLocation("longitudeValue"));
  trace.latitude = text::doubleValue(lastLocation("latitudeValue"));
  // Both lists are sent as empty JSON arrays.
  trace.personalTraces = nlohmann::json::array();
  trace.auditPeople = nlohmann::json::array();
  // Image ids and the voice index come from the attached media.
  trace.imageIndex = media_->ImgStrList();
  trace.voiceIndex = voiceIndex();
  traceManager_->createCustomertrace(trace);
}

void customer_writeInfoView::finishCreateCustomertrace(const std::string& text) {
  // The server's text reaches the screen through requestFailed with code 0.
  if (auto screen = delegate()) screen->requestFailed(text, 0);
  // Clearing the text and media means a reopened popup starts empty.
  contentTextView_->setText("");
  media_->clear();
  if (auto d = detail()) {
    // With a detail present, the customer's visit count rises by one, the title is redrawn, the
    // visit list reloads from page 1 and tab 1 is shown.
    if (const auto& customer = d->customer()) customer->traceNum += 1;
    d->initTitleUI();
    if (const auto& visits = d->traceView()) visits->show();
    d->showTag(1);
  }
  // Closes after kCloseAfterSave, or not at all if the popup is already freed.
  MainLoop::main().after(Look::kCloseAfterSave, weak_from_this(), [this] { dismiss(); });
}

// ---- the detail presents ----

void customer_writeInfoView::finishGetNSString(const std::string& text) {
  // These forward the trace manager's messages to the delegate screen; without a screen they are
  // dropped.
  if (auto screen = delegate()) screen->finishGetNSString(text);
}

void customer_writeInfoView::requestFailed(const std::string& text) {
  if (auto screen = delegate()) screen->requestFailed(text);
}

void customer_writeInfoView::requestFailed(const std::string& text, std::int32_t errorCode) {
  if (auto screen = delegate()) screen->requestFailed(text, errorCode);
}

void customer_writeInfoView::loginFailed() {
  if (auto screen = delegate()) screen->loginFailed();
}

