/*
 * Shows the comments on one object as a table of rows with a reply button each. initUid records
 * the object and makes the table once; show asks a lazily made ZOVCommentManager for the list;
 * finishGetCommentList stores a non-empty answer and reloads. Row heights in the table and in each
 * cell both come from heightForComment, so they agree. Every cell relays its reply text to this
 * view's delegate.
 */
#include "Reports/ZOVWorkReport_messageView.h"

#include "Core/Utility.h"
#include "platform/graphics/image.h"

using namespace platform;
using namespace platform::ui;

// ---- row ----

ZOVCommenCell::ZOVCommenCell() : TableViewCell(TableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<ZOVCommenCell> ZOVCommenCell::initWithStyle(TableViewCellStyle, const std::string&) {
  return std::make_shared<ZOVCommenCell>();
}

namespace {
// The text's height in the row's text style within the text column.
double commentTextHeight(const std::string& content) {
  // A throwaway label serves only to get the row's font, set by the same style call as infoLabel_,
  // so the measured height matches what is drawn.
  Label probe(Rect{});
  Utility::seta1_12ForUiLabel(probe);
  using L = ZOVCommentLook;
  // The width is fixed at 290 and the height is capped at 2000, so even a very long comment
  // measures at most 2000 points.
  return probe.font().measure(content, Size{L::kTextWidth, L::kTextMaxHeight}, LineBreakMode::WordWrap).height;
}
}  // namespace

double ZOVCommenCell::heightForComment(const ZOVComment& comment) {
  using L = ZOVCommentLook;
  if (!Utility::isLegalString(comment.content)) return L::kTextTop;
  // For example, text measuring 30 points gives a row of 53 + 30 + 14 = 97.
  return L::kTextTop + commentTextHeight(comment.content) + L::kTextBottom;
}

void ZOVCommenCell::makeParts() {
  using L = ZOVCommentLook;
  auto content = contentView();
  avatarIV_ = PhotoView::userAvatarView();
  avatarIV_->setFrame(L::kAvatar);
  avatarIV_->setNeedButton(true);
  avatarIV_->setNeedSpinner(false);
  content->addSubview(avatarIV_);

  nameLabel_ = std::make_shared<Label>(L::kName);
  nameLabel_->setBackgroundColor(Color::clear());
  Utility::set6a_15ForUiLabel(*nameLabel_);
  content->addSubview(nameLabel_);

  timeLabel_ = std::make_shared<Label>(L::kTime);
  timeLabel_->setBackgroundColor(Color::clear());
  Utility::seta1_12ForUiLabel(*timeLabel_);
  content->addSubview(timeLabel_);

  infoImg_ = std::make_shared<Button>(L::kReplyButton);
  infoImg_->setImage(Image::named(L::kReplyIcon), ControlState::Normal);
  infoImg_->setImageEdgeInsets(L::kReplyImageInsets);
  // The handler holds the cell weakly, so the button's target does not keep the cell alive, and a
  // tap after the cell is gone is ignored. The cell must already be held by a shared_ptr when
  // makeParts runs.
  std::weak_ptr<ZOVCommenCell> weak = std::static_pointer_cast<ZOVCommenCell>(shared_from_this());
  infoImg_->addTarget(
      weak,
      [weak](Control& sender) {
        if (auto self = weak.lock()) self->replyAction(sender);
      },
      ControlEvent::TouchUpInside);

  btuLabel_ = std::make_shared<Label>(L::kReplyLabel);
  btuLabel_->setText(L::kReplyText);
  Utility::seta1_12ForUiLabel(*btuLabel_);
  btuLabel_->setBackgroundColor(Color::clear());
  btuLabel_->setUserInteractionEnabled(false);  // the button under it takes the tap
  content->addSubview(btuLabel_);
  // Added after the label, the button lies above it and takes touches over their shared strip, x
  // 275 to 296.
  content->addSubview(infoImg_);

  infoLabel_ = std::make_shared<Label>(Rect{L::kTextX, L::kTextTop, L::kTextWidth, 0});
  infoLabel_->setLineBreakMode(LineBreakMode::WordWrap);
  infoLabel_->setNumberOfLines(0);
  Utility::seta1_12ForUiLabel(*infoLabel_);
  infoLabel_->setBackgroundColor(Color::clear());
  content->addSubview(infoLabel_);
}

void ZOVCommenCell::setInfo(const std::shared_ptr<ZOVComment>& comment) {
  using L = ZOVCommentLook;
  // Passing the comment already shown returns early, so a reload does not lay the row out again. A
  // null comment leaves the row as it was.
  if (!comment || comment == trace_) return;
  trace_ = comment;
  // makeParts creates all the parts together, so checking avatarIV_ alone tells whether they
  // exist.
  if (!avatarIV_) makeParts();

  auto photo = std::make_shared<PhotoObj>();
  // The photo key is "Staff" plus the commenter's id; user 12 gives "Staff12".
  photo->setPoid("Staff" + std::to_string(comment->userId));
  photo->setImgURL(comment->imgURL());
  avatarIV_->setPhoto11(photo);
  nameLabel_->setText(comment->userName);
  timeLabel_->setText(Utility::literalStringTI(static_cast<double>(comment->addTime)));
  infoLabel_->setFrame({L::kTextX, L::kTextTop, L::kTextWidth, commentTextHeight(comment->content)});
  infoLabel_->setText(comment->content);

  Rect f = frame();
  // The cell's own height is the one the table is told for this row, because both come from the
  // same function.
  f.size.height = heightForComment(*comment);
  setFrame(f);
}

void ZOVCommenCell::replyAction(Control&) {
  auto d = delegate();
  if (!d || !trace_) return;
  std::string text = ZOVCommentLook::kReplyFormat;
  text.replace(text.find("%@"), 2, trace_->userName);
  d->replyComment(text);
}

// ---- list ----

ZOVWorkReport_messageView::ZOVWorkReport_messageView(platform::ConstructionKey<ZOVWorkReport_messageView>, const Rect& frame) : View(frame) {}

std::shared_ptr<ZOVWorkReport_messageView> ZOVWorkReport_messageView::initWithFrame(const Rect& frame) {
  return std::make_shared<ZOVWorkReport_messageView>(platform::ConstructionKey<ZOVWorkReport_messageView>{}, frame);
}

void ZOVWorkReport_messageView::initUid(std::int32_t uid, std::int32_t refType) {
  if (uid < 1) return;
  curObjId_ = uid;
  currefType_ = refType;
  // A later call only updates the id and kind; the table keeps the size of the bounds it had at
  // the first call.
  if (commantable_) return;
  commantable_ = std::make_shared<TableView>(bounds());
  commantable_->setDataSource(weakAs<TableViewDataSource>());
  commantable_->setDelegate(weakAs<TableViewDelegate>());
  commantable_->setSeparatorStyle(TableViewSeparatorStyle::SingleLine);
  commantable_->setAllowsSelection(false);
  commantable_->setBackgroundColor(Color::clear());
  addSubview(commantable_);
}

void ZOVWorkReport_messageView::show() {
  if (!commentManager_) {
    commentManager_ = std::make_shared<ZOVCommentManager>();
    // The manager gets this view as its delegate when it is made, so its answer arrives in
    // finishGetCommentList.
    commentManager_->setDelegate(weakAs<ManagerDelegate>());
  }
  // Each call asks again with the current id and kind; calling show before initUid asks for id 0.
  commentManager_->getcommentList(curObjId_, currefType_);
}

void ZOVWorkReport_messageView::finishGetCommentList(const std::vector<std::shared_ptr<ZOVComment>>& list) {
  if (list.empty()) {
    if (commantable_) commantable_->setHidden(true);
    return;
  }
  commentArray_ = list;
  if (!commantable_) return;
  commantable_->setHidden(false);
  commantable_->reloadData();
}

int ZOVWorkReport_messageView::tableViewNumberOfRowsInSection(TableView&, int) {
  return static_cast<int>(commentArray_.size());
}

std::optional<double> ZOVWorkReport_messageView::tableViewHeightForRowAtIndexPath(TableView&, IndexPath path) {
  const auto row = static_cast<std::size_t>(path.row);
  // A row past the array, or a null entry, gets the bare 53-point head height rather than being
  // dereferenced.
  if (row >= commentArray_.size() || !commentArray_[row]) return ZOVCommentLook::kTextTop;
  return ZOVCommenCell::heightForComment(*commentArray_[row]);
}

std::shared_ptr<TableViewCell> ZOVWorkReport_messageView::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                        IndexPath path) {
  auto cell = std::dynamic_pointer_cast<ZOVCommenCell>(
      table.dequeueReusableCellWithIdentifier(ZOVCommenCell::kReuseIdentifier));
  if (!cell) {
    cell = ZOVCommenCell::initWithStyle(TableViewCellStyle::Default, ZOVCommenCell::kReuseIdentifier);
    cell->contentView()->setBackgroundColor(Color::clear());
  }
  // The delegate is set again on every dequeue, so reused cells follow this view's current
  // delegate.
  cell->setDelegate(delegate_);
  const auto row = static_cast<std::size_t>(path.row);
  if (row < commentArray_.size()) cell->setInfo(commentArray_[row]);
  return cell;
}
