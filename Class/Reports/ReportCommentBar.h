#pragma once
// The comment field at the foot of a report: a text field ("评论日报") and a send button on
// a bar that rides up with the keyboard over a dimming layer. A comment row's reply button
// fills the field with "回复<name>:" and gives it the keyboard; the return key closes the
// keyboard and types nothing; an empty comment is not sent ("评论内容不能为空"). A refused
// comment keeps its text. The screen that shows a report composes it: it places the bar and
// the dimming layer, hears of every stored comment, and presents what went wrong. The
// customer detail composes the same bar for replies to a visit (CommentBarKind::visit()):
// its own placeholder and kind, the target set per reply, and the bar shown only while a
// reply is typed (a keyboard for another field of the screen leaves it down).
#include <cstdint>
#include <functional>
#include <memory>

#include "Home/ZOVCommentManager.h"
#include "Reports/ZOVWorkReport_messageView.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/Palette.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_view.h"

// Sizes and colours of the bar, with why.
struct ReportCommentBarLook {
  static constexpr double kBarHeight = 44;
  // The bar's top above the screen's bottom: under the navigation bar (64) it sits on the
  // foot of the content (64 + 44).
  static constexpr double kBarRise = 108;
  static constexpr platform::Rect kField{5, 5, 246, 34};
  static constexpr platform::Rect kSend{265, 3, 49, 38};
  static constexpr platform::Color kDimming = Palette::kDarkDimming;  // the report still shows through
  static constexpr const char* kPlaceholder = "评论日报";
  static constexpr const char* kBackground = "wordReport_comment_bg";
  static constexpr const char* kSendImage = "commentSubmit";
  static constexpr const char* kEmptyText = "评论内容不能为空";
  static constexpr std::int32_t kReportKind = 1;
  static constexpr const char* kVisitPlaceholder = "评论销售记录";
  static constexpr std::int32_t kVisitKind = 2;
};

// What the comments of a bar go to, and how the bar shows.
struct CommentBarKind {
  const char* placeholder = ReportCommentBarLook::kPlaceholder;
  std::int32_t refType = ReportCommentBarLook::kReportKind;
  // The bar and the dimming layer show only while the bar's own field edits and hide with
  // the keyboard (the bar is only a reply field); otherwise the bar stays on the foot of
  // the screen and the dimming until it is tapped.
  bool onlyWhileTyping = false;

  static CommentBarKind report() { return {}; }
  static CommentBarKind visit() {
    return {ReportCommentBarLook::kVisitPlaceholder, ReportCommentBarLook::kVisitKind, true};
  }
};

class ReportCommentBar : public platform::Object,
                         public ZOVCommenCellDelegate,
                         public platform::ui::TextViewDelegate,
                         public CommentManagerDelegate {
 public:
  // `screen`: where the bar and the dimming layer go and who presents the texts.
  // `added`: runs after every comment the server stored (the field is empty by then).
  static std::shared_ptr<ReportCommentBar> make(const std::shared_ptr<BaseViewController>& screen,
                                                std::int32_t reportID, std::function<void()> added);
  static std::shared_ptr<ReportCommentBar> make(const std::shared_ptr<BaseViewController>& screen,
                                                std::int32_t refId, CommentBarKind kind, std::function<void()> added);

  // What the next comment goes to (a reply names its visit).
  std::int32_t refId() const { return reportID_; }
  void setRefId(std::int32_t refId) { reportID_ = refId; }

  // The bar in front of everything, the dimming layer under it (hidden).
  // On a scrolling screen view the bar and the layer stay on the visible area: place them
  // again after a scroll (placeBar).
  void install();
  // The bar over the keyboard (of this height; 0: none) at the foot of the visible area.
  void placeBar(double keyboardHeight);
  // viewWillAppear / viewWillDisappear: the keyboard's notifications.
  void addObserver();
  void removeObserver();
  // Leaving the screen: the comment client goes (an answer still on its way is dropped).
  void dropClient();

  void sumbitComment();
  void userTap();
  void replyComment(const std::string& text) override;
  bool textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView& textView, platform::ui::TextRange range,
                                                      const std::string& text) override;
  void textViewDidBeginEditing(platform::ui::TextView& textView) override;
  void textViewDidEndEditing(platform::ui::TextView& textView) override;

  void finishAddComment(const std::string& text) override;
  void finishGetNSString(const std::string& text) override;
  void requestFailed(const std::string& text) override;
  void requestFailed(const std::string& text, std::int32_t errorCode) override;
  void loginFailed() override;

  const std::shared_ptr<platform::ui::View>& writeCommentView() const { return writeCommentView_; }
  const std::shared_ptr<platform::ui::TextView>& commentFile() const { return commentFile_; }
  const std::shared_ptr<platform::ui::Button>& sendButton() const { return sendButton_; }
  const std::shared_ptr<platform::ui::Button>& useractionButton() const { return useractionButton_; }
  const std::shared_ptr<ZOVCommentManager>& commentManager() const { return commentManager_; }

 private:
  void keyboardMoved(const platform::Notification& n, bool up);
  // Whether the keyboard is up for this bar: a reply bar only while its own field edits.
  bool typing() const;
  void showOverKeyboard(double keyboardHeight);

  std::weak_ptr<BaseViewController> screen_;
  std::int32_t reportID_ = 0;
  CommentBarKind kind_;
  double keyboardHeight_ = 0;
  std::function<void()> added_;
  std::shared_ptr<platform::ui::View> writeCommentView_;
  std::shared_ptr<platform::ui::TextView> commentFile_;
  std::shared_ptr<platform::ui::Button> sendButton_, useractionButton_;
  std::shared_ptr<ZOVCommentManager> commentManager_;
};
