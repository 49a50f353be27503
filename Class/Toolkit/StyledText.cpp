/*
 * Parses a message into a chain of text, mention-button and emoticon-image nodes and lays them out
 * line by line within maxWidth_. parseText cuts out emoticon matches first and passes the text
 * between them through handleTextContent to find mentions. Each node is linked after the last one
 * through updateLastNode, and a text piece that follows a text node is merged into it; layoutNodes
 * runs last. Layout moves startPoint_ along like a pen and grows textWidth_ and textHeight_:
 * images and buttons wrap whole, while each text node is split into words and given a first frame
 * for the rest of its starting line and a second frame for the wrapped block after its first
 * break. Sizes come through a cache keyed by the string.
 */
#include "Toolkit/StyledText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "Core/Utility.h"
#include "Toolkit/EmotionLib.h"
#include "Toolkit/Palette.h"
#include "platform/foundation/log.h"
#include "platform/foundation/text.h"
#include "platform/graphics/color.h"
#include "platform/graphics/image.h"
#include "platform/graphics/painter.h"
#include "platform/ui/label.h"

using platform::Font;
using platform::Point;
using platform::Rect;
using platform::Size;
namespace text = platform::text;

namespace {

// An opening parenthesis, one or more characters none of which is "(", "|" or ")", and a
// closing parenthesis.
constexpr const char* kEmoticonPattern = R"(\(((?![(|)]).)+\))";
// "@" and a name of CJK ideographs, ASCII letters, digits and ". _ % + -".
constexpr const char* kMentionPattern = R"(@[\x{4e00}-\x{9fa5}A-Za-z0-9._%+-]+)";

// The platform's newline characters: LF, VT, FF, CR, NEL, line and paragraph separators.
bool isLineBreak(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

// The code point at `i` and how many UTF-16 units it takes (a lone surrogate is one unit).
char32_t codePointAt(const std::u16string& s, std::size_t i, std::size_t& width) {
  // A high surrogate followed by a low one is joined: D83D DE00 gives 0x10000 + (0x3D << 10) +
  // 0x200 = 0x1F600.
  const char16_t c = s[i];
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
    width = 2;
    return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
  }
  width = 1;
  return c;
}

// The text from `from` to the end with every line-break character made a newline, so a
// wrapped block draws each break as one line.
std::string blockText(const std::u16string& content, std::size_t from) {
  // The min keeps a start past the end from throwing in substr; such a start gives an empty block.
  std::u16string s = content.substr(std::min(from, content.size()));
  for (char16_t& c : s)
    if (isLineBreak(c)) c = u'\n';
  return text::toUtf8(s);
}

// The text with every malformed UTF-8 sequence replaced. The pattern engine counts match
// positions in UTF-16 units of its own decoding, which differs from ours on malformed
// bytes (an overlong pair is one unit here and two there): cut from a well-formed copy,
// the pieces land where the matches are.
std::string wellFormed(const std::string& s) { return text::toUtf8(text::toUtf16(s)); }

std::string numberText(double v) {
  // Whole numbers below 1e15 print with no fraction, so 12 gives "12"; other values are formatted
  // and lose any trailing zeros and then a bare trailing point, so 2.5 prints as "2.5".
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return text::formatInt(static_cast<std::int64_t>(v));
  std::string s = text::formatDouble(v, 6);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string pointText(const Point& p) { return "{" + numberText(p.x) + ", " + numberText(p.y) + "}"; }

// Rectangles print as {{x, y}, {w, h}}, for example {{0, 20}, {100, 40}}.
std::string rectText(const Rect& r) {
  return "{" + pointText(r.origin) + ", {" + numberText(r.width()) + ", " + numberText(r.height()) + "}}";
}

// Text runs are drawn white on the instruction bubble.
constexpr platform::Color kTextColor = platform::Color::white();

}  // namespace

// ---------------------------------------------------------------------------------------
// StyledFrame

void StyledFrame::setStrContent(const std::string& value) {
  // The guard stops a self-assignment from a reference to the field itself; every other call is
  // logged.
  if (&value == &strContent_) return;
  strContent_ = value;
  platform::Log::debug(" string content: " + strContent_);
}

void StyledFrame::drawWithFont(platform::Painter& painter, const Font& font) const {
  // The text wraps inside frame_, unlike the first line, which drawMe draws at a point.
  painter.drawText(strContent_, frame_, font, kTextColor);
}

std::string StyledFrame::description() const {
  return strContent_ + ":" + rectText(frame_) + ":" + pointText(point_);
}

// ---------------------------------------------------------------------------------------
// Nodes

StyledNode::~StyledNode() {
  // Unlink the rest of the chain one by one: a long text must not unwind its chain through
  // one nested destructor per node.
  auto next = std::move(nextSibling_);
  while (next && next.use_count() == 1) next = std::move(next->nextSibling_);
}

std::string StyledNode::description() const { return "StyledNode:" + rectText(bounds_); }

std::shared_ptr<StyledTextNode> StyledTextNode::nodeWithString(const std::string& s) {
  return std::make_shared<StyledTextNode>(s);
}

Font StyledTextNode::drawingFont() { return Font::named("Verdana", 14); }

void StyledTextNode::drawMe(platform::Painter& painter) const {
  const Font font = drawingFont();
  // A node may have either frame or both. With no first frame the node began at the left edge and
  // is all block; with no second frame it fits on the line it started on.
  if (firstFrame_) {
    // One line: the break that ends it (kept in the frame's text) draws nothing.
    std::u16string line = text::toUtf16(firstFrame_->strContent());
    while (!line.empty() && isLineBreak(line.back())) line.pop_back();
    painter.drawTextAt(text::toUtf8(line), firstFrame_->point(), font, kTextColor);
  }
  if (secondFrame_) secondFrame_->drawWithFont(painter, font);
}

void StyledTextNode::drawAt(platform::ui::View& view) const {
  // Only the wrapped block is shown, as a red-backed label in the block's frame holding the
  // block's text.
  if (!secondFrame_) return;
  auto label = std::make_shared<platform::ui::Label>(secondFrame_->frame());
  label->setBackgroundColor(Palette::kSignalRed);
  label->setText(secondFrame_->strContent());
  view.addSubview(label);
}

// Shows each frame's text, rectangle and point, or (null) for a missing frame.
std::string StyledTextNode::description() const {
  return contentStr_ + ":1," + (firstFrame_ ? firstFrame_->description() : "(null)") + ". 2," +
         (secondFrame_ ? secondFrame_->description() : "(null)");
}

std::shared_ptr<StyledButtonNode> StyledButtonNode::nodeWithString(const std::string& title) {
  return std::make_shared<StyledButtonNode>(title);
}

std::string StyledButtonNode::description() const { return buttonTitle_ + ":" + rectText(bounds()); }

std::shared_ptr<StyledImageNode> StyledImageNode::nodeWithImageName(const std::string& name) {
  return std::make_shared<StyledImageNode>(name);
}

void StyledImageNode::drawMe(platform::Painter& painter) const {
  // A name that loads no image draws nothing.
  const platform::Image image = platform::Image::named(imageName_);
  if (!image.isNull()) painter.drawImage(image, bounds());
}

std::string StyledImageNode::description() const { return imageName_ + ":" + rectText(bounds()); }

// ---------------------------------------------------------------------------------------
// StyledText: set-up

std::shared_ptr<StyledText> StyledText::styledTextFromString(const std::string& s) {
  return std::make_shared<StyledText>(s);
}

StyledText::StyledText(std::string s, bool needAtSymbolForButton)
    : rawString_(std::move(s)), showAtSymbol_(needAtSymbolForButton) {}

StyledText::~StyledText() {
  // The list and the last-node handle are dropped first because they also own nodes; the root's
  // destructor unlinks the chain only while the chain is the next node's sole owner.
  nodes_.reset();
  lastNode_.reset();
  rootNode_.reset();  // the nodes free the rest of the chain one by one
}

// Gives no value when the code names no emoticon; addImageNodeWithString then keeps the code as
// text.
std::optional<std::string> StyledText::imageNameForEmoticon(const std::string& code) {
  return EmotionLib::lib()->imageNameForEmotion(code);
}

const std::vector<std::string>& StyledText::emoticonCodes() { return EmotionLib::lib()->codes(); }

// ---------------------------------------------------------------------------------------
// Parsing

std::optional<std::vector<platform::RegexMatch>> StyledText::runRegEx(const std::string& pattern,
                                                                      const std::string& s) {
  return platform::Regex::matches(pattern, s, true);
}

void StyledText::parseText() {
  // An empty message builds no nodes, but layout still runs and marks it a single node of zero
  // size.
  if (!rawString_.empty()) {
    nodes_ = NodeList{};
    const std::string whole = wellFormed(rawString_);
    std::optional<std::vector<platform::RegexMatch>> codes;
    // The pattern runs only when both parentheses occur somewhere; otherwise the whole message
    // goes straight to mention parsing.
    if (whole.find('(') != std::string::npos && whole.find(')') != std::string::npos)
      codes = runRegEx(kEmoticonPattern, whole);
    if (!codes || codes->empty()) {
      handleTextContent(whole);
    } else {
      // Match positions count UTF-16 units, so the slices come from a UTF-16 copy. In "ab(x)c" the
      // match at 2 with length 3 leaves "ab" before it and "c" after it, and two adjacent matches
      // leave no empty text between them.
      const std::u16string raw = text::toUtf16(whole);
      std::size_t from = 0;
      for (const auto& m : *codes) {
        if (m.location > from) handleTextContent(text::toUtf8(raw.substr(from, m.location - from)));
        addImageNodeWithString(m.text);
        from = m.location + m.length;
      }
      if (from < raw.size()) handleTextContent(text::toUtf8(raw.substr(from)));
    }
  }
  layoutNodes();
}

void StyledText::handleTextContent(const std::string& given) {
  // Made well-formed again so the mention positions index this exact string, whatever the caller
  // passed.
  const std::string segment = wellFormed(given);
  // With no "@" no mention can match, so the pattern is skipped.
  if (segment.find('@') == std::string::npos) {
    addTextNodeWithString(segment);
    return;
  }
  const auto mentions = runRegEx(kMentionPattern, segment);
  if (!mentions || mentions->empty()) {
    addTextNodeWithString(segment);
    return;
  }
  const std::u16string seg = text::toUtf16(segment);
  std::size_t from = 0;
  for (const auto& m : *mentions) {
    if (m.location > from) addTextNodeWithString(text::toUtf8(seg.substr(from, m.location - from)));
    std::string title = m.text;
    // The name characters exclude "@", so only the leading one is removed.
    if (!showAtSymbol_) title = text::replaceAll(title, "@", "");
    // The limit is checked on the title as shown, after any "@" is removed.
    if (text::length(title) <= kMaxButtonTitleLength) addButtonNodeWithString(title);
    else addTextNodeWithString(title);  // too long for a button: plain text, "@" as shown
    from = m.location + m.length;
  }
  if (from < seg.size()) addTextNodeWithString(text::toUtf8(seg.substr(from)));
}

void StyledText::addTextNodeWithString(const std::string& s) {
  // A piece that follows a text node is appended to it, so text around a long mention or an
  // unknown emoticon code joins its neighbours in one node.
  if (auto last = std::dynamic_pointer_cast<StyledTextNode>(lastNode_)) {
    last->appendString(s);
    return;
  }
  auto node = StyledTextNode::nodeWithString(s);
  // The list is created here when no parse has made it yet.
  if (!nodes_) nodes_ = NodeList{};
  nodes_->push_back(node);
  updateLastNode(node);
}

void StyledText::addButtonNodeWithString(const std::string& title) {
  auto node = StyledButtonNode::nodeWithString(title);
  if (!nodes_) nodes_ = NodeList{};
  nodes_->push_back(node);
  updateLastNode(node);
}

void StyledText::addImageNodeWithString(const std::string& code) {
  const auto image = imageNameForEmoticon(code);
  if (!image) {
    // Parentheses that name no emoticon are ordinary text (which may still hold mentions).
    handleTextContent(code);
    return;
  }
  auto node = StyledImageNode::nodeWithImageName(*image);
  if (!nodes_) nodes_ = NodeList{};
  nodes_->push_back(node);
  updateLastNode(node);
}

void StyledText::updateLastNode(const std::shared_ptr<StyledNode>& node) {
  // The first node becomes the root and later ones are linked after the last, so lastNode_ is set
  // whenever rootNode_ is.
  if (!rootNode_) rootNode_ = node;
  else lastNode_->setNextSibling(node);
  lastNode_ = node;
}

// ---------------------------------------------------------------------------------------
// Measuring

Size StyledText::sizeForString(const std::string& s) const {
  // An empty string measures zero and is not cached. Sizes wrap at maxWidth_, so a height above
  // one line means the string wraps; the cache key is the string alone.
  if (s.empty()) return {};
  if (auto it = measured_.find(s); it != measured_.end()) return it->second;
  const Size size = textFont_.measure(s, maxWidth_, platform::LineBreakMode::WordWrap);
  measured_.emplace(s, size);
  return size;
}

int StyledText::lineCountOfString(const std::string& s) const {
  return lineCount(text::toUtf16(s), sizeForString(s));
}

int StyledText::lineCount(const std::u16string& word, const Size& size) const {
  // Lines are the block's height over the height of its first character, rounded up: a height of
  // 54 over a character of 18 gives 3, and so does a height of 40. A zero character height counts
  // as one line when the block has height, and as none otherwise.
  if (word.empty()) return 0;
  std::size_t width = 1;
  codePointAt(word, 0, width);
  // One character is one line by definition: no need to measure it again.
  const double first = width == word.size() ? size.height : sizeForString(text::toUtf8(word.substr(0, width))).height;
  if (first <= 0) return size.height > 0 ? 1 : 0;
  return static_cast<int>(std::ceil(size.height / first));
}

// One line's height, taken as the height of the string's first character.
double StyledText::getOnLineHeightForString(const std::string& s) const {
  if (s.empty()) return 0;
  const std::u16string u = text::toUtf16(s);
  std::size_t width = 1;
  codePointAt(u, 0, width);
  return sizeForString(text::toUtf8(u.substr(0, width))).height;
}

// A single byte gives 1 for a letter of either case and 2 for anything else, digits and spaces
// included. Longer strings give 2 only for the four full-width marks and 0 otherwise; an empty
// string also gives 0.
int StyledText::isAlphabet(const std::string& character) {
  if (character.size() == 1) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(character[0])));
    return (c >= 'a' && c <= 'z') ? 1 : 2;
  }
  if (character == "，" || character == "。" || character == "？" || character == "！") return 2;
  return 0;
}

