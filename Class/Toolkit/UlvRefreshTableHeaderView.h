/*
 * Declares the pull-down header and its delegate. The header fills in the hooks of the shared
 * refresh view with top-edge geometry and forwards its questions to the delegate. The delegate is
 * held weakly, so once it is gone it simply gets no calls.
 */
#pragma once
// The pull-down header: sits above a list's first row; a pull of 65 points or more that
// is let go asks the screen to reload.
#include <memory>
#include <optional>
#include <string>

#include "Toolkit/UlvRefreshView.h"
#include "platform/foundation/construction_key.h"

class UlvRefreshTableHeaderView;

// Every operation is optional.
class UlvRefreshTableHeaderDelegate {
 public:
  virtual ~UlvRefreshTableHeaderDelegate() = default;
  // Called after the view has already turned to Loading and begun moving the top inset to 60.
  virtual void ulvRefreshTableHeaderDidTriggerRefresh(UlvRefreshTableHeaderView& view) {}
  // No delegate or no answer counts as not loading. While loading is reported, a release past the
  // load point does nothing.
  virtual std::optional<bool> ulvRefreshTableHeaderDataSourceIsLoading(UlvRefreshTableHeaderView& view) {
    return std::nullopt;
  }
  // No answer clears the last-updated line; an answer is formatted and also saved in user
  // defaults.
  virtual std::optional<double> ulvRefreshTableHeaderDataSourceLastUpdated(UlvRefreshTableHeaderView& view) {
    return std::nullopt;
  }
};

class UlvRefreshTableHeaderView : public UlvRefreshView {
 public:
  // The top inset that keeps the header in sight while it loads.
  static constexpr double kLoadingHeight = 60;

  static std::shared_ptr<UlvRefreshTableHeaderView> initWithFrame(const platform::Rect& frame);
  static std::shared_ptr<UlvRefreshTableHeaderView> initWithFrame(const platform::Rect& frame,
                                                                  const std::string& arrowImageName,
                                                                  const platform::Color& textColor);
  UlvRefreshTableHeaderView(platform::ConstructionKey<UlvRefreshTableHeaderView>, const platform::Rect& frame);

  std::shared_ptr<UlvRefreshTableHeaderDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UlvRefreshTableHeaderDelegate> d) { delegate_ = std::move(d); }

 protected:
  std::optional<bool> delegateIsLoading() override;
  std::optional<double> delegateLastUpdated() override;
  void tellDelegateTriggered() override;
  std::string statusText(int state) const override;
  std::string lastUpdatedText(double date) const override;
  double pulledBy(const platform::ui::ScrollView& sv) const override;
  bool movedTowardEnd(const platform::ui::ScrollView& sv) const override;
  // Unlike the footer, a pull exactly at the load point already loads.
  bool releaseLoads(double pulled) const override { return pulled >= kLoadPoint; }
  double loadingEdge(const platform::ui::ScrollView& sv) const override;
  // The top inset the view animates to when a release starts loading.
  double triggeredEdge() const override { return kLoadingHeight; }
  double& ownEdge(platform::EdgeInsets& inset) const override { return inset.top; }

 private:
  std::weak_ptr<UlvRefreshTableHeaderDelegate> delegate_;
};
