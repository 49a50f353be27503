/*
 * Runs the text-message composer: a navigation controller whose only pushed screen shows the
 * recipients and an editable body. The screen holds a weak pointer back to the composer and reads
 * recipients and body_ from it in refresh(); setters on the composer call refresh() to update what
 * shows. Both bar buttons go through the screen to the composer, where send() hands the text to
 * the telephone service. finish() then reports the result, once, to the delegate or dismisses the
 * composer itself.
 */
#include "platform/services/message_compose.h"

#include "platform/foundation/log.h"
#include "platform/foundation/text.h"
#include "platform/graphics/color.h"
#include "platform/services/telephone.h"
#include "platform/ui/view.h"

namespace platform::services {

using namespace platform::ui;

// Sizes and colours of the composer's screen.
namespace MessageComposeLook {
constexpr Color kBackground = Color::white();
// The "收件人:" line: one line of numbers under the bar, a hairline below it.
constexpr double kMargin = 10;
constexpr double kRecipientsHeight = 40;
constexpr double kRecipientsFontSize = 15;
const Color kRecipientsText = Color::gray(0.35);
constexpr double kRuleHeight = 0.5;
const Color kRule = Color::gray(0.8);
// The text fills the rest; the body's size reads comfortably on the phone.
constexpr double kBodyFontSize = 16;
const Color kBodyText = Color::gray(0.1);
constexpr const char* kTitle = "新信息";
constexpr const char* kRecipientsCaption = "收件人: ";
constexpr const char* kCancel = "取消";
constexpr const char* kSend = "发送";
}  // namespace MessageComposeLook

using namespace MessageComposeLook;

// A weak pointer, since the composer keeps the screen in a shared pointer; a shared one back would
// keep each other alive.
MessageComposeScreen::MessageComposeScreen(std::weak_ptr<MessageComposeViewController> composer)
    : composer_(std::move(composer)) {
  setTitle(kTitle);
}

void MessageComposeScreen::viewDidLoad() {
  view()->setBackgroundColor(kBackground);
  const Rect b = view()->bounds();
  recipientsLabel_ = std::make_shared<Label>(Rect{kMargin, 0, b.width() - 2 * kMargin, kRecipientsHeight});
  recipientsLabel_->setFont(Font::systemFont(kRecipientsFontSize));
  recipientsLabel_->setTextColor(kRecipientsText);
  recipientsLabel_->setBackgroundColor(Color::clear());
  recipientsLabel_->setAutoresizingMask(Autoresizing::FlexibleWidth);
  view()->addSubview(recipientsLabel_);
  auto rule = std::make_shared<View>(Rect{0, kRecipientsHeight, b.width(), kRuleHeight});
  rule->setBackgroundColor(kRule);
  rule->setAutoresizingMask(Autoresizing::FlexibleWidth);
  view()->addSubview(rule);
  const double top = kRecipientsHeight + kRuleHeight;
  bodyView_ = std::make_shared<TextView>(Rect{0, top, b.width(), std::max(0.0, b.height() - top)});
  bodyView_->setFont(Font::systemFont(kBodyFontSize));
  bodyView_->setTextColor(kBodyText);
  bodyView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  view()->addSubview(bodyView_);

  navigationItem()->setLeftBarButtonItem(std::make_shared<BarButtonItem>(
      kCancel, BarButtonItemStyle::Plain, weak_from_this(), [this](BarButtonItem&) { cancel(); }));
  navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(
      kSend, BarButtonItemStyle::Done, weak_from_this(), [this](BarButtonItem&) { send(); }));
  // Recipients and body set before the screen loaded are shown now; until this point refresh()
  // returned early because the labels did not exist.
  refresh();
}

void MessageComposeScreen::refresh() {
  auto composer = composer_.lock();
  // Also covers a composer already released, so a late refresh does nothing.
  if (!composer || !recipientsLabel_) return;
  recipientsLabel_->setText(kRecipientsCaption + text::join(composer->recipients(), ", "));
  bodyView_->setText(composer->body_);
}

void MessageComposeScreen::cancel() {
  if (auto composer = composer_.lock()) composer->cancel();
}

void MessageComposeScreen::send() {
  if (auto composer = composer_.lock()) composer->send();
}

std::shared_ptr<MessageComposeViewController> MessageComposeViewController::make() {
  auto composer = std::make_shared<MessageComposeViewController>();
  // The screen is built here rather than in the constructor because a weak pointer to the composer
  // needs the shared pointer that make_shared just returned.
  composer->screen_ = std::make_shared<MessageComposeScreen>(composer);
  composer->pushViewController(composer->screen_, false);
  return composer;
}

MessageComposeViewController::MessageComposeViewController() = default;

bool MessageComposeViewController::canSendText() { return Telephone::shared().canSendText(); }

void MessageComposeViewController::setRecipients(std::vector<std::string> recipients) {
  recipients_ = std::move(recipients);
  if (screen_) screen_->refresh();
}

std::string MessageComposeViewController::body() const {
  // Once loaded, the text view holds the user's edits, so it wins over body_; before that, body_
  // is all there is.
  return screen_ && screen_->bodyView() ? screen_->bodyView()->text() : body_;
}

void MessageComposeViewController::setBody(const std::string& body) {
  body_ = body;
  if (screen_) screen_->refresh();
}

void MessageComposeViewController::cancel() { finish(MessageComposeResult::Cancelled); }

void MessageComposeViewController::send() {
  if (finished_) return;
  const std::string text = body();
  // Starts false when there are no recipients, so an empty list ends as Failed. sendText comes
  // before && so every recipient is still tried after a failure: with three recipients and the
  // second refused, all goes true, false, false and the third is still handed over.
  bool all = !recipients_.empty();
  for (const auto& r : recipients_) all = Telephone::shared().sendText(r, text) && all;
  finish(all ? MessageComposeResult::Sent : MessageComposeResult::Failed);
}

void MessageComposeViewController::finish(MessageComposeResult result) {
  if (finished_) return;
  finished_ = true;
  // Keeps the composer alive through the delegate's call or the dismissal, either of which may
  // drop the last outside reference.
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->messageComposeViewControllerDidFinishWithResult(*this, result);
  else dismissViewControllerAnimated(true);
}

}  // namespace platform::services