int StyledText::examString(const std::string& character) {
  // Only the first code point is classified; an empty string is 0.
  const std::u16string u = text::toUtf16(character);
  if (u.empty()) return 0;
  std::size_t width = 1;
  return classOf(codePointAt(u, 0, width));
}

// Classes for the word splitter: 1 a letter, 2 punctuation that ends a word and stays with it, 3 a
// line break, and 0 anything else (digits, spaces, ideographs), which flowTextNode treats as a
// word on its own.
int StyledText::classOf(char32_t c) {
  if (c >= 'A' && c <= 'Z') return 1;  // lower-cased first
  if (c >= 'a' && c <= 'z') return 1;
  // The sticky list is filled on first use and again whenever it is found empty; only its one-byte
  // entries are compared, and only with ASCII code points.
  if (wordStickySymbols_.empty()) wordStickySymbols_ = {";", ",", "!", "?"};
  if (c < 0x80) {
    for (const auto& sticky : wordStickySymbols_)
      if (sticky.size() == 1 && static_cast<unsigned char>(sticky[0]) == c) return 2;
  }
  switch (c) {
    case U'，': case U'。': case U'？': case U'！': case U'；': case U'：':
      return 2;
    default:
      break;
  }
  // Only a real line break breaks the line: a grave accent the user typed is text.
  if (isLineBreak(c)) return 3;
  return 0;
}

