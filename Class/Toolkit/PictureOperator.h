#pragma once
// Takes or picks a picture, or picks a short movie, and leaves it as a file in the picture
// cache under the id the screen chose beforehand (pictureFile(pid), clipFile(pid)):
// pictures fitted into a square bound and stored as JPEG, movies exported to 640 x 480
// QuickTime. The sheet offers camera or library; the platform's picker is presented by the
// screen the delegate names (viewControlldelegate when that is a screen, else the delegate
// itself).
#include <cstdint>
#include <memory>
#include <string>

#include "Toolkit/PictureOperatorDelegate.h"
#include "platform/foundation/object.h"
#include "platform/graphics/geometry.h"
#include "platform/media/image_picker.h"
#include "platform/media/video.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/view_controller.h"

class PictureOperator : public platform::Object,
                        public platform::ui::ActionSheetDelegate,
                        public platform::media::ImagePickerControllerDelegate {
 public:
  // The sheet's two choices, as texts of the localisation table.
  static constexpr const char* kTakePhoto = "拍照";
  static constexpr const char* kChoosePhoto = "选图";
  // The code a picture that could not be stored is reported with (a local failure, never a
  // server's code).
  static constexpr std::int32_t kStoreFailedCode = -1;
  static constexpr const char* kStoreFailedText = "图片保存失败，请重试";
  static constexpr const char* kProcessingVideoText = "处理视频中";
  static constexpr const char* kVideoFailedText = "出现未知错误，请重新上传";
  static constexpr int kVideoFailedAlertTag = 101;
  static constexpr double kVideoMaximumDuration = 8.0;
  static constexpr double kJpegQuality = 0.5;

  PictureOperator();
  // A new operator: needEdit off, bound 1000 x 1000 until a quality is set.
  static std::shared_ptr<PictureOperator> init();

  std::shared_ptr<PictureOperatorDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PictureOperatorDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<PictureOperatorDelegate> viewControlldelegate() const { return viewControlldelegate_.lock(); }
  void setViewControlldelegate(std::weak_ptr<PictureOperatorDelegate> d) { viewControlldelegate_ = std::move(d); }
  bool needEdit() const { return needEdit_; }
  void setNeedEdit(bool e) { needEdit_ = e; }
  // 0: 1000 x 1000, 1: 300 x 300, 2: 100 x 100; another level is kept and leaves the bound.
  void setQulity(int level);
  int qulity() const { return qulity_; }
  platform::Size bound() const { return bound_; }
  const std::string& pid() const { return pid_; }
  void setPid(const std::string& pid) { pid_ = pid; }

  // The sheet: "拍照" takes a photo, "选图" picks one, "取消" closes it.
  void beginToWork();
  // The platform's picker for pictures (camera true) or movies; nothing when the source is
  // unavailable or no screen can present it.
  void showImagePicker(bool camera);
  void showAvPicker(bool camera);

  // The screen that presents the pickers, if any.
  std::shared_ptr<platform::ui::ViewController> needVC() const;
  // The sheet last shown and the export under way (tests, and cancelling).
  std::shared_ptr<platform::ui::ActionSheet> sheet() const { return sheet_; }
  std::shared_ptr<platform::media::VideoExportSession> exportSession() const { return exportSession_; }

  void actionSheetDidDismissWithButtonIndex(platform::ui::ActionSheet& sheet, int buttonIndex) override;
  void imagePickerControllerDidFinishPickingMediaWithInfo(platform::media::ImagePickerController& picker,
                                                          const platform::media::PickedMedia& info) override;
  bool imagePickerControllerDidCancel(platform::media::ImagePickerController& picker) override;

 private:
  void present(platform::media::PickerSourceType source, platform::media::PickerMediaType type);
  void processPicture(const platform::media::PickedMedia& info);
  void processMovie(const platform::media::PickedMedia& info);
  void exportEnded();

  std::weak_ptr<PictureOperatorDelegate> delegate_;
  std::weak_ptr<PictureOperatorDelegate> viewControlldelegate_;
  bool needEdit_ = false;
  int qulity_ = 0;
  platform::Size bound_{1000, 1000};
  std::string pid_;
  std::shared_ptr<platform::ui::ActionSheet> sheet_;
  std::shared_ptr<platform::media::VideoExportSession> exportSession_;
};
