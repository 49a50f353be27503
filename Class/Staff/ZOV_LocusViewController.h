#pragma once
// The signed-in user's own trace.
#include <string>

#include "Toolkit/DirectionMPMoviePlayerViewController.h"
#include "Toolkit/FeatureScreen.h"

class ZOV_LocusViewController : public FeatureScreen {
 public:
  ZOV_LocusViewController() : FeatureScreen("个人轨迹") {}

  // A video entry of the trace: played full screen in landscape ("PlayVideoStart" first).
  void goVAViewController(const std::string& address) {
    DirectionMPMoviePlayerViewController::playFullScreen(*this, address);
  }
};
