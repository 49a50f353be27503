/*
 * Lists the pictures and movies in a folder, or opens a live camera, and hands the chosen one to
 * the delegate. viewDidLoad builds the bar and then either opens the camera or scans the folder on
 * a serial queue. The scan's results go to showEntries, which lays out a four-column grid of
 * buttons. A tap goes through chooseEntry, and camera captures go through captured; both either
 * open the square-crop editor for pictures when editing is allowed or report the entry through
 * finish. openEditor, moveCrop and cropRect share pictureRect_ and pointsPerPixel_ to map the
 * on-screen square back to picture pixels.
 */
#include "platform/media/image_picker.h"

#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/foundation/main_loop.h"
#include "platform/foundation/owner_only_file.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/serial_queue.h"
#include "platform/graphics/font.h"
#include "platform/media/multimedia_module.h"
#include "platform/media/picture_file.h"
#include "platform/media/video.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/gesture_recognizer.h"

#include <unistd.h>

namespace platform::media {
namespace PickerLook {
constexpr double kBarHeight = 64;  // status strip and bar
constexpr double kColumns = 4;
constexpr double kGap = 2;
// The target for a thumbnail's shorter side when decoding; smaller pictures are decoded at their
// own size, because the scale is capped at 1.
constexpr double kThumbPixels = 160;
constexpr Color kBarColor = Color::hex(0xf7f7f7, 0.96);
constexpr Color kTint = Color::hex(0x007aff);
constexpr Color kHairline = Color::gray(0.7);
constexpr double kEditBarHeight = 72;
}  // namespace PickerLook

namespace {

// Empty both when the variable is unset and when it is set to an empty string, so callers only
// test for emptiness.
std::string envFolder(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string();
}

// The error_code overload keeps a missing or unreadable path from throwing; such a path just
// yields false.
bool isFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

// Includes the leading dot and is lowercased, so ".JPG" matches the sets below; it is empty for a
// name without an extension.
std::string lowerExtension(const std::filesystem::path& p) {
  std::string e = p.extension().string();
  for (auto& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

const std::set<std::string> kPictureExtensions{".jpg", ".jpeg", ".png", ".bmp", ".gif", ".webp"};
const std::set<std::string> kMovieExtensions{".mov", ".mp4", ".m4v", ".avi", ".mkv", ".webm", ".3gp"};

// Rounds to whole seconds and prints minutes:seconds without wrapping into hours, e.g. 125.6 gives
// 126, which prints "2:06", and 3725 prints "62:05".
std::string durationText(double seconds) {
  const int s = static_cast<int>(std::lround(seconds));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
  return buf;
}

std::shared_ptr<ui::Button> barButton(const std::string& title, const Rect& frame) {
  auto b = std::make_shared<ui::Button>(frame);
  b->setTitle(title, ui::ControlState::Normal);
  b->setTitleColor(PickerLook::kTint, ui::ControlState::Normal);
  b->titleLabel()->setFont(Font::systemFont(16));
  return b;
}

}  // namespace

// Exists only while the camera view is open. The destructor cancels the duration timer so it
// cannot fire after the camera is gone, and shot numbers the captures so each file name differs.
struct ImagePickerController::Camera {
  std::unique_ptr<multimedia::Camera> device;  // none when Qt Multimedia cannot be had
  Timer limit;
  int shot = 0;
  ~Camera() { limit.cancel(); }
};

ImagePickerController::ImagePickerController() = default;
ImagePickerController::~ImagePickerController() = default;

// The environment variable, when set, overrides the system pictures folder. The result may still
// be empty or missing, which isSourceTypeAvailable checks.
std::string ImagePickerController::libraryFolder() {
  std::string dir = envFolder("FIELDSTAFF_PICTURES_DIR");
  if (dir.empty()) dir = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString();
  return dir;
}

// There is no fallback here: the result is empty unless the variable is set.
std::string ImagePickerController::cameraFolder() { return envFolder("FIELDSTAFF_CAMERA_DIR"); }

bool ImagePickerController::isSourceTypeAvailable(PickerSourceType source) {
  if (source == PickerSourceType::PhotoLibrary) return isFolder(libraryFolder());
  // The stand-in folder wins over a real camera so that runs and tests stay repeatable.
  if (isFolder(cameraFolder())) return true;
  // A null device list means no camera is reported.
  const auto* devices = multimedia::devices();
  return devices && devices->hasCamera();
}

void ImagePickerController::viewDidLoad() {
  using namespace PickerLook;
  auto v = view();
  const Size screen = ui::Device::current().screenSize();
  v->setBackgroundColor(Color::white());

  grid_ = std::make_shared<ui::ScrollView>(Rect(0, kBarHeight, screen.width, screen.height - kBarHeight));
  grid_->setBackgroundColor(Color::white());
  v->addSubview(grid_);

  auto bar = std::make_shared<ui::View>(Rect(0, 0, screen.width, kBarHeight));
  bar->setBackgroundColor(kBarColor);
  auto hairline = std::make_shared<ui::View>(Rect(0, kBarHeight - 0.5, screen.width, 0.5));
  hairline->setBackgroundColor(kHairline);
  bar->addSubview(hairline);
  auto title = std::make_shared<ui::Label>(Rect(80, 20, screen.width - 160, 44));
  title->setText(source_ == PickerSourceType::Camera ? "拍照" : "照片");
  title->setFont(Font::boldSystemFont(17));
  title->setTextAlignment(TextAlignment::Center);
  bar->addSubview(title);
  cancelButton_ = barButton("取消", Rect(screen.width - 70, 20, 64, 44));
  cancelButton_->addTarget(weakAs<const void>(), [this](ui::Control&) { cancel(); }, ui::ControlEvent::TouchUpInside);
  bar->addSubview(cancelButton_);
  v->addSubview(bar);

  // On this path the folder scan is skipped and emptyLabel_ is never created, so showEntries must
  // not run for a live camera.
  if (source_ == PickerSourceType::Camera && !isFolder(cameraFolder())) {
    openCamera();
    return;
  }

  // A placeholder that stays until showEntries replaces its text.
  emptyLabel_ = std::make_shared<ui::Label>(Rect(0, screen.height / 2 - 20, screen.width, 40));
  emptyLabel_->setText("读取中…");
  emptyLabel_->setTextAlignment(TextAlignment::Center);
  emptyLabel_->setTextColor(Color::gray(0.5));
  v->addSubview(emptyLabel_);

  // Reading the folder, probing movies and decoding thumbnails is disk and codec work:
  // it runs on a queue and the cells appear when it is done.
  const std::string folder = source_ == PickerSourceType::Camera && isFolder(cameraFolder()) ? cameraFolder()
                                                                                              : libraryFolder();
  // The media-type choices and the duration limit are copied into locals. The worker lambda then
  // captures plain values and never reads the controller's members from the queue.
  const bool pictures =
      std::find(mediaTypes_.begin(), mediaTypes_.end(), PickerMediaType::Image) != mediaTypes_.end();
  const bool movies =
      std::find(mediaTypes_.begin(), mediaTypes_.end(), PickerMediaType::Movie) != mediaTypes_.end();
  const double limit = videoMaximumDuration_;
  // thumbnails[i] belongs to entries[i]. Movies push an empty Image so that the indexes stay
  // aligned.
  struct Scan {
    std::vector<Entry> entries;
    std::vector<Image> thumbnails;
  };
  SerialQueue::named("pickerScan")
      .async<std::shared_ptr<Scan>>(
          [folder, pictures, movies, limit]() {
            auto scan = std::make_shared<Scan>();
            std::vector<std::filesystem::path> files;
            std::error_code ec;
            // With the error_code overload, a missing or unreadable folder yields no files instead
            // of throwing.
            for (const auto& e : std::filesystem::directory_iterator(folder, ec))
              if (e.is_regular_file(ec)) files.push_back(e.path());
            // Directory order is unspecified; sorting by path gives the same grid order on every
            // run.
            std::sort(files.begin(), files.end());
            for (const auto& f : files) {
              const std::string ext = lowerExtension(f);
              Entry entry;
              entry.path = f.string();
              if (pictures && kPictureExtensions.count(ext)) {
                entry.pixelSize = pictureFileSize(entry.path);
                // A picture whose size cannot be read is dropped entirely, so it adds neither an
                // entry nor a thumbnail.
                if (entry.pixelSize.isEmpty()) continue;
                // Decoded just large enough for its shorter side to fill a cell.
                const double k =
                    std::min(1.0, kThumbPixels / std::min(entry.pixelSize.width, entry.pixelSize.height));
                // For example, a 4000×3000 picture gets k = 160/3000 ≈ 0.0533 and is decoded at
                // about 213×160, while a 100×80 one keeps k = 1.
                scan->thumbnails.push_back(
                    loadPictureFile(entry.path, {entry.pixelSize.width * k, entry.pixelSize.height * k}));
              } else if (movies && kMovieExtensions.count(ext)) {
                const MovieInfo info = probeMovie(entry.path);
                if (!info.valid) continue;
                entry.type = PickerMediaType::Movie;
                entry.pixelSize = Size{double(info.width), double(info.height)};
                entry.duration = info.duration;
                // The millisecond allowance keeps a movie whose probed length is barely over the
                // limit selectable. Longer movies are still listed, but showEntries disables them.
                entry.selectable = info.duration <= limit + 1e-3;
                scan->thumbnails.emplace_back();
              } else {
                continue;
              }
              scan->entries.push_back(std::move(entry));
            }
            return scan;
          },
          weakAs<const void>(),
          [this](std::shared_ptr<Scan> scan) { showEntries(std::move(scan->entries), std::move(scan->thumbnails)); });
}

// Receives the scan results, where thumbnails[i] pairs with entries[i], and builds one button per
// entry.
void ImagePickerController::showEntries(std::vector<Entry> entries, std::vector<Image> thumbnails) {
  using namespace PickerLook;
  entries_ = std::move(entries);
  loaded_ = true;
  emptyLabel_->setText(entries_.empty() ? "没有照片或视频" : "");
  emptyLabel_->setHidden(!entries_.empty());
  const double width = grid_->bounds().size.width;
  // With a width of 320, the side is floor((320 − 6) / 4) = 78.
  const double side = std::floor((width - kGap * (kColumns - 1)) / kColumns);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    // Row-major placement with a gap above the first row, e.g. i = 5 is column 1, row 1, giving x
    // = 80 and y = 82 when the side is 78.
    const double x = (i % static_cast<std::size_t>(kColumns)) * (side + kGap);
    const double y = (i / static_cast<std::size_t>(kColumns)) * (side + kGap) + kGap;
    e.cell = std::make_shared<ui::Button>(Rect(x, y, side, side));
    e.cell->setClipsToBounds(true);
    if (e.type == PickerMediaType::Image) {
      // The thumbnail fills the square cell: fitted to its shorter side, centred.
      auto thumb = std::make_shared<ui::ImageView>(Rect(0, 0, side, side));
      const Image& img = thumbnails[i];
      if (!img.isNull()) {
        const Size s = img.size();
        // Scales so that the shorter side fills the cell and the longer side overflows;
        // setClipsToBounds hides the overflow. For example, a 213×160 thumbnail in a 78 cell gets
        // k = 0.4875 and is shown at about 104×78 with x ≈ −12.9. The max with 1 avoids dividing
        // by zero.
        const double k = side / std::max(1.0, std::min(s.width, s.height));
        thumb->setFrame(Rect((side - s.width * k) / 2, (side - s.height * k) / 2, s.width * k, s.height * k));
        thumb->setImage(img);
      }
      thumb->setUserInteractionEnabled(false);
      e.cell->addSubview(thumb);
    } else {
      e.cell->setBackgroundColor(Color::hex(0x30343a));
      auto label = std::make_shared<ui::Label>(Rect(4, side - 20, side - 8, 18));
      label->setText("▶ " + durationText(e.duration));
      label->setTextColor(Color::white());
      label->setFont(Font::systemFont(12));
      label->setTextAlignment(TextAlignment::Right);
      label->setUserInteractionEnabled(false);
      e.cell->addSubview(label);
      // Over-long movies are dimmed and disabled, and chooseEntry also rejects them through
      // selectable.
      if (!e.selectable) {
        e.cell->setEnabled(false);
        e.cell->setAlpha(0.4);
      }
    }
    // The index is captured rather than a reference, because captured() may push onto entries_ and
    // move its elements.
    e.cell->addTarget(weakAs<const void>(), [this, i](ui::Control&) { chooseEntry(i); }, ui::ControlEvent::TouchUpInside);
    grid_->addSubview(e.cell);
  }
  // Integer ceiling of the entry count over four, e.g. 9 entries give 3 rows. The height adds the
  // top gap that the cell y positions use.
  const std::size_t rows = (entries_.size() + kColumns - 1) / kColumns;
  grid_->setContentSize(Size{width, rows * (side + kGap) + kGap});
}

// If the device list is null, device stays empty and shutter() returns without doing anything.
void ImagePickerController::openCamera() {
  using namespace PickerLook;
  const Size screen = ui::Device::current().screenSize();
  camera_ = std::make_unique<Camera>();
  viewfinder_ = std::make_shared<ui::ImageView>(Rect(0, kBarHeight, screen.width, screen.height - kBarHeight - 80));
  viewfinder_->setBackgroundColor(Color::black());
  view()->addSubview(viewfinder_);
  // Movie mode is used only when Image is absent from mediaTypes_. shutter() repeats this test and
  // must agree with it.
  const bool movie = std::find(mediaTypes_.begin(), mediaTypes_.end(), PickerMediaType::Image) == mediaTypes_.end();
  shutterButton_ = barButton(movie ? "录制" : "拍摄", Rect(screen.width / 2 - 40, screen.height - 70, 80, 60));
  shutterButton_->addTarget(weakAs<const void>(), [this](ui::Control&) { shutter(); }, ui::ControlEvent::TouchUpInside);
  view()->addSubview(shutterButton_);

  // The callbacks hold only a weak pointer, so events that arrive after the controller is gone do
  // nothing.
  auto weak = weakAs<ImagePickerController>();
  multimedia::CameraEvents events;
  events.picture = [weak](multimedia::Picture picture) {
    auto self = weak.lock();
    if (!self || !self->viewfinder_) return;
    const Size box = self->viewfinder_->bounds().size;
    // Each preview frame replaces the viewfinder image and is requested at twice the box's point
    // size.
    self->viewfinder_->setImage(multimedia::imageOf(picture, 2, Size{box.width * 2, box.height * 2}));
  };
  events.stillSaved = [weak](const std::string& path) {
    if (auto self = weak.lock()) self->captured(path, PickerMediaType::Image);
  };
  // An empty path means nothing was saved, so no entry is made, but the limit timer is still
  // cancelled.
  events.recordingStopped = [weak](const std::string& path) {
    auto self = weak.lock();
    if (!self || !self->camera_) return;
    self->camera_->limit.cancel();
    if (!path.empty()) self->captured(path, PickerMediaType::Movie);
  };
  if (const auto* devices = multimedia::devices()) camera_->device = devices->openCamera(std::move(events));
}

void ImagePickerController::shutter() {
  if (!camera_ || !camera_->device) return;
  Camera& c = *camera_;
  // The process id and the shot counter keep names distinct across processes and successive shots,
  // e.g. "capture-4242-3".
  const std::string base =
      Sandbox::join(Sandbox::tmp(), "capture-" + std::to_string(::getpid()) + "-" + std::to_string(++c.shot));
  Sandbox::makeFolders(Sandbox::tmp());
  const bool movie = std::find(mediaTypes_.begin(), mediaTypes_.end(), PickerMediaType::Image) == mediaTypes_.end();
  // The camera writes into a file that is there and keeps its mode: made owner-only first.
  if (!movie) {
    OwnerOnlyFile::prepare(base + ".jpg", true);
    c.device->captureStill(base + ".jpg");
    return;
  }
  // A second press while recording stops it; the file then arrives through recordingStopped.
  if (c.device->isRecording()) {
    c.device->stopRecording();
    return;
  }
  OwnerOnlyFile::prepare(base + ".mov", true);
  c.device->record(base + ".mov");
  shutterButton_->setTitle("停止", ui::ControlState::Normal);
  // A movie cannot run past the limit: the recording stops itself there.
  c.limit = MainLoop::main().after(videoMaximumDuration_, weakAs<const void>(), [this] {
    if (camera_) camera_->device->stopRecording();
  });
}

// Files whose size or movie info cannot be read are ignored. A movie's reported duration never
// exceeds videoMaximumDuration_.
void ImagePickerController::captured(const std::string& path, PickerMediaType type) {
  Entry e;
  e.path = path;
  e.type = type;
  if (type == PickerMediaType::Image) {
    e.pixelSize = pictureFileSize(path);
    if (e.pixelSize.isEmpty()) return;
  } else {
    const MovieInfo info = probeMovie(path);
    if (!info.valid) return;
    e.pixelSize = Size{double(info.width), double(info.height)};
    e.duration = std::min(info.duration, videoMaximumDuration_);
    shutterButton_->setTitle("录制", ui::ControlState::Normal);
  }
  // The entry is appended before openEditor, which reads it back from entries_ by index.
  entries_.push_back(e);
  loaded_ = true;
  if (type == PickerMediaType::Image && allowsEditing_) openEditor(entries_.size() - 1);
  else finish(e, std::nullopt);
}

void ImagePickerController::viewWillAppear(bool animated) {
  auto& app = ui::Application::sharedApplication();
  coveredStatusBarStyle_ = static_cast<int>(app.statusBarStyle());
  app.setStatusBarStyle(ui::StatusBarStyle::Default);
}

void ImagePickerController::viewWillDisappear(bool animated) {
  if (coveredStatusBarStyle_ >= 0)
    ui::Application::sharedApplication().setStatusBarStyle(static_cast<ui::StatusBarStyle>(coveredStatusBarStyle_));
}

// Refuses out-of-range indexes, disabled movies and taps while the editor is open.
bool ImagePickerController::chooseEntry(std::size_t index) {
  if (index >= entries_.size() || !entries_[index].selectable || isEditing()) return false;
  const Entry& e = entries_[index];
  if (e.type == PickerMediaType::Image && allowsEditing_) {
    openEditor(index);
    return true;
  }
  finish(e, std::nullopt);
  return true;
}

// A crop of nullopt means the whole file was chosen.
void ImagePickerController::finish(const Entry& entry, std::optional<Rect> crop) {
  // The delegate dismisses the picker from inside this call; it stays alive until the end.
  auto keep = shared_from_this();
  PickedMedia info;
  info.mediaType = entry.type;
  info.path = entry.path;
  info.pixelSize = entry.pixelSize;
  info.cropRect = crop;
  info.duration = entry.duration;
  if (auto d = delegate()) d->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
}

// Dismisses itself unless a delegate exists and returns true from the cancel call.
void ImagePickerController::cancel() {
  auto keep = shared_from_this();
  auto d = delegate();
  if (!d || !d->imagePickerControllerDidCancel(*this)) dismissViewControllerAnimated(true);
}

void ImagePickerController::openEditor(std::size_t index) {
  using namespace PickerLook;
  editIndex_ = index;
  const Entry& e = entries_[index];
  const Size screen = ui::Device::current().screenSize();
  editView_ = std::make_shared<ui::View>(Rect(0, 0, screen.width, screen.height));
  editView_->setBackgroundColor(Color::black());

  // The picture fitted into the area above the bar; the square is as wide as its shorter side.
  const Size area{screen.width, screen.height - kEditBarHeight - 20};
  const Size shown = Size{e.pixelSize.width, e.pixelSize.height};
  // The picture is fitted into the area above the bar. For example, on a 375×667 screen the area
  // is 375×575; a 4000×3000 picture gets k = 0.09375 and shows at 375×281.25 with y = 166.875, and
  // the crop square has side 281.25 at x = 46.875.
  const double k = std::min(area.width / shown.width, area.height / shown.height);
  pointsPerPixel_ = k;
  pictureRect_ = Rect((area.width - shown.width * k) / 2, 20 + (area.height - shown.height * k) / 2, shown.width * k,
                      shown.height * k);
  editImage_ = std::make_shared<ui::ImageView>(pictureRect_);
  editView_->addSubview(editImage_);
  const double side = std::min(pictureRect_.size.width, pictureRect_.size.height);
  cropFrame_ = std::make_shared<ui::View>(Rect(pictureRect_.origin.x + (pictureRect_.size.width - side) / 2,
                                               pictureRect_.origin.y + (pictureRect_.size.height - side) / 2, side, side));
  cropFrame_->setBorderWidth(1);
  cropFrame_->setBorderColor(Color::white());
  auto pan = std::make_shared<ui::PanGestureRecognizer>();
  // Each event applies only the new movement and then resets the translation, so moves are not
  // added twice.
  pan->addTarget(weakAs<const void>(), [this](ui::GestureRecognizer& g) {
    auto& p = static_cast<ui::PanGestureRecognizer&>(g);
    if (g.state() != ui::GestureState::Began && g.state() != ui::GestureState::Changed) return;
    moveCrop(p.translationInView(editView_.get()));
    p.setTranslation(Point{0, 0}, editView_.get());
  });
  cropFrame_->addGestureRecognizer(pan);
  editView_->addSubview(cropFrame_);

  auto bar = std::make_shared<ui::View>(Rect(0, screen.height - kEditBarHeight, screen.width, kEditBarHeight));
  editCancelButton_ = barButton("取消", Rect(10, 14, 70, 44));
  editCancelButton_->setTitleColor(Color::white(), ui::ControlState::Normal);
  editCancelButton_->addTarget(weakAs<const void>(), [this](ui::Control&) { closeEditor(); }, ui::ControlEvent::TouchUpInside);
  useButton_ = barButton("选取", Rect(screen.width - 80, 14, 70, 44));
  useButton_->setTitleColor(Color::white(), ui::ControlState::Normal);
  useButton_->addTarget(
      weakAs<const void>(),
      [this](ui::Control&) {
        // The entry and the crop are read before closeEditor, which resets cropFrame_; without it,
        // cropRect() returns an empty rect.
        const Entry entry = entries_[editIndex_];
        const Rect crop = cropRect();
        closeEditor();
        finish(entry, crop);
      },
      ui::ControlEvent::TouchUpInside);
  bar->addSubview(editCancelButton_);
  bar->addSubview(useButton_);
  editView_->addSubview(bar);
  view()->addSubview(editView_);

  const std::string path = e.path;
  const Size want{pictureRect_.size.width * 2, pictureRect_.size.height * 2};
  // The sharper image is loaded off the main work. The view is held weakly, so an editor closed in
  // the meantime simply drops the result.
  SerialQueue::named("pickerScan")
      .async<Image>([path, want]() { return loadPictureFile(path, want); }, weakAs<const void>(),
                    [view = std::weak_ptr<ui::ImageView>(editImage_)](Image img) {
                      if (auto v = view.lock()) v->setImage(img);
                    });
}

// Does nothing when the editor is already closed. editIndex_ is left as it was.
void ImagePickerController::closeEditor() {
  if (!editView_) return;
  editView_->removeFromSuperview();
  editView_.reset();
  editImage_.reset();
  cropFrame_.reset();
  useButton_.reset();
  editCancelButton_.reset();
}

// Clamps the square inside pictureRect_. Since its side equals the picture's shorter side, it can
// slide only along the longer axis.
void ImagePickerController::moveCrop(Point delta) {
  if (!cropFrame_) return;
  Rect f = cropFrame_->frame();
  const Rect& p = pictureRect_;
  f.origin.x = std::clamp(f.origin.x + delta.x, p.origin.x, p.origin.x + p.size.width - f.size.width);
  f.origin.y = std::clamp(f.origin.y + delta.y, p.origin.y, p.origin.y + p.size.height - f.size.height);
  cropFrame_->setFrame(f);
}

// Maps the square's offset back to pixels and uses the picture's full shorter side. Continuing the
// example, a square moved 100 points right gives x = round(100 / 0.09375) = 1067, which is clamped
// to 4000 − 3000 = 1000, with y = 0 and side 3000.
Rect ImagePickerController::cropRect() const {
  if (!cropFrame_) return {};
  const Rect f = cropFrame_->frame();
  const Size px = entries_[editIndex_].pixelSize;
  const double side = std::round(std::min(px.width, px.height));
  double x = std::round((f.origin.x - pictureRect_.origin.x) / pointsPerPixel_);
  double y = std::round((f.origin.y - pictureRect_.origin.y) / pointsPerPixel_);
  x = std::clamp(x, 0.0, px.width - side);
  y = std::clamp(y, 0.0, px.height - side);
  return Rect(x, y, side, side);
}

}  // namespace platform::media
