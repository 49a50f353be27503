#pragma once
// A full-screen movie player: the movie fitted into a black screen, a "完成" button that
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

class MoviePlayerViewController : public ui::ViewController {
 public:
  explicit MoviePlayerViewController(std::string contentPath);
  ~MoviePlayerViewController() override;

  const std::string& contentPath() const { return path_; }
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  bool isPlaying() const;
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
  std::shared_ptr<ui::View> screen_;
  std::shared_ptr<ui::Button> doneButton_;
  std::shared_ptr<ui::Label> errorLabel_;
};

}  // namespace platform::media
