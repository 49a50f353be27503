#pragma once
// One task of the tasks screen: a pink card with the day it was given, the state tab at the
// top right (the kind's icon and "末完成" while open, "已完成" once done) and "任务详情" below,
// which unfolds into the task's description. A tap on the tab of an open task completes it
// by its kind; a voice task is held to record.
#include <memory>
#include <string>

#include "Model/CLMessage.h"
#include "Toolkit/Palette.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

// The sizes and colours of the tasks screen and its cards, in points.
namespace TaskLook {
constexpr double kRowHeight = 74;
constexpr platform::Color kListColor = platform::Color::white();
// An unfolded card is its description's height plus this.
constexpr double kUnfoldedExtra = 50;
constexpr double kCardExtra = 45;
constexpr platform::Size kDescriptionBound{290, 2000};
constexpr double kDescriptionFontSize = 16;
constexpr const char* kDescriptionFont = "Verdana";
constexpr platform::Rect kCard{8, 0, 303, 60};
constexpr platform::Color kCardColor = Palette::kCard;
constexpr platform::Color kCardBorder = Palette::kPanelLine;
constexpr double kCardBorderWidth = 1;
constexpr double kCardCornerRadius = 5;
constexpr platform::Rect kTitle{17, 5, 190, 20};
constexpr platform::Rect kStateTab{222, 0, 88, 33};
constexpr platform::Rect kSendFailed{136, 0, 88, 33};
constexpr platform::Rect kTypeIcon{232, 5, 20, 20};
constexpr platform::Rect kStateText{254, 5, 190, 20};
constexpr platform::Rect kHairline{8, 33, 303, 0.5};
constexpr platform::Rect kDetails{17, 40, 290, 20};
constexpr platform::Rect kMoreIcon{290, 40, 10, 10};
constexpr double kHoldToRecord = 0.5;
// The screen: the spinner until the first reply (y from the bottom of the view), and the
// day label that floats over the list.
constexpr double kSpinnerX = 125;
constexpr double kSpinnerFromBottom = 188;
constexpr double kSpinnerSize = 50;
constexpr platform::Rect kDayLabel{5, 0, 0, 23};  // as wide as the screen
constexpr platform::Color kDayLabelColor = Palette::kBarBackground;
// The sheets and the recording indicator.
constexpr platform::Rect kTextSheet{0, 0, 280, 200};
constexpr platform::Rect kListenSheet{0, 0, 220, 80};
constexpr platform::Rect kIndicator{0, 0, 110, 110};
}  // namespace TaskLook

// What a cell asks of its screen.
class ZOVTaskCellDelegate {
 public:
  virtual ~ZOVTaskCellDelegate() = default;
  // A voice task's tab is held down: the recording starts for that task.
  virtual void recordStart(const std::shared_ptr<CLMessage>& record) {}
  // The hold ended: the recording stops and belongs to the task.
  virtual void recordEnd(const std::shared_ptr<CLMessage>& record) {}
  // The hold was taken over by the system: the recording is thrown away.
  virtual void CancelAudio() {}
  virtual void showChoosePictureCamera(const std::shared_ptr<CLMessage>& record) {}
  virtual void showChooseAv(const std::shared_ptr<CLMessage>& record) {}
  virtual void showTextView(const std::shared_ptr<CLMessage>& record) {}
  // Any other kind: a check-in completes it.
  virtual void clcick(const std::shared_ptr<CLMessage>& record) {}
  // A hint for the user.
  virtual void requestFailed(const std::string& text) {}
};

class ZOVTaskCell : public platform::ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "ZOVTaskCell";
  static constexpr int kStateTag = 300;
  static constexpr const char* kVoiceHint = "长按可录音";

  explicit ZOVTaskCell(const std::string& reuseIdentifier = kReuseIdentifier);

  // Lays the cell out for the record, folded or unfolded by isExpanded().
  void setprmProduct(const std::shared_ptr<CLMessage>& record);
  // The height of a description laid out in an unfolded card.
  static double descriptionHeight(const std::string& description);

  // The state tab: a tap, and a hold for voice tasks.
  void action();
  void longPressedOncell(platform::ui::GestureRecognizer& recognizer);

  const std::shared_ptr<CLMessage>& clmessage() const { return clmessage_; }
  bool isExpanded() const { return isExpanded_; }
  void setIsExpanded(bool v) { isExpanded_ = v; }
  std::shared_ptr<ZOVTaskCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ZOVTaskCellDelegate> d) { delegate_ = std::move(d); }

  const std::shared_ptr<platform::ui::View>& frameView() const { return frameView_; }
  const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::ui::Button>& stateView() const { return stateView_; }
  const std::shared_ptr<platform::ui::Label>& senderStateLab() const { return senderStateLab_; }
  const std::shared_ptr<platform::ui::LongPressGestureRecognizer>& longPress() const { return longPress_; }
  const std::shared_ptr<platform::ui::ImageView>& typeImage() const { return typeImage_; }
  const std::shared_ptr<platform::ui::Label>& taskLab() const { return taskLab_; }
  const std::shared_ptr<platform::ui::ImageView>& spareImg() const { return spareImg_; }
  const std::shared_ptr<platform::ui::Label>& contentLab() const { return contentLab_; }
  const std::shared_ptr<platform::ui::ImageView>& iconImage() const { return iconImage_; }

 private:
  void build();

  std::shared_ptr<CLMessage> clmessage_;
  // The task a press on the tab began on, until the press ends.
  std::shared_ptr<CLMessage> pressed_;
  bool isExpanded_ = false;
  std::weak_ptr<ZOVTaskCellDelegate> delegate_;
  std::shared_ptr<platform::ui::View> frameView_;
  std::shared_ptr<platform::ui::Label> titleLabel_;
  std::shared_ptr<platform::ui::Button> stateView_;
  std::shared_ptr<platform::ui::Label> senderStateLab_;
  std::shared_ptr<platform::ui::LongPressGestureRecognizer> longPress_;
  std::shared_ptr<platform::ui::ImageView> typeImage_;
  std::shared_ptr<platform::ui::Label> taskLab_;
  std::shared_ptr<platform::ui::ImageView> spareImg_;
  std::shared_ptr<platform::ui::Label> contentLab_;
  std::shared_ptr<platform::ui::ImageView> iconImage_;
};
