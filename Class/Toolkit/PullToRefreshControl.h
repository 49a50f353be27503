#pragma once
// The pull-to-refresh control of the list screens: it sits above a list's first row, and a
// pull past the load point that is let go calls its start-refresh callback; the screen
// tells it to end the refresh when its reload is done. It hears of the list's scrolling
// only through the two events the screen forwards. Under the header's texts and arrow a
// drop fills as the list is pulled, drawn in the screen's colours.
#include <functional>
#include <memory>
#include <optional>

#include "Toolkit/UlvRefreshTableHeaderView.h"
#include "platform/foundation/construction_key.h"
#include "platform/ui/view.h"

namespace platform::ui {
class ScrollView;
}

class PullToRefreshControl : public platform::ui::View, public UlvRefreshTableHeaderDelegate {
 public:
  // Made on the list, above its first row, as wide as the list.
  static std::shared_ptr<PullToRefreshControl> initInScrollView(const std::shared_ptr<platform::ui::ScrollView>& list);
  PullToRefreshControl(platform::ConstructionKey<PullToRefreshControl>, const platform::Rect& frame);
  ~PullToRefreshControl() override;

  void setStartRefresh(std::function<void(PullToRefreshControl&)> callback) { startRefresh_ = std::move(callback); }
  bool isRefreshing() const { return refreshing_; }
  // Lets the list go back up; nothing when no refresh is under way.
  void endRefreshing();

  // The list's scroll events, forwarded by the screen.
  void scrollViewDidScroll(platform::ui::ScrollView& list);
  void scrollViewDidEndDragging(platform::ui::ScrollView& list);

  // Whether a refresh's gap above the first row closes as the list is scrolled back up
  // (otherwise it stays open until the refresh ends).
  bool leavesWhenListGoesUp() const { return leavesWhenListGoesUp_; }
  void setLeavesWhenListGoesUp(bool leaves) { leavesWhenListGoesUp_ = leaves; }
  // The look of the drop.
  const platform::Color& bodyColor() const { return look_.body; }
  void setBodyColor(const platform::Color& c);
  const platform::Color& skinColor() const { return look_.skin; }
  void setSkinColor(const platform::Color& c);
  double lineWidth() const { return look_.lineWidth; }
  void setLineWidth(double w);
  double shadowBlur() const { return look_.shadowBlur; }
  void setShadowBlur(double b);
  const platform::Color& shadowColor() const { return look_.shadow; }
  void setShadowColor(const platform::Color& c);

  const std::shared_ptr<UlvRefreshTableHeaderView>& headerView() const { return header_; }
  // How full the drop is: 0 at rest, 1 at the load point and while refreshing.
  double dropFill() const;

  // The header's questions.
  void ulvRefreshTableHeaderDidTriggerRefresh(UlvRefreshTableHeaderView& view) override;
  std::optional<bool> ulvRefreshTableHeaderDataSourceIsLoading(UlvRefreshTableHeaderView& view) override;
  std::optional<double> ulvRefreshTableHeaderDataSourceLastUpdated(UlvRefreshTableHeaderView& view) override;

  struct Look {
    platform::Color body = platform::Color::gray(0.6);
    platform::Color skin = platform::Color::white();
    double lineWidth = 1;
    double shadowBlur = 0;
    platform::Color shadow = platform::Color::black();
  };

 private:
  class Drop;
  void build();
  std::shared_ptr<UlvRefreshTableHeaderView> header_;
  std::shared_ptr<Drop> drop_;
  std::weak_ptr<platform::ui::ScrollView> list_;
  std::function<void(PullToRefreshControl&)> startRefresh_;
  bool refreshing_ = false;
  bool leavesWhenListGoesUp_ = true;
  double pulled_ = 0;
  Look look_;
};
