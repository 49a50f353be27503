/*
 * Shows one customer: a header with the name, contacts with call buttons, the sales stage and
 * three tabs (visits, attachments, followers), each tab a list made on first use and stacked in
 * one scrolling root, with a bottom bar that follows the scroll. The record comes either
 * ready-made or by id from the customer client, whose answer builds the screen; initTitleUI
 * rebuilds the whole header from the record after every local change (new follower, new
 * attachment, stage). The bottom button acts by bottomTag_: on the attachments tab it starts an
 * upload, otherwise it opens the visit form. On disappearing the clients are dropped and their
 * answers no longer reach the screen; on appearing again after a save the record is fetched anew
 * and copied into the same object.
 */
#include "Customers/ZOVCustomer_ContentViewController.h"

#include "Core/Utility.h"
#include "Customers/ZOVCustomer_addController.h"
#include "Customers/ZOVShareResource_detailViewController.h"
#include "platform/foundation/text.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/services/telephone.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

using namespace platform;
using namespace platform::ui;
namespace L = CustomerDetailLook;

ZOVCustomer_ContentViewController::ZOVCustomer_ContentViewController() { setTitle(kTitle); }

// The bar starts observing in viewWillAppear; removing here as well covers a screen released while
// the bar still observes.
ZOVCustomer_ContentViewController::~ZOVCustomer_ContentViewController() {
  if (commentBar_) commentBar_->removeObserver();
}

void ZOVCustomer_ContentViewController::loadView() {
  // The root scrolls, so that a list can take the room of the header's lower part.
  root_ = std::make_shared<ScrollView>(Device::current().applicationFrame());
  root_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  root_->setShowsVerticalScrollIndicator(false);
  setView(root_);
}

void ZOVCustomer_ContentViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto self = weak_from_this();
  setleftBtn(L::kBackImage, L::kBackImageOver, [this](Object& sender) { back(&sender); }, self);
  // The form edits a record: without one the button stays, and does nothing.
  setrightBtn(L::kEditImage, L::kEditImageOver, [this](Object&) { openForm(); }, self);
  setNavigationTitle(kTitle);
  // Precondition: a customer or a positive id must be set before loading; with neither, only the
  // failure shows and no frame is built, so every later method that checks customer_ or titleView_
  // returns early.
  if (!customer_ && customerId_ < 1) {
    requestFailed(kBadParameters, 0);
    return;
  }
  // The frame must exist before showCustomer, which fills titleView_ and infoView_.
  buildFrame();
  if (customer_) {
    showCustomer();
  } else {
    // The loading view stays until finishGeCustomerDetail hides it and builds the header.
    showLoadingViewWithText(kLoading);
    customerClient()->getCustomerDetail(customerId_);
  }
}

void ZOVCustomer_ContentViewController::buildFrame() {
  const Size s = Device::current().screenSize();
  root_->setDelegate(weakAs<ScrollViewDelegate>());
  // The content ends exactly at the bottom of listFrame (kInfoHeight plus screen height less bars
  // and title), so the root scrolls just far enough to bring a whole tab list into view.
  root_->setContentSize({s.width, L::kInfoHeight + (s.height - L::kBarsHeight) - L::kTitleHeight});

  // The picture lies at the back; the title and info strips are clear and sit over it.
  headerPicture_ = std::make_shared<ImageView>(Rect{0, 0, s.width, L::kHeaderPictureHeight});
  headerPicture_->setImage(Image::named(L::kHeaderImage));
  root_->addSubview(headerPicture_);
  titleView_ = std::make_shared<View>(Rect{0, 0, s.width, L::kTitleStripHeight});
  titleView_->setBackgroundColor(Color::clear());
  root_->addSubview(titleView_);
  infoView_ = std::make_shared<View>(Rect{0, L::kInfoStripTop, s.width, L::kInfoStripHeight});
  infoView_->setBackgroundColor(Color::clear());
  root_->addSubview(infoView_);

  // The bottom bar must exist before any list is placed, since placeInRoot inserts lists below it.
  buildBottomBar();
  std::weak_ptr<ZOVCustomer_ContentViewController> weak =
      std::static_pointer_cast<ZOVCustomer_ContentViewController>(shared_from_this());
  // A stored reply: the visits start again from page 1 with the sales records shown.
  commentBar_ = ReportCommentBar::make(std::static_pointer_cast<BaseViewController>(shared_from_this()), 0,
                                       CommentBarKind::visit(), [weak] {
                                         // The bar is owned by this screen, so the closure holds
                                         // it weakly and does nothing once the screen is gone.
                                         auto self = weak.lock();
                                         if (!self) return;
                                         self->hideLoadingView();
                                         // Makes the visit list only if it is missing, then show()
                                         // loads it again.
                                         self->initcustomer_traceView();
                                         self->traceView_->show();
                                         self->initTitleUI();
                                         self->showTag(kTraceTab);
                                       });
  commentBar_->install();
  // Once an upload completes, the count goes up locally and the header is rebuilt instead of
  // fetching the record.
  upload_ = ShareResourceUpload::make(std::static_pointer_cast<BaseViewController>(shared_from_this()), [weak] {
    auto self = weak.lock();
    if (!self || !self->customer_) return;
    if (self->attachmentView_) self->attachmentView_->show();
    self->customer_->attachmentNum += 1;
    self->initTitleUI();
  });
}