// ---------------------------------------------------------------------------------------
// Layout

Rect StyledText::boundsForButtonWithTitle(const std::string& title) {
  const Size size = sizeForString(title);
  const double w = size.width, h = size.height;
  // A button wraps whole when it would reach the right edge, even exactly: with maxWidth_ 200, x
  // 170 and a width of 30 it moves to x 0 on the next line. Any wrap marks the text as full width.
  if (startPoint_.x + w >= maxWidth_) {
    textWidth_ = maxWidth_;
    startPoint_.x = 0;
    startPoint_.y += kLineHeight;
    textHeight_ += kLineHeight;
  }
  const Rect r(startPoint_.x, startPoint_.y, w, h);
  startPoint_.x += w;
  return r;
}

Rect StyledText::boundsForImageSL(double side) {
  // The same rule as for buttons, for a square image of side `side`.
  if (startPoint_.x + side >= maxWidth_) {
    textWidth_ = maxWidth_;
    startPoint_.x = 0;
    startPoint_.y += kLineHeight;
    textHeight_ += kLineHeight;
  }
  const Rect r(startPoint_.x, startPoint_.y, side, side);
  startPoint_.x += side;
  return r;
}

// Walks the word by code point and measures the pending piece before adding each one. Once that
// piece is taller than one kLineHeight, a new piece starts at the current code point. The range
// left at the end is the word's final piece, and processWord uses its width as the pen's advance
// on the last line.
StyledRange StyledText::cutWord(const std::string& word) {
  const std::u16string w = text::toUtf16(word);
  std::size_t start = 0, length = 0;
  std::size_t i = 0;
  while (i < w.size()) {
    std::size_t width = 1;
    codePointAt(w, i, width);
    const double h = length == 0 ? 0 : sizeForString(text::toUtf8(w.substr(start, length))).height;
    if (std::ceil(h / kLineHeight) > 1) {
      start += length;
      length = width;
    } else {
      length += width;
    }
    i += width;
  }
  return {start, length};
}

