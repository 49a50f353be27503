#pragma once
// The comments on one report or visit, in the server's order, one ZOVCommenCell each: the
// commenter's avatar, name and time, the text, and a reply button that hands "回复<name>:"
// to the delegate (the screen with the comment field). The list loads through its own
// comment client when its owner asks (show); an answer without comments hides the table.
#include <cstdint>
#include <memory>
#include <vector>

#include "Home/ZOVComment.h"
#include "Home/ZOVCommentManager.h"
#include "Toolkit/PhotoView.h"
#include "platform/foundation/construction_key.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

// Sizes and colours of a comment row, with why.
struct ZOVCommentLook {
  static constexpr platform::Rect kAvatar{3, 13, 29, 29};   // small, level with the name
  static constexpr platform::Rect kName{39, 13, 100, 13};   // right of the avatar
  static constexpr platform::Rect kTime{39, 31, 100, 12};   // under the name
  static constexpr platform::Rect kReplyButton{254, 30, 42, 42};  // a finger-sized target...
  static constexpr platform::EdgeInsets kReplyImageInsets{0, 0, 30, 30};  // ...its icon in the top-left corner
  static constexpr platform::Rect kReplyLabel{275, 30, 42, 13};  // "回复" right of the icon
  static constexpr double kTextX = 9;
  static constexpr double kTextTop = 53;      // the head (avatar, name, time) above the text
  static constexpr double kTextWidth = 290;   // the row less its margins
  static constexpr double kTextMaxHeight = 2000;
  static constexpr double kTextBottom = 14;   // room under the text
  static constexpr const char* kReplyIcon = "icon_kehuxiangqing_huifu";
  static constexpr const char* kReplyText = "回复";
  static constexpr const char* kReplyFormat = "回复%@:";
};

class ZOVCommenCellDelegate {
 public:
  virtual ~ZOVCommenCellDelegate() = default;
  // A row's reply button: "回复<name>:" for the comment field.
  virtual void replyComment(const std::string& text) {}
};

class ZOVCommenCell : public platform::ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "ZOVCommenCell";
  ZOVCommenCell();
  static std::shared_ptr<ZOVCommenCell> initWithStyle(platform::ui::TableViewCellStyle style,
                                                      const std::string& reuseIdentifier);

  // Lays the row out for the comment; the comment already shown changes nothing.
  void setInfo(const std::shared_ptr<ZOVComment>& comment);
  // The height a row for the comment takes: 53, plus the text and 14 under it when there is text.
  static double heightForComment(const ZOVComment& comment);
  void replyAction(platform::ui::Control& sender);

  const std::shared_ptr<ZOVComment>& trace() const { return trace_; }
  void setTrace(std::shared_ptr<ZOVComment> c) { trace_ = std::move(c); }
  std::shared_ptr<ZOVCommenCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ZOVCommenCellDelegate> d) { delegate_ = std::move(d); }
  int cellIndex() const { return cellIndex_; }
  void setCellIndex(int i) { cellIndex_ = i; }

  const std::shared_ptr<PhotoView>& avatarIV() const { return avatarIV_; }
  const std::shared_ptr<platform::ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<platform::ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<platform::ui::Label>& infoLabel() const { return infoLabel_; }
  const std::shared_ptr<platform::ui::Button>& infoImg() const { return infoImg_; }
  const std::shared_ptr<platform::ui::Label>& btuLabel() const { return btuLabel_; }

 private:
  void makeParts();

  std::shared_ptr<ZOVComment> trace_;
  std::weak_ptr<ZOVCommenCellDelegate> delegate_;
  int cellIndex_ = 0;
  std::shared_ptr<PhotoView> avatarIV_;
  std::shared_ptr<platform::ui::Label> nameLabel_, timeLabel_, infoLabel_, btuLabel_;
  std::shared_ptr<platform::ui::Button> infoImg_;
};

class ZOVWorkReport_messageView : public platform::ui::View,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public CommentManagerDelegate {
 public:
  ZOVWorkReport_messageView(platform::ConstructionKey<ZOVWorkReport_messageView>, const platform::Rect& frame);
  static std::shared_ptr<ZOVWorkReport_messageView> initWithFrame(const platform::Rect& frame);

  // The commented object and its kind (1 report, 2 visit; passed on unchanged). An id below
  // 1 does nothing; otherwise the table is made once over the view's bounds.
  void initUid(std::int32_t uid, std::int32_t refType);
  // Asks for the comments (the client made on first use, kept for the view's life).
  void show();

  const std::vector<std::shared_ptr<ZOVComment>>& commentArray() const { return commentArray_; }
  void setCommentArray(std::vector<std::shared_ptr<ZOVComment>> a) { commentArray_ = std::move(a); }
  std::shared_ptr<ZOVCommenCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ZOVCommenCellDelegate> d) { delegate_ = std::move(d); }
  std::int32_t curObjId() const { return curObjId_; }
  void setCurObjId(std::int32_t v) { curObjId_ = v; }
  std::int32_t currefType() const { return currefType_; }
  void setCurrefType(std::int32_t v) { currefType_ = v; }
  const std::shared_ptr<platform::ui::TableView>& commantable() const { return commantable_; }

  // The client's answer: comments show the table with them; none hide it and keep the last.
  void finishGetCommentList(const std::vector<std::shared_ptr<ZOVComment>>& list) override;

  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView& table,
                                                         platform::ui::IndexPath path) override;

 private:
  std::shared_ptr<platform::ui::TableView> commantable_;
  std::vector<std::shared_ptr<ZOVComment>> commentArray_;
  std::shared_ptr<ZOVCommentManager> commentManager_;
  std::weak_ptr<ZOVCommenCellDelegate> delegate_;
  std::int32_t curObjId_ = 0;
  std::int32_t currefType_ = 0;
};
