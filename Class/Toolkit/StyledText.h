#pragma once
// Rich text of an instruction: plain runs, "@name" mentions shown as tappable buttons and
// "(code)" emoticons shown as small pictures, laid out in lines 22 points apart within a
// maximum width. The layout runs before any view exists, so a record can size its bubble;
// a view later walks `nodes()` and draws them (or places a button over a mention).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/foundation/regex.h"
#include "platform/graphics/font.h"
#include "platform/graphics/geometry.h"

namespace platform {
class Painter;
}
namespace platform::ui {
class View;
}

// One drawable piece of a text node: a one-line piece drawn at `point`, or a wrapped block
// drawn inside `frame`.
class StyledFrame : public platform::Object {
 public:
  const std::string& strContent() const { return strContent_; }
  void setStrContent(const std::string& text);
  const platform::Point& point() const { return point_; }
  void setPoint(const platform::Point& p) { point_ = p; }
  const platform::Rect& frame() const { return frame_; }
  void setFrame(const platform::Rect& r) { frame_ = r; }

  // The text wrapped inside the frame.
  void drawWithFont(platform::Painter& painter, const platform::Font& font) const;
  std::string description() const;

 private:
  std::string strContent_;
  platform::Point point_;
  platform::Rect frame_;
};

class StyledNode : public platform::Object {
 public:
  ~StyledNode() override;

  const std::shared_ptr<StyledNode>& nextSibling() const { return nextSibling_; }
  void setNextSibling(std::shared_ptr<StyledNode> node) { nextSibling_ = std::move(node); }
  const platform::Point& startPoint() const { return startPoint_; }
  void setStartPoint(const platform::Point& p) { startPoint_ = p; }
  const platform::Point& endPoint() const { return endPoint_; }
  void setEndPoint(const platform::Point& p) { endPoint_ = p; }
  const platform::Rect& bounds() const { return bounds_; }
  void setBounds(const platform::Rect& r) { bounds_ = r; }

  virtual void drawMe(platform::Painter& painter) const {}
  virtual std::string description() const;

 private:
  std::shared_ptr<StyledNode> nextSibling_;
  platform::Point startPoint_;
  platform::Point endPoint_;
  platform::Rect bounds_;
};

class StyledTextNode : public StyledNode {
 public:
  static std::shared_ptr<StyledTextNode> nodeWithString(const std::string& text);
  explicit StyledTextNode(std::string text) : contentStr_(std::move(text)) {}

  const std::string& contentStr() const { return contentStr_; }
  void setContentStr(const std::string& text) { contentStr_ = text; }
  void appendString(const std::string& text) { contentStr_ += text; }
  const std::shared_ptr<StyledFrame>& firstFrame() const { return firstFrame_; }
  void setFirstFrame(std::shared_ptr<StyledFrame> f) { firstFrame_ = std::move(f); }
  const std::shared_ptr<StyledFrame>& secondFrame() const { return secondFrame_; }
  void setSecondFrame(std::shared_ptr<StyledFrame> f) { secondFrame_ = std::move(f); }

  // White "Verdana" 14: the first frame as one line at its point, the second wrapped in
  // its frame. The measuring font is not used for drawing.
  void drawMe(platform::Painter& painter) const override;
  // A debugging aid: a red label with the second frame's text over its frame.
  void drawAt(platform::ui::View& view) const;
  std::string description() const override;

  // The font text nodes draw with.
  static platform::Font drawingFont();

 private:
  std::string contentStr_;
  std::shared_ptr<StyledFrame> firstFrame_;
  std::shared_ptr<StyledFrame> secondFrame_;
};

// A mention. Draws nothing: the hosting view places a control titled `buttonTitle` at
// `bounds`.
class StyledButtonNode : public StyledNode {
 public:
  static std::shared_ptr<StyledButtonNode> nodeWithString(const std::string& title);
  explicit StyledButtonNode(std::string title) : buttonTitle_(std::move(title)) {}

  const std::string& buttonTitle() const { return buttonTitle_; }
  void setButtonTitle(const std::string& t) { buttonTitle_ = t; }
  std::string description() const override;

 private:
  std::string buttonTitle_;
};

// An emoticon: the application image `imageName`, drawn scaled into `bounds`.
class StyledImageNode : public StyledNode {
 public:
  static std::shared_ptr<StyledImageNode> nodeWithImageName(const std::string& name);
  explicit StyledImageNode(std::string name) : imageName_(std::move(name)) {}

  const std::string& imageName() const { return imageName_; }
  void setImageName(const std::string& n) { imageName_ = n; }
  void drawMe(platform::Painter& painter) const override;
  std::string description() const override;

