#include "Home/ZOVTaskViewController.h"

#include <algorithm>

#include "Core/CLAccount.h"
#include "Core/ESettingManager.h"
#include "Core/Utility.h"
#include "Toolkit/PullToRefreshControl.h"
#include "platform/foundation/text.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"

using namespace platform;
using namespace platform::ui;

// The answers of one of the screen's two instruction clients. The list client and the send
// client both report failures through the same operations; each gets a relay of its own so
// that a failure is handled as what it failed at: only the list falls back to the cache,
// and only a send closes the sheets.
class ZOVTaskViewController::Replies : public Object, public ChatMessageManagerDelegate {
 public:
  Replies(std::weak_ptr<ZOVTaskViewController> screen, bool list) : screen_(std::move(screen)), list_(list) {}

  void finishGetMessage(const std::vector<std::shared_ptr<CLMessage>>& records) override {
    if (auto s = screen_.lock(); s && list_) s->finishGetMessage(records);
  }
  void finishSendMessage(const std::optional<std::string>& msg, const std::optional<std::string>& msgType,
                         bool isShow) override {
    if (auto s = screen_.lock(); s && !list_) s->finishSendMessage(msg, msgType, isShow);
  }
  void requestFailed(const std::string& text) override { failed(text, std::nullopt); }
  void requestFailed(const std::string& text, std::int32_t errorCode) override { failed(text, errorCode); }
  void loginFailed() override {
    if (auto s = screen_.lock()) s->loginFailed();
  }

 private:
  void failed(const std::string& text, std::optional<std::int32_t> code) {
    auto s = screen_.lock();
    if (!s) return;
    if (list_) s->listFailed(text, code);
    else s->sendFailed(text, code);
  }
  std::weak_ptr<ZOVTaskViewController> screen_;
  bool list_;
};

ZOVTaskViewController::ZOVTaskViewController()
    : voice_(*this, *this, {TaskLook::kIndicator, TaskLook::kListenSheet, kSubmitting}) {
  setTitle(kTitle);
}

// ---- life ----

void ZOVTaskViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto self = weak_from_this();
  setleftBtn("ico_44_back", "ico_44_back_over", [this](Object& sender) { back(&sender); }, self);
  setNavigationTitle(kTitle);
  auto root = view();
  const Rect bounds = root->bounds();

  tableview_ = std::make_shared<TableView>(bounds);
  tableview_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  tableview_->setSeparatorStyle(TableViewSeparatorStyle::None);
  tableview_->setBackgroundColor(TaskLook::kListColor);
  tableview_->setDataSource(weakAs<TableViewDataSource>());
  tableview_->setDelegate(weakAs<TableViewDelegate>());
  root->addSubview(tableview_);

  activityIndicatorView_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
  activityIndicatorView_->setFrame({TaskLook::kSpinnerX, bounds.height() - TaskLook::kSpinnerFromBottom,
                                    TaskLook::kSpinnerSize, TaskLook::kSpinnerSize});
  tableview_->addSubview(activityIndicatorView_);
  activityIndicatorView_->startAnimating();

  listReplies_ = std::make_shared<Replies>(std::static_pointer_cast<ZOVTaskViewController>(shared_from_this()), true);
  sendReplies_ = std::make_shared<Replies>(std::static_pointer_cast<ZOVTaskViewController>(shared_from_this()), false);

  ListPaging::Screen hooks;
  hooks.reloadTable = [this, self] {
    if (self.expired()) return;
    initList();
    tableview_->reloadData();
  };
  hooks.flashScrollIndicators = [this, self] {
    if (!self.expired()) tableview_->flashScrollIndicators();
  };
  ListPaging::Options options;
  // The list call carries no page: page 1 is all there is.
  options.loadsMore = false;
  tasks_ = Tasks::make(
      tableview_,
      [this, self](int, int pageSize, Tasks::Reply reply) {
        if (self.expired()) return;
        listReply_ = std::move(reply);
        if (!manager_) {
          manager_ = std::make_shared<ZOVChatMessageManager>();
          manager_->setDelegate(listReplies_);
        }
        manager_->getInstructionList(ESettingManager::manager()->UserInforid(), pageSize);
      },
      hooks, options);
  paging_ = tasks_;

  Rect day = TaskLook::kDayLabel;
  day.size.width = Device::current().screenSize().width;
  textSection_ = std::make_shared<Label>(day);
  Utility::setTitle16ForUiLabel(*textSection_);
  textSection_->setTextAlignment(TextAlignment::Center);
  textSection_->setBackgroundColor(TaskLook::kDayLabelColor);
  textSection_->setHidden(true);
  root->addSubview(textSection_);

  voice_.takeRecorder();
  show();
}

void ZOVTaskViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Back from the camera or another screen: whoever took the recorder meanwhile gives it
  // back, and the list client answers here again.
  takeDelegates();
}

void ZOVTaskViewController::viewWillDisappear(bool animated) {
  // Only what is still this screen's is let go: the shared recorder may already serve the
  // screen that comes next. A press still recording ends unsent (out of sight nobody
  // would stop it).
  if (manager_ && manager_->delegate() == listReplies_) manager_->setDelegate({});
  voice_.letGoOfRecorder();
  BaseViewController::viewWillDisappear(animated);
}

void ZOVTaskViewController::takeDelegates() {
  if (manager_) manager_->setDelegate(listReplies_);
  voice_.takeRecorder();
}

// ---- list ----

void ZOVTaskViewController::refreshWaiter() {
  if (tasks_) tasks_->refreshWaiter();
}

const std::vector<std::shared_ptr<CLMessage>>& ZOVTaskViewController::messArray() const {
  static const std::vector<std::shared_ptr<CLMessage>> none;
  return tasks_ ? tasks_->messArray() : none;
}

const std::shared_ptr<ListPaging>& ZOVTaskViewController::paging() const { return paging_; }

void ZOVTaskViewController::finishGetMessage(const std::vector<std::shared_ptr<CLMessage>>& records) {
  activityIndicatorView_->stopAnimating();
  if (!records.empty()) TaskDao().insertQalProducts(records, true);
  auto reply = std::move(listReply_);
  listReply_ = nullptr;
  if (reply) reply(records);
}

void ZOVTaskViewController::listFailed(const std::string& text, std::optional<std::int32_t> errorCode) {
  activityIndicatorView_->stopAnimating();
  auto reply = std::move(listReply_);
  listReply_ = nullptr;
  if (errorCode == 3) {
    // No connection: the tasks seen last time, without a word to the user.
    if (!productDao_) productDao_ = std::make_shared<TaskDao>();
    auto cached = productDao_->getQalProduct(text::intValue(CLAccount::curAccount()->uid()));
    if (reply) reply(cached);
    return;
  }
  if (reply) reply(std::nullopt);
  if (errorCode) BaseViewController::requestFailed(text, *errorCode);
  else BaseViewController::requestFailed(text);
}

void ZOVTaskViewController::initList() {
  keyArray_.clear();
  cities_.clear();
  for (const auto& record : messArray()) {
    const std::string day = Utility::timeStringFromFormatWithTI("yyyy-MM-dd", static_cast<double>(record->addTime()));
    if (day.empty()) continue;
    auto& rows = cities_[day];
    if (rows.empty()) keyArray_.push_back(day);
    rows.push_back(record);
  }
  std::sort(keyArray_.begin(), keyArray_.end());
  std::reverse(keyArray_.begin(), keyArray_.end());
}

std::shared_ptr<CLMessage> ZOVTaskViewController::recordAt(IndexPath path) const {
  if (path.section < 0 || path.section >= static_cast<int>(keyArray_.size())) return nullptr;
  const auto& rows = cities_.at(keyArray_[static_cast<std::size_t>(path.section)]);
  if (path.row < 0 || path.row >= static_cast<int>(rows.size())) return nullptr;
  return rows[static_cast<std::size_t>(path.row)];
}

// ---- table ----

int ZOVTaskViewController::numberOfSectionsInTableView(TableView&) { return static_cast<int>(keyArray_.size()); }

int ZOVTaskViewController::tableViewNumberOfRowsInSection(TableView&, int section) {
  if (section < 0 || section >= static_cast<int>(keyArray_.size())) return 0;
  return static_cast<int>(cities_.at(keyArray_[static_cast<std::size_t>(section)]).size());
}

std::optional<double> ZOVTaskViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath path) {
  if (isExpanded_ == path) {
    auto record = recordAt(path);
    if (record && !record->description().empty())
      return ZOVTaskCell::descriptionHeight(record->description()) + TaskLook::kUnfoldedExtra;
  }
  return TaskLook::kRowHeight;
}

