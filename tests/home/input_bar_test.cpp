// The chat input bar: the emoticon table and pad, sending, the media strip, the keyboard
// and the queued layout steps of a switch to voice.
#include <gtest/gtest.h>

#include "Home/InputBar.h"
#include "Toolkit/EmotionLib.h"
#include "Toolkit/StyledText.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/application.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Logs every delegate callback as a string, so tests can compare what arrived and in which order:
// sent gets each text given to sendMessage, and calls gets the rest, with inutBarNowFirstResponder
// logged as "up" or "down".
class BarOwner : public Object, public InputBarDelegate {
 public:
  std::vector<std::string> sent, calls;
  void sendMessage(const std::string& text) override { sent.push_back(text); }
  void inutBarNowFirstResponder(bool up) override { calls.push_back(up ? "up" : "down"); }
  void showChoosePhotoLibrary() override { calls.push_back("library"); }
  void showChoosePictureCamera() override { calls.push_back("camera"); }
  void enterAudioRecordMode() override { calls.push_back("record"); }
};

// Builds the screen every bar test uses: a root view 548 points high placed at y 20, a 504-point
// content scroll view at its top and the bar right below it at y 504. Bar and content positions in
// the tests are therefore in root-view points.
struct Chat {
  std::shared_ptr<ViewController> vc = std::make_shared<ViewController>();
  std::shared_ptr<ScrollView> content = std::make_shared<ScrollView>(Rect{0, 0, 320, 504});
  std::shared_ptr<InputBar> bar = InputBar::initWithFrame({0, 504, 320, InputBar::kHeight});
  std::shared_ptr<BarOwner> owner = std::make_shared<BarOwner>();

  explicit Chat(fstest::Harness& h) {
    h.showRoot(vc);
    vc->view()->setFrame({0, 20, 320, 548});
    vc->view()->addSubview(content);
    vc->view()->addSubview(bar);
    // The bar resizes this content view along with the keyboard: the keyboard test expects its
    // height to drop to 504 minus the keyboard height and then return to 504.
    bar->setScrollView(content);
    bar->setDelegate(owner);
  }
};

}  // namespace

// Walks every index in [0, count). Each code must name an image that loads, and the rich text must
// parse the bare code into exactly one image node with that same image name. Index -1 and index
// count fall outside the table and give nothing.
TEST(EmotionLib, CodesComeFromTheOneTableTheRichTextDraws) {
  fstest::Harness h;
  auto lib = EmotionLib::lib();
  const long long n = static_cast<long long>(lib->count());
  ASSERT_GT(n, 0);
  EXPECT_EQ(lib->descForIndex(0), "(微笑)");
  EXPECT_FALSE(lib->descForIndex(-1));
  EXPECT_FALSE(lib->descForIndex(n));
  EXPECT_TRUE(lib->descForIndex(n - 1));
  EXPECT_FALSE(lib->imageNameForEmotion("(没有)"));
  for (long long i = 0; i < n; ++i) {
    const auto code = lib->descForIndex(i);
    ASSERT_TRUE(code);
    const auto image = lib->imageNameForEmotion(*code);
    ASSERT_TRUE(image) << *code;
    EXPECT_FALSE(Image::named(*image).isNull()) << *image;
    // What the pad inserts is what the rich text draws as a picture.
    auto t = StyledText::styledTextFromString(*code);
    t->parseText();
    ASSERT_EQ(t->nodes()->size(), 1u);
    auto node = std::dynamic_pointer_cast<StyledImageNode>(t->nodes()->front());
    ASSERT_TRUE(node) << *code;
    EXPECT_EQ(node->imageName(), *image);
  }
}

