/*
 * Draws one visit row whose views are made once, on the first setInfo, and then laid out again for
 * every visit it shows. setInfo places the parts top down with a running y offset u. The offset
 * starts at the text top and passes through the text, the photo grid, layOutVoice and
 * layOutReplies. Each step returns the y below its part, and the final u becomes the cell's
 * height. Taps on the replies and reply buttons go to the weak delegate, and the list decides what
 * happens next.
 */
#include "Customers/ZOVCustomer_traceCell.h"

#include <algorithm>

#include "Core/Utility.h"
#include "Customers/CustomerVisitsLook.h"
#include "Customers/customer_imageView.h"
#include "Home/AudioView.h"
#include "Home/ZOVComment.h"
#include "Model/PhotoObj.h"
#include "Model/SubMessage.h"
#include "Toolkit/PhotoView.h"
#include "platform/foundation/text.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

using namespace platform;
using namespace platform::ui;
namespace Look = VisitListLook;

namespace {

// The height `text` takes in `label` at the text width, never more than the cap.
double textHeight(const Label& label, const std::string& text) {
  // A text longer than the cap is cut, because the label is given exactly this height.
  return std::min(label.font().measure(text, Look::kTextWidth, LineBreakMode::WordWrap).height, Look::kTextMaxHeight);
}

std::shared_ptr<Label> clearLabel(const Rect& frame) {
  auto label = std::make_shared<Label>(frame);
  label->setBackgroundColor(Color::clear());
  return label;
}

std::shared_ptr<Label> wrappingLabel() {
  auto label = clearLabel({});
  // Zero lines lets the label wrap over whatever height its frame is given.
  label->setNumberOfLines(0);
  label->setLineBreakMode(LineBreakMode::WordWrap);
  Utility::set6a_16ForUiLabel(*label);
  return label;
}

}  // namespace

ZOVCustomer_traceCell::ZOVCustomer_traceCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier) {}

std::shared_ptr<ZOVCustomer_traceCell> ZOVCustomer_traceCell::initWithStyle(TableViewCellStyle style,
                                                                            const std::string& reuseIdentifier) {
  return std::make_shared<ZOVCustomer_traceCell>(style, reuseIdentifier);
}

void ZOVCustomer_traceCell::build() {
  auto content = contentView();
  const auto self = weak_from_this();

  avatarView_ = PhotoView::userAvatarView();
  avatarView_->setNeedSpinner(false);
  // The avatar takes its taps so they do not fall through to the row; they do nothing.
  avatarView_->setNeedButton(true);
  avatarView_->setFrame(Look::kAvatar);
  content->addSubview(avatarView_);

  nameLabel_ = clearLabel(Look::kName);
  Utility::set6a_16ForUiLabel(*nameLabel_);
  content->addSubview(nameLabel_);
  timeLabel_ = clearLabel(Look::kTime);
  Utility::seta1_12ForUiLabel(*timeLabel_);
  content->addSubview(timeLabel_);

  replyButton_ = std::make_shared<Button>(Look::kReplyButton);
  replyButton_->setImage(Image::named(Look::kReplyImage), ControlState::Normal);
  replyButton_->setImageEdgeInsets(Look::kReplyImageInsets);
  replyButton_->addTarget(self, [this](Control& sender) { replyAction(&sender); }, ControlEvent::TouchUpInside);
  // Both targets run on each tap, and only replyAction reaches the delegate.
  replyButton_->addTarget(self, [this](Control& sender) { subCateBtnAction(&sender); }, ControlEvent::TouchUpInside);
  content->addSubview(replyButton_);
  replyCaption_ = clearLabel(Look::kReplyCaption);
  Utility::seta1_12ForUiLabel(*replyCaption_);
  replyCaption_->setText(kReplyCaption);
  // Touches on the caption are not taken by the label.
  replyCaption_->setUserInteractionEnabled(false);
  content->addSubview(replyCaption_);

  contentLabel_ = wrappingLabel();
  content->addSubview(contentLabel_);

  // The grid starts with zero height at the text top. setInfo moves it and reads its height back
  // after setSubCates.
  imageGrid_ = std::make_shared<customer_imageView>(Rect{0, Look::kTextTop, Look::kBlockWidth, 0});
  content->addSubview(imageGrid_);

  voiceBubble_ = AudioView::initWithFrame({Look::kTextLeft, Look::kTextTop, Look::kVoice.width, Look::kVoice.height});
  voiceBubble_->setIsMine(false);
  content->addSubview(voiceBubble_);
  // The clear button has the bubble's frame and takes the bubble's touches. layOutVoice keeps the
  // two frames equal.
  voiceButton_ = std::make_shared<Button>(voiceBubble_->frame());
  voiceButton_->setBackgroundColor(Color::clear());
  // Once per touch: a finger that moves on the bubble must not start and stop it again.
  voiceButton_->addTarget(self, [this](Control&) { bkAction(); }, ControlEvent::TouchDown);
  content->addSubview(voiceButton_);

  repliesBlock_ = std::make_shared<View>(Rect{0, Look::kTextTop, Look::kBlockWidth, 0});
  repliesBlock_->setBackgroundColor(Color::clear());
  content->addSubview(repliesBlock_);

  repliesButton_ = std::make_shared<Button>(Rect{Look::kRepliesButtonLeft, 0, Look::kRepliesButton.width, Look::kRepliesButton.height});
  repliesButton_->setContentHorizontalAlignment(ContentHorizontalAlignment::Right);
  Utility::set47_14ForUiLabel(*repliesButton_->titleLabel());
  repliesButton_->setTitleColor(Look::kRepliesButtonColor, ControlState::Normal);
  repliesButton_->addTarget(self, [this](Control& sender) { openCell(&sender); }, ControlEvent::TouchUpInside);
  content->addSubview(repliesButton_);
}

