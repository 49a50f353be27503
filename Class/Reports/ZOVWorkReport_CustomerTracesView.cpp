/*
 * Lists customer-trace JSON entries in a table that does not scroll and that fills this view. The
 * table is built on the first non-empty call to initData and reused after that. initData stores
 * the array and reloads the table. The data-source callbacks read the stored array, one
 * fixed-height cell per entry. A tapped row's entry is copied and handed to the delegate, if one
 * is still alive.
 */
#include "Reports/ZOVWorkReport_CustomerTracesView.h"

#include "Reports/ZQWorkReport_CustomerTracesCell.h"
#include "Toolkit/Palette.h"

using platform::Color;
using platform::Rect;
using namespace platform::ui;

namespace CustomerTracesLook {
// The separator colour and the row height follow the shared list palette and the cell's own
// height, so the owner can size this view as rows × kRowHeight.
constexpr Color kSeparator = Palette::kListSeparator;
constexpr double kRowHeight = ZQWorkReport_CustomerTracesCell::kRowHeight;
}  // namespace CustomerTracesLook
using namespace CustomerTracesLook;

ZOVWorkReport_CustomerTracesView::ZOVWorkReport_CustomerTracesView(platform::ConstructionKey<ZOVWorkReport_CustomerTracesView>, const Rect& frame) : View(frame) {}

std::shared_ptr<ZOVWorkReport_CustomerTracesView> ZOVWorkReport_CustomerTracesView::initWithFrame(const Rect& frame) {
  return std::make_shared<ZOVWorkReport_CustomerTracesView>(platform::ConstructionKey<ZOVWorkReport_CustomerTracesView>{}, frame);
}

void ZOVWorkReport_CustomerTracesView::initData(const nlohmann::json& entries) {
  // On empty or non-array input only the table is hidden. commentArray_ keeps its previous
  // contents.
  if (!entries.is_array() || entries.empty()) {
    if (tableView_) tableView_->setHidden(true);
    return;
  }
  // The table is created and wired to this view only once; later calls reuse it.
  if (!tableView_) {
    tableView_ = std::make_shared<TableView>(bounds());
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setSeparatorStyle(TableViewSeparatorStyle::SingleLine);
    tableView_->setSeparatorColor(kSeparator);
    // Scrolling is off because the owner makes the view tall enough for every row.
    tableView_->setScrollEnabled(false);
    tableView_->setDataSource(weakAs<TableViewDataSource>());
    tableView_->setDelegate(weakAs<TableViewDelegate>());
    addSubview(tableView_);
  }
  // The owner sizes this view to the rows before each list, so the table follows it.
  tableView_->setFrame(bounds());
  tableView_->setHidden(false);
  // The entries are stored before reloadData, so the callbacks that reloadData triggers already
  // see the new rows.
  commentArray_ = entries;
  tableView_->reloadData();
}

int ZOVWorkReport_CustomerTracesView::tableViewNumberOfRowsInSection(TableView&, int) {
  return static_cast<int>(commentArray_.size());
}

std::optional<double> ZOVWorkReport_CustomerTracesView::tableViewHeightForRowAtIndexPath(TableView&, IndexPath) {
  return kRowHeight;
}

std::shared_ptr<TableViewCell> ZOVWorkReport_CustomerTracesView::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                               IndexPath path) {
  auto cell = std::dynamic_pointer_cast<ZQWorkReport_CustomerTracesCell>(
      table.dequeueReusableCellWithIdentifier(ZQWorkReport_CustomerTracesCell::kReuseIdentifier));
  // Only new cells get the clear content background and the no-selection style; reused cells keep
  // them.
  if (!cell) {
    cell = std::make_shared<ZQWorkReport_CustomerTracesCell>();
    cell->contentView()->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
  }
  cell->setBackgroundColor(Color::clear());
  const auto row = static_cast<std::size_t>(path.row);
  // A row past the end of the array gets a null JSON value instead of an out-of-range access.
  cell->setObj(row < commentArray_.size() ? commentArray_[row] : nlohmann::json());
  return cell;
}

void ZOVWorkReport_CustomerTracesView::tableViewDidSelectRowAtIndexPath(TableView&, IndexPath path) {
  const auto row = static_cast<std::size_t>(path.row);
  // A tap on a row that no longer exists in the array is ignored.
  if (row >= commentArray_.size()) return;
  // A copy: the delegate may hand the view a new list while it acts on this entry.
  const nlohmann::json entry = commentArray_[row];
  if (auto d = delegate()) d->goCustomer_ContentViewController(entry);
}