void ZOVCustomer_ContentViewController::buildBottomBar() {
  const Size s = Device::current().screenSize();
  // Placed kBottomBarRise above the screen's bottom; scrollViewDidScroll adds the root's offset so
  // it keeps this place on screen.
  bottomBar_ = std::make_shared<View>(Rect{0, s.height - L::kBottomBarRise, s.width, L::kBottomBarHeight});
  auto background = std::make_shared<ImageView>(Rect{0, 0, s.width, L::kBottomBarHeight});
  background->setImage(Image::named(L::kBottomBarImage));
  bottomBar_->addSubview(background);
  bottomButton_ = addButton(bottomBar_, {L::kBottomButton.x(), L::kBottomButton.y(), s.width, L::kBottomButton.height()},
                            [this] { showWriteView(); });
  bottomButton_->setTitleColor(L::kBottomButtonColor, ControlState::Normal);
  bottomButton_->titleLabel()->setFont(Font::systemFont(L::kBottomButtonFontSize));
  // Tag 0 at start: showWriteView treats it like the visits tab, so the button opens the visit
  // form.
  setBottomButton(kAddTrace, 0);
  root_->addSubview(bottomBar_);
}

void ZOVCustomer_ContentViewController::setBottomButton(const char* title, int tag) {
  // bottomTag_ is what showWriteView reads; the button's own tag only mirrors it.
  bottomTag_ = tag;
  bottomButton_->setTag(tag);
  bottomButton_->setTitle(title, ControlState::Normal);
}

std::shared_ptr<Button> ZOVCustomer_ContentViewController::addButton(const std::shared_ptr<View>& parent,
                                                                   const Rect& frame, std::function<void()> action) {
  // Every tap target of the screen comes from here: clear, added to parent, its action run on
  // touch-up inside.
  auto button = std::make_shared<Button>(frame);
  button->setBackgroundColor(Color::clear());
  button->addTarget(
      weak_from_this(), [action = std::move(action)](Control&) { action(); }, ControlEvent::TouchUpInside);
  parent->addSubview(button);
  return button;
}

void ZOVCustomer_ContentViewController::showCustomer() {
  initTitleUI();
  // At opening the visits show, the bottom button without a tab of its own.
  initcustomer_traceView();
  setBottomButton(kAddTrace, 0);
}

void ZOVCustomer_ContentViewController::initcustomer_traceView() {
  // One visit list at most; it is made from here by opening, by the comment bar's callback and by
  // showTag.
  if (traceView_ || !customer_) return;
  traceView_ = std::make_shared<customer_traceView>(listFrame());
  traceView_->setDelegate(weakAs<customer_traceViewDelegate>());
  traceView_->setCustomerId(customer_->customerID);
  traceView_->show();
  // Above the header views but under the bottom bar, which stays on top.
  placeInRoot(traceView_, false);
}

// ---- header ----

