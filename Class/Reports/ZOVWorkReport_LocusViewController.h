#pragma once
// A staff member's trace, as the staff list and the reports open it.
#include <string>

#include "Toolkit/DirectionMPMoviePlayerViewController.h"
#include "Toolkit/FeatureScreen.h"

class ZOVWorkReport_LocusViewController : public FeatureScreen {
 public:
  ZOVWorkReport_LocusViewController() : FeatureScreen("个人轨迹") {}

  // A video entry of the trace: played full screen in landscape ("PlayVideoStart" first).
  void goVAViewController(const std::string& address) {
    DirectionMPMoviePlayerViewController::playFullScreen(*this, address);
  }
};
