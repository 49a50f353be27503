/*
 * Turns a sheet choice into a platform picker, and the picked media into a file in the picture
 * cache. beginToWork shows the sheet, and its dismissal opens a picker through present. When the
 * picker finishes, it is dismissed and the media goes to processPicture, which scales and stores a
 * picture on the serial "processImg" queue, or to processMovie, which starts an export that
 * exportEnded reports on. needVC names the presenting screen at each step, and the delegate hears
 * each outcome.
 */
#include "Toolkit/PictureOperator.h"

#include <filesystem>
#include <utility>

#include "Core/LocalFileManager.h"
#include "platform/foundation/localization.h"
#include "platform/foundation/log.h"
#include "platform/foundation/serial_queue.h"
#include "platform/media/picture_file.h"
#include "platform/ui/alert_view.h"

using platform::localized;
using platform::Log;
using platform::SerialQueue;
using platform::Size;
namespace media = platform::media;
namespace ui = platform::ui;

namespace {

constexpr const char* kQueue = "processImg";

// Only whole points are printed: a size of 1000.6 by 750 prints as "{1000, 750}", because the
// conversion to long cuts off the fraction.
std::string sizeText(Size s) {
  return "{" + std::to_string(static_cast<long>(s.width)) + ", " + std::to_string(static_cast<long>(s.height)) + "}";
}

}  // namespace

PictureOperator::PictureOperator() = default;

std::shared_ptr<PictureOperator> PictureOperator::init() { return std::make_shared<PictureOperator>(); }

// The level is stored even when it is unknown, but only 0, 1 and 2 change the bound. So
// setQulity(1) makes pictures fit within 300 by 300, and setQulity(7) keeps the previous bound.
void PictureOperator::setQulity(int level) {
  qulity_ = level;
  switch (level) {
    case 0: bound_ = {1000, 1000}; break;
    case 1: bound_ = {300, 300}; break;
    case 2: bound_ = {100, 100}; break;
    default: break;
  }
}

std::shared_ptr<ui::ViewController> PictureOperator::needVC() const {
  // viewControlldelegate wins when it is a screen. If neither it nor the delegate is a screen, the
  // result is null and no picker or sheet is shown.
  if (auto vc = std::dynamic_pointer_cast<ui::ViewController>(viewControlldelegate())) return vc;
  return std::dynamic_pointer_cast<ui::ViewController>(delegate());
}

void PictureOperator::beginToWork() {
  auto vc = needVC();
  if (!vc) return;
  sheet_ = std::make_shared<ui::ActionSheet>("", weakAs<ui::ActionSheetDelegate>(), "取消", "",
                                             std::vector<std::string>{localized(kTakePhoto), localized(kChoosePhoto)});
  sheet_->showInView(vc->view());
}

void PictureOperator::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) {
  if (buttonIndex == sheet.cancelButtonIndex()) return;
  // Buttons are matched by their localized titles, not by index, so these texts must be the ones
  // the sheet was built with.
  if (sheet.buttonTitleAtIndex(buttonIndex) == localized(kTakePhoto)) {
    Log::info("take photo");
    showImagePicker(true);
  } else if (sheet.buttonTitleAtIndex(buttonIndex) == localized(kChoosePhoto)) {
    Log::info("choose photo");
    auto d = delegate();
    // The library choice goes to the delegate first. The platform picker appears only when there
    // is no delegate or choosePhoto returns false.
    if (!d || !d->choosePhoto()) showImagePicker(false);
  }
}

void PictureOperator::showImagePicker(bool camera) {
  present(camera ? media::PickerSourceType::Camera : media::PickerSourceType::PhotoLibrary,
          media::PickerMediaType::Image);
}

void PictureOperator::showAvPicker(bool camera) {
  present(camera ? media::PickerSourceType::Camera : media::PickerSourceType::PhotoLibrary,
          media::PickerMediaType::Movie);
}

void PictureOperator::present(media::PickerSourceType source, media::PickerMediaType type) {
  // An unavailable source, such as a camera on a device without one, ends here silently: no picker
  // is shown and no delegate is called.
  if (!media::ImagePickerController::isSourceTypeAvailable(source)) return;
  auto vc = needVC();
  if (!vc) return;
  auto picker = std::make_shared<media::ImagePickerController>();
  picker->setDelegate(weakAs<media::ImagePickerControllerDelegate>());
  picker->setAllowsEditing(needEdit_);
  picker->setSourceType(source);
  picker->setMediaTypes({type});
  if (type == media::PickerMediaType::Movie) {
    picker->setVideoQuality(5);  // 960 x 540
    picker->setVideoMaximumDuration(kVideoMaximumDuration);
  }
  vc->presentViewController(picker, true);
}