void ZOVCustomer_ContentViewController::initTitleUI() {
  // Before buildFrame or without a record there is nothing to fill.
  if (!customer_ || !titleView_) return;
  // The subview lists are copied first, since removing a view changes the list being walked.
  for (const auto& v : std::vector<std::shared_ptr<View>>(titleView_->subviews())) v->removeFromSuperview();
  for (const auto& v : std::vector<std::shared_ptr<View>>(infoView_->subviews())) v->removeFromSuperview();
  // Cleared so that callButton(index) matches the rows about to be built, not those of an older
  // record.
  callButtons_.clear();

  nameLabel_ = std::make_shared<Label>(L::kNameLabel);
  nameLabel_->setBackgroundColor(Color::clear());
  nameLabel_->setTextColor(L::kNameColor);
  nameLabel_->setFont(Font::boldSystemFont(L::kNameFontSize));
  nameLabel_->setText(customer_->name);
  titleView_->addSubview(nameLabel_);
  titleTapArea_ = addButton(titleView_, L::kTitleTapArea, [this] { openForm(); });

  // Dropped first, so a record whose contacts became empty shows no stale strip.
  contactsStrip_.reset();
  const auto& contacts = customer_->customerContactEntityList;
  // A contact list that is not an array, or is empty, gives no strip at all.
  if (contacts.is_array() && !contacts.empty()) {
    contactsStrip_ = std::make_shared<ScrollView>(L::kContactsStrip);
    contactsStrip_->setBackgroundColor(Color::clear());
    // One row per contact: three contacts make the content three row heights tall, and the strip
    // scrolls if that exceeds its frame.
    contactsStrip_->setContentSize({L::kContactsStrip.width(), L::kContactRowHeight * static_cast<double>(contacts.size())});
    for (std::size_t i = 0; i < contacts.size(); ++i) {
      const auto& c = contacts[i];
      const double top = L::kContactRowHeight * static_cast<double>(i);
      auto label = std::make_shared<Label>(L::kContactLabel.offsetBy(0, top));
      Utility::set6a_15ForUiLabel(*label);
      label->setBackgroundColor(Color::clear());
      label->setText(Utility::legalString(Utility::valueForKey(c, "name")) + " " +
                     Utility::legalString(Utility::valueForKey(c, "telephone")));
      contactsStrip_->addSubview(label);
      // The tag is kCallTagBase plus the row; callContact subtracts it again, so the second
      // contact's button gives index 1.
      const int tag = L::kCallTagBase + static_cast<int>(i);
      auto call = addButton(contactsStrip_, L::kCallButton.offsetBy(0, top), [this, tag] { callContact(tag); });
      call->setImage(Image::named(L::kCallImage), ControlState::Normal);
      call->setTag(tag);
      callButtons_.push_back(call);
    }
    infoView_->addSubview(contactsStrip_);
    contactsStrip_->flashScrollIndicators();
  }

  stageLabel_ = std::make_shared<Label>(L::kStageLabel);
  Utility::set6a_15ForUiLabel(*stageLabel_);
  stageLabel_->setBackgroundColor(Color::clear());
  infoView_->addSubview(stageLabel_);
  // Needs stageLabel_ made just above, or it returns without setting text.
  initCustomerStat();

  const Rect tabs[] = {L::kTraceTab, L::kAttachmentTab, L::kFollowerTab};
  for (int i = 0; i < 3; ++i) {
    // Tabs are numbered 1 to 3 in the order of the rects; tabButton and counter read them back at
    // tab - 1.
    const int tab = i + 1;
    tabButtons_[i] = addButton(infoView_, tabs[i], [this, tab] { showTag(tab); });
    tabButtons_[i]->setTag(tab);
  }
  stageButton_ = addButton(infoView_, L::kStageButton, [this] { selectType(); });

  // Counters hold the value at build time, which is why each local count change is followed by
  // initTitleUI.
  counters_[0] = addCounter(L::kTraceCounter, customer_->traceNum);
  counters_[1] = addCounter(L::kAttachmentCounter, customer_->attachmentNum);
  counters_[2] = addCounter(L::kFollowerCounter, customer_->followerNum);
}

std::shared_ptr<Label> ZOVCustomer_ContentViewController::addCounter(const Rect& frame, std::int32_t value) {
  auto label = std::make_shared<Label>(frame);
  Utility::set6a_15ForUiLabel(*label);
  label->setBackgroundColor(Color::clear());
  label->setTextAlignment(TextAlignment::Center);
  label->setText(text::formatInt(value));
  infoView_->addSubview(label);
  return label;
}

