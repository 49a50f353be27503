#pragma once
// What the load-more footer and the pull-down header share: the three states, their
// texts, the arrow and spinner, the last-updated line, and the drag handling that moves
// between the states. The two views differ only in which end of the list they hang at
// (how far past it the list is pulled, and which content inset keeps them in sight).
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/image.h"
#include "platform/ui/view.h"

namespace platform::ui {
class ActivityIndicatorView;
class ImageView;
class Label;
class ScrollView;
}  // namespace platform::ui

namespace RefreshLook {
inline constexpr platform::Color kTextColor = platform::Color::hex(0x576c89);
}  // namespace RefreshLook

class UlvRefreshView : public platform::ui::View {
 public:
  enum State { Pulling = 0, Normal = 1, Loading = 2 };
  // How far past its end the list must be pulled before a release loads.
  static constexpr double kLoadPoint = 65;

  ~UlvRefreshView() override;

  int state() const { return state_; }
  void setState(int state);
  void refreshLastUpdatedDate();

  // The owning screen forwards the list's scroll events and the end of its loading.
  void ulvRefreshScrollViewDidScroll(platform::ui::ScrollView& scrollView);
  void ulvRefreshScrollViewDidEndDragging(platform::ui::ScrollView& scrollView);
  void ulvRefreshScrollViewDataSourceDidFinishedLoading(platform::ui::ScrollView& scrollView);

  const std::shared_ptr<platform::ui::Label>& lastUpdatedLabel() const { return lastUpdatedLabel_; }
  const std::shared_ptr<platform::ui::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<platform::ui::ImageView>& arrowImage() const { return arrowImage_; }
  const std::shared_ptr<platform::ui::ActivityIndicatorView>& activityView() const { return activityView_; }
  // Whether the arrow shows turned round (pulling). With no view rotation to turn it, the
  // arrow's picture is swapped for its turned twin ("<name>Up").
  bool arrowTurned() const { return arrowTurned_; }

  // The user default that both views keep the last-updated line under.
  static constexpr const char* kLastRefreshKey = "UlvRefreshTableView_LastRefresh";

 protected:
  // The texts' colour, unless the header is made with another.
  static constexpr platform::Color kTextColor = RefreshLook::kTextColor;
  // Where the parts go, in the view's own coordinates.
  struct Layout {
    platform::Rect lastUpdated, status, arrow, activity;
  };
  explicit UlvRefreshView(const platform::Rect& frame);
  // Makes the parts (the view must be owned by a shared_ptr by now) and enters state 1.
  void build(const Layout& layout, const platform::Color& textColor, const std::string& arrowImageName);

  // The delegate's answers; nothing when the delegate is gone or does not answer.
  virtual std::optional<bool> delegateIsLoading() = 0;
  virtual std::optional<double> delegateLastUpdated() = 0;
  virtual void tellDelegateTriggered() = 0;
  virtual std::string statusText(int state) const = 0;
  virtual std::string lastUpdatedText(double date) const = 0;

  // The end of the list this view hangs at.
  // How far past the end the list is pulled (positive when past it).
  virtual double pulledBy(const platform::ui::ScrollView& sv) const = 0;
  // The list is scrolled toward this end at all (not resting at the other).
  virtual bool movedTowardEnd(const platform::ui::ScrollView& sv) const = 0;
  // A release at this pull loads.
  virtual bool releaseLoads(double pulled) const = 0;
  // How much of the content inset at its own end keeps the view in sight while loading, as
  // the list scrolls and at the moment loading begins.
  virtual double loadingEdge(const platform::ui::ScrollView& sv) const = 0;
  virtual double triggeredEdge() const = 0;
  // The view's own edge of an inset (bottom for the footer, top for the header). Each view
  // changes only its own edge, so a footer and a header on one list keep each other's gap.
  virtual double& ownEdge(platform::EdgeInsets& inset) const = 0;

 private:
  bool isLoading();
  void setOwnEdge(platform::ui::ScrollView& sv, double edge) const;
  void setArrowTurned(bool turned);

  int state_ = -1;
  bool arrowTurned_ = false;
  std::shared_ptr<platform::ui::Label> lastUpdatedLabel_;
  std::shared_ptr<platform::ui::Label> statusLabel_;
  std::shared_ptr<platform::ui::ImageView> arrowImage_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> activityView_;
};
