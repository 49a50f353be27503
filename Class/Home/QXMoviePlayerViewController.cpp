/*
 * Plays a movie full screen and posts kPlayVideoFinished when it closes, but only after it has
 * appeared. played_ is set on appear and cleared before posting, so the notice goes out once per
 * appearance.
 */
#include "Home/QXMoviePlayerViewController.h"

#include "platform/foundation/notification_center.h"

QXMoviePlayerViewController::QXMoviePlayerViewController(std::string contentPath)
    : MoviePlayerViewController(std::move(contentPath)) {}

void QXMoviePlayerViewController::viewDidAppear(bool animated) {
  MoviePlayerViewController::viewDidAppear(animated);
  played_ = true;
}

void QXMoviePlayerViewController::viewDidDisappear(bool animated) {
  MoviePlayerViewController::viewDidDisappear(animated);
  if (!played_) return;
  played_ = false;
  platform::NotificationCenter::defaultCenter().post(kPlayVideoFinished);
}