// By these cases a page holds 32 cells, 8 across: on page 1, (10,10) is cell 0, (45,10) is cell 1
// and (10,52) is cell 8, the first of the second row. Indexes run on across pages, so the last
// cell of page 2 is 32 × 2 − 1 = 63 and the last of page 4 is 127. A point gives no cell when y is
// below 5 or at least 189, or x is below 0 or at least 320.
TEST(EmotionImageView, TapsMapToTheCellsOfTheGrid) {
  struct Case {
    Point p;
    int page;
    std::optional<int> index;
  };
  const Case cases[] = {
      {{10, 10}, 1, 0},          {{300, 180}, 4, 127},       {{45, 10}, 1, 1},
      {{10, 52}, 1, 8},          {{319.9, 188.9}, 2, 63},    {{10, 4.9}, 1, std::nullopt},
      {{300, 0}, 3, std::nullopt}, {{-0.1, 10}, 1, std::nullopt}, {{320, 10}, 1, std::nullopt},
      {{10, 189}, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << " page " << c.page);
    EXPECT_EQ(EmotionImageView::indexAtPoint(c.p, c.page), c.index);
  }
}

TEST(InputBar, EmoticonPadTakesTheKeyboardsPlaceAndInsertsCodes) {
  fstest::Harness h;
  Chat c(h);
  // Choosing emoticons puts the pad in the view controller's view, 216 points high along the
  // bottom of the 548-point view, so at y 332.
  c.bar->shouldTakeAction(MenuView::kEmoticons);
  h.advance(1);
  auto pad = c.bar->emotionView();
  ASSERT_TRUE(pad);
  EXPECT_EQ(pad->superview(), c.vc->view());
  EXPECT_EQ(pad->frame(), (Rect{0, 548 - 216, 320, 216}));
  // The bar stays above the pad, though the keyboard went.
  EXPECT_TRUE(c.bar->keyboardShown());
  EXPECT_EQ(c.bar->frame().maxY(), 548 - Keyboard::kHeight);
  EXPECT_FALSE(Keyboard::shared().isVisible());

  // A finger on the first cell of page 1; then the page indicator turns to page 3.
  const Point first = pad->pages()[0]->convertPoint({20, 28}, nullptr);
  h.touchDown(first);
  h.touchUp(first);
  // The tap on cell 0 inserts the same code descForIndex(0) gives, and the field keeps focus.
  EXPECT_EQ(c.bar->textField()->text(), "(微笑)");
  EXPECT_TRUE(c.bar->textField()->isFirstResponder());
  // An empty cell of the grid inserts nothing.
  c.bar->emotionView()->emotionChonse(127);
  EXPECT_EQ(c.bar->textField()->text(), "(微笑)");

  // changePage scrolls to the page the indicator shows, one 320-point page per step, so page index
  // 2 gives an offset of 2 × 320 = 640.
  pad->pageControl()->setCurrentPage(2);
  pad->changePage();
  h.advance(1);
  EXPECT_EQ(pad->scrollView()->contentOffset().x, 640);
  EXPECT_EQ(pad->pageControl()->currentPage(), 2);
}

TEST(InputBar, SendingHandsOverTheTextAndAlwaysClearsIt) {
  fstest::Harness h;
  Chat c(h);
  // With an empty field, sendMessage gives the delegate nothing.
  c.bar->sendMessage(nullptr);
  EXPECT_TRUE(c.owner->sent.empty());
  c.bar->textField()->setText("到了");
  c.bar->sendMessage(nullptr);
  EXPECT_EQ(c.owner->sent, std::vector<std::string>{"到了"});
  EXPECT_EQ(c.bar->textField()->text(), "");
  // Unlike sendMessage, giftMessage hands over the text even when it is empty.
  c.bar->giftMessage(nullptr);
  EXPECT_EQ(c.owner->sent, (std::vector<std::string>{"到了", ""}));

  // Return in the field switches to the multi-line view, taller by 158 upwards, text kept.
  ASSERT_TRUE(h.tap(c.bar->textField()));
  h.advance(1);
  // The one-line frame with the keyboard up; the later return to one line must restore it exactly.
  const Rect up = c.bar->frame();
  ASSERT_TRUE(h.type("第一行"));
  ASSERT_TRUE(h.pressReturn());
  h.advance(1);
  EXPECT_FALSE(c.bar->inputMode());
  EXPECT_EQ(c.bar->frame(), (Rect{0, up.y() - 158, 320, up.height() + 158}));
  EXPECT_EQ(c.bar->textView()->text(), "第一行");
  EXPECT_TRUE(c.bar->textView()->isFirstResponder());
  EXPECT_TRUE(c.bar->textField()->isHidden());
  // Sending from there goes back to one line.
  ASSERT_TRUE(c.bar->sendButton());
  ASSERT_TRUE(h.tap(c.bar->sendButton()));
  h.advance(1);
  EXPECT_EQ(c.owner->sent.back(), "第一行");
  EXPECT_TRUE(c.bar->inputMode());
  EXPECT_EQ(c.bar->frame(), up);
  EXPECT_EQ(c.bar->textView()->text(), "");
}

