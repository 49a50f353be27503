/*
 * Shows a horizontal list by turning the platform table a quarter turn and serving as that inner
 * table's data source and delegate. Inner rows are mapped to columns of this view's own data
 * source and delegate: with a positive padding, even rows are gaps `padding` high and odd rows are
 * columns; otherwise row and column are equal. The inner table is created once, on first entering
 * a superview, and until then the forwarding calls do nothing or return empty values. Inner scroll
 * events are passed on, and each scroll is also classified as at the left end, at the right end,
 * or between them.
 */
#include "Toolkit/HorizontalTableView.h"

#include <numbers>

using platform::AffineTransform;
using platform::Rect;
using platform::Size;
using namespace platform::ui;

namespace {
// The inner table lies a quarter turn counter-clockwise; cells turn back clockwise.
constexpr double kQuarterTurn = std::numbers::pi / 2;
}  // namespace

// ---- the turned cell ----

HorizontalTVCell::HorizontalTVCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
  // Each cell turns +90 degrees to cancel the inner table's −90, so its content stands upright.
  setTransform(AffineTransform::rotation(kQuarterTurn));
}

void HorizontalTVCell::setFrame(const Rect& frame) {
  // The row is as high as the column is wide and as wide as the list is high: stood up,
  // the cell's own bounds are the row's rectangle with its sides exchanged.
  setBounds({bounds().origin, {frame.height(), frame.width()}});
  TableViewCell::setFrame(frame);
}

// ---- the horizontal table ----

HorizontalTableView::HorizontalTableView(const Rect& frame) : View(frame) {}

HorizontalTableView::~HorizontalTableView() = default;

void HorizontalTableView::didMoveToSuperview() {
  // Built only once: leaving a superview keeps the inner table, and entering another does not
  // rebuild it.
  if (!superview() || contentTV_) return;
  const double w = frame().width(), h = frame().height();
  // Unturned it stands across the view; turned about its centre it covers the view exactly.
  contentTV_ = std::make_shared<TableView>(Rect{(w - h) / 2, (h - w) / 2, h, w});
  contentTV_->setSeparatorStyle(TableViewSeparatorStyle::None);
  // This view answers both roles for the inner table, held weakly.
  contentTV_->setDelegate(weakAs<TableViewDelegate>());
  contentTV_->setDataSource(weakAs<TableViewDataSource>());
  contentTV_->setScrollsToTop(false);
  contentTV_->setShowsHorizontalScrollIndicator(false);
  contentTV_->setShowsVerticalScrollIndicator(false);
  // Applies any value stored by `setScrollEnabled` before the inner table existed.
  contentTV_->setScrollEnabled(scrollEnabled_);
  contentTV_->setBackgroundColor(platform::Color::clear());
  contentTV_->setTransform(AffineTransform::rotation(-kQuarterTurn));
  addSubview(contentTV_);
}

void HorizontalTableView::reloadData() {
  if (contentTV_) contentTV_->reloadData();
}

std::shared_ptr<TableViewCell> HorizontalTableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  // Null before the inner table exists.
  return contentTV_ ? contentTV_->dequeueReusableCellWithIdentifier(identifier) : nullptr;
}

void HorizontalTableView::selectRowAtIndexPath(std::optional<IndexPath> path, bool animated,
                                               TableViewScrollPosition position) {
  if (contentTV_) contentTV_->selectRowAtIndexPath(path, animated, position);
}

void HorizontalTableView::deselectRowAtIndexPath(IndexPath path, bool animated) {
  if (contentTV_) contentTV_->deselectRowAtIndexPath(path, animated);
}

void HorizontalTableView::scrollToRow(int column) {
  if (!contentTV_) return;
  // With padding, rows are gap, column 0, gap, column 1, gap, …, so column 2 is row 5; only
  // section 0 is scrolled.
  const int row = padding_ > 0 ? 2 * column + 1 : column;
  contentTV_->scrollToRowAtIndexPath(IndexPath::forRow(row, 0), TableViewScrollPosition::Middle, true);
}

void HorizontalTableView::setScrollEnabled(bool enabled) {
  scrollEnabled_ = enabled;
  if (contentTV_) contentTV_->setScrollEnabled(enabled);
}

bool HorizontalTableView::isScrolling() const {
  // False before the inner table exists.
  return contentTV_ && (contentTV_->isDragging() || contentTV_->isDecelerating());
}

Size HorizontalTableView::contentSize() const { return contentTV_ ? contentTV_->contentSize() : Size{}; }

