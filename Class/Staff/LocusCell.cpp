/*
 * Draws one timeline entry and routes touches on it. LocusCell builds its parts on the first
 * setMessage, fills the labels, the kind icon and the bubble background from the entry, then hands
 * the entry to its MessageView. MessageView makes one view per content part through viewForPart: a
 * TextMessageView, a photo, an AudioView or an icon. It lays an invisible button over each part.
 * Those buttons report touch down, drag, cancel and lift to the view's delegate, the cell itself.
 * The cell turns these reports into background highlights and calls on its ChatMessageCellDelegate
 * to open the entry.
 */
#include "Staff/LocusCell.h"

#include <algorithm>
#include <map>

#include "Core/Utility.h"
#include "Toolkit/PhotoView.h"
#include "Toolkit/StyledText.h"
#include "platform/foundation/main_loop.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/graphics/painter.h"

using namespace platform;
using namespace platform::ui;

// ---- TextMessageView ----

void TextMessageView::setTextMessage(const std::shared_ptr<TextMessage>& part) {
  // The same part again keeps its buttons. Setting null clears the buttons but asks for no redraw.
  if (part == textMess_) return;
  textMess_ = part;
  makeMentionButtons();
  if (textMess_) setNeedsDisplay();
}

void TextMessageView::makeMentionButtons() {
  for (auto& b : mentionButtons_) b->removeFromSuperview();
  mentionButtons_.clear();
  // A part with no styled content or no nodes gets no buttons.
  if (!textMess_ || !textMess_->styledContent() || !textMess_->styledContent()->nodes()) return;
  for (const auto& node : *textMess_->styledContent()->nodes()) {
    auto mention = std::dynamic_pointer_cast<StyledButtonNode>(node);
    if (!mention) continue;
    // Each mention button takes the node's own bounds, in this view's coordinates.
    auto button = std::make_shared<Button>(mention->bounds());
    button->setTitle(mention->buttonTitle(), ControlState::Normal);
    button->setTitleColor(LocusLook::kMentionColor, ControlState::Normal);
    button->setTitleColor(LocusLook::kMentionPressedColor, ControlState::Highlighted);
    addSubview(button);
    mentionButtons_.push_back(std::move(button));
  }
}

void TextMessageView::draw(Painter& painter, const Rect&) {
  if (!textMess_ || !textMess_->styledContent() || !textMess_->styledContent()->nodes()) return;
  for (const auto& node : *textMess_->styledContent()->nodes())
    if (!std::dynamic_pointer_cast<StyledButtonNode>(node)) node->drawMe(painter);
}

// ---- MessageView ----

namespace {

// A picture view showing one of the application's own images in place of a part.
std::shared_ptr<PhotoView> iconPicture(const Rect& frame, const std::string& imageName) {
  auto picture = PhotoView::userAvatarView();
  picture->setFrame(frame);
  auto icon = std::make_shared<PhotoObj>();
  icon->setImgName(imageName);
  picture->setPhoto11(icon);
  return picture;
}

}  // namespace

void MessageView::setMessage(const std::shared_ptr<CLMessage>& entry) {
  // Iterates a copy, since removing each view changes subviews() during the loop.
  for (const auto& v : std::vector<std::shared_ptr<View>>(subviews())) v->removeFromSuperview();
  partViews_.clear();
  touchAreas_.clear();
  audioView_.reset();
  curMessage_ = entry;
  // The width starts from 0 so that part widths of the previous entry do not carry over.
  cSize_ = Size{0, 0};
  if (!entry) return;
  for (const auto& part : entry->messageContent()) {
    if (!part) continue;
    auto view = viewForPart(*entry, part);
    if (!view->superview()) addSubview(view);
    // cSize_.width is the widest part so far; viewForPart reads it to centre later pictures.
    cSize_.width = std::max(cSize_.width, view->frame().width());
    partViews_.push_back(view);
    // The touch area is added after its part, with the same frame, so it lies on top and receives
    // the touches.
    addTouchArea(view->frame());
  }
  // A bubble narrower than the given width is shrunk to it: a frame 153 wide with an 80-wide
  // widest part becomes 80. The cell then widens its background to 80 + 29 = 109.
  if (cSize_.width < frame().width()) {
    Rect f = frame();
    f.size.width = cSize_.width;
    setFrame(f);
    frameChanged_ = true;
  } else {
    frameChanged_ = false;
  }
}

