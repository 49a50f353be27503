#pragma once
// One entry of a trace's timeline: left of the spine the customer the entry is bound to
// (or the button that binds it) and "发送失败" for an entry that never went out, on the
// spine its time and the icon of its kind, right of the spine a bubble with its content,
// the location button and the address. Touches on the bubble open what the entry holds: a
// picture full screen, a video in the player, a check-in on the pop-up map, a voice played.
//
// A touch opens at most once: the finger going down opens, while dragging over the bubble
// only highlights it (the drag events come many times a touch).
#include <memory>
#include <string>
#include <vector>

#include "Home/AudioView.h"
#include "Home/SubMessageView.h"
#include "Model/CLMessage.h"
#include "Toolkit/Palette.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/color.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

class PhotoView;

// The sizes and colours of a timeline row, in points; x from the row's left edge.
namespace LocusLook {
// Left of the spine: the binding button, and once bound the customer's name on its tag.
constexpr platform::Rect kBindingButton{8, 4, 29, 29};
constexpr platform::Rect kBindingTag{8, 33, 89, 20};
constexpr platform::Rect kBindingName{10, 40, 89, 11};
constexpr platform::Rect kSendFailed{8, 30, 57, 18};
constexpr double kSendFailedFontSize = 13;
constexpr platform::Color kSendFailedColor = Palette::kFailed;
// The time on its dark tab just left of the spine, and the kind's icon on the spine.
constexpr platform::Rect kTimeTab{53, 10, 45, 18};
constexpr platform::Rect kTime{55, 13, 45, 12};
constexpr double kTimeFontSize = 13;
constexpr platform::Color kTimeColor = platform::Color::white();
constexpr platform::Rect kKindIcon{108, 8, 16, 16};
// The bubble's background starts here and is this wide; it ends 30 points above the row's
// end, where the location line sits.
constexpr double kBackgroundX = 133;
constexpr double kBackgroundWidth = 170;
constexpr double kBackgroundBottomGap = 30;
// The content is laid out in this width; a narrower content makes the background hug it:
// background width = content width + kBackgroundHug (170 - (153 - 12)).
constexpr double kBubbleWidth = 153;
constexpr double kBackgroundHug = kBackgroundWidth - (kBubbleWidth - 12);
// Where the content starts: inside the background for text, pictures and videos, loose
// beside the spine for voice and check-ins (which have no background).
constexpr platform::Point kFramedBubble{142, 10};
constexpr platform::Point kLooseBubble{125, 2};
// The background picture stretches only this part of itself (fractions of its size).
constexpr double kStretchX = 0.4, kStretchY = 0.6, kStretchW = 0.1, kStretchH = 0.1;
// The location line: the pin at the left end of a wide button, the address beside it.
constexpr double kLocationFromBottom = 23;
constexpr platform::Rect kLocationButton{133, 0, 200, 20};  // y = row height - 23
constexpr platform::EdgeInsets kLocationIconInsets{5, 0, 5, 190};
constexpr double kAddressFromBottom = 25;
constexpr platform::Rect kAddress{148, 0, 200, 20};  // y = row height - 25
constexpr double kAddressFontSize = 9;
constexpr platform::Color kAddressColor = platform::Color::white();
// Inside the bubble: every part 8 points down, 12 in from the left; a picture part is
// centred once an earlier part was wider than it.
constexpr double kPartY = 8;
constexpr double kPartX = 12;
constexpr double kPictureSide = 100;
// Mentions in a text: blue at rest, white while pressed.
constexpr platform::Color kMentionColor = platform::Color::hex(0x2f6fd6);
constexpr platform::Color kMentionPressedColor = platform::Color::white();
constexpr const char* kFont = "Verdana";
}  // namespace LocusLook

// What a row asks of its trace screen; every operation may be left out.
class ChatMessageCellDelegate {
 public:
  virtual ~ChatMessageCellDelegate() = default;
  virtual void bindCompany(const std::shared_ptr<CLMessage>& entry) {}
  virtual void showBigMapWithLatitudeWithLongitude(double latitude, double longitude) {}
  virtual void imageTapped(const std::shared_ptr<SubMessage>& picture) {}
  virtual void goVAViewController(const std::string& address) {}
  virtual void firstResponderNow() {}
};

// The bubble's touches, reported by its invisible touch areas.
class MessageViewDelegate {
 public:
  virtual ~MessageViewDelegate() = default;
  // A finger went down on a part: highlight and open.
  virtual void bkAction() = 0;
  // The finger is dragged over a part: highlight only.
  virtual void bkActionHighlight() = 0;
  virtual void bkActionCancel() = 0;
  virtual void bkActionTap() = 0;
};

// One text part drawn with its rich-text layout; its mentions are buttons, made once per
// part (not on every draw).
class TextMessageView : public SubMessageView {
 public:
  using SubMessageView::SubMessageView;

  const std::shared_ptr<TextMessage>& textMess() const { return textMess_; }
  void setTextMessage(const std::shared_ptr<TextMessage>& part);
  int messType() const { return 0; }
  const std::vector<std::shared_ptr<platform::ui::Button>>& mentionButtons() const { return mentionButtons_; }

  void draw(platform::Painter& painter, const platform::Rect& rect) override;

 private:
  void makeMentionButtons();

  std::shared_ptr<TextMessage> textMess_;
  std::vector<std::shared_ptr<platform::ui::Button>> mentionButtons_;
};