void ZOVCustomer_ContentViewController::initCustomerStat() {
  if (!customer_ || !stageLabel_) return;
  // An unknown stage leaves the label as it was.
  const std::string name = CustomPicker::stageName(customer_->status);
  if (!name.empty()) stageLabel_->setText(name);
}

std::shared_ptr<Button> ZOVCustomer_ContentViewController::tabButton(int tab) const {
  // Tabs outside 1 to 3 give null.
  return tab >= 1 && tab <= 3 ? tabButtons_[tab - 1] : nullptr;
}

std::shared_ptr<Label> ZOVCustomer_ContentViewController::counter(int tab) const {
  return tab >= 1 && tab <= 3 ? counters_[tab - 1] : nullptr;
}

std::shared_ptr<Button> ZOVCustomer_ContentViewController::callButton(int index) const {
  // Zero-based over the rows built by the last initTitleUI; out of range gives null.
  return index >= 0 && index < static_cast<int>(callButtons_.size()) ? callButtons_[static_cast<std::size_t>(index)]
                                                                      : nullptr;
}

// ---- tabs ----

Rect ZOVCustomer_ContentViewController::listFrame() const {
  const Size s = Device::current().screenSize();
  // Every tab list shares this frame: below the header (kInfoHeight down) and as tall as the
  // screen less the title and bars.
  return {0, L::kInfoHeight, s.width, s.height - L::kTitleHeight - L::kBarsHeight};
}

void ZOVCustomer_ContentViewController::placeInRoot(const std::shared_ptr<View>& list, bool behindAll) {
  // Index 0 puts the list beneath every other view of the root, header picture included; otherwise
  // it lies just under the bottom bar.
  if (behindAll) root_->insertSubview(list, 0);
  else root_->insertSubviewBelow(list, bottomBar_);
}

void ZOVCustomer_ContentViewController::showTag(int tab) {
  if (!customer_ || !root_) return;
  // Every list is hidden first, so exactly the chosen one shows.
  currentTab_ = tab;
  if (attachmentView_) attachmentView_->setHidden(true);
  if (pepoleView_) pepoleView_->setHidden(true);
  if (traceView_) traceView_->setHidden(true);
  if (tab == kAttachmentTab) {
    // Made and loaded only on first opening; later openings just unhide it.
    if (!attachmentView_) {
      attachmentView_ = std::make_shared<customer_ResourceView>(listFrame());
      attachmentView_->setCustomerId(customer_->customerID);
      attachmentView_->setDelegate(weakAs<customer_ResourceViewDelegate>());
      placeInRoot(attachmentView_, true);
      attachmentView_->show();
    }
    // From now on the bottom button starts an upload.
    setBottomButton(kAddAttachment, kAttachmentTab);
    attachmentView_->setHidden(false);
    return;
  }
  // Visits and followers both leave the bottom button adding a visit.
  setBottomButton(kAddTrace, kTraceTab);
  if (tab == kTraceTab) {
    initcustomer_traceView();
    traceView_->setHidden(false);
    return;
  }
  // Any tab other than attachments or visits, out-of-range numbers included, shows the follower
  // grid.
  if (!pepoleView_) {
    pepoleView_ = std::make_shared<customer_followerView>(listFrame());
    pepoleView_->setFollowerViewdelegate(weakAs<customer_followerViewDelegate>());
    pepoleView_->setCustomerId(customer_->customerID);
    placeInRoot(pepoleView_, false);  // it asks for its followers once placed
  }
  pepoleView_->setHidden(false);
}

// ---- actions ----

void ZOVCustomer_ContentViewController::showWriteView() {
  if (!customer_) return;
  // Decided by bottomTag_, the last tab shown, not by currentTab_.
  if (bottomTag_ == kAttachmentTab) {
    showChoosePictureMenu();
    return;
  }
  // One form is kept and reused; only its customer and frame are set again each time.
  if (!writeInfoView_) writeInfoView_ = customer_writeInfoView::init();
  writeInfoView_->setCustomerId(customer_->customerID);
  // Over the visible part of the root, however far it has scrolled.
  writeInfoView_->setFrame(L::kWriteInfoFrame.offsetBy(0, root_->contentOffset().y));
  writeInfoView_->setDelegate(std::static_pointer_cast<BaseViewController>(shared_from_this()));
  writeInfoView_->show();
}