TEST(InputBar, KeyboardMovesTheBarAndShortensTheContent) {
  fstest::Harness h;
  Chat c(h);
  // Focusing the field raises the keyboard: the bar and the bottom of the content both move up by
  // Keyboard::kHeight, and the delegate hears "up" once.
  ASSERT_TRUE(h.tap(c.bar->textField()));
  h.advance(1);
  EXPECT_TRUE(c.bar->keyboardShown());
  EXPECT_EQ(c.bar->frame().y(), 504 - Keyboard::kHeight);
  EXPECT_EQ(c.content->frame().height(), 504 - Keyboard::kHeight);
  EXPECT_EQ(c.owner->calls, std::vector<std::string>{"up"});
  EXPECT_TRUE(c.bar->editing());

  // A keyboard already up that grows (another input method) moves the bar by the difference.
  auto taller = [](double height) {
    KeyboardInfo info;
    // Posts a will-show notification directly, with a keyboard frame ending at the bottom of a
    // 568-point screen, as a change of input method would.
    info.frameEnd = {0, 568 - height, 320, height};
    NotificationCenter::defaultCenter().post(kKeyboardWillShowNotification, info);
  };
  taller(252);
  EXPECT_EQ(c.bar->frame().y(), 504 - 252);
  EXPECT_EQ(c.content->frame().height(), 504 - 252);
  taller(Keyboard::kHeight);
  EXPECT_EQ(c.bar->frame().y(), 504 - Keyboard::kHeight);
  // Neither resize told the delegate again, because the keyboard was already up.
  EXPECT_EQ(c.owner->calls, std::vector<std::string>{"up"});

  // stopWork ends editing: the keyboard hides, bar and content return to 504, and the delegate
  // hears "down".
  c.bar->stopWork();
  h.advance(1);
  EXPECT_FALSE(c.bar->keyboardShown());
  EXPECT_EQ(c.bar->frame().y(), 504);
  EXPECT_EQ(c.content->frame().height(), 504);
  EXPECT_EQ(c.owner->calls, (std::vector<std::string>{"up", "down"}));
  EXPECT_FALSE(Keyboard::shared().isVisible());
  EXPECT_FALSE(c.bar->editing());

  // Once it stops observing, the keyboard no longer moves it.
  c.bar->removeObserver();
  ASSERT_TRUE(h.tap(c.bar->textField()));
  h.advance(1);
  EXPECT_TRUE(Keyboard::shared().isVisible());
  EXPECT_EQ(c.bar->frame().y(), 504);
}

TEST(InputBar, StripOpensAndClosesAndHandsOverItsActions) {
  fstest::Harness h;
  Chat c(h);
  auto strip = c.bar->menuView();
  ASSERT_TRUE(strip);
  EXPECT_FALSE(strip->isShown());
  // The media button toggles the strip. When open, the strip sits just above the bar, 80 high and
  // ending at y 504; the action type is kStripOpen, and the button shows an image the size of
  // chatclose.png.
  ASSERT_TRUE(h.tap(c.bar->mediaButton()));
  EXPECT_TRUE(strip->isShown());
  EXPECT_EQ(strip->frame(), (Rect{0, 504 - 80, 320, 80}));
  EXPECT_EQ(c.bar->actionType(), InputBar::kStripOpen);
  EXPECT_EQ(c.bar->mediaButton()->currentImage().size(), Image::named("chatclose.png").size());
  // Showing it while it is up hides it.
  ASSERT_TRUE(h.tap(c.bar->mediaButton()));
  EXPECT_FALSE(strip->isShown());
  EXPECT_EQ(c.bar->actionType(), 0);
  h.advance(1);
  EXPECT_TRUE(strip->isHidden());

  ASSERT_TRUE(h.tap(c.bar->mediaButton()));
  // Each strip button closes the strip and calls the delegate. Per the expected calls, the picture
  // button leads to "library" and the location button to "camera".
  ASSERT_TRUE(h.tap(strip->pictureButton()));
  EXPECT_FALSE(strip->isShown());
  ASSERT_TRUE(h.tap(c.bar->mediaButton()));
  ASSERT_TRUE(h.tap(strip->locationButton()));
  EXPECT_EQ(c.owner->calls, (std::vector<std::string>{"library", "camera"}));

  strip->setFrozen(true);
  strip->showAtPoint({0, 300});
  EXPECT_FALSE(strip->isShown());
}

