#pragma once
// Table views: one column of rows in sections, on a scroll view. The data source says how
// many rows each section has and makes the cell of a row; the delegate gives heights and
// hears about selection and scrolling. Only rows on screen have cells: a cell that scrolls
// out goes into a pool by its reuse identifier, and the data source takes it back with
// dequeueReusableCellWithIdentifier. Row geometry (heights of every row, headers, footers)
// is asked for once per reloadData, so a row's place is known without its cell.
// Two styles: plain (sections run on, titled headers on a tinted strip) and grouped
// (sections stand apart on a grey ground, titles above them, each section edged by lines).
#include <compare>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

namespace platform::ui {

struct IndexPath {
  int section = 0;
  int row = 0;
  static IndexPath forRow(int row, int section) { return {section, row}; }
  auto operator<=>(const IndexPath&) const = default;
};

enum class TableViewCellStyle { Default, Value1, Subtitle };
enum class TableViewCellAccessory { None, DisclosureIndicator, Checkmark };
enum class TableViewCellSelectionStyle { None, Blue, Gray };
enum class TableViewSeparatorStyle { None, SingleLine };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewStyle { Plain, Grouped };
enum class TableViewRowAnimation { None, Fade };
enum class TableViewCellEditingStyle { None, Delete };

class Button;

// A row's view. Its own views (image, text, detail text) are made when first asked for and
// laid out by the style; custom cells put their views in the content view.
class TableViewCell : public View {
 public:
  explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                         std::string reuseIdentifier = "");

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  TableViewCellStyle style() const { return style_; }

  // Made on first use, filling the cell but the accessory.
  std::shared_ptr<View> contentView();
  std::shared_ptr<ImageView> imageView();
  std::shared_ptr<Label> textLabel();
  // Null in the default style, which has no detail line.
  std::shared_ptr<Label> detailTextLabel();

  TableViewCellAccessory accessoryType() const { return accessory_; }
  void setAccessoryType(TableViewCellAccessory a);
  // A view of the cell's own at the right (a check box, a button), in place of the drawn
  // accessory; its size is kept, it is placed kMargin from the right edge and centred
  // vertically, and the content view ends where it begins. Null takes it away.
  std::shared_ptr<View> accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<View> view);
  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle s);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { setSelected(selected, false); }
  virtual void setSelected(bool selected, bool animated);

  // Called when the table hands the cell out again; resets the selection.
  virtual void prepareForReuse();

  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;

  static constexpr double kMargin = 15;
  static constexpr double kAccessoryWidth = 33;

 private:
  friend class TableView;
  void setSeparator(bool shown, const Color& color);
  // Grouped tables: a line above a section's first row, and its last row's line full width.
  void setGroupEdges(bool first, bool last);

  TableViewCellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<Label> textLabel_, detailTextLabel_;
  std::shared_ptr<View> accessoryView_;
  TableViewCellAccessory accessory_ = TableViewCellAccessory::None;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
  bool selected_ = false;
  bool separatorShown_ = false;
  bool firstInGroup_ = false, lastInGroup_ = false;
  Color separatorColor_;
};

class TableView;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView& table) { return 1; }
  virtual int tableViewNumberOfRowsInSection(TableView& table, int section) = 0;
  virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, IndexPath path) = 0;
  // A section's header title, shown when the delegate gives no header view. Nothing or an
  // empty text: no title (and, at the automatic height, a plain table's header takes no room).
  virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView& table, int section) {
    return std::nullopt;
  }
  // The side index: titles down the right edge (none: no index), and the section a touched
  // title jumps to (nothing: the section of the title's own position).
  virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView& table) { return {}; }
  virtual std::optional<int> tableViewSectionForSectionIndexTitle(TableView& table, const std::string& title,
                                                                  int index) {
    return std::nullopt;
  }
  // The delete action: offered (a swipe to the left shows its button) on rows that can be
  // edited; a touch on the button commits it. The data source removes the row's record and
  // then tells the table (deleteRowsAtIndexPaths).
  virtual bool tableViewCanEditRowAtIndexPath(TableView& table, IndexPath path) { return false; }
  virtual void tableViewCommitEditingStyle(TableView& table, TableViewCellEditingStyle style, IndexPath path) {}
};

// Every method is optional; an unanswered height falls back to the table's own.
class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual std::optional<double> tableViewHeightForRowAtIndexPath(TableView& table, IndexPath path) {
    return std::nullopt;
  }
  virtual std::optional<double> tableViewHeightForHeaderInSection(TableView& table, int section) {
    return std::nullopt;
  }
  virtual std::optional<double> tableViewHeightForFooterInSection(TableView& table, int section) {
    return std::nullopt;
  }
  virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView& table, int section) { return nullptr; }
  virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView& table, int section) { return nullptr; }
  virtual void tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) {}
};

class TableView : public ScrollView {
 public:
  TableView();
  explicit TableView(const Rect& frame, TableViewStyle style = TableViewStyle::Plain);
  ~TableView() override;

