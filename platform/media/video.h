#pragma once
// Movies: what a movie file holds (read from its headers only), the export of a picked
// movie to a 640 x 480 QuickTime movie (H.264 video, AAC sound) off the main thread, and
// short made-up clips for trying and testing the capture path.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/object.h"

namespace platform::media {

struct MovieInfo {
  bool valid = false;    // a movie with at least one picture stream
  double duration = 0;   // seconds
  int width = 0, height = 0;
  bool hasAudio = false;
  std::string videoCodec;  // e.g. "h264"
  std::string audioCodec;  // e.g. "aac"; empty without sound
};
// Opens the file and reads its headers; never decodes a picture.
MovieInfo probeMovie(const std::string& path);

enum class ExportStatus { Waiting, Exporting, Completed, Failed, Cancelled };

// The transcode itself, on the calling thread. The picture is fitted into width x height
// keeping its proportions (black bars fill the rest); sound becomes stereo AAC at 44.1 kHz.
// The output is a QuickTime movie whatever the path's extension (the capture cache names
// have none). `cancel`, when given, is read between packets; a cancelled or failed export
// leaves no file behind.
ExportStatus transcodeMovie(const std::string& source, const std::string& destination, int width, int height,
                            const std::atomic<bool>* cancel, std::string* error);

// One export of one movie, run on the "videoExport" serial queue. The completion runs on
// the main thread once the export has ended in any way; read status() there.
class VideoExportSession : public Object {
 public:
  VideoExportSession(std::string source, std::string destination, int width = 640, int height = 480);

  const std::string& source() const { return source_; }
  const std::string& destination() const { return destination_; }
  ExportStatus status() const { return status_.load(); }
  const std::string& error() const { return error_; }  // read after the completion

  // Starts the export; a session exports once.
  void exportAsynchronously(std::function<void()> completion);
  // Stops a waiting or running export; it then ends as Cancelled.
  void cancelExport() { cancel_ = true; }

 private:
  std::string source_, destination_;
  int width_, height_;
  std::atomic<ExportStatus> status_{ExportStatus::Waiting};
  std::atomic<bool> cancel_{false};
  std::string error_;
};

// Writes a made-up clip: a moving colour pattern and, with sound, a 440 Hz tone. H.264 and
// AAC in a QuickTime movie. Returns false (with a reason) when it could not.
bool writeSampleClip(const std::string& path, double seconds, int width, int height, int fps, bool withSound,
                     std::string* error = nullptr);

}  // namespace platform::media
