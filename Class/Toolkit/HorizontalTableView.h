#pragma once
// A horizontal list: the platform's table turned a quarter round on its side, so that its
// rows run left to right as columns and its vertical offset is the horizontal scroll
// position. Cells made for it are `HorizontalTVCell`s, which turn their content upright
// again. Optional gaps of `padding` points go before, between and after the columns.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/table_view.h"

class HorizontalTableView;

class HorizontalTableViewDataSource {
 public:
  virtual ~HorizontalTableViewDataSource() = default;
  virtual int tableViewNumberOfColumnsInSection(HorizontalTableView& table, int section) = 0;
  // `path.row` is the column.
  virtual std::shared_ptr<platform::ui::TableViewCell> tableViewCellForColumnAtIndexPath(
      HorizontalTableView& table, platform::ui::IndexPath path) = 0;
};

// Every method is optional. The scroll events are the inner table's, as the platform
// reports them.
class HorizontalTableViewDelegate {
 public:
  virtual ~HorizontalTableViewDelegate() = default;
  virtual void tableViewDidSelectColumnAtIndexPath(HorizontalTableView& table, platform::ui::IndexPath path) {}
  // No answer: the table's default of 44 points.
  virtual std::optional<double> tableViewWidthForColumnAtIndexPath(HorizontalTableView& table,
                                                                   platform::ui::IndexPath path) {
    return std::nullopt;
  }
  // The first column reaches the left edge, the last the right edge; `leftEnd`: scrolled
  // away from both ends.
  virtual void reachTheLeftEnd() {}
  virtual void reachTheRightEnd() {}
  virtual void leftEnd() {}
  virtual void scrollViewDidScroll(platform::ui::ScrollView& scrollView) {}
  virtual void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) {}
  virtual void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool decelerate) {}
};

// A table cell turned +90 degrees, undoing the inner table's turn: its bounds are the
// row's rectangle stood upright (as wide as the column, as high as the list).
class HorizontalTVCell : public platform::ui::TableViewCell {
 public:
  explicit HorizontalTVCell(platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
                            std::string reuseIdentifier = "");
  // The table gives the row's rectangle; the cell covers it turned.
  void setFrame(const platform::Rect& frame) override;
};

class HorizontalTableView : public platform::ui::View,
                            public platform::ui::TableViewDataSource,
                            public platform::ui::TableViewDelegate {
 public:
  explicit HorizontalTableView(const platform::Rect& frame);
  ~HorizontalTableView() override;

  std::shared_ptr<HorizontalTableViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<HorizontalTableViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<HorizontalTableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<HorizontalTableViewDataSource> d) { dataSource_ = std::move(d); }

  // The inner table; null until the view first enters a superview.
  const std::shared_ptr<platform::ui::TableView>& contentTV() const { return contentTV_; }

  void reloadData();
  std::shared_ptr<platform::ui::TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  // Passed to the inner table unchanged (paths are its rows).
  void selectRowAtIndexPath(std::optional<platform::ui::IndexPath> path, bool animated,
                            platform::ui::TableViewScrollPosition position);
  void deselectRowAtIndexPath(platform::ui::IndexPath path, bool animated);
  // Brings the column to the middle of the view, animated.
  void scrollToRow(int column);

  bool scrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled);
  // The inner table is being dragged or decelerating.
  bool isScrolling() const;

  // The inner table's content size as it stands (its height is the list's length).
  platform::Size contentSize() const;
  // A horizontal size: the inner table gets it with width and height exchanged.
  void setContentSize(platform::Size size);

  double padding() const { return padding_; }
  void setPadding(double padding);

  // --- the inner table's data source and delegate
  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView& table,
                                                         platform::ui::IndexPath path) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath path) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool decelerate) override;

  // The reuse identifier of the gap cells.
  static constexpr const char* kGapIdentifier = "Celll";

 protected:
  void didMoveToSuperview() override;

 private:
  // The column a row shows (padding: odd rows), or none for a gap.
  std::optional<int> columnOfRow(int row) const;
  // The column's width: the delegate's answer or the table's default.
  double widthOfColumn(platform::ui::IndexPath column);

  std::weak_ptr<HorizontalTableViewDelegate> delegate_;
  std::weak_ptr<HorizontalTableViewDataSource> dataSource_;
  std::shared_ptr<platform::ui::TableView> contentTV_;
  double padding_ = 0;
  bool scrollEnabled_ = true;
};
