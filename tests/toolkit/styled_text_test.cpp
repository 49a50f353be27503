/*
 * Checks how StyledText turns a string into a chain of text, mention-button and emoticon-picture
 * nodes and lays them out within a maximum width, with 22-point lines and 20 by 20 pictures. Each
 * test goes through layout(), which sets the width, the Verdana font and whether the "@" shows,
 * and only then calls parseText, because the parse is also the layout. describe() and node() read
 * back the node list that parseText leaves behind. Drawing is checked through a painter that only
 * records text and image calls, and a long chain is built to check that freeing it does not
 * recurse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Toolkit/StyledText.h"
#include "platform/foundation/text.h"
#include "platform/graphics/painter.h"
#include "platform/ui/label.h"
#include "support/harness.h"

using platform::Font;
using platform::LineBreakMode;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Every expected size below is measured with this same font.
const Font kFont = Font::named("Verdana", 14);

// The one text metric, as the layout uses it: word-wrapped within the line width.
Size measure(const std::string& s, double maxWidth = 320) {
  return kFont.measure(s, maxWidth, LineBreakMode::WordWrap);
}

// The setters have to come before parseText, because the parse also lays out the nodes with the
// width, font and "@" setting.
std::shared_ptr<StyledText> layout(const std::string& s, double maxWidth = 320, bool showAt = true) {
  auto t = StyledText::styledTextFromString(s);
  t->setMaxWidth(maxWidth);
  t->setTextFont(kFont);
  t->setShowAtSymbol(showAt);
  t->parseText();
  return t;
}

// "T:text", "B:title" or "I:image" for every node, in order.
std::vector<std::string> describe(const StyledText& t) {
  std::vector<std::string> out;
  if (!t.nodes()) return out;
  for (const auto& n : *t.nodes()) {
    if (auto tn = std::dynamic_pointer_cast<StyledTextNode>(n)) out.push_back("T:" + tn->contentStr());
    else if (auto bn = std::dynamic_pointer_cast<StyledButtonNode>(n)) out.push_back("B:" + bn->buttonTitle());
    else if (auto in = std::dynamic_pointer_cast<StyledImageNode>(n)) out.push_back("I:" + in->imageName());
  }
  return out;
}

template <class T>
std::shared_ptr<T> node(const StyledText& t, std::size_t i) {
  return std::dynamic_pointer_cast<T>(t.nodes()->at(i));
}

}  // namespace

struct ParseCase {
  const char* name;
  std::string input;
  bool showAt;
  std::vector<std::string> nodes;
};

// A button title is at most 14 characters, counting the "@" when it is shown. "@" plus 13 letters
// is a button, "@" plus 14 stays text, 14 letters without the "@" are a button, and 15 stay text.
TEST(StyledText, SplitsTextIntoTextMentionAndEmoticonNodes) {
  fstest::Harness h;
  const std::vector<ParseCase> cases = {
      {"plain", "今天拜访了三个客户, all done!", true, {"T:今天拜访了三个客户, all done!"}},
      {"mention then text", "@张三 明天开会", true, {"B:@张三", "T: 明天开会"}},
      {"mention without at", "@张三 明天开会", false, {"B:张三", "T: 明天开会"}},
      {"letter glued to mention", "a@bob", true, {"T:a", "B:@bob"}},
      {"comma ends the name", "@bob,@amy", true, {"B:@bob", "T:,", "B:@amy"}},
      {"name of 13 is a button", "@abcdefghijklm x", true, {"B:@abcdefghijklm", "T: x"}},
      {"name of 14 stays text", "x @abcdefghijklmn y", true, {"T:x @abcdefghijklmn y"}},
      {"14 without the at", "@abcdefghijklmn y", false, {"B:abcdefghijklmn", "T: y"}},
      {"15 without the at is text without it", "x @abcdefghijklmno y", false, {"T:x abcdefghijklmno y"}},
      {"a lone at is text", "mail @ noon", true, {"T:mail @ noon"}},
      {"emoticon alone", "(微笑)", true, {"I:emotion_smile"}},
      {"emoticons in text", "好(微笑)的(大哭)", true, {"T:好", "I:emotion_smile", "T:的", "I:emotion_cry"}},
      {"inner pair is the code", "((微笑))", true, {"T:(", "I:emotion_smile", "T:)"}},
      {"a bar is no code", "(微|笑)", true, {"T:(微|笑)"}},
      {"unknown code stays text", "见(附件) @bob", true, {"T:见(附件) ", "B:@bob"}},
      {"mention inside parentheses", "(@bob)", true, {"T:(", "B:@bob", "T:)"}},
      {"mention next to emoticon", "@bob(酷)", true, {"B:@bob", "I:emotion_cool"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = layout(c.input, 320, c.showAt);
    EXPECT_EQ(describe(*t), c.nodes);
    // The chain runs through the nodes in the same order.
    std::size_t i = 0;
    // Walking nextSibling from the first node has to visit the vector's nodes in order and stop
    // after the last one.
    for (auto n = t->nodes()->front(); n; n = n->nextSibling()) EXPECT_EQ(n, t->nodes()->at(i++));
    EXPECT_EQ(i, t->nodes()->size());
    // singleNode is true exactly when there is one node.
    EXPECT_EQ(t->singleNode(), c.nodes.size() == 1);
  }
}

// With the "@" hidden, a name too long for a button is laid out as the text the reader
// sees: exactly as the same words typed without the "@" (it once kept its "@").
TEST(StyledText, LongMentionWithoutAtLaysOutAsTextWithoutIt) {
  fstest::Harness h;
  // At width 60 the text wraps, so the two layouts are also compared across line breaks.
  for (double width : {320.0, 60.0}) {
    SCOPED_TRACE(width);
    auto mention = layout("x @abcdefghijklmno y", width, false);
    auto plain = layout("x abcdefghijklmno y", width, false);
    EXPECT_EQ(describe(*mention), describe(*plain));
    EXPECT_EQ(mention->textWidth(), plain->textWidth());
    EXPECT_EQ(mention->textHeight(), plain->textHeight());
  }
  // Shown with its "@", the same mention stays as typed.
  EXPECT_EQ(describe(*layout("x @abcdefghijklmno y", 320, true)), std::vector<std::string>{"T:x @abcdefghijklmno y"});
}

TEST(StyledText, MalformedUtf8IsReplacedAndCutWhereTheCodesAndMentionsAre) {
  fstest::Harness h;
  const std::string bad = "\xEF\xBF\xBD";  // what a malformed sequence becomes
  const std::vector<ParseCase> cases = {
      // Overlong pairs: one unit each to us, two to the pattern engine; the second code's
      // position lay past the end of the text and cutting there threw.
      {"overlong pairs before two codes", std::string("\xC0\x80\xC0\x80") + "(微笑)x(微笑)", true,
       {std::string("T:") + '\0' + '\0', "I:emotion_smile", "T:x", "I:emotion_smile"}},
      // A cut-off ideograph: two units to us, one to the engine; pieces came out shifted.
      {"truncated ideograph before a code", "\xE4\xB8(酷)好(困)", true,
       {"T:" + bad + bad, "I:emotion_cool", "T:好", "I:emotion_sleepy"}},
      {"truncated ideograph before a mention", "\xE4\xB8@bob 你好", true, {"T:" + bad + bad, "B:@bob", "T: 你好"}},
      {"surrogate half before a mention", "\xED\xA0\x80 @amy!", true, {"T: ", "B:@amy", "T:!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // In each case, the bytes before the code or mention stay one text node, and everything after
    // it is cut at the same places as in valid text.
    auto t = layout(c.input, 320, c.showAt);
    EXPECT_EQ(describe(*t), c.nodes);
  }
}

TEST(StyledText, EmptyTextHasNoNodesAndOneLine) {
  fstest::Harness h;
  // An empty text still counts as one line of 22 points with no width, and singleNode is true even
  // though there are no nodes.
  auto t = layout("");
  EXPECT_FALSE(t->nodes().has_value());
  EXPECT_EQ(t->textHeight(), 22);
  EXPECT_EQ(t->textWidth(), 0);
  EXPECT_TRUE(t->singleNode());
}

TEST(StyledText, SingleNodesTakeTheirMeasuredSize) {
  fstest::Harness h;
  // A plain text is one block wrapped by the platform: measured height plus 5.
  const std::string plain = "今天拜访了三个客户，签了两份合同。Tomorrow we visit the supplier in Hangzhou again.";
  auto t = layout(plain, 153);
  const Size s = measure(plain, 153);
  // This makes sure the text really wraps at 153, so the extra 5 points is tested on a block of
  // several lines.
  ASSERT_GT(s.height, measure("今", 153).height);  // it does wrap at this width
  // A lone text block is the platform's wrapped size plus 5 points in height. A lone button or
  // picture takes exactly its own size.
  EXPECT_EQ(t->textHeight(), s.height + 5);
  EXPECT_EQ(t->textWidth(), s.width);
  auto tn = node<StyledTextNode>(*t, 0);
  EXPECT_EQ(tn->firstFrame(), nullptr);
  ASSERT_NE(tn->secondFrame(), nullptr);
  EXPECT_EQ(tn->secondFrame()->frame(), Rect(0, 0, s.width, s.height));
  EXPECT_EQ(tn->secondFrame()->strContent(), plain);

  auto b = layout("@王五");
  EXPECT_EQ(node<StyledButtonNode>(*b, 0)->bounds(), Rect(Point{}, measure("@王五")));
  EXPECT_EQ(b->textHeight(), measure("@王五").height);

  auto e = layout("(困)");
  EXPECT_EQ(node<StyledImageNode>(*e, 0)->bounds(), Rect(0, 0, 20, 20));
  EXPECT_EQ(e->textHeight(), 20);
  EXPECT_EQ(e->textWidth(), 20);
}

TEST(StyledText, LineBreaksStartNewLinesAndSplitTheTextNode) {
  fstest::Harness h;
  auto t = layout("@bob hello\nworld");
  const double wb = measure("@bob").width;
  EXPECT_EQ(node<StyledButtonNode>(*t, 0)->bounds(), Rect(Point{}, measure("@bob")));
  auto tn = node<StyledTextNode>(*t, 1);
  ASSERT_NE(tn->firstFrame(), nullptr);
  ASSERT_NE(tn->secondFrame(), nullptr);
  // The text node starts after the button. Its first frame keeps the break, while its block starts
  // on the next line at the full text width.
  EXPECT_EQ(tn->firstFrame()->point(), (Point{wb, 0}));
  EXPECT_EQ(tn->firstFrame()->strContent(), " hello\n");
  EXPECT_EQ(tn->secondFrame()->strContent(), "world");
  const double width = wb + measure(" ").width + measure("hello").width;
  EXPECT_DOUBLE_EQ(t->textWidth(), width);
  // The block spans the full text width, which here is the first line: "@bob", a space and
  // "hello", each measured on its own.
  EXPECT_EQ(tn->secondFrame()->frame(), Rect(0, 22, t->textWidth(), 22));
  EXPECT_EQ(t->textHeight(), 44);

  // CR LF is two breaks; every break draws as a newline in the block.
  auto crlf = layout("@bob a\r\nb\rc");
  // "\r\n" counts as two breaks and "\r" as one, so there are four lines: 22 + 66.
  EXPECT_EQ(crlf->textHeight(), 22 + 3 * 22);
  auto crlfNode = node<StyledTextNode>(*crlf, 1);
  EXPECT_EQ(crlfNode->firstFrame()->strContent(), " a\r");
  // The "\r" stays at the end of the first frame. In the block each break becomes "\n", so the
  // block's three lines are 66 points high.
  EXPECT_EQ(crlfNode->secondFrame()->strContent(), "\nb\nc");
  EXPECT_EQ(crlfNode->secondFrame()->frame().y(), 22);
  EXPECT_EQ(crlfNode->secondFrame()->frame().height(), 66);
}

TEST(StyledText, GraveAccentTypedByTheUserIsTextNotALineBreak) {
  fstest::Harness h;
  auto t = layout("@bob run `make` now");
  EXPECT_EQ(t->textHeight(), 22);
  auto tn = node<StyledTextNode>(*t, 1);
  EXPECT_EQ(tn->secondFrame(), nullptr);
  EXPECT_EQ(tn->firstFrame()->strContent(), " run `make` now");

  // A text node that begins at the left edge is one block; it keeps its accents too.
  auto left = layout("use `a`\nthen @bob");
  auto ln = node<StyledTextNode>(*left, 0);
  EXPECT_EQ(ln->firstFrame(), nullptr);
  EXPECT_EQ(ln->secondFrame()->strContent(), "use `a`\nthen ");
  // The block is as wide as the text laid out so far (the button comes later).
  const double line1 = measure("use").width + measure(" ").width + 2 * measure("`").width + measure("a").width;
  const double line2 = measure("then").width + measure(" ").width;
  EXPECT_DOUBLE_EQ(ln->secondFrame()->frame().width(), std::max(line1, line2));
  EXPECT_EQ(ln->secondFrame()->frame().height(), 44);
  // The button follows "then " on the second line.
  EXPECT_EQ(node<StyledButtonNode>(*left, 1)->bounds().origin, (Point{line2, 22}));
  EXPECT_EQ(left->textHeight(), 44);
  // A character outside the BMP is measured whole, never as two halves.
  auto emoji = layout("@bob \U0001F600\n\U0001F600!");
  auto en = node<StyledTextNode>(*emoji, 1);
  EXPECT_EQ(en->firstFrame()->strContent(), " \U0001F600\n");
  EXPECT_EQ(en->secondFrame()->strContent(), "\U0001F600!");
  ASSERT_GT(measure("\U0001F600").width, 0);
  // The first line, "@bob", a space and the emoji, is the widest.
  EXPECT_DOUBLE_EQ(emoji->textWidth(), measure("@bob").width + measure(" ").width + measure("\U0001F600").width);
  EXPECT_EQ(t->examString("`"), 0);
  EXPECT_EQ(t->examString("\n"), 3);
}

TEST(StyledText, WordThatDoesNotFitMovesToTheNextLine) {
  fstest::Harness h;
  const double wb = measure("@bob").width, ws = measure(" ").width, wh = measure("hello").width;
  // Only 1 point is left after "hello", so the following space, which is wider than 1 point,
  // cannot fit.
  const double maxWidth = wb + ws + wh + 1;
  ASSERT_GT(ws, 1);
  auto t = layout("@bob hello world", maxWidth);
  auto tn = node<StyledTextNode>(*t, 1);
  // The space after "hello" no longer fits: it and the rest go to the second line.
  EXPECT_EQ(tn->firstFrame()->strContent(), " hello");
  EXPECT_EQ(tn->secondFrame()->strContent(), " world");
  EXPECT_EQ(tn->secondFrame()->point(), (Point{0, 22}));
  EXPECT_EQ(t->textHeight(), 44);
  // After the line moves down, the text width is the maximum width and not the measured width of
  // the words.
  EXPECT_EQ(t->textWidth(), maxWidth);
  EXPECT_EQ(tn->secondFrame()->frame(), Rect(0, 22, maxWidth, 22));
}

TEST(StyledText, MixedChineseAndLatinBreaksBetweenIdeographs) {
  fstest::Harness h;
  const std::string text = "@李四 今天拜访客户abc完成";
  // The width holds "@李四", a space and four ideographs with 0.5 to spare, so the break falls
  // between 访 and 客.
  const double maxWidth = measure("@李四").width + measure(" ").width + measure("今").width + measure("天").width +
                          measure("拜").width + measure("访").width + 0.5;
  // This check makes sure the rest fits on the second line, so the test expects exactly two lines.
  ASSERT_LE(measure("客户abc完成").width, maxWidth);
  auto t = layout(text, maxWidth);
  ASSERT_EQ(describe(*t), (std::vector<std::string>{"B:@李四", "T: 今天拜访客户abc完成"}));
  auto tn = node<StyledTextNode>(*t, 1);
  EXPECT_EQ(tn->firstFrame()->strContent(), " 今天拜访");
  EXPECT_EQ(tn->secondFrame()->strContent(), "客户abc完成");
  EXPECT_EQ(t->textHeight(), 44);
  EXPECT_EQ(t->textWidth(), maxWidth);
}

TEST(StyledText, LongWordSpansLinesAndContinuesAfterItsLastPiece) {
  fstest::Harness h;
  const std::string word(60, 'w');
  const double maxWidth = 100;
  auto t = layout("@bob " + word, maxWidth);
  auto tn = node<StyledTextNode>(*t, 1);
  ASSERT_NE(tn->secondFrame(), nullptr);
  // The word does not fit after the mention, so the first frame keeps only the space and the word
  // starts the next line.
  EXPECT_EQ(tn->firstFrame()->strContent(), " ");
  EXPECT_EQ(tn->secondFrame()->point(), (Point{0, 22}));
  // The number of lines comes from the platform's own wrap of the word at width 100, measured
  // against one line of "w".
  const int lines = static_cast<int>(std::ceil(measure(word, maxWidth).height / measure("w", maxWidth).height));
  if (lines >= 2) {
    // Wrapped inside the word: one line per piece below the mention's line.
    EXPECT_EQ(t->textHeight(), 22 + 22 * lines);
    // cutWord gives the range of the last piece of the word, which ends at the word's end and is
    // shorter than the whole word.
    const StyledRange last = t->cutWord(word);
    EXPECT_EQ(last.location + last.length, word.size());
    EXPECT_LT(last.length, word.size());
  } else {
    // The platform keeps a word whole: it moves to its own line.
    EXPECT_EQ(t->textHeight(), 44);
    EXPECT_GE(t->textWidth(), maxWidth);
  }
  // An empty word gives an empty range at 0.
  EXPECT_EQ(t->cutWord(""), (StyledRange{0, 0}));
}

TEST(StyledText, PicturesAndButtonsThatDoNotFitMoveDownEvenFromTheLeftEdge) {
  fstest::Harness h;
  auto row = layout("(微笑)(大笑)");
  EXPECT_EQ(node<StyledImageNode>(*row, 0)->bounds(), Rect(0, 0, 20, 20));
  EXPECT_EQ(node<StyledImageNode>(*row, 1)->bounds(), Rect(20, 0, 20, 20));
  // Pictures sit side by side, and a row of 20-point pictures still counts as a 22-point line.
  EXPECT_EQ(row->textWidth(), 40);
  EXPECT_EQ(row->textHeight(), 22);

  auto narrow = layout("(微笑)(大笑)", 15);
  // At width 15 the 20-point picture does not fit even at the left edge, so each picture moves
  // down a line: y 22 and then 44, giving a height of 66.
  EXPECT_EQ(node<StyledImageNode>(*narrow, 0)->bounds(), Rect(0, 22, 20, 20));
  EXPECT_EQ(node<StyledImageNode>(*narrow, 1)->bounds(), Rect(0, 44, 20, 20));
  EXPECT_EQ(narrow->textHeight(), 66);
  EXPECT_EQ(narrow->textWidth(), 20);

  // A button that ends exactly at the line's end moves down as well.
  const double w = measure("@bob").width + measure("@amy").width;
  auto buttons = layout("@bob@amy", w);
  // The second button would end exactly at the width, and that also counts as not fitting.
  EXPECT_EQ(node<StyledButtonNode>(*buttons, 1)->bounds(), Rect(Point{0, 22}, measure("@amy", w)));
  EXPECT_EQ(buttons->textHeight(), 44);
}

TEST(StyledText, SecondTextNodeAfterEmoticonStartsMidLine) {
  fstest::Harness h;
  auto t = layout("(微笑)早上好\n下午好");
  auto tn = node<StyledTextNode>(*t, 1);
  // The text after a 20-point picture starts at x 20 on the first line.
  EXPECT_EQ(tn->firstFrame()->point(), (Point{20, 0}));
  EXPECT_EQ(tn->firstFrame()->strContent(), "早上好\n");
  EXPECT_EQ(tn->secondFrame()->strContent(), "下午好");
  EXPECT_EQ(tn->secondFrame()->frame(), Rect(0, 22, t->textWidth(), 22));
  // Width = 20 + the three ideographs measured one by one, since the first line is the widest.
  EXPECT_DOUBLE_EQ(t->textWidth(), 20 + measure("早").width + measure("上").width + measure("好").width);
}

namespace {
// One recorded drawing call: its kind, text, rectangle, font and colour.
struct Recorded {
  std::string what;
  std::string text;
  Rect rect;
  std::string font;
  double fontSize = 0;
  platform::Color color;
};

// Every call that is not text or an image is ignored. A wrapped block is recorded as "text" and a
// single line as "line".
class RecordingPainter : public platform::Painter {
 public:
  std::vector<Recorded> calls;
  void save() override {}
  void restore() override {}
  void translate(double, double) override {}
  void scale(double, double) override {}
  void rotate(double) override {}
  void clipTo(const Rect&) override {}
  void clipToRoundedRect(const Rect&, double) override {}
  void clipToPath(const platform::Path&) override {}
  void setOpacity(double) override {}
  void fillRect(const Rect&, const platform::Color&) override {}
  void fillRoundedRect(const Rect&, double, const platform::Color&) override {}
  void strokeRect(const Rect&, const platform::Color&, double, double) override {}
  void fillEllipse(const Rect&, const platform::Color&) override {}
  void strokeEllipse(const Rect&, const platform::Color&, double) override {}
  void drawLine(Point, Point, const platform::Color&, double) override {}
  void drawPolyline(const std::vector<Point>&, const platform::Color&, double) override {}
  void fillPolygon(const std::vector<Point>&, const platform::Color&) override {}
  void fillPath(const platform::Path&, const platform::Color&) override {}
  void strokePath(const platform::Path&, const platform::Color&, double) override {}
  void drawLinearGradient(Point, Point, const platform::Color&, const platform::Color&) override {}
  void drawText(const std::string& text, const Rect& r, const Font& font, const platform::Color& c,
                platform::TextAlignment, LineBreakMode) override {
    calls.push_back({"text", text, r, font.name(), font.pointSize(), c});
  }
  void drawTextAt(const std::string& text, Point topLeft, const Font& font, const platform::Color& c) override {
    calls.push_back({"line", text, Rect(topLeft, Size{}), font.name(), font.pointSize(), c});
  }
  void drawImage(const platform::Image& image, const Rect& r) override {
    // Only whether the image is null is kept, as "null" or "image".
    calls.push_back({"image", image.isNull() ? "null" : "image", r, "", 0, {}});
  }
};
}  // namespace

TEST(StyledText, NodesDrawTheirFramesInWhiteVerdanaAndButtonsDrawNothing) {
  fstest::Harness h;
  auto t = layout("@bob hi\nthere");
  RecordingPainter p;
  // The button node draws nothing, so only the text node's two frames are recorded.
  for (const auto& n : *t->nodes()) n->drawMe(p);
  auto tn = node<StyledTextNode>(*t, 1);
  ASSERT_EQ(p.calls.size(), 2u);
  EXPECT_EQ(p.calls[0].what, "line");
  EXPECT_EQ(p.calls[0].text, " hi");  // one line: the break is not drawn
  EXPECT_EQ(p.calls[0].rect.origin, tn->firstFrame()->point());
  EXPECT_EQ(p.calls[1].what, "text");
  EXPECT_EQ(p.calls[1].text, "there");
  EXPECT_EQ(p.calls[1].rect, tn->secondFrame()->frame());
  for (const auto& c : p.calls) {
    EXPECT_EQ(c.font, "Verdana");
    EXPECT_EQ(c.fontSize, 14);
    EXPECT_EQ(c.color, platform::Color::white());
  }
  // Drawing the block also writes its content to the debug log.
  EXPECT_TRUE(h.logContains("Debug: string content: there"));

  auto host = std::make_shared<platform::ui::View>(Rect(0, 0, 320, 100));
  // drawAt places one Label with the block's text and frame into the host view.
  tn->drawAt(*host);
  ASSERT_EQ(host->subviews().size(), 1u);
  auto label = std::dynamic_pointer_cast<platform::ui::Label>(host->subviews()[0]);
  EXPECT_EQ(label->text(), "there");
  EXPECT_EQ(label->frame(), tn->secondFrame()->frame());
}

TEST(StyledText, EveryEmoticonHasItsPicture) {
  fstest::Harness h;
  for (const auto& code : StyledText::emoticonCodes()) {
    SCOPED_TRACE(code);
    // The leading "x" makes the picture the second node, so it sits after the letter on the first
    // line.
    auto t = layout("x" + code);
    auto img = node<StyledImageNode>(*t, 1);
    ASSERT_NE(img, nullptr);
    // The description is the image name, then the bounds with y 0 and a size of 20 by 20.
    EXPECT_TRUE(platform::text::startsWith(img->description(), img->imageName() + ":{{"));
    EXPECT_TRUE(platform::text::endsWith(img->description(), ", 0}, {20, 20}}"));
    const platform::Image picture = platform::Image::named(img->imageName());
    EXPECT_FALSE(picture.isNull());
    RecordingPainter p;
    img->drawMe(p);
    ASSERT_EQ(p.calls.size(), 1u);
    // The picture is drawn once, in its own bounds.
    EXPECT_EQ(p.calls[0].rect, img->bounds());
  }
}

TEST(StyledText, ALongNodeChainIsFreedWithoutDeepRecursion) {
  fstest::Harness h;
  auto t = std::make_shared<StyledText>("");
  // Each button is appended at the end of the chain, which gives a chain 300000 nodes long.
  for (int i = 0; i < 300000; ++i) t->updateLastNode(StyledButtonNode::nodeWithString("@a"));
  t.reset();  // would overflow the stack if each node freed its successor recursively
  SUCCEED();
}
