// The rich-text parser and layout on arbitrary bytes, then drawing its nodes.
//
// Input: the first byte chooses the line width (bits 0-1: 320, 200, 60 or 14 points) and
// whether mentions keep their "@" (bit 2); the rest is the text.
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <string>

#include "Toolkit/StyledText.h"
#include "platform/foundation/text.h"
#include "platform/graphics/font.h"
#include "platform/qt/qt_painter.h"
#include "support.h"

using fuzzsupport::require;
namespace text = platform::text;

namespace {

bool finite(const platform::Rect& r) {
  return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.width()) &&
         std::isfinite(r.height()) && r.width() >= 0 && r.height() >= 0;
}

// Line breaks as the wrapped blocks draw them.
std::string withNewlines(const std::string& s) {
  std::u16string u = text::toUtf16(s);
  for (char16_t& c : u)
    if ((c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029) c = u'\n';
  return text::toUtf8(u);
}

std::string codeOfImage(const std::string& imageName) {
  for (const auto& code : StyledText::emoticonCodes())
    if (StyledText::imageNameForEmoticon(code) == imageName) return code;
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::setUpOnce();
  if (size == 0) return 0;
  static const double kWidths[] = {320, 200, 60, 14};
  const double width = kWidths[data[0] & 3];
  const bool showAt = data[0] & 4;
  const std::string input(fuzzsupport::asText(data + 1, size - 1));

  auto styled = std::make_shared<StyledText>(input, showAt);
  styled->setMaxWidth(width);
  styled->setTextFont(platform::Font::named("Verdana", 14));
  styled->parseText();

  require(std::isfinite(styled->textWidth()) && styled->textWidth() >= 0, "text width");
  require(std::isfinite(styled->textHeight()) && styled->textHeight() >= 0, "text height");
  require(styled->nodes().has_value() == !input.empty(), "a node list exactly for a non-empty text");

  // Every node of the list is on the chain, in order, and the nodes give back the text.
  std::string rebuilt;
  std::shared_ptr<StyledNode> chained = styled->nodes() && !styled->nodes()->empty() ? styled->nodes()->front() : nullptr;
  for (const auto& node : styled->nodes().value_or(StyledText::NodeList{})) {
    require(node == chained, "the node list and the chain disagree");
    chained = node->nextSibling();
    require(finite(node->bounds()), "node bounds");
    (void)node->description();
    if (auto t = std::dynamic_pointer_cast<StyledTextNode>(node)) {
      rebuilt += t->contentStr();
      // The two frames hold the node's text once, split where its first line ends.
      const std::string first = t->firstFrame() ? t->firstFrame()->strContent() : std::string();
      const std::string second = t->secondFrame() ? t->secondFrame()->strContent() : std::string();
      if (styled->singleNode())
        require(!t->firstFrame() && second == t->contentStr(), "a single text node is not one block");
      else
        require(withNewlines(first) + second == withNewlines(t->contentStr()),
                "a text node's frames do not hold its text");
      if (t->secondFrame()) require(finite(t->secondFrame()->frame()), "second frame");
    } else if (auto b = std::dynamic_pointer_cast<StyledButtonNode>(node)) {
      require(text::length(b->buttonTitle()) <= StyledText::kMaxButtonTitleLength, "a button title too long");
      require(!b->buttonTitle().empty(), "an empty button");
      rebuilt += showAt ? b->buttonTitle() : "@" + b->buttonTitle();
    } else if (auto i = std::dynamic_pointer_cast<StyledImageNode>(node)) {
      const std::string code = codeOfImage(i->imageName());
      require(!code.empty(), "a picture of no emoticon");
      rebuilt += code;
    }
  }
  require(chained == nullptr, "the chain goes on past the node list");
  // The text comes back whole, malformed bytes replaced. With the "@" hidden, a mention too
  // long for a button is text without its "@", so only the rest is compared exactly.
  const std::string whole = text::toUtf8(text::toUtf16(input));
  if (showAt)
    require(rebuilt == whole, "the nodes lost or repeated part of the text");
  else
    require(text::replaceAll(rebuilt, "@", "") == text::replaceAll(whole, "@", ""),
            "the nodes lost or repeated part of the text");

  // Draw as the instruction bubble does.
  QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
  QPainter qp(&canvas);
  platform::qt::QtPainter painter(qp);
  for (const auto& node : styled->nodes().value_or(StyledText::NodeList{})) node->drawMe(painter);
  qp.end();

  styled.reset();
  fuzzsupport::settle();
  return 0;
}