// Returns true when the word moved the pen to a new line. A one-line word that runs past the right
// edge moves to the next line unless the pen is already at its start: with maxWidth_ 200 and x
// 150, a word 80 wide goes down a line and leaves x at 80. Any overrun marks the text as full
// width.
bool StyledText::processWord(const std::string& word) {
  const Size size = sizeForString(word);
  const std::u16string w = text::toUtf16(word);
  const int lines = lineCount(w, size);
  double advance = 0, step = 0;
  bool broke = false;
  if (lines < 2) {
    advance = size.width;
    if (startPoint_.x + size.width > maxWidth_) {
      textWidth_ = maxWidth_;
      if (startPoint_.x > 0) {
        startPoint_.x = 0;
        step = kLineHeight;
        broke = true;
      }
    }
  } else {
    const StyledRange last = cutWord(word);
    advance = sizeForString(text::toUtf8(w.substr(last.location, last.length))).width;
    // A word of several lines starts on a new line when the pen is mid-line, so it adds all of its
    // lines; at the left edge it adds one fewer. Either way the pen ends after the word's final
    // piece.
    if (startPoint_.x != 0) {
      step = kLineHeight * lines;
      startPoint_.x = 0;
    } else {
      step = kLineHeight * (lines - 1);
    }
    broke = true;
  }
  startPoint_.x += advance;
  startPoint_.y += step;
  textHeight_ += step;
  textWidth_ = std::max(textWidth_, startPoint_.x);
  return broke;
}

