#pragma once
// One visit in a customer's visit list: the writer's avatar, name and time, a reply button,
// the text, the photos as a grid, the voice note as a bubble that plays on touch, and the
// replies: "%d条回复" under a closed row, the replies themselves and "隐藏回复" under an
// open one. The cell makes its views once and lays them out again for every visit; its
// height is what the visit needs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Customers/ZOVCustomer_trace.h"
#include "platform/ui/table_view.h"

class AudioView;
class PhotoView;
class customer_imageView;
namespace platform::ui {
class Button;
class Label;
}  // namespace platform::ui

// What a row asks of the list that shows it.
class ZOVCustomer_traceCellDelegate {
 public:
  virtual ~ZOVCustomer_traceCellDelegate() = default;
  // The replies button: open (true) or close the row `cellIndex`.
  virtual void openCell(bool open, int cellIndex) {}
  // The reply button: the user wants to reply to this visit.
  virtual void replyTrace(const std::shared_ptr<ZOVCustomer_trace>& trace) {}
};

class ZOVCustomer_traceCell : public platform::ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "ZOVCustomer_traceCell";
  static constexpr const char* kReplyCaption = "回复";
  static constexpr const char* kRepliesFormat = "%d条回复";
  static constexpr const char* kHideReplies = "隐藏回复";

  ZOVCustomer_traceCell(platform::ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  static std::shared_ptr<ZOVCustomer_traceCell> initWithStyle(platform::ui::TableViewCellStyle style,
                                                              const std::string& reuseIdentifier);

  // Shows `trace` as row `index`, open or closed; the cell's height becomes the row's.
  void setInfo(const std::shared_ptr<ZOVCustomer_trace>& trace, bool isOpen, int index);

  const std::shared_ptr<ZOVCustomer_trace>& trace() const { return trace_; }
  bool isOpen() const { return isOpen_; }
  int index() const { return index_; }
  std::shared_ptr<ZOVCustomer_traceCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ZOVCustomer_traceCellDelegate> d) { delegate_ = std::move(d); }
  // Nothing reads it.
  std::int32_t cellIndex = 0;

  // ---- Actions
  void openCell(platform::Object* sender = nullptr);
  void replyAction(platform::Object* sender = nullptr);
  // The voice bubble's button: plays the voice note, or stops it when it plays.
  void bkAction();
  // A second target of the reply button; it does nothing.
  void subCateBtnAction(platform::Object* sender = nullptr) {}

  // ---- Parts (null until the first setInfo)
  const std::shared_ptr<PhotoView>& avatarView() const { return avatarView_; }
  const std::shared_ptr<platform::ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<platform::ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<platform::ui::Button>& replyButton() const { return replyButton_; }
  const std::shared_ptr<platform::ui::Label>& replyCaption() const { return replyCaption_; }
  const std::shared_ptr<platform::ui::Label>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<customer_imageView>& imageGrid() const { return imageGrid_; }
  const std::shared_ptr<AudioView>& voiceBubble() const { return voiceBubble_; }
  const std::shared_ptr<platform::ui::Button>& voiceButton() const { return voiceButton_; }
  const std::shared_ptr<platform::ui::View>& repliesBlock() const { return repliesBlock_; }
  const std::vector<std::shared_ptr<platform::ui::Label>>& replyLabels() const { return replyLabels_; }
  const std::shared_ptr<platform::ui::Button>& repliesButton() const { return repliesButton_; }

 private:
  void build();
  double layOutVoice(double u);
  double layOutReplies(double u);

  std::shared_ptr<ZOVCustomer_trace> trace_;
  bool isOpen_ = false;
  int index_ = 0;
  std::weak_ptr<ZOVCustomer_traceCellDelegate> delegate_;

  std::shared_ptr<PhotoView> avatarView_;
  std::shared_ptr<platform::ui::Label> nameLabel_;
  std::shared_ptr<platform::ui::Label> timeLabel_;
  std::shared_ptr<platform::ui::Button> replyButton_;
  std::shared_ptr<platform::ui::Label> replyCaption_;
  std::shared_ptr<platform::ui::Label> contentLabel_;
  std::shared_ptr<customer_imageView> imageGrid_;
  std::shared_ptr<AudioView> voiceBubble_;
  std::shared_ptr<platform::ui::Button> voiceButton_;
  std::shared_ptr<platform::ui::View> repliesBlock_;
  std::vector<std::shared_ptr<platform::ui::Label>> replyLabels_;
  std::shared_ptr<platform::ui::Button> repliesButton_;
};
