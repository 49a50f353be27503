#pragma once
// The full-screen movie player of the course pages. A screen that plays a video posts
// "PlayVideoStart" before presenting a player, and a tab-bar container turns the status bar
// for it; this player posts "PlayVideoFinished" once when it closes, so the container
// turns the status bar back.
#include <string>

#include "platform/media/movie_player.h"

class QXMoviePlayerViewController : public platform::media::MoviePlayerViewController {
 public:
  static constexpr const char* kPlayVideoFinished = "PlayVideoFinished";

  explicit QXMoviePlayerViewController(std::string contentPath = {});
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 private:
  bool played_ = false;
};