void ZOVCustomer_ContentViewController::replyTrace(const std::shared_ptr<ZOVCustomer_trace>& trace) {
  if (!trace || !commentBar_ || !customer_) return;
  // The id is set before replying, so the stored reply belongs to this visit.
  commentBar_->setRefId(trace->traceID);
  // %@ in kReplyFormat becomes the visit's author name.
  commentBar_->replyComment(text::replaceAll(kReplyFormat, "%@", trace->userName));
}

void ZOVCustomer_ContentViewController::showChoosePictureMenu() {
  if (!customer_ || !upload_) return;
  upload_->begin(customer_->customerID);
}

void ZOVCustomer_ContentViewController::callContact(int tag) {
  if (!customer_) return;
  const auto& contacts = customer_->customerContactEntityList;
  // Undoes the tag offset of initTitleUI; any tag outside the contact rows is ignored below.
  const int index = tag - L::kCallTagBase;
  if (!contacts.is_array() || index < 0 || index >= static_cast<int>(contacts.size())) return;
  // Kept for the alert's answer, which arrives later.
  callIndex_ = static_cast<std::size_t>(index);
  const std::string number = Utility::legalString(Utility::valueForKey(contacts[*callIndex_], "telephone"));
  auto alert = std::make_shared<AlertView>(text::replaceAll(kCallQuestion, "%@", number), "",
                                           weakAs<AlertViewDelegate>(), kCancel, std::vector<std::string>{kConfirm});
  // The tag tells this alert apart in the dismiss handler, which also serves every other alert.
  alert->setTag(kCallAlertTag);
  alert->show();
}

void ZOVCustomer_ContentViewController::alertViewDidDismissWithButtonIndex(AlertView& alert, int buttonIndex) {
  BaseViewController::alertViewDidDismissWithButtonIndex(alert, buttonIndex);
  // Only button index 1, the one other button after Cancel (Confirm), calls.
  if (alert.tag() != kCallAlertTag || buttonIndex != 1 || !callIndex_ || !customer_) return;
  // Read again: the header may have been rebuilt from a newer record meanwhile.
  const auto& contacts = customer_->customerContactEntityList;
  if (!contacts.is_array() || *callIndex_ >= contacts.size()) return;
  // The telephone service makes the "tel:" address, only of what is plainly a number.
  services::Telephone::shared().call(Utility::legalString(Utility::valueForKey(contacts[*callIndex_], "telephone")));
}

void ZOVCustomer_ContentViewController::selectType() {
  if (!customer_) return;
  // A new sheet each time; the picker is kept and set again.
  stageSheet_ = BaseActionSheet::initWithHeight(static_cast<float>(L::kStageSheetHeight), kStageSheetTitle, kCancel,
                                                kDone);
  if (!stagePicker_) stagePicker_ = CustomPicker::initWithFrame(L::kStagePicker);
  stagePicker_->setDataCallBack(weakAs<HsPickerListener>());
  // The picker opens at the current stage.
  stagePicker_->setDefaultValue(customer_->status);
  stagePicker_->setpickerType(CustomPicker::kCustomerStage);
  stageSheet_->addSubview(stagePicker_);
  stageSheet_->setSheetDelegate(weakAs<HSSheetResponseDelegate>());
  stageSheet_->showInView(Application::sharedApplication().keyWindow());
}

// Only the last picked entry is kept; onSheetDone reads its "value".
void ZOVCustomer_ContentViewController::onSelectResponse(const nlohmann::json& entry, int) { curDic_ = entry; }

void ZOVCustomer_ContentViewController::onSheetDone() {
  if (!customer_) return;
  const auto stage = static_cast<std::int32_t>(Utility::legalInt(Utility::valueForKey(curDic_, "value")));
  // Choosing the stage the record already has sends nothing.
  if (stage == customer_->status) return;
  // Kept until the answer, because the record changes only once the server accepts.
  pendingStage_ = stage;
  customerClient()->updateCustomerStats(stage, customer_->customerID);
}