// The bubble's content: the entry's parts laid out one under another's top, each with an
// invisible touch area over it.
class MessageView : public platform::ui::View {
 public:
  using View::View;

  const std::shared_ptr<CLMessage>& curMessage() const { return curMessage_; }
  void setMessage(const std::shared_ptr<CLMessage>& entry);
  // The voice part shows whether it plays.
  void updateView();

  std::shared_ptr<MessageViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<MessageViewDelegate> d) { delegate_ = std::move(d); }
  const platform::Size& cSize() const { return cSize_; }
  bool frameChanged() const { return frameChanged_; }
  int cellIndex() const { return cellIndex_; }
  void setCellIndex(int i) { cellIndex_ = i; }
  bool isInfo() const { return isInfo_; }
  void setIsInfo(bool v) { isInfo_ = v; }
  const std::shared_ptr<AudioView>& audioView() const { return audioView_; }
  // The part views and their touch areas, in order.
  const std::vector<std::shared_ptr<platform::ui::View>>& partViews() const { return partViews_; }
  const std::vector<std::shared_ptr<platform::ui::Button>>& touchAreas() const { return touchAreas_; }

 private:
  std::shared_ptr<platform::ui::View> viewForPart(const CLMessage& entry, const std::shared_ptr<SubMessage>& part);
  void addTouchArea(const platform::Rect& frame);

  std::shared_ptr<CLMessage> curMessage_;
  std::weak_ptr<MessageViewDelegate> delegate_;
  platform::Size cSize_;
  bool frameChanged_ = false;
  int cellIndex_ = 0;
  bool isInfo_ = false;
  std::shared_ptr<AudioView> audioView_;
  std::vector<std::shared_ptr<platform::ui::View>> partViews_;
  std::vector<std::shared_ptr<platform::ui::Button>> touchAreas_;
};

class LocusCell : public platform::ui::TableViewCell, public MessageViewDelegate {
 public:
  static constexpr const char* kReuseIdentifier = "LocusCell";
  static constexpr const char* kSendFailedText = "发送失败";

  explicit LocusCell(const std::string& reuseIdentifier = kReuseIdentifier);

  void setMessage(const std::shared_ptr<CLMessage>& entry);
  const std::shared_ptr<CLMessage>& curMessage() const { return curMessage_; }
  std::shared_ptr<ChatMessageCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ChatMessageCellDelegate> d) { delegate_ = std::move(d); }
  int cellIndex() const { return cellIndex_; }
  void setCellIndex(int i) { cellIndex_ = i; }

  // The binding button and the location button.
  void bindCompany();
  void showMap();
  void bkAction() override;
  void bkActionHighlight() override;
  void bkActionCancel() override;
  void bkActionTap() override;

  // The images of the bubble's background for the entry's kind.
  const std::string& normalImgName() const { return normalImgName_; }
  const std::string& hlImgName() const { return hlImgName_; }
  // The kind's icon, background state and content origin (for the row's kind).
  struct KindLook {
    const char* icon;
    bool framed;  // the bubble's background shows
    int state;    // 0 text bubble, 2 voice, 4 video
  };
  static KindLook lookForType(const std::string& type);
  // The images of a background state: touched, at rest.
  static std::pair<std::string, std::string> imagesForState(int state);

  const std::shared_ptr<platform::ui::Button>& BindingBtu() const { return BindingBtu_; }
  const std::shared_ptr<platform::ui::ImageView>& bindingbg() const { return bindingbg_; }
  const std::shared_ptr<platform::ui::Label>& bindingLabel() const { return bindingLabel_; }
  const std::shared_ptr<platform::ui::Label>& senderStateLab() const { return senderStateLab_; }
  const std::shared_ptr<platform::ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<platform::ui::ImageView>& infoImg() const { return infoImg_; }
  const std::shared_ptr<platform::ui::ImageView>& cellBackground() const { return cellBackground_; }
  const std::shared_ptr<MessageView>& messageView() const { return messageView_; }
  const std::shared_ptr<platform::ui::Button>& locButton() const { return locButton_; }
  const std::shared_ptr<platform::ui::Label>& addressLabel() const { return addressLabel_; }
  // The image the bubble's background shows now (empty: the first plain one).
  const std::string& backgroundShown() const { return backgroundShown_; }

 private:
  void build();
  void showBackground(const std::string& name);

  std::shared_ptr<CLMessage> curMessage_;
  std::weak_ptr<ChatMessageCellDelegate> delegate_;
  int cellIndex_ = 0;
  std::string normalImgName_, hlImgName_, backgroundShown_;
  std::shared_ptr<platform::ui::Button> BindingBtu_;
  std::shared_ptr<platform::ui::ImageView> bindingbg_;
  std::shared_ptr<platform::ui::Label> bindingLabel_;
  std::shared_ptr<platform::ui::Label> senderStateLab_;
  std::shared_ptr<platform::ui::ImageView> timebg_;
  std::shared_ptr<platform::ui::Label> timeLabel_;
  std::shared_ptr<platform::ui::ImageView> infoImg_;
  std::shared_ptr<platform::ui::ImageView> cellBackground_;
  std::shared_ptr<MessageView> messageView_;
  std::shared_ptr<platform::ui::Button> locButton_;
  std::shared_ptr<platform::ui::Label> addressLabel_;
};
