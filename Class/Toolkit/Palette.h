#pragma once
// The client's colours by role. A screen's Look picks from here and composes its own
// (pressed states, bars, borders of its own); a colour only one screen has stays in its
// Look. Colours that arrive as text (a stage's "color") and the shared label styles go
// through Utility::colorWithHexString instead.
#include "platform/graphics/color.h"

namespace Palette {
using platform::Color;

// Text on light backgrounds: body and titles, hints and quiet links, notes.
constexpr Color kText = Color::hex(0x474747);
constexpr Color kSecondaryText = Color::hex(0x7c7c7c);
constexpr Color kTertiaryText = Color::hex(0xa1a1a1);

// A hairline between rows of a form.
constexpr Color kSeparator = Color::hex(0xe3e3e3);

// A screen's own background, and light bars and bands on it.
constexpr Color kBackground = Color::hex(0xefefef);
constexpr Color kBarBackground = Color::hex(0xf2f2f2);

// The brand's blue behind headers; links in it, pressed a shade darker and faded.
constexpr Color kHeaderBlue = Color::hex(0x2f86d0);
constexpr Color kLink = kHeaderBlue;
constexpr Color kLinkPressed = Color::hex(0x1f6db3, 0.5);
// What is selected or under way: a chosen tab's title, a progress bar.
constexpr Color kSelectedBlue = Color::hex(0x007eff);

// Something that throws away or stops, and a count that asks for attention.
constexpr Color kDestructive = Color::hex(0xf26464);
constexpr Color kBadge = Color::hex(0xff0000);

// A sheet over the screen: the veil behind it and its edge.
constexpr Color kDimming{0.16, 0.17, 0.21, 0.5};
constexpr Color kSheetBorder = Color::gray(0.85);

// Page dots over a picture.
constexpr Color kPageDot = Color::gray(0.5);
constexpr Color kCurrentPageDot = Color::white();

}  // namespace Palette
