#pragma once
// The platform's picker: a modal screen that offers the pictures and movies of a folder.
// The photo library is the pictures folder (FIELDSTAFF_PICTURES_DIR, else the desktop's
// pictures folder). The camera is a real camera where Qt finds one; where there is none,
// FIELDSTAFF_CAMERA_DIR stands in for it (taking a picture means choosing a file there);
// with neither there is no camera. Movies longer than the time limit cannot be chosen.
// With editing allowed, a chosen picture opens a square crop the user moves before using it.
// The picker never closes itself on a choice: its delegate dismisses it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

namespace platform::media {

enum class PickerSourceType { PhotoLibrary = 0, Camera = 1 };
enum class PickerMediaType { Image, Movie };

// What was chosen. A picture is handed over as its file and the crop the user made, so the
// receiver decodes it off the main thread at the size it needs.
struct PickedMedia {
  PickerMediaType mediaType = PickerMediaType::Image;
  std::string path;              // the picture or movie file (the picker's media address)
  Size pixelSize;                // upright picture size, or the movie's frame size
  std::optional<Rect> cropRect;  // the square the user kept, in upright pixels (editing)
  double duration = 0;           // movies: seconds
};

class ImagePickerController;

// Every method is optional.
class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                  const PickedMedia& info) {}
  // Without a delegate the picker dismisses itself on cancel.
  virtual bool imagePickerControllerDidCancel(ImagePickerController& picker) { return false; }
};

class ImagePickerController : public ui::ViewController {
 public:
  ImagePickerController();
  ~ImagePickerController() override;

  static bool isSourceTypeAvailable(PickerSourceType source);
  // The folders behind the two sources ("" when none).
  static std::string libraryFolder();
  static std::string cameraFolder();

  PickerSourceType sourceType() const { return source_; }
  void setSourceType(PickerSourceType s) { source_ = s; }
  const std::vector<PickerMediaType>& mediaTypes() const { return mediaTypes_; }
  void setMediaTypes(std::vector<PickerMediaType> types) { mediaTypes_ = std::move(types); }
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool e) { allowsEditing_ = e; }
  double videoMaximumDuration() const { return videoMaximumDuration_; }
  void setVideoMaximumDuration(double seconds) { videoMaximumDuration_ = seconds; }
  int videoQuality() const { return videoQuality_; }
  void setVideoQuality(int q) { videoQuality_ = q; }
  std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> d) { delegate_ = std::move(d); }

  void viewDidLoad() override;
  // The picker's light bar wants dark status-bar text; the screen under it gets its own back.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // One file offered, with its cell on screen.
  struct Entry {
    std::string path;
    PickerMediaType type = PickerMediaType::Image;
    Size pixelSize;
    double duration = 0;
    bool selectable = true;  // false for movies over the time limit
    std::shared_ptr<ui::Button> cell;
  };
  // The folder is read off the main thread once the view loads; until then no entries.
  bool isLoaded() const { return loaded_; }
  const std::vector<Entry>& entries() const { return entries_; }
  // What a tap on an entry's cell does: refused (false) for a movie over the limit.
  bool chooseEntry(std::size_t index);
  std::shared_ptr<ui::Button> cancelButton() const { return cancelButton_; }
  std::shared_ptr<ui::Label> emptyLabel() const { return emptyLabel_; }

  // With a real camera (no stand-in folder): the viewfinder and its shutter, which takes a
  // picture or starts and stops a movie (stopped by itself at the time limit).
  bool usesRealCamera() const { return camera_ != nullptr; }
  std::shared_ptr<ui::Button> shutterButton() const { return shutterButton_; }

  // The square crop shown after a picture was chosen with editing allowed.
  bool isEditing() const { return editView_ != nullptr; }
  // The square on screen, in the picker's view coordinates; drag it to move the crop.
  std::shared_ptr<ui::View> cropFrame() const { return cropFrame_; }
  // Moves the square by a distance in points, kept inside the picture.
  void moveCrop(Point delta);
  // The square in upright picture pixels.
  Rect cropRect() const;
  std::shared_ptr<ui::Button> useButton() const { return useButton_; }
  std::shared_ptr<ui::Button> editCancelButton() const { return editCancelButton_; }

 private:
  void showEntries(std::vector<Entry> entries, std::vector<Image> thumbnails);
  void finish(const Entry& entry, std::optional<Rect> crop);
  void cancel();
  void openEditor(std::size_t index);
  void closeEditor();
  void openCamera();
  void shutter();
  void captured(const std::string& path, PickerMediaType type);

  PickerSourceType source_ = PickerSourceType::PhotoLibrary;
  std::vector<PickerMediaType> mediaTypes_{PickerMediaType::Image};
  bool allowsEditing_ = false;
  double videoMaximumDuration_ = 600;
  int videoQuality_ = 1;
  std::weak_ptr<ImagePickerControllerDelegate> delegate_;

  int coveredStatusBarStyle_ = -1;
  bool loaded_ = false;
  std::vector<Entry> entries_;
  std::shared_ptr<ui::ScrollView> grid_;
  std::shared_ptr<ui::Button> cancelButton_;
  std::shared_ptr<ui::Label> emptyLabel_;

  // The real camera.
  struct Camera;
  std::unique_ptr<Camera> camera_;
  std::shared_ptr<ui::ImageView> viewfinder_;
  std::shared_ptr<ui::Button> shutterButton_;

  // The editor.
  std::shared_ptr<ui::View> editView_;
  std::shared_ptr<ui::ImageView> editImage_;
  std::shared_ptr<ui::View> cropFrame_;
  std::shared_ptr<ui::Button> useButton_, editCancelButton_;
  std::size_t editIndex_ = 0;
  Rect pictureRect_;      // where the picture is drawn in the editor (points)
  double pointsPerPixel_ = 1;
};

}  // namespace platform::media
