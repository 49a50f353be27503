#pragma once
// One daily report, as a report list hands it over: the list's own record, so what is
// changed here (read, comments) shows in the list.
#include <memory>
#include <string>

#include "Reports/ZOVWorkReport.h"
#include "Toolkit/DirectionMPMoviePlayerViewController.h"
#include "Toolkit/FeatureScreen.h"
#include "platform/foundation/object.h"

class ZOVWorkReport_contentController : public FeatureScreen {
 public:
  ZOVWorkReport_contentController() : FeatureScreen("日报详情") {}

  // The report shown: the very record of the list that opened the screen.
  const std::shared_ptr<ZOVWorkReport>& workReport() const { return workReport_; }
  void setWorkReport(const std::shared_ptr<ZOVWorkReport>& report) {
    workReport_ = report;
    if (report) videoIndex_ = report->videoIndex;
  }

  void viewDidLoad() override {
    FeatureScreen::viewDidLoad();
    // Opened is read.
    if (workReport_) workReport_->isReadStatus = 1;
  }

  // The report's video ("videoIndex" of the report); empty when it has none.
  const std::string& videoIndex() const { return videoIndex_; }
  void setVideoIndex(const std::string& address) { videoIndex_ = address; }

  // The video button: the report's video full screen in landscape ("PlayVideoStart"
  // first); nothing for a report without one.
  void videoAction(platform::Object* /*sender*/) {
    if (!videoIndex_.empty()) DirectionMPMoviePlayerViewController::playFullScreen(*this, videoIndex_);
  }

 private:
  std::shared_ptr<ZOVWorkReport> workReport_;
  std::string videoIndex_;
};
