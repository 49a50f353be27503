#pragma once
// The text-message composer: a modal screen of our own in a bar of its own, showing whom
// the message goes to and its text (which the user may change), with "取消" and "发送".
// Sending hands one "sms:" address per recipient to the telephone service, which checks
// each number and gives it to the desktop's handler; the composer itself sends nothing
// over any network. The caller's delegate hears how it ended and dismisses the composer.
//
// Present it only when canSendText(): without a handler for "sms:" addresses every send
// fails.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"

namespace platform::services {

enum class MessageComposeResult { Cancelled, Sent, Failed };

class MessageComposeViewController;

class MessageComposeViewControllerDelegate {
 public:
  virtual ~MessageComposeViewControllerDelegate() = default;
  virtual void messageComposeViewControllerDidFinishWithResult(MessageComposeViewController& controller,
                                                               MessageComposeResult result) {}
};

// The screen inside the composer's bar: recipients, the text, the two buttons.
class MessageComposeScreen : public ui::ViewController {
 public:
  explicit MessageComposeScreen(std::weak_ptr<MessageComposeViewController> composer);
  void viewDidLoad() override;

  const std::shared_ptr<ui::Label>& recipientsLabel() const { return recipientsLabel_; }
  const std::shared_ptr<ui::TextView>& bodyView() const { return bodyView_; }
  // The bar's buttons' actions.
  void cancel();
  void send();

 private:
  friend class MessageComposeViewController;
  void refresh();
  std::weak_ptr<MessageComposeViewController> composer_;
  std::shared_ptr<ui::Label> recipientsLabel_;
  std::shared_ptr<ui::TextView> bodyView_;
};

class MessageComposeViewController : public ui::NavigationController {
 public:
  // Made through make(): the screen inside needs the composer's own shared pointer.
  static std::shared_ptr<MessageComposeViewController> make();
  MessageComposeViewController();

  // Whether text messages can be sent here (the desktop has an "sms:" handler).
  static bool canSendText();

  const std::vector<std::string>& recipients() const { return recipients_; }
  void setRecipients(std::vector<std::string> recipients);
  // The text as the user leaves it (what the screen shows once it is loaded).
  std::string body() const;
  void setBody(const std::string& body);

  std::shared_ptr<MessageComposeViewControllerDelegate> messageComposeDelegate() const { return delegate_.lock(); }
  void setMessageComposeDelegate(std::weak_ptr<MessageComposeViewControllerDelegate> d) { delegate_ = std::move(d); }

  const std::shared_ptr<MessageComposeScreen>& screen() const { return screen_; }

  // The buttons. Each composer ends once: the delegate hears one result, and a tap
  // after that sends nothing. Send hands every recipient's message over: Sent when all
  // were taken, Failed otherwise (also with no recipient).
  void cancel();
  void send();

 private:
  friend class MessageComposeScreen;
  std::shared_ptr<MessageComposeScreen> screen_;
  std::vector<std::string> recipients_;
  std::string body_;
  std::weak_ptr<MessageComposeViewControllerDelegate> delegate_;
  bool finished_ = false;
  void finish(MessageComposeResult result);
};

}  // namespace platform::services