std::shared_ptr<View> MessageView::viewForPart(const CLMessage& entry, const std::shared_ptr<SubMessage>& part) {
  // Every part starts at (12, 8) with its own size, so parts overlap at the same origin.
  const Rect at{LocusLook::kPartX, LocusLook::kPartY, part->width(), part->height()};
  if (auto text = std::dynamic_pointer_cast<TextMessage>(part)) {
    // A check-in's text is not drawn; a fixed icon stands in for it.
    if (entry.type() == "signin") return iconPicture(at, "signinIcon");
    auto view = std::make_shared<TextMessageView>(at);
    view->setUserInteractionEnabled(false);
    view->setTextMessage(text);
    return view;
  }
  if (std::dynamic_pointer_cast<PictureMessage>(part)) {
    auto picture = PhotoView::userAvatarView();
    Rect r = at;
    // The centring uses only the parts laid out before this one: with a widest part of 180, x =
    // (180 - 100) / 2 = 40.
    if (cSize_.width > LocusLook::kPictureSide) r.origin.x = (cSize_.width - LocusLook::kPictureSide) / 2;
    picture->setFrame(r);
    picture->setImgPlaceHolder("defaultPhotoThum.png");
    picture->setPhoto11(part);
    return picture;
  }
  auto audio = std::dynamic_pointer_cast<AudioMessage>(part);
  // A video entry's audio part shows only an icon; the player is opened by bkAction.
  if (audio && entry.type() == "video") return iconPicture(at, "videoIcon");
  if (audio) {
    // The audio view is kept so that updateView and bkActionTap can reach it. With several audio
    // parts, the last one is kept.
    audioView_ = AudioView::initWithFrame(at);
    audioView_->setIsMine(false);
    audioView_->setAudioMess(audio);
    audioView_->setIsPlay(false);
    return audioView_;
  }
  // Any other kind of part gets an empty placeholder of its size.
  return std::make_shared<View>(at);
}

void MessageView::addTouchArea(const Rect& frame) {
  auto area = std::make_shared<Button>(frame);
  std::weak_ptr<MessageView> weak = std::static_pointer_cast<MessageView>(shared_from_this());
  // The delegate is read anew at each event, so a delegate set or dropped later is respected.
  const auto send = [this](void (MessageViewDelegate::*what)()) {
    if (auto d = delegate()) ((*d).*what)();
  };
  // Touch down opens, drags only highlight, exits and cancels restore the background, and a lift
  // inside is the tap.
  area->addTarget(weak, [send](Control&) { send(&MessageViewDelegate::bkAction); }, ControlEvent::TouchDown);
  area->addTarget(weak, [send](Control&) { send(&MessageViewDelegate::bkActionHighlight); },
                  ControlEvent::TouchDragInside | ControlEvent::TouchDragEnter);
  area->addTarget(weak, [send](Control&) { send(&MessageViewDelegate::bkActionCancel); },
                  ControlEvent::TouchDragExit | ControlEvent::TouchDragOutside | ControlEvent::TouchUpOutside |
                      ControlEvent::TouchCancel);
  area->addTarget(weak, [send](Control&) { send(&MessageViewDelegate::bkActionTap); }, ControlEvent::TouchUpInside);
  addSubview(area);
  touchAreas_.push_back(std::move(area));
}

void MessageView::updateView() {
  if (audioView_) audioView_->showTime();
}

// ---- LocusCell ----

LocusCell::LocusCell(const std::string& reuseIdentifier) : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  // Rows show no selection highlight; only the bubble reacts to touches.
  setSelectionStyle(TableViewCellSelectionStyle::None);
  setAccessoryType(TableViewCellAccessory::None);
}

LocusCell::KindLook LocusCell::lookForType(const std::string& type) {
  if (type == "text") return {"locus1", true, 0};
  if (type == "image") return {"locus2", true, 0};
  if (type == "video") return {"locus3", true, 4};
  if (type == "voice") return {"locus5", false, 2};
  // Any other type, "signin" included, gets the fourth icon and no background.
  return {"locus4", false, 0};
}

std::pair<std::string, std::string> LocusCell::imagesForState(int state) {
  // A video has no images of its own: it is a framed bubble like a text's.
  if (state == 2) return {"audioPlay", "audio"};
  return {"receiverTextNodeBKHL", "receiverTextNodeBK"};
}