std::shared_ptr<TableViewCell> ZOVTaskViewController::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                     IndexPath path) {
  auto cell = std::dynamic_pointer_cast<ZOVTaskCell>(table.dequeueReusableCellWithIdentifier(ZOVTaskCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<ZOVTaskCell>();
  cell->setDelegate(weakAs<ZOVTaskCellDelegate>());
  cell->setIsExpanded(isExpanded_ == path);
  cell->setprmProduct(recordAt(path));
  cell->setSelectionStyle(TableViewCellSelectionStyle::None);
  cell->setAccessoryType(TableViewCellAccessory::None);
  return cell;
}

void ZOVTaskViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) {
  if (isExpanded_ == path) isExpanded_.reset();
  else isExpanded_ = path;
  table.reloadData();
}

void ZOVTaskViewController::scrollViewDidScroll(ScrollView& scrollView) {
  if (tasks_) tasks_->scrollViewDidScroll(scrollView);
  if (scrollView.contentSize().height <= scrollView.frame().height()) return;
  const double y = scrollView.contentOffset().y;
  double n = NavigationBar::kHeight;
  if (auto nav = navigationController()) n = nav->navigationBar()->frame().height();

  const Point under = view()->convertPoint({TaskLook::kDayLabel.x(), 0}, tableview_.get());
  if (auto path = tableview_->indexPathForRowAtPoint(under)) {
    if (recordAt(*path)) textSection_->setText(keyArray_[static_cast<std::size_t>(path->section)]);
  }
  // Back at or past the top, an inset left open above the rows closes. (Opening one as wide
  // as a small pull would make that pull the list's new resting place: let go, the list
  // stayed pulled down.)
  if (y >= 0 && scrollView.contentInset().top != 0) {
    EdgeInsets inset = scrollView.contentInset();
    inset.top = 0;
    scrollView.setContentInset(inset);
  }
  textSection_->setHidden(!(y > lastOffsetY_ && y >= -n));
  lastOffsetY_ = y;
}

void ZOVTaskViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool decelerate) {
  if (tasks_) tasks_->scrollViewDidEndDragging(scrollView);
  decelerating_ = decelerate;
}

void ZOVTaskViewController::scrollViewWillBeginDecelerating(ScrollView&) { decelerating_ = true; }
void ZOVTaskViewController::scrollViewDidEndDecelerating(ScrollView&) { decelerating_ = false; }

// ---- completing tasks ----

std::shared_ptr<ZOVChatMessageManager> ZOVTaskViewController::sendClient() {
  if (!chatMan_) {
    chatMan_ = std::make_shared<ZOVChatMessageManager>();
    chatMan_->setDelegate(sendReplies_);
  }
  return chatMan_;
}

void ZOVTaskViewController::makePicOp() {
  if (picOp_) return;
  picOp_ = PictureOperator::init();
  picOp_->setQulity(1);
  picOp_->setDelegate(weakAs<PictureOperatorDelegate>());
}

void ZOVTaskViewController::markSending(CLMessage& record) {
  record.setStatus(3);
  record.setUserId(text::intValue(ESettingManager::manager()->UserInforid()));
}

void ZOVTaskViewController::submit(const std::shared_ptr<CLMessage>& record, Submit how) {
  markSending(*record);
  if (std::find(sending_.begin(), sending_.end(), record) == sending_.end()) sending_.push_back(record);
  (sendClient().get()->*how)(record);
}

std::vector<std::shared_ptr<CLMessage>> ZOVTaskViewController::takeAnswered() {
  // The send client lets a record go before it reports the answer, so the record answered
  // is the one of ours no longer in flight.
  std::vector<std::shared_ptr<CLMessage>> answered;
  const auto& inFlight = sendClient()->msgingDic();
  std::erase_if(sending_, [&](const std::shared_ptr<CLMessage>& r) {
    const bool gone = !inFlight.count(r->mid());
    if (gone) answered.push_back(r);
    return gone;
  });
  return answered;
}

void ZOVTaskViewController::showChoosePictureCamera(const std::shared_ptr<CLMessage>& record) {
  pickFor(record, false);
}

void ZOVTaskViewController::showChooseAv(const std::shared_ptr<CLMessage>& record) { pickFor(record, true); }

void ZOVTaskViewController::pickFor(const std::shared_ptr<CLMessage>& record, bool movie) {
  makePicOp();
  sendClient();
  // The task tapped is the one completed, also after a pick that was cancelled.
  curMessage_ = record;
  picOp_->setPid(record->mid());
  if (movie) picOp_->showAvPicker(true);
  else picOp_->showImagePicker(true);
}

