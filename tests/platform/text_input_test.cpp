// Text input: fields and text views, the focus and the keyboard, typing from the keyboard
// and the input method, the caret and selection, copy and paste, and the toolbar.
#include <gtest/gtest.h>

#include <algorithm>

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QWindow>

#include "platform/foundation/clock.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/notification_center.h"
#include "platform/qt/application.h"
#include "platform/qt/render.h"
#include "platform/qt/text_input.h"
#include "platform/ui/button.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"
#include "support/pixels.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Records what a field asks and says; vetoes replacements that hold `refuse`.
class FieldDelegate : public TextFieldDelegate {
 public:
  // Every delegate call is appended in order; change entries read "change location,length
  // \"replacement\"".
  std::vector<std::string> events;
  // Empty accepts every edit; otherwise any replacement that contains it is vetoed whole.
  std::string refuse;
  bool allowReturn = true;
  // When false, the field keeps the focus whenever another responder asks for it.
  bool allowEnd = true;

  bool textFieldShouldBeginEditing(TextField&) override {
    events.push_back("shouldBegin");
    return true;
  }
  void textFieldDidBeginEditing(TextField&) override { events.push_back("didBegin"); }
  bool textFieldShouldEndEditing(TextField&) override {
    events.push_back("shouldEnd");
    return allowEnd;
  }
  void textFieldDidEndEditing(TextField&) override { events.push_back("didEnd"); }
  bool textFieldShouldChangeCharactersInRangeReplacementString(TextField&, TextRange r,
                                                               const std::string& s) override {
    events.push_back("change " + std::to_string(r.location) + "," + std::to_string(r.length) + " \"" + s + "\"");
    return refuse.empty() || s.find(refuse) == std::string::npos;
  }
  bool textFieldShouldReturn(TextField&) override {
    events.push_back("return");
    return allowReturn;
  }
};

// Two rounded fields, at y 100 and 160, sit on a shown root. Only `field` has the recording
// delegate, so `other` taking the focus adds no events of its own.
struct EditScreen {
  std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
  std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect{20, 100, 280, 40});
  std::shared_ptr<TextField> other = std::make_shared<TextField>(Rect{20, 160, 280, 40});
  std::shared_ptr<FieldDelegate> delegate = std::make_shared<FieldDelegate>();

  explicit EditScreen(fstest::Harness& h) {
    h.showRoot(root);
    for (auto& f : {field, other}) {
      f->setBorderStyle(TextBorderStyle::RoundedRect);
      root->view()->addSubview(f);
    }
    field->setDelegate(delegate);
  }
};

// Listens for the four keyboard notifications with `owner` as the observer token. When
// KeyboardInfo::from yields nothing, a default info is stored so that `names` and `infos` stay
// index for index.
struct KeyboardLog {
  std::shared_ptr<int> owner = std::make_shared<int>(0);
  std::vector<std::string> names;
  std::vector<KeyboardInfo> infos;
  KeyboardLog() {
    for (const char* n : {kKeyboardWillShowNotification, kKeyboardDidShowNotification, kKeyboardWillHideNotification,
                          kKeyboardDidHideNotification})
      NotificationCenter::defaultCenter().addObserver(owner, n, [this](const Notification& note) {
        names.push_back(note.name);
        infos.push_back(KeyboardInfo::from(note).value_or(KeyboardInfo{}));
      });
  }
};

// A text view on a plain screen.
std::shared_ptr<TextView> showTextView(fstest::Harness& h, const Rect& frame) {
  // Each call shows a new root, so the text view is its only subview.
  auto root = std::make_shared<ViewController>();
  h.showRoot(root);
  auto tv = std::make_shared<TextView>(frame);
  root->view()->addSubview(tv);
  return tv;
}

}  // namespace