void ZOVCustomer_traceCell::setInfo(const std::shared_ptr<ZOVCustomer_trace>& trace, bool isOpen, int index) {
  trace_ = trace;
  isOpen_ = isOpen;
  index_ = index;
  // A missing avatar view means the views have not been built yet, so build runs once per cell.
  if (!avatarView_) build();
  setSelectionStyle(TableViewCellSelectionStyle::None);
  static const ZOVCustomer_trace none;
  // A null visit shows as an empty one: blank texts, time 0 and avatar id "Staff0".
  const ZOVCustomer_trace& t = trace ? *trace : none;

  auto avatar = std::make_shared<PhotoObj>();
  // The avatar's id is the writer's user id behind "Staff", for example "Staff12".
  avatar->setPoid("Staff" + text::formatInt(t.userId));
  avatar->setImgURL(t.chargeAvatar);
  avatarView_->setPhoto11(avatar);
  nameLabel_->setText(t.userName);
  timeLabel_->setText(Utility::literalStringTI(static_cast<double>(t.addTime)));

  double u = Look::kTextTop;
  contentLabel_->setText(t.content);
  // Empty text gets zero height and no gap, so the next part starts at the text top.
  const double textH = t.content.empty() ? 0 : textHeight(*contentLabel_, t.content);
  contentLabel_->setFrame({Look::kTextLeft, Look::kTextTop, Look::kTextWidth, textH});
  // For example, with a text 40 points high the next part starts at kTextTop + 40 + kTextGap.
  if (!t.content.empty()) u = Look::kTextTop + textH + Look::kTextGap;

  // An absent list and an empty one both hide the grid. Clearing its photos keeps a reused cell
  // from showing the previous visit's.
  if (t.imageIndex && !t.imageIndex->empty()) {
    imageGrid_->setHidden(false);
    imageGrid_->setFrame({0, u, Look::kBlockWidth, imageGrid_->frame().height()});
    imageGrid_->setSubCates(*t.imageIndex);
    u = imageGrid_->frame().maxY();
  } else {
    imageGrid_->setSubCates({});
    imageGrid_->setHidden(true);
  }

  // The voice note goes under the photos and the replies go under the voice note.
  u = layOutVoice(u);
  u = layOutReplies(u);

  Rect f = frame();
  f.size.height = u;
  setFrame(f);
}

