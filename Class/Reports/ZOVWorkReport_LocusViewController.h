#pragma once
// A staff member's trace, as the staff list and the reports open it: whose, and the day it
// is anchored on (none: the newest days). Titled by that day ("MM-dd", or the time for a
// moment of today) before "个人轨迹". It keeps its client while another screen is on top,
// so a page that arrives meanwhile is shown on return.
#include <cstdint>
#include <string>

#include "Staff/LocusScreen.h"

class ZOVWorkReport_LocusViewController : public LocusScreen {
 public:
  ZOVWorkReport_LocusViewController() = default;

  std::int32_t staffId() const { return staffId_; }
  void setStaffId(std::int32_t staffId) { staffId_ = staffId; }
  // A moment within the day, seconds since 1970; 0 for none.
  std::int64_t date() const { return date_; }
  void setDate(std::int64_t seconds) { date_ = seconds; }

  void viewDidLoad() override;
  // The bar's title for a day (0: none).
  static std::string titleForDate(std::int64_t date);

 protected:
  void askForPage(ZOVChatMessageManager& manager, int page) override;
  // Offline, the cache's windows counted back from now, of the person shown (a dated trace
  // has no reading of its own day in the cache).
  std::int32_t cachedUserId() const override;
  bool keepsClientWhileCovered() const override { return true; }

 private:
  std::int32_t staffId_ = 0;
  std::int64_t date_ = 0;
};
