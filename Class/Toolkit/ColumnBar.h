#pragma once
// A strip of text tabs that scrolls sideways when they do not fit, a thin marker line under
// the chosen one, and a sort order that flips when the chosen tab is chosen again. The
// strip is a picture view, so its owner can give it a background picture; caps at either
// end show that more tabs lie that way.
//
// Positions: the tab buttons stand in the scroll view in tab order; once a tab has been
// chosen the marker stands behind them (position 0) and the order arrow in front. So tab i
// sits at position i + 1 from then on, and the positions the bar reports and that
// selectTabAtIndex takes count that way.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/construction_key.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"

class ColumnBar;

class ColumnBarDataSource {
 public:
  virtual ~ColumnBarDataSource() = default;
  virtual int numberOfTabsInColumnBar(ColumnBar& bar) { return 0; }
  virtual std::string columnBarTitleForTabAtIndex(ColumnBar& bar, int index) { return ""; }
};

// Every method is optional.
class ColumnBarDelegate {
 public:
  virtual ~ColumnBarDelegate() = default;
  // A tab was chosen: its position, the order (true: up) and whether the choice came from
  // selectTabAtIndex rather than a touch.
  virtual void columnBarDidSelectedTabAtIndex(ColumnBar& bar, int index, bool order, bool isScroll) {}
  // The order for a newly chosen tab (given its position less 1); nothing: up.
  virtual std::optional<bool> columnBarIsUpForTabAtIndex(ColumnBar& bar, int index) { return std::nullopt; }
};

class ColumnBar : public platform::ui::ImageView, public platform::ui::ScrollViewDelegate {
 public:
  static std::shared_ptr<ColumnBar> initWithFrame(const platform::Rect& frame);
  ColumnBar(platform::ConstructionKey<ColumnBar>, const platform::Rect& frame);

  const std::shared_ptr<platform::ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<platform::ui::ImageView>& leftCap() const { return leftCap_; }
  const std::shared_ptr<platform::ui::ImageView>& rightCap() const { return rightCap_; }
  const std::shared_ptr<platform::ui::ImageView>& mover() const { return mover_; }
  const std::shared_ptr<platform::ui::ImageView>& up() const { return up_; }

  void setLeftCapImage(const platform::Image& image) { leftCap_->setImage(image); }
  void setRightCapImage(const platform::Image& image) { rightCap_->setImage(image); }
  void setMoverImage(const platform::Image& image) { mover_->setImage(image); }
  std::shared_ptr<ColumnBarDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<ColumnBarDataSource> d) { dataSource_ = std::move(d); }
  std::shared_ptr<ColumnBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ColumnBarDelegate> d) { delegate_ = std::move(d); }

  int selectedIndex() const { return selectedIndex_; }
  bool isUp() const { return isUp_; }
  bool isScroll() const { return isScroll_; }

  // Rebuilds the tabs from the data source (marker and arrow leave until the next choice).
  void reloadData();
  // Chooses the view at position `index` as a touch would, after bringing it into sight.
  void selectTabAtIndex(int index);
  // The touch handler of every tab.
  void buttonClicked(platform::ui::View& tab);
  // Moves the marker under `frame`, and the arrow to the front with the current order's
  // picture.
  void moveToFrame(const platform::Rect& frame, bool animated);
  // Caps show only where more tabs lie beyond the edge.
  void setupCaps();

  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;

 private:
  std::shared_ptr<platform::ui::ScrollView> scrollView_;
  std::shared_ptr<platform::ui::ImageView> leftCap_, rightCap_, mover_, up_;
  std::weak_ptr<ColumnBarDataSource> dataSource_;
  std::weak_ptr<ColumnBarDelegate> delegate_;
  int selectedIndex_ = 0;
  bool isUp_ = false;
  bool isScroll_ = false;
};