  TableViewStyle style() const { return style_; }

  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<TableViewDataSource> d);
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
  // Also the scroll view's delegate.
  void setDelegate(std::weak_ptr<TableViewDelegate> d);

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h);
  // Heights of headers and footers the delegate does not give. kAutomaticDimension (the
  // default) follows the style: a titled header kTitledHeaderHeight (plain) or
  // kGroupedTitledHeaderHeight; an untitled one 0 (plain) or kGroupedSectionGap; footers 0
  // (plain) or kGroupedSectionGap.
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double h);
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double h);
  static constexpr double kAutomaticDimension = -1;
  static constexpr double kTitledHeaderHeight = 22;
  static constexpr double kGroupedTitledHeaderHeight = 38;
  static constexpr double kGroupedSectionGap = 10;
  TableViewSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewSeparatorStyle s);
  static constexpr Color kDefaultSeparatorColor = Color::gray(0.78);
  const Color& separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const Color& c);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool a) { allowsSelection_ = a; }

  // Asks the data source and the delegate afresh: counts, heights, cells of what shows.
  // The selection is cleared.
  void reloadData();

  int numberOfSections() const { return static_cast<int>(sections_.size()); }
  int numberOfRowsInSection(int section) const;

  // A free cell of that identifier (prepared for reuse), or null when none is free.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  // The cell showing the row, when it shows.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath path) const;
  std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;

  // The header view shown for a section in view (the delegate's, or the one made for its
  // title); null when none shows.
  std::shared_ptr<View> headerViewForSection(int section) const;

  // Geometry in the table's content coordinates; an empty rect for a path that is no row.
  Rect rectForRowAtIndexPath(IndexPath path) const;
  Rect rectForSection(int section) const;
  Rect rectForHeaderInSection(int section) const;
  Rect rectForFooterInSection(int section) const;
  // The row under a point of the content (null: a header, a footer or past the last row).
  std::optional<IndexPath> indexPathForRowAtPoint(Point p) const;

  // Brings the row to the top, middle or bottom of the view (None: the least movement
  // that shows it), within where the content may rest.
  void scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated);

  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  void selectRowAtIndexPath(std::optional<IndexPath> path, bool animated, TableViewScrollPosition position);
  void deselectRowAtIndexPath(IndexPath path, bool animated);

  // Cells made and kept (showing or waiting in the pools).
  std::size_t cellsAlive() const;

  // Rows the data source has already taken out: the rows below close up at once, and the
  // cells of the deleted rows fade out where they stood (Fade) or go at once (None).
  // When the data source's counts do not match the deletion, the table reloads instead.
  void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
  static constexpr double kRowAnimationDuration = 0.3;

  // The delete action's button over the right end of a row (the swipe's result), hidden
  // by any other touch on the table, by a reload and by a deletion.
  void showDeleteConfirmationForRowAtIndexPath(IndexPath path);
  void hideDeleteConfirmation();
  std::optional<IndexPath> rowShowingDeleteConfirmation() const { return deleteRow_; }
  std::shared_ptr<Button> deleteConfirmationButton() const { return deleteButton_; }
  static constexpr double kDeleteButtonWidth = 82;
  // A finger moving left this far, mostly sideways, over an editable row swipes it.
  static constexpr double kDeleteSwipeDistance = 30;

  // The side index's view (null while the data source gives no titles); a touch or a
  // drag on it jumps to the section of the title under the finger.
  std::shared_ptr<View> sectionIndexView() const { return indexView_; }
  // Brings the section of the index entry `index` to the top. The search entry
  // (kIndexSearch) brings the top of the content into view, where a search bar sits,
  // unless the data source answers a section for it.
  void jumpToSectionIndex(int index);
  // An index title drawn as the search symbol.
  static constexpr const char* kIndexSearch = "{search}";
  static constexpr double kSectionIndexWidth = 16;

  void layoutSubviews() override;
  void touchesBegan(const TouchList& touches) override;
  void touchesMoved(const TouchList& touches) override;
  void touchesEnded(const TouchList& touches) override;
  void touchesCancelled(const TouchList& touches) override;

  static constexpr double kDefaultRowHeight = 44;

 protected:
  void contentOffsetDidChange() override;

 private:
  struct Section {
    double top = 0;           // the header's top
    double headerHeight = 0;
    double footerHeight = 0;
    std::vector<double> rowTops;  // one more than the rows: the last is the rows' end
    std::string headerTitle;      // empty: none
    int rows() const { return static_cast<int>(rowTops.size()) - 1; }
    double rowsTop() const { return rowTops.front(); }
    double rowsEnd() const { return rowTops.back(); }
    double end() const { return rowsEnd() + footerHeight; }
  };
  void computeGeometry();
  // Sections in content order: the first whose end lies below `y` (sections' ends never
  // decrease, so this is a binary search).
  std::vector<Section>::const_iterator firstSectionEndingBelow(double y) const;
  bool isRow(IndexPath p) const;
  // Gives showing rows cells and takes them from rows that went out of view.
  void tile();
  void enqueue(const std::shared_ptr<TableViewCell>& cell);
  void placeSectionViews(const Rect& visible);
  std::shared_ptr<View> makeTitleView(const std::string& title) const;

  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  double rowHeight_ = kDefaultRowHeight;
  TableViewStyle style_ = TableViewStyle::Plain;
  double sectionHeaderHeight_ = kAutomaticDimension, sectionFooterHeight_ = kAutomaticDimension;
  TableViewSeparatorStyle separatorStyle_ = TableViewSeparatorStyle::SingleLine;
  Color separatorColor_ = kDefaultSeparatorColor;
  bool allowsSelection_ = true;
  bool loaded_ = false;
  bool tiling_ = false;
  std::vector<Section> sections_;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
  // Header (false) and footer (true) views of sections in view.
  std::map<std::pair<int, bool>, std::shared_ptr<View>> sectionViews_;
  std::optional<IndexPath> selected_;
  std::optional<IndexPath> touchedRow_;
  // Deletions and the side index.
  void placeIndex();
  std::optional<Point> touchStart_;
  std::optional<IndexPath> deleteRow_;
  std::shared_ptr<Button> deleteButton_;
  std::shared_ptr<View> indexView_;
  std::vector<std::string> indexTitles_;
};

}  // namespace platform::ui
