#pragma once
// The view that shows a picture reference anywhere: an image of the package, a picture in
// the local cache, or one that it asks the download centre for and shows once the centre
// announces it. Meanwhile it shows a placeholder and, optionally, a spinner; it can carry
// a transparent button that reports taps.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/notification_center.h"
#include "platform/graphics/image.h"
#include "platform/ui/view.h"

class PhotoObj;

namespace platform::ui {
class ActivityIndicatorView;
class Button;
class ImageView;
}  // namespace platform::ui

class uploadPhotoViewDelegate {
 public:
  virtual ~uploadPhotoViewDelegate() = default;
  // The image view's height changed by `heightChange` points after a full-screen resize.
  virtual void uploaView(double heightChange) {}
};

class PhotoView : public platform::ui::View {
 public:
  using Action = std::function<void(const std::shared_ptr<PhotoView>& view)>;

  explicit PhotoView(const platform::Rect& frame);
  ~PhotoView() override;

  // Zero-framed views with a spinner, talking to the centre of their prefix.
  static std::shared_ptr<PhotoView> userAvatarView();    // "userAvatar", placeholder "48x48"
  static std::shared_ptr<PhotoView> episodePreviewView();  // "episode"
  static std::shared_ptr<PhotoView> coverView();         // "cover", placeholder "userbj.png"
  static std::shared_ptr<PhotoView> photoView();         // "photo"
  static std::shared_ptr<PhotoView> giftView();          // "gift"
  static std::shared_ptr<PhotoView> viewForChatImgageAvatar(bool flag);  // "chat_"; the flag is unused

  // Shows a picture (nil: the placeholder only).
  void setPhoto11(const std::shared_ptr<PhotoObj>& photo);
  const std::shared_ptr<PhotoObj>& photoObj() const { return photoObj_; }

  // Remembers whom to tell of taps on the button (with needButton).
  void addTarget(std::weak_ptr<platform::Object> target, Action action);
  // The button's handler.
  void action();
  void showImage(const platform::Image& image);
  // The centre announced a picture (the object is its poid).
  void checkImage(const platform::Notification& notification);

  const std::string& notifyPrefix() const { return notifyPrefix_; }
  void setNotifyPrefix(const std::string& v) { notifyPrefix_ = v; }
  const std::string& imgPlaceHolder() const { return imgPlaceHolder_; }
  void setImgPlaceHolder(const std::string& v) { imgPlaceHolder_ = v; }
  const std::shared_ptr<platform::ui::Button>& actionButton() const { return actionButton_; }
  bool needButton() const { return needButton_; }
  void setNeedButton(bool v) { needButton_ = v; }
  bool needSpinner() const { return needSpinner_; }
  void setNeedSpinner(bool v) { needSpinner_ = v; }
  std::shared_ptr<uploadPhotoViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<uploadPhotoViewDelegate> d) { delegate_ = std::move(d); }
  // Full-screen use: the image is fitted to the view's width and centred on the screen.
  bool isZip() const { return isZip_; }
  void setIsZip(bool v) { isZip_ = v; }
  bool isMine() const { return isMine_; }
  void setIsMine(bool v) { isMine_ = v; }
  bool needAutoSize() const { return needAutoSize_; }
  void setNeedAutoSize(bool v) { needAutoSize_ = v; }

  // Size of the picture shown; 0 by 0 while the placeholder is shown.
  platform::Size shownSize() const { return shownSize_; }
  const std::shared_ptr<platform::ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<platform::ui::ActivityIndicatorView>& spinner() const { return spinner_; }

 protected:
  void didMoveToSuperview() override;

 private:
  static std::shared_ptr<PhotoView> makeView(const std::string& prefix, const std::string& placeholder);
  std::shared_ptr<PhotoView> shared();
  void startSpinner();
  void stopSpinner();
  void stopWaiting();
  void observeCentre();
  void askCentre(const std::shared_ptr<PhotoObj>& photo);
  void showFound(const platform::Image& image);

  std::string notifyPrefix_;
  std::shared_ptr<PhotoObj> photoObj_;
  std::string imgPlaceHolder_;
  std::shared_ptr<platform::ui::ImageView> imageView_;
  platform::Image shownImage_;  // kept until the image view exists
  bool waiting_ = false;        // observing the centre's announcements
  // The picture was announced while the cache was being read: the read that follows the
  // announcement decides whether the centre is asked (it may have just brought the file).
  bool announced_ = false;
  bool askWhenUnannounced_ = false;
  std::shared_ptr<platform::ui::Button> actionButton_;
  bool needButton_ = false;
  std::weak_ptr<platform::Object> target_;
  Action action_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> spinner_;
  bool needSpinner_ = true;
  bool loading_ = true;  // whether the spinner should turn (a picture is on its way)
  std::weak_ptr<uploadPhotoViewDelegate> delegate_;
  bool isZip_ = false;
  bool isMine_ = false;
  platform::Size shownSize_;
  bool needAutoSize_ = false;
};
