#pragma once
// The photos of one visit as a grid of thumbnails, four to a row, on a tiled background;
// a tap opens a picture full screen. The row that shows the visit gives it the photos'
// resource ids (which are also their addresses) each time it lays itself out.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view.h"

class PhotoView;

class customer_imageView : public platform::ui::View {
 public:
  explicit customer_imageView(const platform::Rect& frame);

  const std::vector<std::string>& subCates() const { return subCates_; }
  // The photos shown; the old tiles go and the grid takes its new height at once.
  void setSubCates(std::vector<std::string> ids);
  // The grid's height for `count` photos.
  static double heightFor(std::size_t count);

  // The tapped picture full screen; a tap on that closes it.
  void imageTapped(const std::shared_ptr<PhotoView>& tapped);
  static void exitFullScreenPictureShow(const std::shared_ptr<PhotoView>& fullScreen);

  // The picture views, in the order of the ids.
  const std::vector<std::shared_ptr<PhotoView>>& pictures() const { return pictures_; }

 protected:
  void didMoveToSuperview() override;

 private:
  void layOut();

  std::vector<std::string> subCates_;
  std::vector<std::shared_ptr<platform::ui::View>> tiles_;
  std::vector<std::shared_ptr<PhotoView>> pictures_;
};
