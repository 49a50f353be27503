#pragma once
// The movie work done with the media library (FFmpeg and the eighty-odd libraries behind
// it), in the module "fieldstaff_video" (video_module.cpp) that video.cpp opens with the
// first movie probed, exported or made. What each call does is said in video.h.
#include <atomic>
#include <string>

#include "platform/media/video.h"

namespace platform::media {

class VideoCodec {
 public:
  virtual MovieInfo probe(const std::string& path) const = 0;
  virtual ExportStatus transcode(const std::string& source, const std::string& destination, int width, int height,
                                 const std::atomic<bool>* cancel, std::string* error) const = 0;
  virtual bool writeSampleClip(const std::string& path, double seconds, int width, int height, int fps,
                               bool withSound, std::string* error) const = 0;

 protected:
  ~VideoCodec() = default;  // the module's own, for the process
};

}  // namespace platform::media

// The module's entry point.
extern "C" const platform::media::VideoCodec* fieldstaff_video_codec();