TEST(TextField, TapFocusesTypesAndEndsEditingInTheDelegatesOrder) {
  fstest::Harness h;
  EditScreen s(h);
  int changed = 0;
  // Counts accepted edits: "ab" is one replacement and "c" is another, giving 2 before the
  // Backspace.
  s.field->addTarget({}, [&](Control&) { ++changed; }, ControlEvent::EditingChanged);
  ASSERT_TRUE(h.tap(s.field));
  EXPECT_TRUE(s.field->isFirstResponder());
  ASSERT_TRUE(h.type("ab"));
  ASSERT_TRUE(h.pressKey(Qt::Key_C, 0, "c"));
  EXPECT_EQ(s.field->text(), "abc");
  EXPECT_EQ(changed, 2);
  ASSERT_TRUE(h.pressKey(Qt::Key_Backspace));
  EXPECT_EQ(s.field->text(), "ab");
  // A tap on the other field moves the focus: this one ends editing.
  ASSERT_TRUE(h.tap(s.other));
  EXPECT_TRUE(s.other->isFirstResponder());
  // "ab" goes in at 0, "c" at 2, and Backspace replaces range 2,1 with nothing. The move to
  // `other` then asks shouldEnd before didEnd.
  EXPECT_EQ(s.delegate->events,
            (std::vector<std::string>{"shouldBegin", "didBegin", "change 0,0 \"ab\"", "change 2,0 \"c\"",
                                      "change 2,1 \"\"", "shouldEnd", "didEnd"}));
}

TEST(TextField, ShouldChangeVetoesAnEditAndShouldEndKeepsTheFocus) {
  fstest::Harness h;
  EditScreen s(h);
  s.delegate->refuse = "x";
  ASSERT_TRUE(h.tap(s.field));
  h.type("ab");
  h.type("x");
  // "1x2" contains the refused "x", so none of it goes in and the caret stays after "ab", at 2.
  h.type("1x2");  // one replacement: refused as a whole
  EXPECT_EQ(s.field->text(), "ab");
  EXPECT_EQ(s.field->selectedRange(), (TextRange{2, 0}));

  s.delegate->allowEnd = false;
  // The move fails because `field`'s delegate answered no to shouldEnd.
  EXPECT_FALSE(s.other->becomeFirstResponder());
  EXPECT_TRUE(s.field->isFirstResponder());
  // Ending editing by force does not ask.
  s.root->view()->endEditing(true);
  EXPECT_FALSE(s.field->isFirstResponder());
  EXPECT_EQ(s.delegate->events.back(), "didEnd");
}

TEST(TextField, ReturnAsksShouldReturnAndInsertsNothing) {
  fstest::Harness h;
  EditScreen s(h);
  int exits = 0;
  ASSERT_TRUE(h.tap(s.field));
  h.type("abc");
  ASSERT_TRUE(h.pressReturn());
  h.type("d\ne");  // a line feed in typed text is return as well
  EXPECT_EQ(s.field->text(), "abcde");
  // Two returns: the explicit press and the line feed inside "d\ne". The focus stays because
  // nothing listens for "did end on exit" yet.
  EXPECT_EQ(std::count(s.delegate->events.begin(), s.delegate->events.end(), "return"), 2);
  EXPECT_TRUE(s.field->isFirstResponder());
  // A field whose owner listens for "did end on exit" gives up the focus on return, unless
  // the delegate says no.
  s.field->addTarget({}, [&](Control&) { ++exits; }, ControlEvent::EditingDidEndOnExit);
  // With a listener but shouldReturn answering false, the focus stays and `exits` stays 0.
  s.delegate->allowReturn = false;
  h.pressReturn();
  EXPECT_TRUE(s.field->isFirstResponder());
  s.delegate->allowReturn = true;
  h.pressReturn();
  // Only the second press, with allowReturn true, fires EditingDidEndOnExit.
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(s.field->isFirstResponder());
}

