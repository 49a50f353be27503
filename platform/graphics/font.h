#pragma once
// Fonts by the names the system uses ("Verdana", "Verdana-Bold", the system fonts), mapped
// to installed families: DejaVu Sans for Latin text with Noto Sans CJK SC for Chinese. One
// resolved font measures and draws, so layout and pixels agree.
#include <string>

#include "platform/graphics/geometry.h"

namespace platform {

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };
// Where text lines sit across their box: labels, buttons, fields and the painter share it.
enum class TextAlignment { Left, Center, Right };

class Font {
 public:
  Font() = default;
  Font(std::string name, double pointSize) : name_(std::move(name)), size_(pointSize) {}
  static Font named(const std::string& name, double pointSize) { return Font(name, pointSize); }
  static Font systemFont(double pointSize) { return Font(".System", pointSize); }
  static Font boldSystemFont(double pointSize) { return Font(".System-Bold", pointSize); }
  // The slanted system font, for texts that stand in for a missing value (a contact
  // without a name shows "No Name" in it).
  static Font italicSystemFont(double pointSize) { return Font(".System-Italic", pointSize); }

  const std::string& name() const { return name_; }
  double pointSize() const { return size_; }
  Font withSize(double pointSize) const { return Font(name_, pointSize); }
  // Bold faces: "Verdana-Bold", the bold system font, any name with "Bold" in it.
  bool isBold() const;
  // Slanted faces: the italic system font, any name with "Italic" or "Oblique" in it.
  bool isItalic() const;
  // The installed family the name resolves to (Latin text; Chinese falls back to CJK).
  std::string familyName() const;
  bool operator==(const Font&) const = default;

  // The size the text takes when laid out within `maxWidth` (0 = unbounded) with the given
  // line-break mode, rounded up to whole points. Wrapping modes break lines at words (a
  // word longer than the line breaks anywhere; CharWrap breaks at any character); an
  // unbounded width keeps each paragraph on one line. An empty text measures (0, 0).
  // The one text metric of the client.
  Size measure(const std::string& text, double maxWidth = 0, LineBreakMode mode = LineBreakMode::WordWrap) const;
  // The same within a box: only the lines that fit in `constraint.height` count (at least
  // one; a height of 0 is unbounded).
  Size measure(const std::string& text, Size constraint, LineBreakMode mode = LineBreakMode::WordWrap) const;
  // Height of one line of this font (Latin and Chinese lines alike).
  double lineHeight() const;
  double ascender() const;
  double descender() const;  // positive, below the baseline

 private:
  std::string name_ = ".System";
  double size_ = 17;
};

}  // namespace platform