bool PictureOperator::imagePickerControllerDidCancel(media::ImagePickerController& picker) {
  if (auto vc = needVC()) vc->dismissViewControllerAnimated(true);
  return true;
}

void PictureOperator::imagePickerControllerDidFinishPickingMediaWithInfo(media::ImagePickerController& picker,
                                                                         const media::PickedMedia& info) {
  // The picker is dismissed before processing starts. Any media type other than an image or a
  // movie is dropped after the dismissal.
  if (auto vc = needVC()) vc->dismissViewControllerAnimated(true);
  if (info.mediaType == media::PickerMediaType::Image) processPicture(info);
  else if (info.mediaType == media::PickerMediaType::Movie) processMovie(info);
}

void PictureOperator::processPicture(const media::PickedMedia& info) {
  Log::debug(sizeText(info.cropRect && needEdit_ ? info.cropRect->size : info.pixelSize));
  if (auto d = delegate()) d->processImage();
  // Everything the job needs is copied here; the operator may be gone when it ends.
  const std::string source = info.path;
  const std::optional<platform::Rect> crop = needEdit_ ? info.cropRect : std::nullopt;
  const Size bound = bound_;
  // The path is taken from pid_ now, so a later setPid does not move this job's file.
  const std::string destination = LocalFileManager::manager()->pictureFile(pid_);
  SerialQueue::named(kQueue).async<std::string>(
      [source, crop, bound, destination]() {
        std::string error;
        if (media::storeScaledPicture(source, crop, bound, kJpegQuality, destination, &error)) return std::string();
        // An empty string means success, so a failure without a message still gets a text and can
        // never be taken for success.
        return error.empty() ? std::string("unknown failure") : error;
      },
      weakAs<const void>(),
      [this](std::string error) {
        auto d = delegate();
        if (error.empty()) {
          if (d) d->imageReady();
          return;
        }
        // Telling the screen its picture is ready when no file was written made it show or
        // upload a picture that is not there.
        Log::error("picture not stored: " + error);
        if (d) d->requestFailed(kStoreFailedText, kStoreFailedCode);
      });
}

void PictureOperator::processMovie(const media::PickedMedia& info) {
  if (auto d = delegate()) d->showLoadingViewWithText(kProcessingVideoText);
  const std::string destination = LocalFileManager::manager()->clipFile(pid_);
  exportSession_ = std::make_shared<media::VideoExportSession>(info.path, destination, 640, 480);
  auto session = exportSession_;
  auto self = weakAs<PictureOperator>();
  SerialQueue::named(kQueue).async([session, destination, self]() {
    std::error_code ec;
    // Any file left at the destination is removed first, and an error such as there being no file
    // is ignored, so no earlier clip remains at that path.
    std::filesystem::remove(destination, ec);
    session->exportAsynchronously([session, self]() {
      auto op = self.lock();
      // Only the export still recorded in exportSession_ reaches exportEnded. A newer processMovie
      // replaces that record, so an older export's end is skipped, as is any end after the
      // operator is gone.
      if (op && op->exportSession_ == session) op->exportEnded();
    });
  });
}

void PictureOperator::exportEnded() {
  // exportSession_ is cleared first, so exportSession() reports nothing under way even when there
  // is no delegate to tell.
  auto session = std::exchange(exportSession_, nullptr);
  auto d = delegate();
  if (!d) return;
  switch (session->status()) {
    case media::ExportStatus::Completed:
      d->videoReady();
      break;
    case media::ExportStatus::Failed: {
      Log::error("video export failed: " + session->error());
      d->hideLoadingView();
      d->hidePromptView();
      auto alert = std::make_shared<ui::AlertView>("", kVideoFailedText,
                                                   std::dynamic_pointer_cast<ui::AlertViewDelegate>(d), "确认");
      // Tag 101 lets the alert's delegate, which is the operator's delegate when that implements
      // the alert interface, tell this alert apart.
      alert->setTag(kVideoFailedAlertTag);
      alert->show();
      break;
    }
    default:
      // A cancelled export used to leave "处理视频中" up, blocking every touch.
      d->hideLoadingView();
      break;
  }
}
