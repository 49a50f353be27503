#pragma once
// A table row whose whole content slides sideways under the finger to uncover buttons
// behind it: the right buttons when swiped to the left, the left ones when swiped to the
// right. A horizontal scroll view over the row carries the content between the two
// strips; when a drag ends the row snaps open or shut by how fast and how far it went.
// A tap on a shut row selects it through the table's delegate; on an open row it only
// shuts it. Rows that show records derive from it and fill contentView().
#include <memory>
#include <optional>
#include <string>

#include "Toolkit/HBUtilityButtonView.h"
#include "platform/foundation/main_loop.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"

class HBSwipeableCell;

// Where a row rests: shut (centre), its left buttons shown, its right buttons shown.
enum class HBCellState { Center = 0, Left = 1, Right = 2 };

// Every method is optional.
class HBTableViewCellDelegate {
 public:
  virtual ~HBTableViewCellDelegate() = default;
  virtual void swippableTableViewCellDidTriggerRightUtilityButtonWithIndex(HBSwipeableCell& cell, int index) {}
  virtual void swippableTableViewCellDidTriggerLeftUtilityButtonWithIndex(HBSwipeableCell& cell, int index) {}
  virtual void swippableTableViewCellScrollingToState(HBSwipeableCell& cell, HBCellState state) {}
};

class HBSwipeableCell : public platform::ui::TableViewCell, public platform::ui::ScrollViewDelegate {
 public:
  // A row of `Cell` (this class or one derived from it, constructed with the style, the
  // reuse name and `extra`) with its swipe layer built.
  template <class Cell = HBSwipeableCell, class... Extra>
  static std::shared_ptr<Cell> initWithStyle(platform::ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                                             const std::shared_ptr<platform::ui::TableView>& containingTableView,
                                             HBUtilityButtons leftUtilityButtons, HBUtilityButtons rightUtilityButtons,
                                             Extra&&... extra) {
    auto cell = std::make_shared<Cell>(style, reuseIdentifier, std::forward<Extra>(extra)...);
    cell->initializer(containingTableView, std::move(leftUtilityButtons), std::move(rightUtilityButtons));
    return cell;
  }
  // A row without buttons (the plain initialisers).
  template <class Cell = HBSwipeableCell>
  static std::shared_ptr<Cell> initWithStyle(platform::ui::TableViewCellStyle style, const std::string& reuseIdentifier) {
    return initWithStyle<Cell>(style, reuseIdentifier, nullptr, {}, {});
  }

  HBSwipeableCell(platform::ui::TableViewCellStyle style, std::string reuseIdentifier);
  ~HBSwipeableCell() override;

  std::shared_ptr<HBTableViewCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<HBTableViewCellDelegate> d) { delegate_ = std::move(d); }

  const HBUtilityButtons& leftUtilityButtons() const { return leftUtilityButtons_; }
  const HBUtilityButtons& rightUtilityButtons() const { return rightUtilityButtons_; }
  HBCellState state() const { return state_; }
  bool isHighlighted() const { return highlighted_; }

  double leftUtilityButtonsWidth() const;
  double rightUtilityButtonsWidth() const;
  double utilityButtonsPadding() const { return leftUtilityButtonsWidth() + rightUtilityButtonsWidth(); }

  // Shuts the row (content back at the left strip's width) and says so to the delegate.
  void hideUtilityButtonsAnimated(bool animated);
  // The sliding content is what gets the colour, not the row under it.
  void setBackgroundColor(const platform::Color& color);

  std::shared_ptr<platform::ui::ScrollView> cellScrollView() const { return cellScrollView_.lock(); }
  // The sliding content: the row's content view, moved onto the scroll view.
  std::shared_ptr<platform::ui::View> scrollViewContentView() const { return scrollViewContentView_.lock(); }
  const std::shared_ptr<HBUtilityButtonView>& scrollViewButtonViewLeft() const { return scrollViewButtonViewLeft_; }
  const std::shared_ptr<HBUtilityButtonView>& scrollViewButtonViewRight() const { return scrollViewButtonViewRight_; }
  std::shared_ptr<platform::ui::TableView> containingTableView() const { return containingTableView_.lock(); }
  double height() const { return height_; }

  // Where a drag that ends at velocity `velocity` (points per millisecond of the content
  // offset; positive towards the right strip) and target offset `target` leaves a row in
  // `state` whose strips are `left` and `right` wide: the offset and state to snap to, or
  // nothing to keep both as they are. A side without buttons never stays open.
  struct Snap {
    double offset;
    HBCellState state;
  };
  static std::optional<Snap> snapTarget(HBCellState state, double velocity, double target, double left, double right);
  static constexpr double kFlickVelocity = 0.5;     // points per millisecond
  static constexpr double kHighlightDuration = 0.15;  // a tapped row's flash

  // The scroll view's delegate.
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewWillEndDragging(platform::ui::ScrollView& scrollView, platform::Point velocity,
                                 platform::Point& targetContentOffset) override;
  // The snap targets: each writes the target offset and the state.
  void scrollToLeft(platform::Point& targetContentOffset);
  void scrollToCenter(platform::Point& targetContentOffset);
  void scrollToRight(platform::Point& targetContentOffset);
  void scrollViewPressed();
  void timerEndCellHighlight();
  void leftUtilityButtonHandler(platform::ui::Button& button);
  void rightUtilityButtonHandler(platform::ui::Button& button);

  void layoutSubviews() override;
  // A row handed out again comes shut.
  void prepareForReuse() override;

 protected:
  // Builds the swipe layer: the scroll view under everything, the two strips on it, and
  // the row's content view moved on top of them.
  void initializer(const std::shared_ptr<platform::ui::TableView>& containingTableView, HBUtilityButtons left,
                   HBUtilityButtons right);

 private:
  void setState(HBCellState state);
  // The frames for the row's current width; the content back at the left strip's width
  // when `resetOffset`.
  void placeLayer(bool resetOffset);

  std::weak_ptr<HBTableViewCellDelegate> delegate_;
  HBUtilityButtons leftUtilityButtons_, rightUtilityButtons_;
  HBCellState state_ = HBCellState::Center;
  bool highlighted_ = false;
  std::weak_ptr<platform::ui::ScrollView> cellScrollView_;
  std::weak_ptr<platform::ui::View> scrollViewContentView_;
  std::shared_ptr<HBUtilityButtonView> scrollViewButtonViewLeft_, scrollViewButtonViewRight_;
  std::weak_ptr<platform::ui::TableView> containingTableView_;
  double height_ = platform::ui::TableView::kDefaultRowHeight;
  double laidOutWidth_ = -1;
  platform::Color contentColor_ = platform::Color::white();
  platform::Timer highlightTimer_;
};
