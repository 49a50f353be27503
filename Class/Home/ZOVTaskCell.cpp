/*
 * Shows one task record as a card in a table row: its date, open or done state, kind icon, a
 * send-failure note, and either a one-line placeholder or the full description when expanded. The
 * subviews are made on the first setprmProduct and reused for each later record. A tap on the
 * state tab of an open task hands the record to the delegate by its kind; holding the tab on an
 * open voice task starts a recording, and releasing ends or cancels it. pressed_ ties a press to
 * the record it began on.
 */
#include "Home/ZOVTaskCell.h"

#include <cmath>

#include "Core/Utility.h"
#include "platform/foundation/log.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"

using namespace platform;
using namespace platform::ui;

namespace {

// The icon of a task's kind: "...1" once done (on the card), "...2" while open (on the tab).
std::string kindIcon(const CLMessage& m) {
  const std::string& t = m.type();
  // Any type not listed, a check-in among them, uses the location icon; e.g. an open image task
  // gives "pic2" and a done voice task "audio1".
  const char* base = t == "image" ? "pic" : t == "voice" ? "audio" : t == "video" ? "media" : t == "text" ? "text"
                                                                                                   : "location";
  return std::string(base) + (m.status() != 0 ? "1" : "2");
}

}  // namespace

ZOVTaskCell::ZOVTaskCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  setSelectionStyle(TableViewCellSelectionStyle::None);
  setAccessoryType(TableViewCellAccessory::None);
}

// setprmProduct uses this height for both the expanded card and its details label, so a row height
// taken from it matches the card.
double ZOVTaskCell::descriptionHeight(const std::string& description) {
  return Font::named(TaskLook::kDescriptionFont, TaskLook::kDescriptionFontSize)
      .measure(description, TaskLook::kDescriptionBound, LineBreakMode::WordWrap)
      .height;
}

// Kept out of the constructor because shared_from_this, used below for the handlers' weak owner,
// needs the cell already held by a shared_ptr.
void ZOVTaskCell::build() {
  auto content = contentView();
  frameView_ = std::make_shared<View>(TaskLook::kCard);
  frameView_->setBackgroundColor(TaskLook::kCardColor);
  frameView_->setBorderColor(TaskLook::kCardBorder);
  frameView_->setBorderWidth(TaskLook::kCardBorderWidth);
  frameView_->setCornerRadius(TaskLook::kCardCornerRadius);
  frameView_->setClipsToBounds(true);
  content->addSubview(frameView_);

  titleLabel_ = std::make_shared<Label>(TaskLook::kTitle);
  Utility::setTitle16ForUiLabel(*titleLabel_);
  titleLabel_->setBackgroundColor(Color::clear());
  content->addSubview(titleLabel_);

  stateView_ = std::make_shared<Button>(TaskLook::kStateTab);
  stateView_->setBackgroundImage(Image::named("task1"), ControlState::Normal);
  stateView_->setBackgroundImage(Image::named("task2"), ControlState::Selected);
  stateView_->setTag(kStateTag);
  std::weak_ptr<ZOVTaskCell> weak = std::static_pointer_cast<ZOVTaskCell>(shared_from_this());
  stateView_->addTarget(weak, [this](Control&) { action(); }, ControlEvent::TouchUpInside);
  longPress_ = std::make_shared<LongPressGestureRecognizer>();
  longPress_->setMinimumPressDuration(TaskLook::kHoldToRecord);
  longPress_->setAllowableMovement(0);
  longPress_->addTarget(weak, [this](GestureRecognizer& g) { longPressedOncell(g); });
  stateView_->addGestureRecognizer(longPress_);
  content->addSubview(stateView_);

  senderStateLab_ = std::make_shared<Label>(TaskLook::kSendFailed);
  senderStateLab_->setTag(kStateTag);
  Utility::setRed16ForUiLabel(*senderStateLab_);
  senderStateLab_->setBackgroundColor(Color::clear());
  senderStateLab_->setText("发送失败");
  content->addSubview(senderStateLab_);

  typeImage_ = std::make_shared<ImageView>(TaskLook::kTypeIcon);
  typeImage_->setUserInteractionEnabled(false);
  content->addSubview(typeImage_);
  taskLab_ = std::make_shared<Label>(TaskLook::kStateText);
  taskLab_->setUserInteractionEnabled(false);
  taskLab_->setBackgroundColor(Color::clear());
  content->addSubview(taskLab_);

  spareImg_ = std::make_shared<ImageView>(TaskLook::kHairline);
  spareImg_->setImage(Image::named("teskCellline"));
  content->addSubview(spareImg_);

  contentLab_ = std::make_shared<Label>(TaskLook::kDetails);
  Utility::setTitle16ForUiLabel(*contentLab_);
  contentLab_->setBackgroundColor(Color::clear());
  content->addSubview(contentLab_);

  iconImage_ = std::make_shared<ImageView>(TaskLook::kMoreIcon);
  iconImage_->setImage(Image::named("right_icon"));
  content->addSubview(iconImage_);
}

