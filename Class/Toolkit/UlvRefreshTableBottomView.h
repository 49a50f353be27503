#pragma once
// The load-more footer: hangs under a list's last row; a drag that pulls the list more
// than 65 points past its end and lets go asks the screen for the next page.
#include <memory>
#include <optional>

#include "Toolkit/UlvRefreshView.h"
#include "platform/foundation/construction_key.h"

class UlvRefreshTableBottomView;

// Every operation is optional.
class UlvRefreshTableBottomDelegate {
 public:
  virtual ~UlvRefreshTableBottomDelegate() = default;
  // The user let go beyond the load point: load the next page.
  virtual void ulvRefreshTableBottomDidTriggerRefresh(UlvRefreshTableBottomView& view) {}
  // Whether the screen is loading; no answer counts as not loading.
  virtual std::optional<bool> ulvRefreshTableBottomDataSourceIsLoading(UlvRefreshTableBottomView& view) {
    return std::nullopt;
  }
  // The time to show as last updated (seconds since 1970); no answer clears the line.
  virtual std::optional<double> ulvRefreshTableBottomDataSourceLastUpdated(UlvRefreshTableBottomView& view) {
    return std::nullopt;
  }
};

class UlvRefreshTableBottomView : public UlvRefreshView {
 public:
  // Made with a zero frame as a rule; the labels follow the width the screen gives later.
  static std::shared_ptr<UlvRefreshTableBottomView> initWithFrame(const platform::Rect& frame = {});
  UlvRefreshTableBottomView(platform::ConstructionKey<UlvRefreshTableBottomView>, const platform::Rect& frame);

  std::shared_ptr<UlvRefreshTableBottomDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UlvRefreshTableBottomDelegate> d) { delegate_ = std::move(d); }

 protected:
  std::optional<bool> delegateIsLoading() override;
  std::optional<double> delegateLastUpdated() override;
  void tellDelegateTriggered() override;
  std::string statusText(int state) const override;
  std::string lastUpdatedText(double date) const override;
  double pulledBy(const platform::ui::ScrollView& sv) const override;
  bool movedTowardEnd(const platform::ui::ScrollView& sv) const override;
  bool releaseLoads(double pulled) const override { return pulled > kLoadPoint; }
  double loadingEdge(const platform::ui::ScrollView& sv) const override { return kLoadPoint; }
  double triggeredEdge() const override { return kLoadPoint; }
  double& ownEdge(platform::EdgeInsets& inset) const override { return inset.bottom; }

 private:
  std::weak_ptr<UlvRefreshTableBottomDelegate> delegate_;
};