void ZOVCustomer_ContentViewController::finishupdateCustomerStats(const std::string& text) {
  // The server's text is shown through the failure path with code 0.
  requestFailed(text, 0);
  // pendingStage_ is empty if dropManagers ran meanwhile; then the record stays as it was.
  if (!customer_ || !pendingStage_) return;
  customer_->status = *pendingStage_;
  pendingStage_.reset();
  initCustomerStat();
  // The opening screen is told to redisplay, so its list shows the new stage.
  if (auto opener = delegate()) opener->setIsNeedDisplay(true);
}

void ZOVCustomer_ContentViewController::openForm() {
  if (!customer_) return;
  auto form = std::make_shared<ZOVCustomer_addController>();
  form->setCustomer(customer_);
  form->setIsShow(false);
  // pushScreen clears isNeedDisplay before pushing, so viewDidAppear refetches on return only if
  // the flag was set again meanwhile.
  form->setDelegate(std::static_pointer_cast<BaseViewController>(shared_from_this()));
  pushScreen(form);
}

void ZOVCustomer_ContentViewController::selectFollowerViewController() {
  if (!customer_) return;
  auto picker = std::make_shared<ZOVCustomer_StaffViewController>();
  picker->setCurCustomer(customer_);
  picker->setDelegate(weakAs<SelectStaffDelegate>());
  pushScreen(picker);
}

void ZOVCustomer_ContentViewController::selectStaffCallBack(const std::string&, std::int32_t staffId) {
  // The name is not used; ids of zero or below add nobody.
  if (staffId <= 0 || !customer_) return;
  showLoadingViewWithText(kAddingFollower);
  ZOVCustomer_follower follower;
  follower.userId = staffId;
  follower.customerId = customer_->customerID;
  traceClient()->createFollower(follower);
}

void ZOVCustomer_ContentViewController::finishCreateFollower(const std::shared_ptr<ZOVCustomer_follower>& follower) {
  hideLoadingView();
  if (!customer_) return;
  // Counted locally, then the header is rebuilt to show it.
  customer_->followerNum += 1;
  initTitleUI();
  if (!pepoleView_) return;
  // An answer that names no follower still added one: the grid asks for the list again
  // rather than show a blank tile.
  if (follower) pepoleView_->finishGetList({follower});
  else pepoleView_->reloadFollowers();
}

void ZOVCustomer_ContentViewController::pushScreen(const std::shared_ptr<BaseViewController>& screen) {
  auto nav = navigationController();
  // Without a navigation controller nothing is pushed and the flag stays as it was.
  if (!nav) return;
  setIsNeedDisplay(false);
  screen->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(screen, true);
}

// ---- the fetch ----

void ZOVCustomer_ContentViewController::finishGeCustomerDetail(const std::shared_ptr<ZOVCustomer>& fetched) {
  hideLoadingView();
  if (!fetched) return;
  // A refetch copies into the existing object, so holders of the same pointer see the new values.
  if (customer_) {
    refetching_ = false;
    takeFetched(*fetched);
    initTitleUI();
    return;
  }
  customer_ = fetched;
  showCustomer();
}

void ZOVCustomer_ContentViewController::takeFetched(const ZOVCustomer& fetched) {
  // Copying the record would overwrite rowSelected; it is taken first and put back.
  const bool selected = customer_->rowSelected;
  *customer_ = fetched;
  customer_->rowSelected = selected;
}

std::shared_ptr<ZOVCustomerManager> ZOVCustomer_ContentViewController::customerClient() {
  // Made on first use; after dropManagers the next call makes a fresh one.
  if (!customerManager_) {
    customerManager_ = std::make_shared<ZOVCustomerManager>();
    customerManager_->setDelegate(weakAs<ManagerDelegate>());
  }
  return customerManager_;
}

std::shared_ptr<ZOVCustomer_traceManager> ZOVCustomer_ContentViewController::traceClient() {
  if (!traceManager_) {
    traceManager_ = std::make_shared<ZOVCustomer_traceManager>();
    traceManager_->setDelegate(weakAs<ManagerDelegate>());
  }
  return traceManager_;
}