TEST(InputBar, VoiceSwitchRunsItsStepsOneAfterAnother) {
  fstest::Harness h;
  Chat c(h);
  ASSERT_TRUE(h.tap(c.bar->textField()));
  h.advance(1);
  ASSERT_TRUE(h.pressReturn());  // to the multi-line view
  h.advance(1);
  ASSERT_FALSE(c.bar->inputMode());
  const Rect start = c.bar->frame();

  // From the multi-line view, the tap returns to one line at once, 158 points shorter. It then
  // queues two steps for later: lowering the keyboard, then switching to voice.
  ASSERT_TRUE(h.tap(c.bar->showVoiceButton()));
  // Back to one line first, the keyboard next, the voice button last, 0.3 s apart.
  EXPECT_TRUE(c.bar->inputMode());
  EXPECT_EQ(c.bar->frame().height(), start.height() - 158);
  EXPECT_EQ(c.bar->actionQueue(), (std::deque<int>{InputBar::kKeyboardDown, InputBar::kSwitchVoice}));
  // The delegate enters record mode within 0.1 s, before either queued step has run.
  h.advance(0.1);
  EXPECT_EQ(c.owner->calls.back(), "record");
  h.advance(0.2);
  EXPECT_FALSE(c.bar->keyboardShown());
  EXPECT_TRUE(c.bar->voiceButton()->isHidden());
  // At 0.6 s the switch step has run and the queue is empty: the voice button replaces the field
  // and send button, and the bar rests at y 504 at its standard height.
  h.advance(0.3);
  EXPECT_TRUE(c.bar->actionQueue().empty());
  EXPECT_FALSE(c.bar->voiceButton()->isHidden());
  EXPECT_TRUE(c.bar->textField()->isHidden());
  EXPECT_TRUE(c.bar->sendButton()->isHidden());
  EXPECT_EQ(c.bar->frame(), (Rect{0, 504, 320, InputBar::kHeight}));
  EXPECT_TRUE(c.bar->voiceMode());

  // The same button goes back to typing: the field takes the keyboard.
  ASSERT_TRUE(h.tap(c.bar->showVoiceButton()));
  h.advance(1);
  EXPECT_FALSE(c.bar->voiceMode());
  EXPECT_TRUE(c.bar->voiceButton()->isHidden());
  EXPECT_FALSE(c.bar->sendButton()->isHidden());
  EXPECT_TRUE(c.bar->textField()->isFirstResponder());
}

// docs/screens/widgets/input-bar.png is a copy of this picture.
TEST(InputBar, Screenshot) {
  fstest::Harness h;
  Chat c(h);
  c.vc->view()->setBackgroundColor(Color::hex(0xe9ecef));
  c.bar->shouldTakeAction(MenuView::kEmoticons);
  h.advance(1);
  c.bar->getEmotion("(微笑)");
  c.bar->textField()->setText("今天的拜访很顺利(微笑)");
  h.advance(1);
  c.bar->showMedieOptions(c.bar->mediaButton().get());
  h.advance(1);
  // A screen below the status bar shows the bar's light text on the black strip.
  Application::sharedApplication().setStatusBarStyle(StatusBarStyle::LightContent);
  const Image shot = Image::fromFile(h.screenshot("input-bar"));
  Application::sharedApplication().setStatusBarStyle(StatusBarStyle::Default);
  // 640 pixels across the 320-point-wide view, so two pixels per point.
  EXPECT_EQ(shot.pixelWidth(), 640);
}
