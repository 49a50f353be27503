/*
 * Tests how the shared Telephone service turns numbers into tel: and sms: addresses, and the
 * message composer that sends through it. Each test installs an opener callback on the shared
 * Telephone that records URLs and says whether to accept them, so nothing is really launched.
 * Texting tests also install a handler probe that answers whether an "sms" handler exists. The
 * number and text tests are tables: a number that breaks the rule gets no address, returns false
 * and opens nothing. The composer tests present a MessageComposeViewController over a shown root,
 * trigger its bar buttons, and check the delegate's single result and the addresses opened.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/net/form_request.h"
#include "platform/services/message_compose.h"
#include "platform/services/telephone.h"
#include "platform/ui/navigation_controller.h"
#include "support/harness.h"

using platform::services::Telephone;

TEST(Telephone, NumbersFromTheServerBecomeCallsOnlyWhenPlainlyANumber) {
  fstest::Harness h;
  std::vector<std::string> opened;
  // Recording instead of launching; returning true makes call() report success for every address
  // that gets this far.
  Telephone::shared().setOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  struct Case {
    std::string number;
    std::optional<std::string> url;  // nothing: no call
  };
  // Blanks, hyphens and brackets are stripped, including their full-width forms, and a leading
  // plus is kept. Star and hash survive but are percent-encoded. A comma, semicolon, slash, letter
  // or full-width digit rejects the whole number, as does input with no digit. The trailing line
  // feed in the last case is dropped rather than rejected.
  const Case cases[] = {
      {"13800138000", "tel:13800138000"},
      {"138 0013-8000", "tel:13800138000"},
      {"(010) 6552-9988", "tel:01065529988"},
      {"（010）\xE3\x80\x80" "6552\xC2\xA0" "9988", "tel:01065529988"},  // full-width brackets and blanks
      {"+86 138 0013 8000", "tel:+8613800138000"},
      {"*86#", "tel:%2A86%23"},
      {"10086,1", std::nullopt},         // a pause is not ours to dial
      {"10086;ext=2", std::nullopt},     // no parameters smuggled in
      {"12345/../etc", std::nullopt},
      {"tel:10086", std::nullopt},       // a scheme inside the number
      {"1008６", std::nullopt},          // a full-width digit
      {"", std::nullopt},
      {" - ( ) ", std::nullopt},
      {"+*#", std::nullopt},             // no digit at all
      {"10086\n", "tel:10086"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so the last check sees only what this number opened.
    opened.clear();
    EXPECT_EQ(Telephone::telURL(c.number), c.url) << c.number;
    // call() succeeds only when telURL gave an address, and then it opens exactly that address.
    EXPECT_EQ(Telephone::shared().call(c.number), c.url.has_value()) << c.number;
    EXPECT_EQ(opened, c.url ? std::vector<std::string>{*c.url} : std::vector<std::string>{}) << c.number;
  }
  // A handler that refuses the address is a call not made.
  Telephone::shared().setOpener([](const std::string&) { return false; });
  // The result of call() is the opener's answer, not just whether the number passed the rule.
  EXPECT_FALSE(Telephone::shared().call("10086"));
}

namespace {
// Keeps every result in order and dismisses the composer itself, so each case can check that
// nothing is left presented.
struct ComposeRecorder : platform::services::MessageComposeViewControllerDelegate {
  std::vector<platform::services::MessageComposeResult> results;
  void messageComposeViewControllerDidFinishWithResult(platform::services::MessageComposeViewController& c,
                                                       platform::services::MessageComposeResult r) override {
    results.push_back(r);
    c.dismissViewControllerAnimated(false);
  }
};
}  // namespace

TEST(Telephone, TextMessagesTakeTheNumberRuleAndNeedAHandler) {
  fstest::Harness h;
  std::vector<std::string> opened;
  bool handler = false;
  std::vector<std::string> asked;
  Telephone::shared().setOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  // `handler` is flipped mid-test to change the answer; `asked` records each scheme the service
  // asks about.
  Telephone::shared().setHandlerProbe([&](const std::string& scheme) {
    asked.push_back(scheme);
    return handler;
  });
  // The body is percent-encoded whole: "&", "=", "#" and "?" cannot add parameters.
  EXPECT_EQ(Telephone::smsURL("138 0013-8000"), "sms:13800138000");
  // "138-0013" loses its hyphen, giving "1380013". The body is percent-encoded as UTF-8, with the
  // space becoming %20.
  EXPECT_EQ(Telephone::smsURL("138-0013", "请安装 APP&x=1#?"),
            "sms:1380013?body=%E8%AF%B7%E5%AE%89%E8%A3%85%20APP%26x%3D1%23%3F");
  EXPECT_EQ(Telephone::smsURL("sms:10086", "hi"), std::nullopt);

  // No handler: nothing is sent.
  EXPECT_FALSE(Telephone::shared().canSendText());
  EXPECT_FALSE(Telephone::shared().sendText("10086", "hi"));
  EXPECT_TRUE(opened.empty());
  // canSendText and the refused sendText each ask the probe once, hence two "sms" entries and
  // nothing opened.
  EXPECT_EQ(asked, std::vector<std::string>(2, "sms"));
  handler = true;
  EXPECT_TRUE(Telephone::shared().sendText("10086", "hi"));
  // Texts follow the number rule: the semicolon rejects the number before anything opens, so
  // `opened` keeps one entry.
  EXPECT_FALSE(Telephone::shared().sendText("10086;x", "hi"));
  EXPECT_EQ(opened, std::vector<std::string>{"sms:10086?body=hi"});

  // With the recorder gone, the desktop is asked (through GIO), and answers either way.
  Telephone::shared().reset();
  (void)Telephone::shared().canSendText();
}

TEST(Telephone, ComposerSendsOncePerRecipientAndReportsHowItEnded) {
  using platform::services::MessageComposeResult;
  using platform::services::MessageComposeViewController;
  fstest::Harness h;
  auto root = std::make_shared<platform::ui::ViewController>();
  h.showRoot(root);
  std::vector<std::string> opened;
  bool accept = true;
  Telephone::shared().setOpener([&](const std::string& url) {
    opened.push_back(url);
    return accept;
  });
  Telephone::shared().setHandlerProbe([](const std::string&) { return true; });
  ASSERT_TRUE(MessageComposeViewController::canSendText());
  auto recorder = std::make_shared<ComposeRecorder>();

  struct Case {
    std::vector<std::string> recipients;
    bool accept;
    bool cancel;
    MessageComposeResult result;
    std::size_t sent;
  };
  // Each case gives the recipients, whether the opener accepts, whether Cancel is tapped, the one
  // expected result and how many addresses are opened. An invalid recipient makes the result
  // Failed, yet the valid one after it is still sent. An empty recipient list fails with nothing
  // opened.
  const Case cases[] = {
      {{"13800138000"}, true, false, MessageComposeResult::Sent, 1},
      {{"13800138000", "13900139000"}, true, false, MessageComposeResult::Sent, 2},
      {{"13800138000"}, false, false, MessageComposeResult::Failed, 1},  // the handler refused
      {{"1380;x", "13900139000"}, true, false, MessageComposeResult::Failed, 1},
      {{}, true, false, MessageComposeResult::Failed, 0},
      {{"13800138000"}, true, true, MessageComposeResult::Cancelled, 0},
  };
  for (const auto& c : cases) {
    opened.clear();
    recorder->results.clear();
    accept = c.accept;
    auto composer = MessageComposeViewController::make();
    composer->setMessageComposeDelegate(recorder);
    composer->setRecipients(c.recipients);
    composer->setBody("您还没有安装公司管理APP,请尽快安装");
    composer->screen()->navigationItem()->setTitle("发送短信");
    root->presentViewController(composer, true);
    // Lets the presentation finish before checking what the root presents.
    h.advance(1);
    ASSERT_EQ(root->presentedViewController(), composer);
    // The left item cancels and the right item sends.
    auto item = c.cancel ? composer->screen()->navigationItem()->leftBarButtonItem()
                         : composer->screen()->navigationItem()->rightBarButtonItem();
    item->trigger();
    item->trigger();  // a second tap while it closes sends nothing more
    h.advance(1);
    EXPECT_EQ(recorder->results, std::vector<MessageComposeResult>{c.result});
    EXPECT_EQ(opened.size(), c.sent);
    EXPECT_FALSE(root->presentedViewController());
    const std::string body = "?body=" + platform::net::percentEncode("您还没有安装公司管理APP,请尽快安装");
    for (std::size_t i = 0; i < opened.size(); ++i) {
      // Matches opened addresses to the last recipients. For {"1380;x", "13900139000"} with one
      // address opened, i = 0 picks index 2 - 1 + 0 = 1, the valid number.
      const std::string& number = c.recipients[c.recipients.size() - opened.size() + i];
      EXPECT_EQ(opened[i], "sms:" + number + body);
    }
  }
}

TEST(Telephone, ComposerScreenshot) {
  using platform::services::MessageComposeViewController;
  fstest::Harness h;
  auto root = std::make_shared<platform::ui::ViewController>();
  h.showRoot(root);
  auto composer = MessageComposeViewController::make();
  composer->setRecipients({"13800138000"});
  composer->setBody("您还没有安装公司管理APP,请尽快安装");
  composer->screen()->navigationItem()->setTitle("发送短信");
  root->presentViewController(composer, false);
  h.advance(1);
  // The label prefixes the joined recipients.
  EXPECT_EQ(composer->screen()->recipientsLabel()->text(), "收件人: 13800138000");
  EXPECT_EQ(composer->body(), "您还没有安装公司管理APP,请尽快安装");
  h.window()->layoutIfNeeded();
  EXPECT_FALSE(h.screenshot("message-composer").empty());
}