void ZOVCustomer_ContentViewController::dropManagers() {
  // Delegates are cleared before release, so a client still alive elsewhere no longer answers this
  // screen.
  if (customerManager_) customerManager_->setDelegate({});
  customerManager_.reset();
  if (traceManager_) traceManager_->setDelegate({});
  traceManager_.reset();
  // A stage answer can no longer arrive, so the pending stage is dropped with it.
  pendingStage_.reset();
  refetching_ = false;
  if (upload_) upload_->dropClient();
  if (commentBar_) commentBar_->dropClient();
}

// ---- the attachments list ----

void ZOVCustomer_ContentViewController::goResourecContent(const std::shared_ptr<ZOVShareResource>& resource) {
  curShareResource_ = resource;
  if (!resource) return;
  auto detail = std::make_shared<ZOVShareResource_detailViewController>();
  detail->setShareResource(resource);
  pushScreen(detail);
}

void ZOVCustomer_ContentViewController::lookContent(const std::shared_ptr<ZOVShareResource>& resource) {
  curShareResource_ = resource;
  // With no resource, or a preview that cannot be shown, the user is asked to download first.
  if (!resource || !customer_ResourceView::presentPreview(shared_from_this(), *resource)) requestFailed(kDownloadFirst);
}

// ---- scrolling ----

void ZOVCustomer_ContentViewController::scrollViewTitle() {
  // Scrolls the root up by kScrolledUp, animated.
  if (root_) root_->setContentOffset({0, L::kScrolledUp}, true);
}

void ZOVCustomer_ContentViewController::scrollViewTop() {
  if (root_) root_->setContentOffset({0, 0}, true);
}

void ZOVCustomer_ContentViewController::scrollViewDidScroll(ScrollView& scrollView) {
  // Only the root's own scrolling moves the bars; other scroll views reporting here are ignored.
  if (&scrollView != root_.get() || !bottomBar_) return;
  const Size s = Device::current().screenSize();
  const double top = scrollView.contentOffset().y;
  // Offset plus the fixed place: scrolled 100 down, the bar's top is 100 + screen height -
  // kBottomBarRise, the same spot on screen.
  bottomBar_->setFrame({0, top + s.height - L::kBottomBarRise, s.width, L::kBottomBarHeight});
  if (writeInfoView_ && writeInfoView_->superview() == root_) writeInfoView_->placeDimming();
  // The comment bar sits above the keyboard's height when it shows, else at zero.
  if (commentBar_) commentBar_->placeBar(Keyboard::shared().isVisible() ? Keyboard::shared().frame().height() : 0);
}

// ---- appearing ----

void ZOVCustomer_ContentViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Disabled in viewWillDisappear; turned back on here.
  if (root_) root_->setScrollEnabled(true);
  // Cleared in viewWillDisappear, so the visit list reports to this screen only while it shows.
  if (traceView_) traceView_->setDelegate(weakAs<customer_traceViewDelegate>());
  if (commentBar_) commentBar_->addObserver();
}

void ZOVCustomer_ContentViewController::viewDidAppear(bool animated) {
  // The form saved the record: show what it wrote, then what the server made of it (a new
  // contact's id, the counters); a failed fetch leaves the saved values.
  const bool saved = isNeedDisplay() && customer_;
  BaseViewController::viewDidAppear(animated);
  if (!saved) return;
  initTitleUI();
  // Cleared by the answer or by dropManagers.
  refetching_ = true;
  // customerClient makes a new client here, since dropManagers released the old one on
  // disappearing.
  customerClient()->getCustomerDetail(customer_->customerID);
}

void ZOVCustomer_ContentViewController::viewWillDisappear(bool animated) {
  // The bar is shown again for the next screen.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
  if (commentBar_) commentBar_->removeObserver();
  if (root_) root_->setScrollEnabled(false);
  if (traceView_) traceView_->setDelegate({});
  // Requests still running are dropped; a stage change awaiting its answer is not applied.
  dropManagers();
  BaseViewController::viewWillDisappear(animated);
}

void ZOVCustomer_ContentViewController::viewDidDisappear(bool animated) {
  // Removed once more, as viewWillDisappear also did.
  if (commentBar_) commentBar_->removeObserver();
  BaseViewController::viewDidDisappear(animated);
}
