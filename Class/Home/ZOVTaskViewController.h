#pragma once
// The tasks screen ("任务管理"): the tasks the server has for the signed-in person, grouped
// by day, newest day first. A task is completed by sending what it asks for: a picture, a
// video, a voice recording, a text or (any other kind) a check-in with the last position.
// Each list received is kept in the instruction cache, which is shown instead when the
// server cannot be reached. The list call carries no page, so there is one page only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Home/E_TextView.h"
#include "Home/VoiceRecording.h"
#include "Home/ZOVChatMessageManager.h"
#include "Home/ZOVTaskCell.h"
#include "Model/BaseDao/TaskDao.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/ListPaging.h"
#include "Toolkit/PictureOperator.h"
#include "platform/foundation/main_loop.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

// The home hears of every completed task, as of any sent instruction (same operation, so
// one override on the home serves both).
class TaskViewControllerDelegate {
 public:
  virtual ~TaskViewControllerDelegate() = default;
  virtual void finishSendMessage(const std::optional<std::string>& msg, const std::optional<std::string>& msgType,
                                 bool isShow) = 0;
};

class ZOVTaskViewController : public BaseViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate,
                              public ZOVTaskCellDelegate,
                              public VoiceRecordingOwner,
                              public E_TextViewDelegate {
 public:
  static constexpr const char* kTitle = "任务管理";
  static constexpr const char* kSubmitting = "提交中..";
  static constexpr const char* kTooShort = VoiceRecording::kTooShortText;
  static constexpr double kRecordLimit = VoiceRecording::kRecordLimit;
  static constexpr double kShortestRecording = VoiceRecording::kShortestRecording;

  ZOVTaskViewController();

  std::shared_ptr<TaskViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TaskViewControllerDelegate> d) { delegate_ = std::move(d); }

  // ---- Life
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void show() { refreshWaiter(); }

  // ---- List
  // Asks for the person's tasks (page 1).
  void refreshWaiter();
  // The tasks received, or read from the cache when the server could not be reached.
  void finishGetMessage(const std::vector<std::shared_ptr<CLMessage>>& records);
  // Groups the tasks by day: keyArray newest day first, cities the tasks of each day.
  void initList();

  // ---- Table
  int numberOfSectionsInTableView(platform::ui::TableView& table) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView& table,
                                                         platform::ui::IndexPath path) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath path) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool decelerate) override;
  void scrollViewWillBeginDecelerating(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

  // ---- Completing tasks (the cells)
  void recordStart(const std::shared_ptr<CLMessage>& record) override;
  void recordEnd(const std::shared_ptr<CLMessage>& record) override;
  void CancelAudio() override;
  void showChoosePictureCamera(const std::shared_ptr<CLMessage>& record) override;
  void showChooseAv(const std::shared_ptr<CLMessage>& record) override;
  void showTextView(const std::shared_ptr<CLMessage>& record) override;
  void clcick(const std::shared_ptr<CLMessage>& record) override;
  // The cells' and the text sheet's hints, and the failures of the picture operator: the
  // base presentation.
  using BaseViewController::requestFailed;
  void requestFailed(const std::string& text) override;

  // The picture operator and the text sheet. The recorder's and the listen-or-send sheet's
  // operations (`didStartRecord`, `didFinishRecord`, `didFinishPlay`, `seePlayAudioMsg`,
  // `submitAudioMsg`), `enterAudioRecordMode` and the accessors `audioView`,
  // `audioAnimationView` and `duration` come from VoiceRecordingOwner, which hands them to
  // the shared recording flow.
  void imageReady() override;
  void videoReady() override;
  void sendTextMessage(const std::string& text) override;
  // The flow's questions: the voice goes out as the task pressed (a new instruction when
  // none is pending), through the send client; a thrown-away recording leaves no task
  // pending.
  std::shared_ptr<CLMessage> voiceRecord() override;
  void sendVoice(const std::shared_ptr<CLMessage>& record) override;
  void voiceDropped() override;

  // ---- The send client's answers
  void finishSendMessage(const std::optional<std::string>& msg, const std::optional<std::string>& msgType,
                         bool isShow);
  // A send that failed: in transport (code 7) or refused by the server.
  void sendFailed(const std::string& text, std::optional<std::int32_t> errorCode);
  // Closes the sheets and the indicator and hides the loading overlay.
  void hidePopView();

  // ---- Accessors
  const std::vector<std::shared_ptr<CLMessage>>& messArray() const;
  const std::shared_ptr<CLMessage>& curMessage() const { return curMessage_; }
  const std::shared_ptr<platform::ui::TableView>& tableview() const { return tableview_; }
  const std::vector<std::string>& keyArray() const { return keyArray_; }
  const std::map<std::string, std::vector<std::shared_ptr<CLMessage>>>& cities() const { return cities_; }
  const std::optional<platform::ui::IndexPath>& isExpanded() const { return isExpanded_; }
  const std::shared_ptr<platform::ui::Label>& textSection() const { return textSection_; }
  const std::shared_ptr<platform::ui::ActivityIndicatorView>& activityIndicatorView() const {
    return activityIndicatorView_;
  }
  const std::shared_ptr<ListPaging>& paging() const;
  const std::shared_ptr<ZOVChatMessageManager>& manager() const { return manager_; }
  const std::shared_ptr<ZOVChatMessageManager>& chatMan() const { return chatMan_; }
  const std::shared_ptr<PictureOperator>& picOp() const { return picOp_; }
  const std::shared_ptr<E_TextView>& textView() const { return textView_; }

 private:
  class Replies;
  using Tasks = PagedList<std::shared_ptr<CLMessage>>;

  void listFailed(const std::string& text, std::optional<std::int32_t> errorCode);
  std::shared_ptr<ZOVChatMessageManager> sendClient();
  void makePicOp();
  // The camera for a picture or a movie for the task; its file is sent once ready.
  void pickFor(const std::shared_ptr<CLMessage>& record, bool movie);
  void submitPicked(bool movie);
  // Hands a record to the send client, remembering it until its send is answered.
  using Submit = void (ZOVChatMessageManager::*)(const std::shared_ptr<CLMessage>&);
  void submit(const std::shared_ptr<CLMessage>& record, Submit how);
  // The records whose send has just been answered (taken off the remembered ones).
  std::vector<std::shared_ptr<CLMessage>> takeAnswered();
  // The record made ready for sending by the signed-in person.
  static void markSending(CLMessage& record);
  std::shared_ptr<CLMessage> recordAt(platform::ui::IndexPath path) const;
  // Sets the delegates of the list client and of the recorder to this screen again.
  void takeDelegates();

  std::weak_ptr<TaskViewControllerDelegate> delegate_;
  std::shared_ptr<platform::ui::TableView> tableview_;
  std::shared_ptr<Tasks> tasks_;
  std::shared_ptr<ListPaging> paging_;
  Tasks::Reply listReply_;
  std::shared_ptr<Replies> listReplies_, sendReplies_;
  std::shared_ptr<ZOVChatMessageManager> manager_;
  std::shared_ptr<ZOVChatMessageManager> chatMan_;
  std::vector<std::shared_ptr<CLMessage>> sending_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> activityIndicatorView_;
  std::vector<std::string> keyArray_;
  std::map<std::string, std::vector<std::shared_ptr<CLMessage>>> cities_;
  std::optional<platform::ui::IndexPath> isExpanded_;
  double lastOffsetY_ = 0;
  bool decelerating_ = false;
  std::shared_ptr<platform::ui::Label> textSection_;
  std::shared_ptr<PictureOperator> picOp_;
  std::shared_ptr<CLMessage> curMessage_;
  std::shared_ptr<E_TextView> textView_;
  std::shared_ptr<TaskDao> productDao_;
  VoiceRecording voice_;
};