// Moves the pen over the node word by word and builds the frames that drawMe uses: the first holds
// the text left on the starting line and is drawn at its point, and the second, from the first
// break on, is drawn wrapped in its rectangle.
void StyledText::flowTextNode(StyledTextNode& node) {
  const std::u16string content = text::toUtf16(node.contentStr());
  const std::size_t n = content.size();

  auto first = std::make_shared<StyledFrame>();
  first->setPoint(startPoint_);
  std::shared_ptr<StyledFrame> second;
  const bool beganAtLeft = startPoint_.x == 0;
  bool broken = false;
  // When the node starts at the left edge, the whole text is the block and one frame serves as
  // both; the first frame is dropped at the end.
  if (beganAtLeft) {
    first->setStrContent(blockText(content, 0));
    second = first;
    broken = true;
  }

  std::size_t start = 0, length = 0;
  bool letters = false;
  // Ends the pending word; the next one starts at `next`.
  auto endWord = [&](std::size_t next) {
    if (length > 0) {
      const double y0 = startPoint_.y;
      const bool broke = processWord(text::toUtf8(content.substr(start, length)));
      // The first word that wraps splits the node: the first frame keeps the text before that
      // word, and the block starts at x 0 one line below the line the word began on.
      if (broke && !broken) {
        first->setStrContent(text::toUtf8(content.substr(0, start)));
        second = std::make_shared<StyledFrame>();
        second->setPoint({0, y0 + kLineHeight});
        second->setStrContent(blockText(content, start));
        broken = true;
      }
    }
    start = next;
    length = 0;
  };

  std::size_t i = 0;
  while (i < n) {
    std::size_t width = 1;
    switch (classOf(codePointAt(content, i, width))) {
      case 1:
        length += width;
        letters = true;
        i += width;
        break;
      case 2:
        length += width;
        endWord(i + width);
        letters = false;
        i += width;
        break;
      case 3:
        // A break splits the node at once if no word has done so. The first frame keeps the text
        // through the break, which drawMe trims, and the block starts at x 0 on the new line.
        endWord(i + width);
        startPoint_.y += kLineHeight;
        startPoint_.x = 0;
        textHeight_ += kLineHeight;
        if (!broken) {
          first->setStrContent(text::toUtf8(content.substr(0, i + width)));
          second = std::make_shared<StyledFrame>();
          second->setPoint(startPoint_);
          second->setStrContent(blockText(content, i + width));
          broken = true;
        }
        letters = false;
        i += width;
        break;
      default:
        // i does not advance in this branch, so the loop reads the same character again with
        // letters false and then takes it as a word of its own.
        if (letters) {
          // The letters end here; this character starts the next word.
          endWord(i);
          letters = false;
        } else {
          length += width;
          endWord(i + width);
          i += width;
        }
        break;
    }
  }
  // Flushes the last pending word.
  endWord(n);

  if (broken) {
    // The block runs from its own top to the bottom of the pen's line, at the text's width: a
    // block at y 40, with the pen ending at y 80 and a line height of 20, is 60 high, which is
    // three lines.
    second->setFrame(Rect(second->point().x, second->point().y, textWidth_,
                          startPoint_.y - second->point().y + kLineHeight));
  } else {
    // With no break, the whole content fits on the current line as the first frame.
    first->setStrContent(node.contentStr());
  }
  node.setFirstFrame(beganAtLeft ? nullptr : first);
  node.setSecondFrame(broken ? second : nullptr);
}

