#pragma once
// The full-screen movie player of the trace and work-report screens. It keeps to landscape:
// its view is laid out landscape and turned a quarter into the portrait window, so the
// movie fills the screen sideways. "PlayVideoStart" goes out before it is presented (the
// tab-bar container hides itself) and "PlayVideoFinished" once it has closed, by its
// "完成" button or at the end of the movie.
//
// Video addresses come from server data: only http(s) addresses and files inside the
// app's caches folder reach the player (playableSource); anything else plays nothing.
#include <memory>
#include <optional>
#include <string>

#include "platform/media/movie_player.h"
#include "platform/ui/device.h"
#include "platform/ui/view_controller.h"

class DirectionMPMoviePlayerViewController : public platform::media::MoviePlayerViewController {
 public:
  static constexpr const char* kStartNotification = "PlayVideoStart";
  static constexpr const char* kFinishedNotification = "PlayVideoFinished";

  // The phone's orientations by number, and masks of them (1 << orientation).
  static constexpr int kPortrait = platform::ui::InterfaceOrientation::Portrait;
  static constexpr int kPortraitUpsideDown = platform::ui::InterfaceOrientation::PortraitUpsideDown;
  static constexpr int kLandscapeRight = platform::ui::InterfaceOrientation::LandscapeRight;
  static constexpr int kLandscapeLeft = platform::ui::InterfaceOrientation::LandscapeLeft;
  static constexpr int kLandscapeMask = platform::ui::InterfaceOrientationMask::Landscape;  // 24
  static constexpr int kAllMask = platform::ui::InterfaceOrientationMask::Portrait |
                                  platform::ui::InterfaceOrientationMask::PortraitUpsideDown | kLandscapeMask;  // 30

  // `content`: an address playableSource accepted.
  explicit DirectionMPMoviePlayerViewController(std::string content);
  static std::shared_ptr<DirectionMPMoviePlayerViewController> initWithContentURL(const std::string& content);

  // What may be played of a video address from server data: an http(s) address with a
  // host, or a file (a path or a file: address) that lies inside the app's caches folder
  // once links and ".." are resolved. The address or path to play, or nothing.
  static std::optional<std::string> playableSource(const std::string& address);
  // "PlayVideoStart" (no object), then the player presented over `presenter`, scaling the
  // movie as `mode` says. An address that may not be played posts nothing and presents
  // nothing (false).
  static bool playFullScreen(platform::ui::ViewController& presenter, const std::string& address,
                             platform::media::MovieScalingMode mode = platform::media::MovieScalingMode::AspectFit);

  // Landscape only.
  bool shouldAutorotateToInterfaceOrientation(int orientation) const;
  bool shouldAutorotate() const { return true; }
  int supportedInterfaceOrientations() const { return kLandscapeMask; }
  // The answer an application delegate gives for its windows while a player is up.
  int applicationSupportedInterfaceOrientationsForWindow() const { return kAllMask; }
  // How the player's view is turned in the portrait window.
  int interfaceOrientation() const { return kLandscapeRight; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 private:
  bool statusBarWasHidden_ = false;
};
