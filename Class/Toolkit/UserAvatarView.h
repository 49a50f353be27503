#pragma once
// The picture cell of horizontal lists: a picture (with an optional delete or thumbnail
// mark) that opens full screen over the whole window when tapped; a tap on the full-screen
// picture shrinks it away.
#include <functional>
#include <memory>
#include <string>

#include "Toolkit/HorizontalTableView.h"

class PhotoObj;
class PhotoView;

namespace platform::ui {
class ImageView;
}

class UserAvatarView : public HorizontalTVCell {
 public:
  // What the cell shows besides the picture.
  enum PhotoType { WithDeleteMark = 0, Plain = 1, WithThumbnailMark = 2 };

  explicit UserAvatarView(std::string reuseIdentifier);
  static std::shared_ptr<UserAvatarView> initWithStyle(platform::ui::TableViewCellStyle style,
                                                       const std::string& reuseIdentifier);

  const std::shared_ptr<PhotoObj>& photo() const { return photo_; }
  // Stores the picture and lays the cell out again.
  void setPhoto1(const std::shared_ptr<PhotoObj>& photo);
  int photoType() const { return photoType_; }
  void setPhotoType(int type) { photoType_ = type; }

  // What a tap on the picture does instead of opening it full screen (none: it opens).
  using TapHandler = std::function<void(UserAvatarView& cell)>;
  void setTapHandler(TapHandler handler) { tapHandler_ = std::move(handler); }
  bool hasTapHandler() const { return static_cast<bool>(tapHandler_); }

  // The tapped picture view's picture, full screen in the application's window.
  void imageTapped(const std::shared_ptr<PhotoView>& tapped);
  // The picture full screen in the application's window (any picture grid opens its
  // pictures so); a tap on it closes it. Null when there is no window.
  static std::shared_ptr<PhotoView> showFullScreen(const std::shared_ptr<PhotoObj>& photo);
  // Shrinks the full-screen view to the screen's centre, then removes it. It needs no
  // cell: a picture opened from a cell that has gone since still closes.
  static void exitFullScreenPictureShow(const std::shared_ptr<PhotoView>& fullScreen);

  // Null until the cell is first laid out.
  const std::shared_ptr<PhotoView>& pictureView() const { return pictureView_; }
  const std::shared_ptr<platform::ui::ImageView>& deleteMark() const { return deleteMark_; }
  const std::shared_ptr<platform::ui::ImageView>& thumbnailMark() const { return thumbnailMark_; }

 protected:
  void didMoveToSuperview() override;

 private:
  void layOut();

  std::shared_ptr<PhotoObj> photo_;
  int photoType_ = WithDeleteMark;
  TapHandler tapHandler_;
  std::shared_ptr<PhotoView> pictureView_;
  std::shared_ptr<platform::ui::ImageView> deleteMark_;
  std::shared_ptr<platform::ui::ImageView> thumbnailMark_;
};
