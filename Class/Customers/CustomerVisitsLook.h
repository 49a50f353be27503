#pragma once
// Sizes and colours of a customer's visits (the list, its rows and their photo grid) and
// of the sales record popup. Frames are in the points of a 320-point wide phone.
#include "Toolkit/Palette.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"

namespace VisitListLook {
// A scroll up by more than this tells the screen to make room for the list.
constexpr double kScrollSignalStep = 25;

// A row, top to bottom.
constexpr platform::Rect kAvatar{3, 13, 29, 29};
constexpr platform::Rect kName{39, 13, 100, 15};
constexpr platform::Rect kTime{39, 31, 100, 12};
// The reply button is larger than its picture so a thumb finds it; the picture sits in
// its top left corner, beside the caption.
constexpr platform::Rect kReplyButton{254, 30, 42, 42};
constexpr platform::EdgeInsets kReplyImageInsets{0, 0, 30, 30};
constexpr platform::Rect kReplyCaption{275, 30, 42, 13};
constexpr const char* kReplyImage = "icon_kehuxiangqing_huifu";
// The text begins under the name and time; the gap closes the text off from what follows.
constexpr double kTextTop = 53;
constexpr double kTextLeft = 9;
constexpr double kTextWidth = 290;
constexpr double kTextMaxHeight = 2000;
constexpr double kTextGap = 14;
constexpr double kBlockWidth = 300;
// The voice bubble, with the gap under it.
constexpr platform::Size kVoice{59, 26};
constexpr double kVoiceGap = 5;
// The replies: each one a label with a gap above it; the block leaves a gap under it.
constexpr double kReplyGap = 5;
// The replies button, right-aligned in blue like a link; it ends 10 points inside the
// 320-point row (at 240 its caption ran past the screen's edge).
constexpr double kRepliesButtonLeft = 210;
constexpr platform::Size kRepliesButton{100, 20};
constexpr platform::Color kRepliesButtonColor = platform::Color::hex(0x2f7fd0);

// The photo grid: four to a row, tiles overlapping by 5 points so four fit in 300.
constexpr int kGridColumns = 4;
constexpr double kTileStep = 75;
constexpr platform::Size kTile{80, 50};
constexpr platform::Rect kTilePicture{12, 5, 50, 50};
constexpr double kGridRowHeight = 50;
// Room under the last row of pictures (they reach 5 points below their tile).
constexpr double kGridBottom = 19;
constexpr const char* kGridPattern = "grid_pattern_bg";
}  // namespace VisitListLook

namespace SalesRecordEntryLook {
constexpr platform::Rect kFrame{5, 15, 310, 257};
constexpr platform::Color kBackground = platform::Color::white();
// The title strip and its close button (the picture inset to 18 by 17 in a 40-point
// wide target).
constexpr double kTitleHeight = 28;
constexpr double kTitleFontSize = 17;
constexpr platform::Color kTitleColor = Palette::kText;
constexpr platform::Color kTitleStripColor = Palette::kBarBackground;
constexpr double kCloseWidth = 40;
constexpr double kCloseSideInset = 11;
constexpr double kClosePictureHeight = 17;
// The writing area under the title; the address line under it.
constexpr platform::Rect kTextView{6, 32, 298, 44};
constexpr double kTextFontSize = 15;
constexpr platform::Color kTextColor = Palette::kText;
constexpr platform::Color kPlaceholderColor = Palette::kTertiaryText;
constexpr platform::Rect kPhotoStrip{10, 77, 290, 71};
// The voice chip, under the strip (higher up it would lie over the pictures' lower edge).
constexpr platform::Rect kVoiceChip{10, 150, 122, 31};
constexpr platform::Rect kVoiceChipImage{0, 0, 97, 31};
constexpr platform::Rect kVoiceChipDelete{100, 6, 18, 18};
constexpr platform::Rect kAddressLabel{10, 184, 290, 14};
constexpr platform::Rect kButtonsHairline{0, 204, 310, 0.5};
constexpr platform::Color kHairlineColor = Palette::kPanelLine;
// Library, camera and voice on the left, save on the right, all on the bottom line.
constexpr platform::Rect kLibraryButton{10, 210, 40, 40};
constexpr platform::Rect kCameraButton{58, 210, 40, 40};
constexpr platform::Rect kVoiceButton{106, 210, 40, 40};
constexpr platform::Rect kSaveButton{206, 214, 94, 32};
constexpr platform::Color kSaveColor = Palette::kPrimaryButton;
constexpr double kSaveCornerRadius = 5;
// The dimming under the popup, over the whole screen.
constexpr platform::Color kDimming = Palette::kDimming;
constexpr double kFadeDuration = 0.35;
// The strip and the chip come a moment after the popup, once it has faded in.
constexpr double kPartsDelay = 1.0;
constexpr double kCloseAfterSave = 1.0;
}  // namespace SalesRecordEntryLook