namespace {

// The stretchable form of a bubble picture, made once per picture: every row showing it
// shares one image (and so one set of drawn pixels).
Image bubbleImage(const std::string& name) {
  // The cache lives for the whole program. The first call for a name decides its image.
  static std::map<std::string, Image> made;
  if (auto it = made.find(name); it != made.end()) return it->second;
  Image image = Image::named(name);
  const Size s = image.size();
  // An image of zero size is cached as it is, unstretched.
  if (s.width > 0 && s.height > 0) {
    using namespace LocusLook;
    // For a 40 × 20 picture the insets are top 12, left 16, bottom 6, right 20, leaving a 4 × 2
    // region to stretch.
    image = image.resizable(EdgeInsets{s.height * kStretchY, s.width * kStretchX,
                                       s.height * (1 - kStretchY - kStretchH), s.width * (1 - kStretchX - kStretchW)});
  }
  return made.emplace(name, image).first->second;
}

std::shared_ptr<Label> makeLabel(const Rect& frame, double fontSize, const Color& color) {
  auto label = std::make_shared<Label>(frame);
  label->setFont(Font::named(LocusLook::kFont, fontSize));
  label->setTextColor(color);
  label->setBackgroundColor(Color::clear());
  return label;
}

}  // namespace

void LocusCell::build() {
  auto content = contentView();
  // The targets are tied to this weak link, so their captured this is used only while the cell
  // lives.
  std::weak_ptr<LocusCell> weak = std::static_pointer_cast<LocusCell>(shared_from_this());

  BindingBtu_ = std::make_shared<Button>(LocusLook::kBindingButton);
  BindingBtu_->addTarget(weak, [this](Control&) { bindCompany(); }, ControlEvent::TouchUpInside);
  content->addSubview(BindingBtu_);
  bindingbg_ = std::make_shared<ImageView>(LocusLook::kBindingTag);
  bindingbg_->setImage(Image::named("bindingCompanybg"));
  content->addSubview(bindingbg_);
  bindingLabel_ = std::make_shared<Label>(LocusLook::kBindingName);
  Utility::set6a_12ForUiLabel(*bindingLabel_);
  bindingLabel_->setBackgroundColor(Color::clear());
  content->addSubview(bindingLabel_);

  senderStateLab_ = makeLabel(LocusLook::kSendFailed, LocusLook::kSendFailedFontSize, LocusLook::kSendFailedColor);
  senderStateLab_->setTextAlignment(TextAlignment::Center);
  senderStateLab_->setText(kSendFailedText);
  content->addSubview(senderStateLab_);

  timebg_ = std::make_shared<ImageView>(LocusLook::kTimeTab);
  timebg_->setImage(Image::named("timebg"));
  content->addSubview(timebg_);
  timeLabel_ = makeLabel(LocusLook::kTime, LocusLook::kTimeFontSize, LocusLook::kTimeColor);
  timeLabel_->setTextAlignment(TextAlignment::Center);
  content->addSubview(timeLabel_);
  infoImg_ = std::make_shared<ImageView>(LocusLook::kKindIcon);
  content->addSubview(infoImg_);

  cellBackground_ = std::make_shared<ImageView>(Rect{});
  cellBackground_->setImage(bubbleImage("sysMsgTextNodeBK"));
  content->addSubview(cellBackground_);
  messageView_ = std::make_shared<MessageView>(Rect{});
  messageView_->setBackgroundColor(Color::clear());
  // The cell is its bubble's delegate, so touch-area events arrive at the bk methods below.
  messageView_->setDelegate(weakAs<MessageViewDelegate>());
  content->addSubview(messageView_);

  locButton_ = std::make_shared<Button>(LocusLook::kLocationButton);
  locButton_->setImage(Image::named("locationIcon"), ControlState::Normal);
  locButton_->setImageEdgeInsets(LocusLook::kLocationIconInsets);
  locButton_->addTarget(weak, [this](Control&) { showMap(); }, ControlEvent::TouchUpInside);
  content->addSubview(locButton_);
  addressLabel_ = makeLabel(LocusLook::kAddress, LocusLook::kAddressFontSize, LocusLook::kAddressColor);
  addressLabel_->setUserInteractionEnabled(false);
  content->addSubview(addressLabel_);
}