void ZOVTaskViewController::imageReady() { submitPicked(false); }

void ZOVTaskViewController::videoReady() { submitPicked(true); }

void ZOVTaskViewController::submitPicked(bool movie) {
  if (!curMessage_) return;
  showLoadingViewWithText(kSubmitting);
  submit(curMessage_, movie ? &ZOVChatMessageManager::submitMediaMsg : &ZOVChatMessageManager::submitPictureMsg);
  curMessage_.reset();
}

void ZOVTaskViewController::showTextView(const std::shared_ptr<CLMessage>& record) {
  if (!textView_) {
    textView_ = E_TextView::initWithFrame(TaskLook::kTextSheet);
    textView_->setDelegate(weakAs<E_TextViewDelegate>());
  }
  textView_->show();
  curMessage_ = record;
}

void ZOVTaskViewController::sendTextMessage(const std::string& text) {
  if (!curMessage_) return;
  showLoadingViewWithText(kSubmitting);
  curMessage_->setTextString(text);
  submit(curMessage_, &ZOVChatMessageManager::submitTextMessage);
}

void ZOVTaskViewController::clcick(const std::shared_ptr<CLMessage>& record) {
  const auto location = ESettingManager::manager()->lastestLocation();
  auto textOf = [&](const char* key) { return Utility::legalString(location.value(key, nlohmann::json())); };
  // The store keeps the coordinates as texts.
  auto number = [&](const char* key) { return text::doubleValue(textOf(key)); };
  record->setLatitude(static_cast<float>(number("latitudeValue")));
  record->setLongitude(static_cast<float>(number("longitudeValue")));
  record->setCountry(textOf("country"));
  record->setProvince(textOf("province"));
  record->setCity(textOf("city"));
  submit(record, &ZOVChatMessageManager::submitLocationMessage);
}

void ZOVTaskViewController::requestFailed(const std::string& text) { BaseViewController::requestFailed(text); }

// ---- voice ----

void ZOVTaskViewController::recordStart(const std::shared_ptr<CLMessage>& record) {
  if (voice_.recording()) return;
  // The task held is the pending one from the start, so the 60 s stop keeps it.
  curMessage_ = record;
  voice_.recordStart();
}

void ZOVTaskViewController::recordEnd(const std::shared_ptr<CLMessage>& record) {
  // Before the recorder stops, since a recording too short to send forgets the task.
  if (record && voice_.recording()) curMessage_ = record;
  voice_.recordEnd();
}

void ZOVTaskViewController::CancelAudio() { voice_.CancelAudio(); }

std::shared_ptr<CLMessage> ZOVTaskViewController::voiceRecord() {
  auto client = sendClient();
  if (!curMessage_) curMessage_ = client->newAudioMessage();
  return curMessage_;
}

void ZOVTaskViewController::sendVoice(const std::shared_ptr<CLMessage>& record) {
  submit(record, &ZOVChatMessageManager::submitAudioMsg);
}

void ZOVTaskViewController::voiceDropped() { curMessage_.reset(); }

// ---- the send client's answers ----

void ZOVTaskViewController::finishSendMessage(const std::optional<std::string>& msg,
                                              const std::optional<std::string>& msgType, bool) {
  takeAnswered();
  hidePopView();
  curMessage_.reset();
  tableview_->reloadData();
  BaseViewController::requestFailed(msg.value_or(""), 0);
  if (auto d = delegate()) d->finishSendMessage(msg, msgType, false);
}

void ZOVTaskViewController::sendFailed(const std::string& text, std::optional<std::int32_t> errorCode) {
  // The task was not completed: it shows open again and its tab works, instead of turning
  // "已完成" with the next reload.
  const auto failed = takeAnswered();
  for (const auto& record : failed) record->setStatus(0);
  if (!failed.empty()) tableview_->reloadData();
  if (errorCode == 7) {
    hidePopView();
  } else {
    // Refused: the sheet stays with its text so that it can be sent again, once the text's
    // own send is over (another task's refusal says nothing about it).
    hideLoadingView();
    if (textView_ && curMessage_ && std::find(failed.begin(), failed.end(), curMessage_) != failed.end())
      textView_->sendDidFail();
  }
  if (errorCode) BaseViewController::requestFailed(text, *errorCode);
  else BaseViewController::requestFailed(text);
}

void ZOVTaskViewController::hidePopView() {
  if (textView_) {
    textView_->dismiss();
    textView_.reset();
  }
  voice_.hidePopUps();
  hideLoadingView();
}