void HorizontalTableView::setContentSize(Size size) {
  // A horizontal size {600, 100} reaches the inner table as {100, 600}.
  if (contentTV_) contentTV_->setContentSize({size.height, size.width});
}

void HorizontalTableView::setPadding(double padding) {
  padding_ = padding;
  // Only a positive padding triggers a reload; a zero or negative one is just stored.
  if (padding_ > 0) reloadData();
}

std::optional<int> HorizontalTableView::columnOfRow(int row) const {
  // With padding, row 3 gives column 1 and row 4 a gap.
  if (padding_ <= 0) return row;
  if (row % 2 == 0) return std::nullopt;
  return (row - 1) / 2;
}

double HorizontalTableView::widthOfColumn(IndexPath column) {
  auto d = delegate();
  const auto width = d ? d->tableViewWidthForColumnAtIndexPath(*this, column) : std::nullopt;
  // Falls back to the table's default row height when there is no delegate or it gives no answer.
  return width.value_or(TableView::kDefaultRowHeight);
}

int HorizontalTableView::tableViewNumberOfRowsInSection(TableView&, int section) {
  auto ds = dataSource();
  const int columns = ds ? ds->tableViewNumberOfColumnsInSection(*this, section) : 0;
  // Three columns with padding give 7 rows, gaps at rows 0, 2, 4 and 6.
  return padding_ > 0 ? 2 * columns + 1 : columns;
}

std::shared_ptr<TableViewCell> HorizontalTableView::tableViewCellForRowAtIndexPath(TableView& table, IndexPath path) {
  const auto column = columnOfRow(path.row);
  if (!column) {
    // Gaps are plain cells, reused under their own identifier so they never mix with column cells.
    auto gap = table.dequeueReusableCellWithIdentifier(kGapIdentifier);
    if (!gap) gap = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kGapIdentifier);
    return gap;
  }
  auto ds = dataSource();
  // Null when no data source is set.
  return ds ? ds->tableViewCellForColumnAtIndexPath(*this, IndexPath::forRow(*column, path.section)) : nullptr;
}

std::optional<double> HorizontalTableView::tableViewHeightForRowAtIndexPath(TableView&, IndexPath path) {
  const auto column = columnOfRow(path.row);
  // A gap row is `padding` high, which on screen is the gap's width.
  if (!column) return padding_;
  return widthOfColumn(IndexPath::forRow(*column, path.section));
}

void HorizontalTableView::tableViewDidSelectRowAtIndexPath(TableView&, IndexPath path) {
  auto d = delegate();
  if (!d) return;
  // A gap reports the column to its left (the first gap the first column); integer
  // division rounds toward zero.
  const int column = padding_ > 0 ? (path.row - 1) / 2 : path.row;
  d->tableViewDidSelectColumnAtIndexPath(*this, IndexPath::forRow(column, path.section));
}

void HorizontalTableView::scrollViewDidScroll(ScrollView& scrollView) {
  auto d = delegate();
  if (!d) return;
  d->scrollViewDidScroll(scrollView);
  if (!contentTV_) return;
  // The inner table's vertical offset is the list's horizontal position.
  const double offset = contentTV_->contentOffset().y;
  // An empty list has no first column to ask about (a delegate may index its pictures).
  const int rows = contentTV_->numberOfRowsInSection(0);
  // Recovers the column count from the rows: 7 rows with padding give 3.
  const int columns = padding_ > 0 ? (rows - 1) / 2 : rows;
  const double firstWidth = columns > 0 ? widthOfColumn(IndexPath::forRow(0, 0)) : TableView::kDefaultRowHeight;
  const double length = contentTV_->contentSize().height;
  const double visible = contentTV_->frame().width();
  // With a first width of 80, a length of 1000 and 320 visible: an offset below 80 is the left
  // end, above 600 the right end, anything between is neither.
  if (offset < firstWidth) {
    d->reachTheLeftEnd();
  } else if (offset > length - firstWidth - visible) {
    d->reachTheRightEnd();
  } else {
    d->leftEnd();
  }
}

void HorizontalTableView::scrollViewDidEndDecelerating(ScrollView& scrollView) {
  // These two are forwarded unchanged, only when a delegate is set.
  if (auto d = delegate()) d->scrollViewDidEndDecelerating(scrollView);
}

void HorizontalTableView::scrollViewDidEndDragging(ScrollView& scrollView, bool decelerate) {
  if (auto d = delegate()) d->scrollViewDidEndDragging(scrollView, decelerate);
}
