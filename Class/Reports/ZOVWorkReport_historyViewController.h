#pragma once
// One person's daily reports, newest first (the editor opens it with the signed-in person).
#include <cstdint>

#include "Toolkit/FeatureScreen.h"

class ZOVWorkReport_historyViewController : public FeatureScreen {
 public:
  ZOVWorkReport_historyViewController() : FeatureScreen("历史日报") {}

  // Whose reports: a user id.
  std::int32_t searchUserId() const { return searchUserId_; }
  void setSearchUserId(std::int32_t userId) { searchUserId_ = userId; }

 private:
  std::int32_t searchUserId_ = 0;
};
