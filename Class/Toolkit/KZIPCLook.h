#pragma once
// The multi-photo picker's sizes, colours and images, shared by its screens.
#include <functional>
#include <memory>
#include <string>

#include "Toolkit/Palette.h"
#include "platform/graphics/color.h"
#include "platform/ui/navigation_controller.h"

namespace KZIPCLook {
constexpr platform::Color kBackground = Palette::kPaleGround;
constexpr double kAlbumRowHeight = 57;
constexpr double kItemSide = 75;
constexpr double kCheckmarkSide = 28;
constexpr double kCheckmarkInset = 4;  // from the item's lower right corner
constexpr double kVeilAlpha = 0.5;
constexpr platform::Color kVeilColor = platform::Color::white();
constexpr const char* kBackImage = "ico_44_back";
constexpr const char* kBackImageHighlighted = "ico_44_back_over";
constexpr const char* kDoneImage = "ico_44_check";
constexpr const char* kDoneImageHighlighted = "ico_44_chaeck_over";
constexpr const char* kCheckmarkPhone = "KZImagePickerController.bundle/KZIPC-Checkmark-iPhone";
constexpr const char* kCheckmarkPad = "KZImagePickerController.bundle/KZIPC-Checkmark-iPad";
constexpr const char* kNavigationBar = "bg_nav1.png";        // system 7 and later
constexpr const char* kNavigationBarBefore7 = "bg_nav.png";  // earlier systems
}  // namespace KZIPCLook

// A bar item showing an image button at half the image's size (its frame 0, 0, w / 2, h / 2),
// calling `action` on touch up inside while `target` lives.
std::shared_ptr<platform::ui::BarButtonItem> kzipcImageBarItem(const std::string& image,
                                                               const std::string& highlighted,
                                                               std::weak_ptr<const void> target,
                                                               std::function<void()> action);
// The screens' look: background colour and the bar's background image.
void kzipcApplyLook(platform::ui::ViewController& screen);