double ZOVCustomer_traceCell::layOutVoice(double u) {
  const ZOVCustomer_trace* t = trace_.get();
  // A null visit or an empty voice id hides both the bubble and its button and adds no height.
  if (!t || t->voiceIndex.empty()) {
    voiceBubble_->setHidden(true);
    voiceButton_->setHidden(true);
    return u;
  }
  // The note is keyed by the visit id as text.
  const std::string aid = text::formatInt(t->traceID);
  auto part = voiceBubble_->audioMess();
  // The same note again (a reload while it plays) keeps its part, so a touch still stops it.
  if (!part || part->aid() != aid || part->fileURL() != t->voiceIndex) {
    part = std::make_shared<AudioMessage>();
    part->setAid(aid);
    part->setFileURL(t->voiceIndex);
    // Named after its resource id, not the visit's: visit and instruction ids share the
    // voice cache, and visit 57 must never play instruction 57's note.
    part->setMediaId(t->voiceIndex);
    voiceBubble_->setAudioMess(part);
  }
  const Rect frame{Look::kTextLeft, u, Look::kVoice.width, Look::kVoice.height};
  voiceBubble_->setFrame(frame);
  voiceButton_->setFrame(frame);
  voiceBubble_->setHidden(false);
  voiceButton_->setHidden(false);
  // The next part starts below the bubble plus kVoiceGap.
  return u + Look::kVoice.height + Look::kVoiceGap;
}

double ZOVCustomer_traceCell::layOutReplies(double u) {
  // A reused cell would otherwise keep the previous visit's reply labels.
  for (const auto& label : replyLabels_) label->removeFromSuperview();
  replyLabels_.clear();
  // A row without shown replies keeps the block at u with zero height.
  repliesBlock_->setFrame({0, u, Look::kBlockWidth, 0});
  const ZOVCustomer_trace* t = trace_.get();
  // With no replies (msgNum 0), the button hides and the height stays unchanged.
  if (!t || t->msgNum < 1) {
    repliesButton_->setHidden(true);
    return u;
  }
  if (isOpen_) {
    // The replies arrive after the row opened: until then it opens with no block.
    if (!t->commentList.empty()) {
    // Each reply takes its wrapped height plus kReplyGap. For example, two replies 20 points high
    // give m = gap + 20 + gap + 20 + gap.
    double m = Look::kReplyGap;
    for (const auto& comment : t->commentList) {
      // Null comments are skipped and take no space.
      if (!comment) continue;
      auto label = wrappingLabel();
      const std::string line = comment->userName + " : " + comment->content;
      label->setText(line);
      const double h = textHeight(*label, line);
      label->setFrame({Look::kTextLeft, m, Look::kTextWidth, h});
      repliesBlock_->addSubview(label);
      replyLabels_.push_back(label);
      m += h + Look::kReplyGap;
    }
    repliesBlock_->setFrame({0, u, Look::kBlockWidth, m});
    u += m + Look::kReplyGap;
    }
    // An open row gets the hide title even while its replies are still on their way.
    repliesButton_->setTitle(kHideReplies, ControlState::Normal);
  } else {
    std::string title = kRepliesFormat;
    // The count replaces "%d" in the format, so 3 replies read "3条回复".
    title.replace(title.find("%d"), 2, text::formatInt(t->msgNum));
    repliesButton_->setTitle(title, ControlState::Normal);
  }
  repliesButton_->setHidden(false);
  repliesButton_->setFrame({Look::kRepliesButtonLeft, u, Look::kRepliesButton.width, Look::kRepliesButton.height});
  // The button sits at u, and the row ends below it.
  return u + Look::kRepliesButton.height;
}

void ZOVCustomer_traceCell::openCell(Object*) {
  // The cell does not change its own state. It asks the delegate for the opposite state, and
  // nothing happens without a delegate.
  if (auto d = delegate()) d->openCell(!isOpen_, index_);
}

void ZOVCustomer_traceCell::replyAction(Object*) {
  // The visit is passed as the cell holds it, which is null if the row was set with none.
  if (auto d = delegate()) d->replyTrace(trace_);
}

void ZOVCustomer_traceCell::bkAction() {
  // Without a built bubble (before the first setInfo), a touch does nothing.
  if (voiceBubble_) voiceBubble_->playAudio();
}
