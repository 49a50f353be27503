#pragma once
// One daily report, as a report list hands it over.
#include <string>

#include "Toolkit/DirectionMPMoviePlayerViewController.h"
#include "Toolkit/FeatureScreen.h"
#include "platform/foundation/object.h"

class ZOVWorkReport_contentController : public FeatureScreen {
 public:
  ZOVWorkReport_contentController() : FeatureScreen("日报详情") {}

  // The report's video ("videoIndex" of the report); empty when it has none.
  const std::string& videoIndex() const { return videoIndex_; }
  void setVideoIndex(const std::string& address) { videoIndex_ = address; }

  // The video button: the report's video full screen in landscape ("PlayVideoStart"
  // first); nothing for a report without one.
  void videoAction(platform::Object* /*sender*/) {
    if (!videoIndex_.empty()) DirectionMPMoviePlayerViewController::playFullScreen(*this, videoIndex_);
  }

 private:
  std::string videoIndex_;
};