void LocusCell::setMessage(const std::shared_ptr<CLMessage>& entry) {
  // The same entry again only refreshes the audio view; the layout is kept.
  if (entry && entry == curMessage_) {
    messageView_->updateView();
    return;
  }
  // Building is done lazily here because it needs shared_from_this, which a constructor cannot
  // use.
  if (!BindingBtu_) build();
  setBackgroundColor(Color::clear());
  curMessage_ = entry;
  if (!entry) {
    // Only the bubble is cleared; the other labels keep their last text.
    messageView_->setMessage(nullptr);
    return;
  }
  const CLMessage& m = *entry;
  const double h = m.height();
  const bool bound = m.isBind() != 0;

  BindingBtu_->setImage(Image::named(bound ? "Binding" : "noBinding"), ControlState::Normal);
  // A bound entry has no pressed image, and the button is disabled so it no longer reacts.
  BindingBtu_->setImage(bound ? Image() : Image::named("noBinding_over"), ControlState::Highlighted);
  BindingBtu_->setEnabled(!bound);
  bindingbg_->setHidden(!bound);
  bindingLabel_->setHidden(!bound);
  bindingLabel_->setText(m.customerName());
  // The failed label shows only while senderStat is 0.
  senderStateLab_->setHidden(m.senderStat() != 0);
  timeLabel_->setText(Utility::timeStringFromFormatWithTI("HH:mm", static_cast<double>(m.addTime())));

  const KindLook look = lookForType(m.type());
  infoImg_->setImage(Image::named(look.icon));
  std::tie(hlImgName_, normalImgName_) = imagesForState(look.state);
  const Point origin = look.framed ? LocusLook::kFramedBubble : LocusLook::kLooseBubble;
  cellBackground_->setHidden(!look.framed);
  // Framed at y 10 in a row 120 high, the background is 120 - 10 - 30 = 80 high at x 133.
  cellBackground_->setFrame(Rect{LocusLook::kBackgroundX, origin.y, LocusLook::kBackgroundWidth,
                                 h - origin.y - LocusLook::kBackgroundBottomGap});
  // Each new entry starts on the plain default image, not the kind's resting image.
  showBackground("");

  messageView_->setFrame(Rect{origin.x, origin.y, LocusLook::kBubbleWidth, h});
  // The index is set before setMessage so that the bubble holds it while its parts are built.
  messageView_->setCellIndex(cellIndex_);
  messageView_->setMessage(entry);
  if (messageView_->frameChanged()) {
    Rect bg = cellBackground_->frame();
    bg.size.width = messageView_->frame().width() + LocusLook::kBackgroundHug;
    cellBackground_->setFrame(bg);
  }

  Rect loc = LocusLook::kLocationButton;
  // The location line follows the row's height: a row 120 high puts the button at y 97 and the
  // address at y 95.
  loc.origin.y = h - LocusLook::kLocationFromBottom;
  locButton_->setFrame(loc);
  Rect address = LocusLook::kAddress;
  address.origin.y = h - LocusLook::kAddressFromBottom;
  addressLabel_->setFrame(address);
  addressLabel_->setText(m.address());
}

void LocusCell::showBackground(const std::string& name) {
  backgroundShown_ = name;
  // An empty name shows the default plain image.
  cellBackground_->setImage(bubbleImage(name.empty() ? "sysMsgTextNodeBK" : name));
}

void LocusCell::bindCompany() {
  // A bound entry does nothing here, matching the disabled button.
  if (!curMessage_ || curMessage_->isBind() != 0) return;
  if (auto d = delegate()) d->bindCompany(curMessage_);
}

void LocusCell::showMap() {
  if (!curMessage_) return;
  if (auto d = delegate())
    d->showBigMapWithLatitudeWithLongitude(static_cast<double>(curMessage_->latitude()),
                                           static_cast<double>(curMessage_->longitude()));
}

void LocusCell::bkAction() {
  // The highlight happens even when nothing opens, for example a text entry or a missing delegate.
  bkActionHighlight();
  // Only the finger going down opens (once a touch); the drags that follow only highlight.
  if (!curMessage_) return;
  auto d = delegate();
  if (!d) return;
  const CLMessage& m = *curMessage_;
  const auto& parts = m.messageContent();
  if (m.type() == "image") {
    if (!parts.empty()) d->imageTapped(parts.front());
  } else if (m.type() == "video") {
    // The video opens only when the first part is an AudioMessage.
    if (auto video = parts.empty() ? nullptr : std::dynamic_pointer_cast<AudioMessage>(parts.front()))
      d->goVAViewController(video->fileURL());
  } else if (m.type() == "signin") {
    d->showBigMapWithLatitudeWithLongitude(static_cast<double>(m.latitude()), static_cast<double>(m.longitude()));
  }
}

void LocusCell::bkActionHighlight() {
  if (auto d = delegate()) d->firstResponderNow();
  showBackground(hlImgName_);
}

void LocusCell::bkActionCancel() {
  if (auto d = delegate()) d->firstResponderNow();
  showBackground(normalImgName_);
}

void LocusCell::bkActionTap() {
  if (auto d = delegate()) d->firstResponderNow();
  std::weak_ptr<LocusCell> weak = std::static_pointer_cast<LocusCell>(shared_from_this());
  // The highlight stays for 0.1 s after the lift; the weak link skips the reset if the cell is
  // gone by then.
  MainLoop::main().after(0.1, weak, [this] { showBackground(normalImgName_); });
  // A voice entry plays on lift inside, not on touch down.
  if (curMessage_ && curMessage_->type() == "voice" && messageView_->audioView())
    messageView_->audioView()->playAudio();
}
