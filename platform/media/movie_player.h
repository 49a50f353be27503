#pragma once
// A full-screen movie player: the movie fitted into a black screen (or filling it, cut at
// the edges, with aspect fill), a "完成" button that
// closes it, playing from when it appears until it is closed or the movie ends. The
// content is a local file or an http(s) address (streamed); callers decide which
// addresses may be played. Pictures
// come from Qt Multimedia's player (its GStreamer back end here); sound goes to the
// default output when there is one.
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/image.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

namespace platform::media {

// How the picture meets the screen: whole with black bars (fit), or covering the screen
// with the overflow cut off evenly at both edges (fill). Proportions are always kept.
enum class MovieScalingMode { AspectFit, AspectFill };

class MoviePlayerViewController : public ui::ViewController {
 public:
  explicit MoviePlayerViewController(std::string contentPath);
  ~MoviePlayerViewController() override;

  const std::string& contentPath() const { return path_; }
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  bool isPlaying() const;
  MovieScalingMode scalingMode() const { return scalingMode_; }
  // Takes effect at once, also while playing.
  void setScalingMode(MovieScalingMode mode);
  // Where a picture of `picture` size is drawn in `bounds` (may reach past them with fill).
  static Rect pictureRect(const Size& picture, const Rect& bounds, MovieScalingMode mode);
  // The picture last shown (null before the first one).
  const Image& currentFrame() const { return frame_; }
  // Why the movie cannot be played ("" while it can); also shown on screen.
  const std::string& errorText() const { return error_; }
  // Runs on the main thread when the movie has played to its end.
  void setFinishedHandler(std::function<void()> fn) { finished_ = std::move(fn); }
  std::shared_ptr<ui::Button> doneButton() const { return doneButton_; }

 private:
  struct Impl;
  friend struct Impl;
  void showFrame(Image frame);
  void showError(const std::string& text);

  std::string path_;
  std::unique_ptr<Impl> d_;
  Image frame_;
  std::string error_;
  std::function<void()> finished_;
  MovieScalingMode scalingMode_ = MovieScalingMode::AspectFit;
  std::shared_ptr<ui::View> screen_;
  std::shared_ptr<ui::Button> doneButton_;
  std::shared_ptr<ui::Label> errorLabel_;
};

}  // namespace platform::media
