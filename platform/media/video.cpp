#include "platform/media/video.h"

#include <filesystem>
#include <system_error>

#include "platform/foundation/main_loop.h"
#include "platform/foundation/module.h"
#include "platform/foundation/owner_only_file.h"
#include "platform/foundation/serial_queue.h"
#include "platform/media/video_module.h"

namespace platform::media {
namespace {

// The media library comes with its module, opened with the first movie (on whichever
// thread asks first) instead of when the program starts.
const Module::Table<const VideoCodec>& codec() {
  return Module::table<const VideoCodec>("fieldstaff_video", "fieldstaff_video_codec");
}

}  // namespace

MovieInfo probeMovie(const std::string& path) {
  const auto& c = codec();
  return c ? c->probe(path) : MovieInfo{};
}

ExportStatus transcodeMovie(const std::string& source, const std::string& destination, int width, int height,
                            const std::atomic<bool>* cancel, std::string* error) {
  const auto& c = codec();
  if (!c) {
    if (error) *error = c.error;
    return ExportStatus::Failed;
  }
  // The muxer opens the file by name and keeps the mode of one that is there.
  if (!OwnerOnlyFile::prepare(destination, true)) {
    if (error) *error = "cannot write " + destination;
    return ExportStatus::Failed;
  }
  const ExportStatus status = c->transcode(source, destination, width, height, cancel, error);
  // The file was made before the muxer ran; an export that did not finish leaves none.
  if (status != ExportStatus::Completed) {
    std::error_code ignored;
    std::filesystem::remove(destination, ignored);
  }
  return status;
}

bool writeSampleClip(const std::string& path, double seconds, int width, int height, int fps, bool withSound,
                     std::string* error) {
  const auto& c = codec();
  if (!c) {
    if (error) *error = c.error;
    return false;
  }
  if (!OwnerOnlyFile::prepare(path, true)) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  if (c->writeSampleClip(path, seconds, width, height, fps, withSound, error)) return true;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return false;
}

VideoExportSession::VideoExportSession(std::string source, std::string destination, int width, int height)
    : source_(std::move(source)), destination_(std::move(destination)), width_(width), height_(height) {}

void VideoExportSession::exportAsynchronously(std::function<void()> completion) {
  ExportStatus waiting = ExportStatus::Waiting;
  if (!status_.compare_exchange_strong(waiting, ExportStatus::Exporting)) return;
  // The job holds the session until the completion has run, whoever else lets go of it.
  auto self = std::static_pointer_cast<VideoExportSession>(shared_from_this());
  SerialQueue::named("videoExport").async([self, completion = std::move(completion)]() mutable {
    std::string error;
    const ExportStatus s =
        transcodeMovie(self->source_, self->destination_, self->width_, self->height_, &self->cancel_, &error);
    MainLoop::main().post([self, s, error = std::move(error), completion = std::move(completion)]() {
      self->error_ = error;
      self->status_ = s;
      if (completion) completion();
    });
  });
}

}  // namespace platform::media