void ZOVTaskCell::setprmProduct(const std::shared_ptr<CLMessage>& record) {
  // The first record builds the views; later calls only update them.
  if (!frameView_) build();
  clmessage_ = record;
  // A null record is still stored, so a tap or a press on this cell then does nothing.
  if (!record) return;
  const CLMessage& m = *record;
  const bool open = m.status() == 0;
  // The description is measured only when expanded; e.g. with a measured 40 points the card
  // becomes 40 + kCardExtra high.
  const double h = isExpanded_ ? descriptionHeight(m.description()) : 0;

  Rect card = TaskLook::kCard;
  if (isExpanded_) card.size.height = h + TaskLook::kCardExtra;
  frameView_->setFrame(card);
  titleLabel_->setText(Utility::timeStringFromFormatWithTI("yyyy.MM.dd", static_cast<double>(m.addTime())));
  // The tab looks pressed only while this cell's press belongs to this same record, so a reused
  // cell showing another task drops the pressed look.
  stateView_->setSelected(pressed_ && pressed_ == record);
  stateView_->setHidden(!open);
  // The failure note shows only when senderStat is 0.
  senderStateLab_->setHidden(m.senderStat() != 0);
  typeImage_->setImage(Image::named(kindIcon(m)));
  if (open) {
    Utility::setWhite16ForUiLabel(*taskLab_);
    taskLab_->setText("末完成");
  } else {
    Utility::setRed16ForUiLabel(*taskLab_);
    taskLab_->setText("已完成");
  }

  if (isExpanded_) {
    contentLab_->setNumberOfLines(0);
    contentLab_->setLineBreakMode(LineBreakMode::WordWrap);
    contentLab_->setText(m.description());
    contentLab_->setFrame({TaskLook::kDetails.origin.x, TaskLook::kDetails.origin.y, TaskLook::kDetails.size.width, h});
  } else {
    contentLab_->setNumberOfLines(1);
    contentLab_->setText("任务详情");
    contentLab_->setFrame(TaskLook::kDetails);
  }
  iconImage_->setHidden(isExpanded_);
}

void ZOVTaskCell::action() {
  // Done tasks, whose tab is hidden, and a cell with no delegate do nothing.
  if (!clmessage_ || clmessage_->status() != 0) return;
  auto d = delegate();
  if (!d) return;
  // Keeps the record while the screen acts on it, even if the table reloads this cell.
  auto record = clmessage_;
  const std::string& t = record->type();
  // Routed by kind: the picture chooser, kVoiceHint through requestFailed (voice is recorded by
  // holding the tab), the video chooser, the text view, and clcick for every other kind.
  if (t == "image") d->showChoosePictureCamera(record);
  else if (t == "voice") d->requestFailed(kVoiceHint);
  else if (t == "video") d->showChooseAv(record);
  else if (t == "text") d->showTextView(record);
  else d->clcick(record);
}

void ZOVTaskCell::longPressedOncell(GestureRecognizer& recognizer) {
  // Keeps the cell alive through the delegate calls below, which may reload the table.
  auto keep = shared_from_this();
  auto d = delegate();
  const GestureState state = recognizer.state();
  if (state == GestureState::Began) {
    // Only an open voice task starts a press; any other leaves pressed_ empty, so its end is
    // ignored.
    if (!clmessage_ || clmessage_->status() != 0 || clmessage_->type() != "voice") return;
    // The press belongs to the task it began on, even if the list reloads this cell with
    // another task before the finger lifts.
    pressed_ = clmessage_;
    stateView_->setSelected(true);
    Log::debug("UIGestureRecognizerStateBegan");
    if (d) d->recordStart(pressed_);
    return;
  }
  // Other states are ignored; only Ended or Cancelled close a press that began on this cell.
  if (!pressed_ || (state != GestureState::Ended && state != GestureState::Cancelled)) return;
  // pressed_ is emptied before the delegate is told, so a reload during recordEnd shows the tab
  // unpressed.
  auto record = std::move(pressed_);
  pressed_.reset();
  if (state == GestureState::Ended) {
    if (d) d->recordEnd(record);
    Log::debug("UIGestureRecognizerStateEnded");
  } else {
    if (d) d->CancelAudio();
    Log::debug("UIGestureRecognizerStateCancelled");
  }
  stateView_->setSelected(false);
}