 private:
  std::int32_t imgType_ = 0;
  std::string imageName_;
};

struct StyledRange {
  std::size_t location = 0;  // UTF-16 units
  std::size_t length = 0;
  bool operator==(const StyledRange&) const = default;
};

class StyledText : public platform::Object {
 public:
  using NodeList = std::vector<std::shared_ptr<StyledNode>>;

  // Line pitch of the layout, in points.
  static constexpr double kLineHeight = 22.0;
  // Side of an emoticon picture.
  static constexpr double kEmoticonSide = 20.0;
  // The longest mention title (UTF-16 units) shown as a button; longer ones stay text.
  static constexpr std::size_t kMaxButtonTitleLength = 14;

  static std::shared_ptr<StyledText> styledTextFromString(const std::string& text);
  explicit StyledText(std::string text, bool needAtSymbolForButton = true);
  ~StyledText() override;
  StyledText(const StyledText&) = delete;
  StyledText& operator=(const StyledText&) = delete;

  const std::string& rawString() const { return rawString_; }
  // Nothing until a non-empty text was parsed.
  const std::optional<NodeList>& nodes() const { return nodes_; }
  void setNodes(std::optional<NodeList> nodes) { nodes_ = std::move(nodes); }
  double contentHeight() const { return contentHeight_; }
  void setContentHeight(double h) { contentHeight_ = h; }
  double textWidth() const { return textWidth_; }
  void setTextWidth(double w) { textWidth_ = w; }
  double textHeight() const { return textHeight_; }
  bool singleNode() const { return singleNode_; }
  void setSingleNode(bool s) { singleNode_ = s; }
  bool showAtSymbol() const { return showAtSymbol_; }
  void setShowAtSymbol(bool s) { showAtSymbol_ = s; }
  double maxWidth() const { return maxWidth_; }
  void setMaxWidth(double w) {
    maxWidth_ = w;
    measured_.clear();
  }
  const platform::Font& textFont() const { return textFont_; }
  void setTextFont(const platform::Font& f) {
    textFont_ = f;
    measured_.clear();
  }

  // Splits the text into nodes and lays them out.
  void parseText();
  // One segment without emoticon codes: text runs and mention buttons.
  void handleTextContent(const std::string& segment);
  void addTextNodeWithString(const std::string& text);
  void addButtonNodeWithString(const std::string& title);
  // An emoticon code, parentheses included. A code that names no emoticon stays text.
  void addImageNodeWithString(const std::string& code);
  void updateLastNode(const std::shared_ptr<StyledNode>& node);
  // Every match over the whole text, case-insensitive; nothing for a bad pattern.
  static std::optional<std::vector<platform::RegexMatch>> runRegEx(const std::string& pattern,
                                                                   const std::string& text);

  void layoutNodes();
  // Places one word of a text node; true when the word began a new line.
  bool processWord(const std::string& word);
  // The last line's piece of a word that spans several lines.
  StyledRange cutWord(const std::string& word);
  // Word class of one character: 1 letter, 2 word end, 3 line break, 0 other.
  int examString(const std::string& character);
  platform::Rect boundsForButtonWithTitle(const std::string& title);
  platform::Rect boundsForImageSL(double side);
  // The text in `textFont`, wrapped at words within `maxWidth`; an empty text is (0, 0).
  platform::Size sizeForString(const std::string& text) const;
  int lineCountOfString(const std::string& text) const;
  double getOnLineHeightForString(const std::string& text) const;
  static int isAlphabet(const std::string& character);

  // The picture of an emoticon code such as "(微笑)"; nothing for a code of no emoticon.
  static std::optional<std::string> imageNameForEmoticon(const std::string& code);
  // Every emoticon code in the order of the pad.
  static const std::vector<std::string>& emoticonCodes();

 private:
  void flowTextNode(StyledTextNode& node);
  int classOf(char32_t c);
  // Line count of a word already measured as `size`.
  int lineCount(const std::u16string& word, const platform::Size& size) const;

  std::string rawString_;
  std::optional<NodeList> nodes_;
  std::shared_ptr<StyledNode> lastNode_;
  std::shared_ptr<StyledNode> rootNode_;
  double contentHeight_ = 0;
  platform::Point startPoint_;
  double textWidth_ = 0;
  double textHeight_ = kLineHeight;
  bool singleNode_ = false;
  std::vector<std::string> wordStickySymbols_;
  bool showAtSymbol_ = true;
  double maxWidth_ = 320.0;
  platform::Font textFont_;
  // The word flow measures the same short pieces (spaces, common ideographs) over and
  // over; each layout keeps what it measured for its font and width.
  mutable std::unordered_map<std::string, platform::Size> measured_;
};
