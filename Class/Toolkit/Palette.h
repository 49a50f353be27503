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
// A form's captions, before the fields they name.
constexpr Color kCaptionText = Color::hex(0x6a6a6a);
// The names under the avatars of a grid of people.
constexpr Color kTileCaption = Color::gray(0.8);

// A hairline between rows of a form, and between rows of a list.
constexpr Color kSeparator = Color::hex(0xe3e3e3);
constexpr Color kListSeparator = Color::rgb255(235, 235, 235);
// The line over a panel's row of buttons, and a card's edge.
constexpr Color kPanelLine = Color::hex(0xdedede);
// The lines between a grid of picture buttons: the home menu's, the staff actions sheet's.
constexpr Color kGridLine = Color::hex(0xe7e9ea);
// A pale grey that parts without a line of its own: the photo picker's ground between its
// tiles, the band under a report section's title.
constexpr Color kPaleGround = Color::hex(0xe5e5e5);

// A screen's own background, and light bars and bands on it; forms stand on the bars' grey.
constexpr Color kBackground = Color::hex(0xefefef);
constexpr Color kBarBackground = Color::hex(0xf2f2f2);
constexpr Color kFormBackground = kBarBackground;
// A card that stands out from its list: a task, a day of a trace.
constexpr Color kCard = Color::hex(0xfef1f1);

// The brand's blue behind headers; links in it, pressed a shade darker and faded.
constexpr Color kHeaderBlue = Color::hex(0x2f86d0);
constexpr Color kLink = kHeaderBlue;
constexpr Color kLinkPressed = Color::hex(0x1f6db3, 0.5);
// What is selected or under way: a chosen tab's title, a progress bar.
constexpr Color kSelectedBlue = Color::hex(0x007eff);
// A panel's main button (save), under white text.
constexpr Color kPrimaryButton = Color::hex(0x2f8fd8);

// Something that throws away or stops.
constexpr Color kDestructive = Color::hex(0xf26464);
// The plain red that calls the eye: a count that asks for attention, the rating scale's
// pointer, a pressed action's title, the tab bars' ground under their pictures.
constexpr Color kSignalRed = Color::hex(0xff0000);
constexpr Color kBadge = kSignalRed;
// A send that failed, and a day's route on a map: the same red.
constexpr Color kFailed = kDestructive;
constexpr Color kRoute = kDestructive;

// A sheet over the screen: the veil behind it and its edge.
constexpr Color kDimming{0.16, 0.17, 0.21, 0.5};
constexpr Color kSheetBorder = Color::gray(0.85);
// A plain black veil, where what is behind need only show through: under a full-screen
// picture, a comment bar, an action sheet.
constexpr Color kDarkDimming = Color::gray(0, 0.5);

// The arrow on a collapsible section's title, unless the list's delegate picks another.
constexpr Color kSectionArrow = Color::gray(0, 0.35);

// Text on the light panels under a conversation: the media strip's captions, the input
// bar's hold-to-talk title.
constexpr Color kPanelText = Color::hex(0x555b63);

// Page dots over a picture.
constexpr Color kPageDot = Color::gray(0.5);
constexpr Color kCurrentPageDot = Color::white();

}  // namespace Palette