void StyledText::layoutNodes() {
  // With at most one node, the node sits at the origin and sets the text size by itself; only a
  // plain text wraps, and the platform wraps it as one block. An empty message also ends here,
  // still marked a single node.
  if (!rootNode_ || !rootNode_->nextSibling()) {
    if (rootNode_) {
      rootNode_->setStartPoint(startPoint_);
      if (std::dynamic_pointer_cast<StyledImageNode>(rootNode_)) {
        rootNode_->setBounds(Rect(0, 0, kEmoticonSide, kEmoticonSide));
        textHeight_ = kEmoticonSide;
        textWidth_ = kEmoticonSide;
      } else if (auto button = std::dynamic_pointer_cast<StyledButtonNode>(rootNode_)) {
        const Size size = sizeForString(button->buttonTitle());
        button->setBounds(Rect(0, 0, size.width, size.height));
        textHeight_ = size.height;
        textWidth_ = size.width;
      } else if (auto textNode = std::dynamic_pointer_cast<StyledTextNode>(rootNode_)) {
        // A plain text is wrapped by the platform as one block.
        const Size size = sizeForString(textNode->contentStr());
        auto frame = std::make_shared<StyledFrame>();
        frame->setFrame(Rect(0, 0, size.width, size.height));
        frame->setStrContent(textNode->contentStr());
        textNode->setSecondFrame(frame);
        textHeight_ = size.height + 5;
        textWidth_ = size.width;
      }
    }
    singleNode_ = true;
    return;
  }

  // Several nodes flow in chain order from the current pen. Images and buttons wrap whole and
  // widen the text to their right edge, and text nodes wrap word by word.
  for (auto node = rootNode_; node; node = node->nextSibling()) {
    if (std::dynamic_pointer_cast<StyledImageNode>(node)) {
      node->setBounds(boundsForImageSL(kEmoticonSide));
      textWidth_ = std::max(textWidth_, node->bounds().maxX());
    } else if (auto button = std::dynamic_pointer_cast<StyledButtonNode>(node)) {
      button->setBounds(boundsForButtonWithTitle(button->buttonTitle()));
      textWidth_ = std::max(textWidth_, button->bounds().maxX());
    } else if (auto textNode = std::dynamic_pointer_cast<StyledTextNode>(node)) {
      flowTextNode(*textNode);
    }
  }
}
