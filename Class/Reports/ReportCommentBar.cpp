/*
 * Builds and drives the comment bar. install puts a full-screen dimming button and the bar
 * (background, text view, send button) on the screen's view, and the keyboard notices registered
 * by addObserver move the bar through placeBar. The first send makes a comment client, which is
 * then kept; its answers come back here. A stored comment empties the field and runs `added`, and
 * failures go on to the screen. Button targets and observers hold the bar weakly, so they do
 * nothing once it is gone.
 */
#include "Reports/ReportCommentBar.h"

#include "platform/foundation/notification_center.h"
#include "platform/graphics/image.h"
#include "platform/ui/device.h"
#include "platform/ui/keyboard.h"

using namespace platform;
using namespace platform::ui;
using L = ReportCommentBarLook;

std::shared_ptr<ReportCommentBar> ReportCommentBar::make(const std::shared_ptr<BaseViewController>& screen,
                                                         std::int32_t reportID, std::function<void()> added) {
  // The report kind puts "评论日报" in the field, uses ref type 1, and keeps the bar on the foot of
  // the screen.
  return make(screen, reportID, CommentBarKind::report(), std::move(added));
}

std::shared_ptr<ReportCommentBar> ReportCommentBar::make(const std::shared_ptr<BaseViewController>& screen,
                                                         std::int32_t refId, CommentBarKind kind,
                                                         std::function<void()> added) {
  auto bar = std::make_shared<ReportCommentBar>();
  bar->screen_ = screen;
  bar->reportID_ = refId;
  bar->kind_ = kind;
  bar->added_ = std::move(added);
  return bar;
}

void ReportCommentBar::install() {
  auto screen = screen_.lock();
  // If the screen is gone, or install already ran, nothing happens, so the views are made only
  // once.
  if (!screen || writeCommentView_) return;
  const Size s = Device::current().screenSize();
  // The dimming button covers the whole screen, and a tap on it goes to userTap.
  useractionButton_ = std::make_shared<Button>(Rect{0, 0, s.width, s.height});
  useractionButton_->setBackgroundColor(L::kDimming);
  useractionButton_->setHidden(true);
  // shared_from_this needs the bar to be owned by a shared_ptr, as make does; the weak capture
  // keeps the button from holding the bar alive.
  std::weak_ptr<ReportCommentBar> weak = std::static_pointer_cast<ReportCommentBar>(shared_from_this());
  useractionButton_->addTarget(
      weak,
      [weak](Control&) {
        if (auto self = weak.lock()) self->userTap();
      },
      ControlEvent::TouchUpInside);
  screen->view()->addSubview(useractionButton_);

  writeCommentView_ = std::make_shared<View>(Rect{});
  // The bar is placed with no keyboard: on a 568-point screen whose bounds start at 0, its top is
  // 568 - 108 = 460.
  placeBar(0);
  auto background = std::make_shared<ImageView>(Rect{0, 0, s.width, L::kBarHeight});
  background->setImage(Image::named(L::kBackground));
  writeCommentView_->addSubview(background);
  commentFile_ = std::make_shared<TextView>(L::kField);
  commentFile_->setPlaceholder(kind_.placeholder);
  commentFile_->setBackgroundColor(Color::clear());
  commentFile_->setDelegate(weakAs<TextViewDelegate>());
  writeCommentView_->addSubview(commentFile_);
  sendButton_ = std::make_shared<Button>(L::kSend);
  sendButton_->setImage(Image::named(L::kSendImage), ControlState::Normal);
  sendButton_->addTarget(
      weak,
      [weak](Control&) {
        if (auto self = weak.lock()) self->sumbitComment();
      },
      ControlEvent::TouchUpInside);
  writeCommentView_->addSubview(sendButton_);
  // A reply bar starts hidden and shows only while its own field edits; a report bar shows at
  // once.
  writeCommentView_->setHidden(kind_.onlyWhileTyping);
  screen->view()->addSubview(writeCommentView_);
}

void ReportCommentBar::placeBar(double keyboardHeight) {
  auto screen = screen_.lock();
  if (!writeCommentView_ || !screen) return;
  keyboardHeight_ = keyboardHeight;
  // The visible area's top in the screen view's own points (a scroll view's offset).
  const double top = screen->view()->bounds().y();
  const Size s = Device::current().screenSize();
  // For example, with a screen height of 568, an offset of 0 and a keyboard of 216, the top is 568
  // - 108 - 216 = 244. The dimming layer takes the same offset, so it stays over the visible area.
  writeCommentView_->setFrame({0, top + s.height - L::kBarRise - keyboardHeight, s.width, L::kBarHeight});
  useractionButton_->setFrame({0, top, s.width, s.height});
}

void ReportCommentBar::addObserver() {
  auto& center = NotificationCenter::defaultCenter();
  std::weak_ptr<ReportCommentBar> weak = std::static_pointer_cast<ReportCommentBar>(shared_from_this());
  const std::weak_ptr<const void> owner = weak;
  // Both show notices raise the bar and both hide notices lower it; the second notice of a pair
  // recomputes the same frame.
  for (const auto& [name, up] : {std::pair{kKeyboardWillShowNotification, true}, {kKeyboardDidShowNotification, true},
                                 {kKeyboardWillHideNotification, false}, {kKeyboardDidHideNotification, false}})
    center.addObserver(owner, name, [weak, up = up](const Notification& n) {
      if (auto self = weak.lock()) self->keyboardMoved(n, up);
    });
}

