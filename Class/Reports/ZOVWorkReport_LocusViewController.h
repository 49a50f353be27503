#pragma once
// A staff member's trace, as the staff list and the reports open it: whose, and the day
// it opens on (none: the newest days).
#include <cstdint>
#include <string>

#include "Toolkit/DirectionMPMoviePlayerViewController.h"
#include "Toolkit/FeatureScreen.h"

class ZOVWorkReport_LocusViewController : public FeatureScreen {
 public:
  ZOVWorkReport_LocusViewController() : FeatureScreen("个人轨迹") {}

  std::int32_t staffId() const { return staffId_; }
  void setStaffId(std::int32_t staffId) { staffId_ = staffId; }
  // A moment within the day, seconds since 1970; 0 for none.
  std::int64_t date() const { return date_; }
  void setDate(std::int64_t seconds) { date_ = seconds; }

  // A video entry of the trace: played full screen in landscape ("PlayVideoStart" first).
  void goVAViewController(const std::string& address) {
    DirectionMPMoviePlayerViewController::playFullScreen(*this, address);
  }

 private:
  std::int32_t staffId_ = 0;
  std::int64_t date_ = 0;
};
