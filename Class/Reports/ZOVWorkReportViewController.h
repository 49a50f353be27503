#pragma once
// The staff's daily reports.
#include "Toolkit/FeatureScreen.h"

class ZOVWorkReportViewController : public FeatureScreen {
 public:
  ZOVWorkReportViewController() : FeatureScreen("员工日报") {}
};