void ReportCommentBar::removeObserver() { NotificationCenter::defaultCenter().removeObserver(this); }

void ReportCommentBar::dropClient() {
  // The delegate is cleared first, so an answer still on its way reaches no one.
  if (commentManager_) commentManager_->setDelegate({});
  commentManager_.reset();
}

void ReportCommentBar::keyboardMoved(const Notification& n, bool up) {
  if (!writeCommentView_) return;
  if (!up) {
    placeBar(0);  // the dimming layer stays until it is tapped, unless the bar goes too
    if (kind_.onlyWhileTyping) {
      writeCommentView_->setHidden(true);
      useractionButton_->setHidden(true);
    }
    return;
  }
  const auto info = KeyboardInfo::from(n);
  // A keyboard up for another field of the screen (the sales record popup's text) is not
  // a reply being typed: the bar stays down and nothing dims.
  if (!typing()) return;
  // If the notice carries no keyboard frame, the fixed Keyboard::kHeight is used instead.
  showOverKeyboard(info ? info->frameEnd.height() : Keyboard::kHeight);
}

bool ReportCommentBar::typing() const {
  // A report bar counts as typing whenever a keyboard is up.
  return !kind_.onlyWhileTyping || (commentFile_ && commentFile_->isFirstResponder());
}

void ReportCommentBar::showOverKeyboard(double keyboardHeight) {
  useractionButton_->setHidden(false);
  writeCommentView_->setHidden(false);
  placeBar(keyboardHeight);
}

// The focus can pass between fields while the keyboard stays up, with no keyboard notice:
// a reply bar follows its own field's editing as well.
void ReportCommentBar::textViewDidBeginEditing(TextView&) {
  // This only acts for a reply bar whose keyboard is already up; while the keyboard is coming up,
  // keyboardMoved places the bar instead.
  if (!kind_.onlyWhileTyping || !writeCommentView_ || !Keyboard::shared().isVisible()) return;
  showOverKeyboard(Keyboard::shared().frame().height());
}

void ReportCommentBar::textViewDidEndEditing(TextView&) {
  if (!kind_.onlyWhileTyping || !writeCommentView_) return;
  // The dimming hides together with the bar, and the bar goes back to the foot of the visible
  // area.
  writeCommentView_->setHidden(true);
  useractionButton_->setHidden(true);
  placeBar(0);
}

void ReportCommentBar::userTap() {
  // Resigning brings the hide notices, which lower the bar, but nothing else hides a report bar's
  // dimming, so it is hidden here.
  if (commentFile_) commentFile_->resignFirstResponder();
  if (useractionButton_) useractionButton_->setHidden(true);
}

void ReportCommentBar::replyComment(const std::string& text) {
  // Empty text, or a bar that is not installed, does nothing; otherwise taking the keyboard lets
  // the keyboard notices raise the bar.
  if (text.empty() || !commentFile_) return;
  commentFile_->setText(text);
  commentFile_->becomeFirstResponder();
}

bool ReportCommentBar::textViewShouldChangeTextInRangeReplacementText(TextView&, TextRange, const std::string& text) {
  // Only a lone newline, the return key, is intercepted: it ends all editing on the screen and is
  // never inserted.
  if (text != "\n") return true;
  if (auto screen = screen_.lock()) screen->view()->endEditing(true);
  return false;
}

void ReportCommentBar::sumbitComment() {
  auto screen = screen_.lock();
  if (!screen || !commentFile_) return;
  const std::string text = commentFile_->text();
  // Only an empty text is refused; a text of spaces is sent.
  if (text.empty()) {
    screen->requestFailed(L::kEmptyText);
    return;
  }
  // Editing ends before the send, so the keyboard and the bar go down; the text stays in the field
  // until the comment is stored.
  screen->view()->endEditing(true);
  if (!commentManager_) {
    commentManager_ = std::make_shared<ZOVCommentManager>();
    commentManager_->setDelegate(weakAs<ManagerDelegate>());
  }
  // reportID_ is read at send time, so a setRefId made just before a reply sends that reply to its
  // visit.
  commentManager_->addComment(text, reportID_, kind_.refType);
}

void ReportCommentBar::finishAddComment(const std::string&) {
  if (useractionButton_) useractionButton_->setHidden(true);
  // The field is emptied before `added` runs, so the callback sees it empty.
  if (commentFile_) commentFile_->setText("");
  if (added_) added_();
}

// What went wrong is the screen's to present; the text stays in the field.
void ReportCommentBar::finishGetNSString(const std::string& text) {
  if (auto screen = screen_.lock()) screen->finishGetNSString(text);
}
void ReportCommentBar::requestFailed(const std::string& text) {
  if (auto screen = screen_.lock()) screen->requestFailed(text);
}
void ReportCommentBar::requestFailed(const std::string& text, std::int32_t errorCode) {
  // A comment lost on the way stays in the field for the user to send again; the client
  // would otherwise keep it and send it after its next sign-in too, storing it twice.
  dropClient();
  if (auto screen = screen_.lock()) screen->requestFailed(text, errorCode);
}
void ReportCommentBar::loginFailed() {
  if (auto screen = screen_.lock()) screen->loginFailed();
}
