#pragma once
// The number badge: a red capsule with a white border showing "+" and the number, with a
// soft shadow and a gloss over its upper part. The capsule grows with the number.
#include <cstdint>
#include <string>

#include "Toolkit/Palette.h"
#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/graphics/painter.h"
#include "platform/ui/view.h"

class PWNumberBadgeView : public platform::ui::View {
 public:
  PWNumberBadgeView();
  explicit PWNumberBadgeView(const platform::Rect& frame);

  std::uint32_t value() const { return value_; }
  // Stores the value; hidden when hideWhenZero is set and the value is 0; redraws.
  void setValue(std::uint32_t v);
  bool shadow() const { return shadow_; }
  void setShadow(bool s) {
    if (platform::ui::assignIfChanged(shadow_, s)) setNeedsDisplay();
  }
  platform::Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(platform::Size s) {
    if (platform::ui::assignIfChanged(shadowOffset_, s)) setNeedsDisplay();
  }
  bool shine() const { return shine_; }
  void setShine(bool s) {
    if (platform::ui::assignIfChanged(shine_, s)) setNeedsDisplay();
  }
  const platform::Font& font() const { return font_; }
  void setFont(const platform::Font& f) {
    if (platform::ui::assignIfChanged(font_, f)) setNeedsDisplay();
  }
  const platform::Color& fillColor() const { return fillColor_; }
  void setFillColor(const platform::Color& c) {
    if (platform::ui::assignIfChanged(fillColor_, c)) setNeedsDisplay();
  }
  const platform::Color& strokeColor() const { return strokeColor_; }
  void setStrokeColor(const platform::Color& c) {
    if (platform::ui::assignIfChanged(strokeColor_, c)) setNeedsDisplay();
  }
  const platform::Color& textColor() const { return textColor_; }
  void setTextColor(const platform::Color& c) {
    if (platform::ui::assignIfChanged(textColor_, c)) setNeedsDisplay();
  }
  // Where the capsule sits across the bounds (left 0, centre 1, right 2).
  platform::TextAlignment alignment() const { return alignment_; }
  void setAlignment(platform::TextAlignment a) {
    if (platform::ui::assignIfChanged(alignment_, a)) setNeedsDisplay();
  }
  std::uint32_t pad() const { return pad_; }
  void setPad(std::uint32_t p) {
    if (platform::ui::assignIfChanged(pad_, p)) setNeedsDisplay();
  }
  bool hideWhenZero() const { return hideWhenZero_; }
  void setHideWhenZero(bool h) {
    if (platform::ui::assignIfChanged(hideWhenZero_, h)) setNeedsDisplay();
  }

  // The text the badge draws ("+%d").
  std::string badgeText() const;
  // The rounded-up size of the capsule for the number without the plus sign.
  platform::Size badgeSize() const;
  // The capsule for a text of that size, from (0, 0).
  platform::Path newBadgePathForTextSize(platform::Size textSize) const;
  // Where the capsule is drawn in the bounds (after the stroke allowance).
  platform::Rect badgeRect() const;

  void draw(platform::Painter& painter, const platform::Rect& rect) override;

 private:
  void initState();

  std::uint32_t value_ = 0;
  bool shadow_ = true;
  platform::Size shadowOffset_{0, 3};
  bool shine_ = true;
  platform::Font font_ = platform::Font::boldSystemFont(16);
  platform::Color fillColor_ = Palette::kBadge;
  platform::Color strokeColor_ = platform::Color::white();
  platform::Color textColor_ = platform::Color::white();
  platform::TextAlignment alignment_ = platform::TextAlignment::Center;
  std::uint32_t pad_ = 2;
  bool hideWhenZero_ = false;
};