TEST(TextField, SelectionIsReplacedByTypingDeletionAndMoves) {
  fstest::Harness h;
  EditScreen s(h);
  s.field->setText("hello world");
  ASSERT_TRUE(h.tap(s.field));
  // 11 is the length of "hello world".
  EXPECT_EQ(s.field->selectedRange(), (TextRange{11, 0})) << "the caret starts at the end";
  s.field->setSelectedRange({6, 5});
  // Typing replaces "world" (6,5), and the caret lands after the inserted text at 6 + 5 = 11.
  h.type("there");
  EXPECT_EQ(s.field->text(), "hello there");
  EXPECT_EQ(s.field->selectedRange(), (TextRange{11, 0}));
  EXPECT_EQ(s.delegate->events.back(), "change 6,5 \"there\"");
  // Shift+Left grows a selection from the caret; Backspace removes it.
  for (int i = 0; i < 5; ++i) h.pressKey(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(s.field->selectedRange(), (TextRange{6, 5}));
  h.pressKey(Qt::Key_Backspace);
  EXPECT_EQ(s.field->text(), "hello ");
  h.pressKey(Qt::Key_Home);
  h.type(">");
  EXPECT_EQ(s.field->text(), ">hello ");
  // Positions count UTF-16 units; a character outside the basic plane is deleted whole.
  s.field->setText("a\xF0\x9F\x98\x80");
  EXPECT_EQ(s.field->textLength(), 3u);
  h.pressKey(Qt::Key_Backspace);
  EXPECT_EQ(s.field->text(), "a");
}

TEST(TextField, ASecondTapPutsTheCaretWhereTheFingerIs) {
  fstest::Harness h;
  EditScreen s(h);
  s.field->setText("abcdefgh");
  ASSERT_TRUE(h.tap(s.field));
  // Point (8, 20) is near the field's left edge at half its 40-point height; nullptr converts it
  // to window coordinates.
  const Point left = s.field->convertPoint({8, 20}, nullptr);
  h.touchDown(left);
  h.touchUp(left);
  // A tap on a field that already has the focus places the caret under the finger, here before the
  // first character.
  EXPECT_EQ(s.field->selectedRange(), (TextRange{0, 0}));
}

TEST(TextField, CopyCutAndPasteGoThroughThePasteboard) {
  fstest::Harness h;
  EditScreen s(h);
  auto& board = Pasteboard::general();
  s.field->setText("hello world");
  ASSERT_TRUE(h.tap(s.field));
  EXPECT_FALSE(s.field->copy()) << "nothing selected";
  s.field->setSelectedRange({6, 5});
  h.pressKey(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(board.string(), "world");
  // Cut removes "world" and leaves it on the pasteboard, so the two pastes add it twice.
  h.pressKey(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(s.field->text(), "hello ");
  h.pressKey(Qt::Key_V, Qt::ControlModifier);
  h.pressKey(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(s.field->text(), "hello worldworld");
  // Pasted line breaks are not return presses in a single-line field.
  board.setString("a\nb");
  // Ctrl+A selects everything, so the paste replaces the whole text; the pasted line feed becomes
  // a space, "a\nb" giving "a b".
  h.pressKey(Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(s.field->paste());
  EXPECT_EQ(s.field->text(), "a b");
  EXPECT_EQ(std::count(s.delegate->events.begin(), s.delegate->events.end(), "return"), 0);
  // A paste goes through the same veto as typing.
  s.delegate->refuse = "zz";
  board.setString("zz");
  // paste() returns false when the delegate vetoes, and the text is unchanged.
  EXPECT_FALSE(s.field->paste());
  EXPECT_EQ(s.field->text(), "a b");
}

TEST(TextField, SecureEntryShowsBulletsAndNeverHandsOutTheText) {
  fstest::Harness h;
  EditScreen s(h);
  // Seven UTF-16 units: four for "pa55", one for the space and one for each of the two CJK
  // characters, hence seven bullets.
  const std::string secret = "pa55 秘密";
  s.field->setSecureTextEntry(true);
  ASSERT_TRUE(h.tap(s.field));
  h.type(secret);
  EXPECT_EQ(s.field->text(), secret);
  EXPECT_EQ(s.field->displayText(), std::u16string(7, u'\u2022'));
  s.field->selectAll();
  Pasteboard::general().setString("before");
  // Even with everything selected, copy and cut refuse in secure mode; the pasteboard keeps
  // "before" and the text is kept.
  EXPECT_FALSE(s.field->copy());
  EXPECT_FALSE(s.field->cut());
  EXPECT_EQ(Pasteboard::general().string(), "before");
  EXPECT_EQ(s.field->text(), secret);
  // The input method learns that the text is hidden and gets none of it.
  EXPECT_TRUE(qt::inputMethodQuery(Qt::ImHints).toInt() & Qt::ImhHiddenText);
  EXPECT_TRUE(qt::inputMethodQuery(Qt::ImSurroundingText).toString().isEmpty());
  EXPECT_TRUE(qt::inputMethodQuery(Qt::ImCurrentSelection).toString().isEmpty());

  // Drawn, the field is exactly a plain field holding bullets.
  s.root->view()->endEditing(true);
  auto plain = std::make_shared<TextField>(s.field->frame());
  plain->setBorderStyle(TextBorderStyle::RoundedRect);
  std::string bullets;
  for (int i = 0; i < 7; ++i) bullets += "\u2022";
  plain->setText(bullets);
  s.root->view()->addSubview(plain);
  // Both are rendered at scale 2 and compared by their PNG bytes.
  const Image secureImage = qt::renderView(*s.field, 2);
  const Image bulletImage = qt::renderView(*plain, 2);
  plain->setText(secret);
  const Image clearImage = qt::renderView(*plain, 2);
  ASSERT_FALSE(secureImage.isNull());
  EXPECT_EQ(secureImage.pngData(), bulletImage.pngData());
  EXPECT_NE(secureImage.pngData(), clearImage.pngData());
}

TEST(TextField, ChineseFromTheInputMethodArrivesUnchanged) {
  fstest::Harness h;
  EditScreen s(h);
  ASSERT_TRUE(h.tap(s.field));
  h.type("客户");
  // While composing, the pinyin shows but is not yet text, and no change is asked for.
  const auto asked = s.delegate->events.size();
  ASSERT_TRUE(h.compose("bai fang"));
  EXPECT_EQ(s.field->text(), "客户");
  // Marked text is shown after the committed text but is not part of text().
  EXPECT_EQ(s.field->displayText(), u"客户bai fang");
  EXPECT_EQ(s.delegate->events.size(), asked);
  // The commit replaces the composition.
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("拜访：上海·徐汇区 ①"));
  EXPECT_TRUE(qt::deliverInputMethod(commit));
  EXPECT_EQ(s.field->text(), "客户拜访：上海·徐汇区 ①");
  EXPECT_FALSE(s.field->hasMarkedText());
  // Location 2 lies just after the two committed characters.
  EXPECT_EQ(s.delegate->events.back(), "change 2,0 \"拜访：上海·徐汇区 ①\"");
  // A composition still open when the focus leaves is kept as text.
  h.compose("hao");
  s.root->view()->endEditing(true);
  EXPECT_EQ(s.field->text(), "客户拜访：上海·徐汇区 ①hao");
}

TEST(Keyboard, ShowsAndHidesWithTheFocusAndTellsItsFrame) {
  fstest::Harness h;
  EditScreen s(h);
  KeyboardLog log;
  ASSERT_TRUE(h.tap(s.field));
  ASSERT_EQ(log.names, (std::vector<std::string>{kKeyboardWillShowNotification}));
  // The keyboard is 216 high; it starts just below the 568-high screen at y 568 and ends at 568 -
  // 216 = 352.
  EXPECT_EQ(log.infos[0].frameBegin, (Rect{0, 568, 320, 216}));
  EXPECT_EQ(log.infos[0].frameEnd, (Rect{0, 352, 320, 216}));
  EXPECT_TRUE(Keyboard::shared().isVisible());
  // The did-show notification comes only after the animation time has passed.
  h.advance(Keyboard::kAnimationDuration);
  EXPECT_EQ(log.names.back(), kKeyboardDidShowNotification);
  // Passing the focus between inputs keeps the keyboard up.
  h.tap(s.other);
  // Still only will-show and did-show: moving the focus sent nothing.
  EXPECT_EQ(log.names.size(), 2u);
  s.root->view()->endEditing(false);
  EXPECT_EQ(log.names.back(), kKeyboardWillHideNotification);
  // On hiding, the frame ends off screen again at y 568.
  EXPECT_EQ(log.infos.back().frameEnd, (Rect{0, 568, 320, 216}));
  EXPECT_FALSE(Keyboard::shared().isVisible());
  h.advance(Keyboard::kAnimationDuration);
  EXPECT_EQ(log.names.back(), kKeyboardDidHideNotification);
  // A field taken out of the window takes the keyboard with it.
  h.tap(s.field);
  // Removing the focused field hides the keyboard at once and clears the focused input.
  s.field->removeFromSuperview();
  EXPECT_FALSE(Keyboard::shared().isVisible());
  EXPECT_FALSE(Keyboard::focusedInput());
}

TEST(TextView, ReturnInsertsALineFeedAndTheCaretMovesByLines) {
  fstest::Harness h;
  auto tv = showTextView(h, {20, 80, 200, 120});
  // Rejects a lone "#"; textViewDidChange counts only accepted edits.
  struct Delegate : TextViewDelegate {
    std::vector<std::string> changes;
    int didChange = 0;
    bool textViewShouldChangeTextInRangeReplacementText(TextView&, TextRange r, const std::string& t) override {
      changes.push_back(std::to_string(r.location) + ":" + t);
      return t != "#";
    }
    void textViewDidChange(TextView&) override { ++didChange; }
  };
  auto d = std::make_shared<Delegate>();
  tv->setDelegate(d);
  ASSERT_TRUE(h.tap(tv));
  EXPECT_TRUE(tv->isFirstResponder());
  h.type("第一行");
  h.pressReturn();
  h.type("second");
  h.type("#");
  EXPECT_EQ(tv->text(), "第一行\nsecond");
  // "第一行" takes 3 UTF-16 units, so the line feed goes at 3 and "second" at 4. "#" is asked at 4 +
  // 6 = 10 and refused, so didChange is 3.
  EXPECT_EQ(d->changes, (std::vector<std::string>{"0:第一行", "3:\n", "4:second", "10:#"}));
  EXPECT_EQ(d->didChange, 3);
  // Up lands on the first line (at most 3), End goes to its end at 3 before the line feed, and
  // Down moves into the second line past 4.
  h.pressKey(Qt::Key_Up);
  EXPECT_LE(tv->selectedRange().location, 3u);
  h.pressKey(Qt::Key_End);
  EXPECT_EQ(tv->selectedRange().location, 3u);
  h.pressKey(Qt::Key_Down);
  EXPECT_GT(tv->selectedRange().location, 4u);
}

TEST(TextView, LongTextWrapsAndScrollsToKeepTheCaretInView) {
  fstest::Harness h;
  auto tv = showTextView(h, {20, 80, 200, 60});
  ASSERT_TRUE(h.tap(tv));
  std::string text;
  for (int i = 0; i < 30; ++i) text += "今天拜访了三家客户 ";
  h.type(text);
  // Thirty repeats wrap into content more than three times the 60-point frame, forcing a scroll.
  EXPECT_GT(tv->contentHeight(), 3 * tv->frame().height());
  EXPECT_GT(tv->contentOffsetY(), 0);
  // Caret and visible area are both in window coordinates, so the checks show the caret was
  // scrolled into view.
  const Rect caret = tv->caretRectInWindow();
  const Rect visible = tv->convertRect(tv->bounds(), nullptr);
  EXPECT_GE(caret.y(), visible.y());
  EXPECT_LE(caret.maxY(), visible.maxY());
  // A drag scrolls back to the top without moving the caret.
  const auto caretBefore = tv->selectedRange();
  // Dragging from y 10 to 400 pulls the content down, clamping the offset at 0, while the
  // selection is untouched.
  h.pan(tv, {100, 10}, {100, 400});
  EXPECT_EQ(tv->contentOffsetY(), 0);
  EXPECT_EQ(tv->selectedRange(), caretBefore);
}

namespace {
// How many pixels of the text view are not white, and the darkest channel among them.
struct TextViewInk {
  long pixels = 0;
  double darkest = 1;
};
// Snapshots at scale 1 and, from column `fromX` on, counts pixels whose darkest channel is below
// 0.99, keeping the lowest such value. A `fromX` past where short text ends checks for the
// placeholder alone.
TextViewInk textViewInk(TextView& tv, double fromX = 0) {
  const Image img = platform::qt::snapshotView(tv, 1);
  TextViewInk ink;
  for (int y = 0; y < img.pixelHeight(); ++y)
    for (int x = static_cast<int>(fromX); x < img.pixelWidth(); ++x) {
      const Color c = img.pixelAt(x, y);
      const double dark = std::min({c.r, c.g, c.b});
      if (dark >= 0.99) continue;
      ++ink.pixels;
      ink.darkest = std::min(ink.darkest, dark);
    }
  return ink;
}
}  // namespace

TEST(TextView, APlaceholderShowsInGreyOnlyWhileThereIsNoText) {
  fstest::Harness h;
  auto tv = showTextView(h, {20, 80, 280, 90});
  tv->setFont(Font::named("Verdana", 14));
  // With no text and no placeholder, nothing is drawn.
  EXPECT_EQ(textViewInk(*tv).pixels, 0);
  tv->setPlaceholder("填写你当天主要工作内容，拜访了哪些客户，明天的计划");
  const TextViewInk empty = textViewInk(*tv);
  EXPECT_GT(empty.pixels, 100);
  EXPECT_GT(empty.darkest, 0.6) << "grey, never the text's black";
  // Longer than the width: it wraps onto a second line like the text would.
  const Image shown = platform::qt::snapshotView(*tv, 1);
  long secondLine = 0;
  // Starts the rows one line height plus a few pixels down, so only a wrapped second line can put
  // ink there.
  for (int y = 8 + static_cast<int>(tv->font().lineHeight()) + 2; y < shown.pixelHeight(); ++y)
    for (int x = 0; x < shown.pixelWidth(); ++x) secondLine += shown.pixelAt(x, y).r < 0.99;
  EXPECT_GT(secondLine, 0);

  // Text set by code, typed, or being composed hides it; clearing the text brings it back.
  tv->setText("早");
  // One character covers only the left; no ink from x 40 on means the placeholder is gone, while
  // the character itself is drawn dark.
  EXPECT_EQ(textViewInk(*tv, 40).pixels, 0);
  EXPECT_LT(textViewInk(*tv).darkest, 0.3);
  tv->setText("");
  // Clearing the text restores exactly the earlier placeholder image.
  EXPECT_EQ(fstest::differingPixels(platform::qt::snapshotView(*tv, 1), shown), 0);
  ASSERT_TRUE(h.tap(tv));
  ASSERT_TRUE(h.compose("zao"));
  // While "zao" is composing, text() is still empty, yet the placeholder is hidden.
  EXPECT_EQ(textViewInk(*tv, 60).pixels, 0);
  ASSERT_TRUE(h.type("早"));
  EXPECT_EQ(tv->text(), "早");
  EXPECT_EQ(textViewInk(*tv, 40).pixels, 0);
  h.pressKey(Qt::Key_Backspace);
  EXPECT_EQ(tv->text(), "");
  // Backspace empties the text and the placeholder returns.
  EXPECT_GT(textViewInk(*tv, 40).pixels, 100) << "shown again once the text is deleted";
}

TEST(Toolbar, SharesTheFreeWidthAmongFlexibleSpaces) {
  fstest::Harness h;
  auto root = std::make_shared<ViewController>();
  h.showRoot(root);
  auto bar = std::make_shared<Toolbar>(Rect{0, 0, 320, Toolbar::kHeight});
  bar->setBarStyle(BarStyle::Black);
  int cancels = 0, dones = 0;
  auto owner = std::make_shared<int>(0);
  auto cancel = std::make_shared<BarButtonItem>("取消", BarButtonItemStyle::Bordered, owner,
                                                [&](BarButtonItem&) { ++cancels; });
  // A plain item with no owner and no action serves as a caption.
  auto title = std::make_shared<BarButtonItem>("选择日期", BarButtonItemStyle::Plain, std::weak_ptr<const void>{},
                                               nullptr);
  auto done = std::make_shared<BarButtonItem>("完成", BarButtonItemStyle::Done, owner,
                                              [&](BarButtonItem&) { ++dones; });
  // The two flexible spaces split the width left over between cancel, title and done.
  bar->setItems({cancel, std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace), title,
                 std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace), done});
  root->view()->addSubview(bar);
  bar->layoutIfNeeded();
  auto c = bar->viewForItem(*cancel), t = bar->viewForItem(*title), d = bar->viewForItem(*done);
  ASSERT_TRUE(c && t && d);
  EXPECT_EQ(c->frame().x(), Toolbar::kMargin);
  EXPECT_EQ(d->frame().maxX(), 320 - Toolbar::kMargin);
  // With equal flexible spaces, the title's centre sits at 160 plus half the difference between
  // the cancel and done widths; for example, widths 50 and 40 put it at 165.
  EXPECT_NEAR(t->frame().midX(), 160 + (c->frame().width() - d->frame().width()) / 2, 1);
  // The Black bar style draws bordered button titles in white.
  EXPECT_EQ(std::dynamic_pointer_cast<Button>(c)->currentTitleColor(), Color::white());
  h.tap(c);
  h.tap(d);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(dones, 1);
  EXPECT_FALSE(t->isUserInteractionEnabled()) << "a caption takes no touches";
}

// The application's own window: key presses and input-method events sent to it reach the
// focused field, and the input method is told when the focus comes and goes.
TEST(QtBackEnd, KeyAndInputMethodEventsOfTheWindowReachTheFocusedField) {
  fstest::Harness h;
  // The Qt event loop runs in real time here, so the scheduled step below needs the real clock.
  Clock::useRealTime();
  std::shared_ptr<TextField> field;
  std::string typed;
  bool enabledWhileFocused = false, enabledAfter = true;
  // Qt keeps the argc and argv it is given, so the name is static to outlive the application.
  static char name[] = "client";
  char* argv[] = {name, nullptr};
  const int code = qt::runApplication(1, argv, [&] {
    auto window = std::make_shared<Window>();
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    field = std::make_shared<TextField>(Rect{20, 100, 280, 40});
    root->view()->addSubview(field);
    // Runs after the window is up, then takes the first top-level window as the target for the raw
    // Qt events.
    MainLoop::main().after(0.05, [&] {
      QWindow* phone = QGuiApplication::topLevelWindows().value(0);
      ASSERT_TRUE(phone);
      field->becomeFirstResponder();
      // The ImEnabled query tells whether the window currently accepts input-method input: true
      // while the field has the focus, false after it resigns.
      QInputMethodQueryEvent query(Qt::ImEnabled);
      QCoreApplication::sendEvent(phone, &query);
      enabledWhileFocused = query.value(Qt::ImEnabled).toBool();
      QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
      QCoreApplication::sendEvent(phone, &key);
      QInputMethodEvent im;
      im.setCommitString(QString::fromUtf8("中文"));
      QCoreApplication::sendEvent(phone, &im);
      typed = field->text();
      field->resignFirstResponder();
      QInputMethodQueryEvent after(Qt::ImEnabled);
      QCoreApplication::sendEvent(phone, &after);
      enabledAfter = after.value(Qt::ImEnabled).toBool();
      // Quitting ends runApplication, which returns 0 to `code`.
      QCoreApplication::quit();
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(typed, "a中文");
  EXPECT_TRUE(enabledWhileFocused);
  EXPECT_FALSE(enabledAfter);
}
