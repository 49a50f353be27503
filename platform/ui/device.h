#pragma once
// The phone the client runs on: screen size in points, scale, idiom and system version.
// Each is a setting, so tests can run a 320 x 480 phone, a tablet or an older system.
#include <string>

#include "platform/graphics/geometry.h"

namespace platform::ui {

enum class UserInterfaceIdiom { Phone = 0, Pad = 1 };
// Which way up the interface is drawn (the values screens compare against).
namespace InterfaceOrientation {
constexpr int Portrait = 1;
constexpr int PortraitUpsideDown = 2;
constexpr int LandscapeRight = 3;  // home button on the right: the top along the screen's right edge
constexpr int LandscapeLeft = 4;   // home button on the left: the top along the screen's left edge
}  // namespace InterfaceOrientation

namespace InterfaceOrientationMask {
constexpr unsigned Portrait = 1u << InterfaceOrientation::Portrait;
constexpr unsigned PortraitUpsideDown = 1u << InterfaceOrientation::PortraitUpsideDown;
constexpr unsigned LandscapeRight = 1u << InterfaceOrientation::LandscapeRight;
constexpr unsigned LandscapeLeft = 1u << InterfaceOrientation::LandscapeLeft;
constexpr unsigned Landscape = LandscapeLeft | LandscapeRight;
}  // namespace InterfaceOrientationMask
inline bool isLandscape(int orientation) {
  return orientation == InterfaceOrientation::LandscapeLeft || orientation == InterfaceOrientation::LandscapeRight;
}

class Device {
 public:
  static Device& current();

  Size screenSize() const { return screenSize_; }
  void setScreenSize(Size s) { screenSize_ = s; }
  Rect screenBounds() const { return {0, 0, screenSize_.width, screenSize_.height}; }
  // The screen below the status bar.
  Rect applicationFrame() const { return {0, kStatusBarHeight, screenSize_.width, screenSize_.height - kStatusBarHeight}; }
  // Pixels per point.
  double scale() const { return scale_; }
  void setScale(double s) { scale_ = s > 0 ? s : 1; }
  // The display mode in pixels (640 x 1136 on the standard phone).
  Size currentModeSize() const { return {screenSize_.width * scale_, screenSize_.height * scale_}; }
  UserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
  void setUserInterfaceIdiom(UserInterfaceIdiom i) { idiom_ = i; }
  // How the interface is turned (an InterfaceOrientation value). The client runs upright;
  // the setting lets tests ask what a screen would do turned.
  int interfaceOrientation() const { return orientation_; }
  void setInterfaceOrientation(int o) { orientation_ = o; }
  const std::string& systemVersion() const { return systemVersion_; }
  void setSystemVersion(const std::string& v) { systemVersion_ = v; }
  // The version read as a number ("7.0" -> 7.0), as screens compare it.
  double systemVersionNumber() const;
  // The interface language, a BCP 47 tag ("zh-Hans" on the standard phone): what the
  // platform's own texts (the default back button) are written in.
  const std::string& preferredLanguage() const { return language_; }
  void setPreferredLanguage(const std::string& tag) { language_ = tag; }
  // The platform's default back title in the interface language.
  std::string backButtonTitle() const;

  // Back to the standard phone.
  void reset();

  static constexpr double kStatusBarHeight = 20;

 private:
  Device();
  Size screenSize_;
  double scale_ = 2;
  UserInterfaceIdiom idiom_ = UserInterfaceIdiom::Phone;
  int orientation_ = InterfaceOrientation::Portrait;
  std::string systemVersion_;
  std::string language_;
};

}  // namespace platform::ui
