#pragma once
// The sizes, colours, images and texts of the staff list ("我的员工"), its tiles and its
// action sheet, in points.
#include "Toolkit/Palette.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"

namespace StaffListLook {
// ---- The bar
constexpr const char* kBackImage = "ico_44_back";
constexpr const char* kBackImageOver = "ico_44_back_over";
constexpr const char* kAddImage = "addProuct";
constexpr const char* kAddImageOver = "addprouct_over";
// ---- The list: the screen less the status bar (20) and the navigation bar (44).
constexpr double kAboveTable = 64;
// A row holds two tiles: the tile's 112 and 18 of air below it.
constexpr double kRowHeight = 130;
// The tiles are white cards: the list under them is a light grey so that they stand out.
constexpr platform::Color kListBackground = platform::Color::rgb255(0xf0, 0xf1, 0xf3);

// ---- A tile: two to a row, 8.67 from the edges and between them.
constexpr platform::Size kTileSize{147, 112};
constexpr double kTileLeft = 8.666667;
constexpr double kTileStep = 155.66667;
constexpr double kTileTop = 10;
constexpr const char* kTileImage = "staff_install";       // has signed in on a phone
constexpr const char* kTileImageNo = "staff_install_no";  // never signed in
constexpr platform::Rect kAvatar{3, 3, 35, 35};
constexpr const char* kAvatarPlaceholder = "48x48";
// The name ends short of the report count on the same line (at 110), so a long name is
// cut with an ellipsis instead of running under the number.
constexpr platform::Rect kName{41, 10, 66, 18};
// The numbers stand beside the captions the tile's picture draws ("日报" under the report
// count, "指令" and "客户" before the two counts, a handset before the mobile). The labels
// are 16 high so that their 13-point text is not cut.
constexpr platform::Rect kReportCount{110, 10, 37, 16};
constexpr platform::Rect kInstructionCount{50, 55, 36, 16};
constexpr platform::Rect kCustomerCount{125, 55, 22, 16};
constexpr platform::Rect kMobile{36, 88, 111, 16};
// Tap areas over the tiles are tagged from here: 100 + 2 × row + slot.
constexpr int kTapTagBase = 100;

// ---- The action sheet
// Four buttons a row. A button is 74 wide so that the four of them and their three 6-point
// gaps leave 3 points at each side (320 − (4 × 74 + 18) = 6): the grid lines at 80 × i then
// fall in the middle of the gaps between the buttons.
constexpr platform::Size kSheetButtonSize{74, 85};
constexpr double kSheetButtonGap = 6;
constexpr double kSheetGaps = 18;
constexpr int kSheetColumns = 4;
constexpr double kSheetLine = 1;
constexpr platform::Color kSheetLineColor = Palette::kGridLine;
constexpr platform::Color kCloseLayerColor = Palette::kDarkDimming;
constexpr platform::Color kSheetColor = platform::Color::white().withAlpha(0.95);
constexpr platform::Color kPressedTitle = Palette::kSignalRed;
// The sheet's slide, up and down.
constexpr double kSheetSlide = 0.3;
}  // namespace StaffListLook
