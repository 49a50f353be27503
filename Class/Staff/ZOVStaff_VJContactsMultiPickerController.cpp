/*
 * Shows the device's contacts as a multi-select list in sections of the current collation, with a
 * search display that filters by name prefix. Once address-book access is granted, getAddress
 * reads and arranges the contacts with arrangeRows on a serial queue, then installs them and
 * reloads the table. The full list and the filtered list share the same row objects, so ticking a
 * row in either changes both. Both the main table and the search results table use this controller
 * as data source and delegate: isResults tells them apart, and isSearchState_ picks the table that
 * tap handling works on. selectedCount_ counts ticks and enables the confirm button, and
 * saveAction hands the ticked rows to the delegate.
 */
#include "Staff/ZOVStaff_VJContactsMultiPickerController.h"

#include "Staff/ABRecordRef_QalCustomer.h"
#include "Toolkit/ScreenParts.h"
#include "platform/foundation/collation.h"
#include "platform/foundation/serial_queue.h"
#include "platform/foundation/text.h"
#include "platform/graphics/font.h"
#include "platform/ui/navigation_controller.h"

using namespace platform;
using namespace platform::ui;
using namespace ContactsPickerLook;
using platform::services::AddressBook;
using platform::services::ContactPerson;

namespace {
// Both tables use this identifier, so a reused cell is expected to already carry its check box as
// its accessory view.
constexpr const char* kCellIdentifier = "contact";
}  // namespace

ZOVStaff_VJContactsMultiPickerController::ZOVStaff_VJContactsMultiPickerController() { setTitle(kTitle); }

std::shared_ptr<ZOVStaff_VJContactsMultiPickerController> ZOVStaff_VJContactsMultiPickerController::initWithNibName(
    const std::string&) {
  // The nib name is ignored; the view is built in code in viewDidLoad.
  return std::make_shared<ZOVStaff_VJContactsMultiPickerController>();
}

void ZOVStaff_VJContactsMultiPickerController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const auto self = weak_from_this();
  setNavigationTitle(kTitle);
  setleftBtn("ico_44_back", "ico_44_back_over", [this](Object& sender) { dismissAction(&sender); }, self);
  setrightBtn("icon_btn_queren_n", "icon_btn_queren_p", [this](Object& sender) { saveAction(&sender); }, self);
  // Nothing is ticked yet, so this starts the confirm button disabled.
  updateConfirm();

  const Rect b = view()->bounds();
  view()->setBackgroundColor(kBackground);
  searchBar_ = SearchBar::make({0, 0, b.width(), kSearchBarHeight});
  searchBar_->setPlaceholder("搜索");
  searchBar_->setShowsCancelButton(false);
  searchBar_->setAutoresizingMask(Autoresizing::FlexibleWidth);
  view()->addSubview(searchBar_);
  // The table starts just under the search bar and takes the rest of the height, so the two never
  // overlap.
  tableView_ = std::make_shared<TableView>(Rect{0, kSearchBarHeight, b.width(), b.height() - kSearchBarHeight});
  tableView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  tableView_->setRowHeight(kRowHeight);
  tableView_->setDataSource(weakAs<TableViewDataSource>());
  tableView_->setDelegate(weakAs<TableViewDelegate>());
  view()->addSubview(tableView_);
  // The results table gets the same data source and delegate as the main table; every table
  // callback below checks isResults to know which list to serve.
  searchDisplay_ = SearchDisplayController::make(searchBar_, std::static_pointer_cast<ViewController>(shared_from_this()));
  searchDisplay_->setDelegate(weakAs<SearchDisplayDelegate>());
  searchDisplay_->setSearchResultsDataSource(weakAs<TableViewDataSource>());
  searchDisplay_->setSearchResultsDelegate(weakAs<TableViewDelegate>());
  searchDisplay_->searchResultsTableView()->setRowHeight(kRowHeight);
  searchDisplay_->searchResultsTableView()->setScrollEnabled(true);

  // The answer may come from another thread; it is handed to the main loop, which never
  // waits for it. Refused: the list stays empty.
  AddressBook::requestAccess(self, [this](bool granted) {
    // Access refused leaves loaded_ false and listContent_ empty, so the main table shows no
    // sections.
    if (granted) getAddress();
  });
}

std::shared_ptr<Control> ZOVStaff_VJContactsMultiPickerController::confirmButton() {
  // This is null when the right bar view is not a Control; updateConfirm then leaves it alone.
  return std::dynamic_pointer_cast<Control>(ScreenParts::rightBarButtonView(*this));
}

void ZOVStaff_VJContactsMultiPickerController::updateConfirm() {
  if (auto confirm = confirmButton()) confirm->setEnabled(selectedCount_ != 0);
}

// ---- filling ----

std::vector<ContactRows> ZOVStaff_VJContactsMultiPickerController::arrangeRows(const std::vector<ContactPerson>& people) {
  // `named` and `names` are filled in step, so index i in a collation section points at the same
  // person in both.
  ContactRows named;
  std::vector<std::string> names;
  named.reserve(people.size());
  names.reserve(people.size());
  for (const auto& person : people) {
    const auto name = ABRecordRef_QalCustomer::listedName(person);
    // People without a listed name get no row and take part in neither sorting nor search.
    if (!name) continue;
    auto row = std::make_shared<ZOVVJAddressBook>();
    row->name = name;
    row->recordID = person.recordID;
    // Every value in the card's order: the last one stays.
    for (const auto& phone : person.phones) row->tel = ABRecordRef_QalCustomer::telephoneWithReformat(phone).value_or("");
    for (const auto& email : person.emails) row->email = email;
    names.push_back(*name);
    named.push_back(std::move(row));
  }
  const auto& collation = IndexedCollation::current();
  const auto sections = collation.arrange(names);
  // There is one section per collation title, empty ones included, so a section index always
  // matches its title index.
  std::vector<ContactRows> out(collation.sectionTitles().size());
  for (std::size_t s = 0; s < sections.size() && s < out.size(); ++s) {
    out[s].reserve(sections[s].size());
    for (auto i : sections[s]) {
      named[i]->sectionNumber = static_cast<std::int32_t>(s);
      out[s].push_back(named[i]);
    }
  }
  return out;
}

void ZOVStaff_VJContactsMultiPickerController::getAddress() {
  // The reader captures nothing and builds fresh rows, so no controller state is touched off the
  // main thread.
  std::function<std::vector<ContactRows>()> read = [] { return arrangeRows(AddressBook::create()->people()); };
  SerialQueue::named(kReadQueue).async<std::vector<ContactRows>>(
      std::move(read), weak_from_this(), [this](std::vector<ContactRows> rows) {
        // The controller's lists are only written here and in the search filter, both on the main
        // loop.
        listContent_ = std::move(rows);
        loaded_ = true;
        tableView_->reloadData();
      });
}

// ---- tables ----

bool ZOVStaff_VJContactsMultiPickerController::isResults(const TableView& table) const {
  // The two tables are told apart by identity, not by contents.
  return searchDisplay_ && &table == searchDisplay_->searchResultsTableView().get();
}

std::shared_ptr<ZOVVJAddressBook> ZOVStaff_VJContactsMultiPickerController::rowAt(const TableView& table,
                                                                                  IndexPath path) const {
  if (path.row < 0) return nullptr;
  const auto row = static_cast<std::size_t>(path.row);
  // The results list is flat: its section number is ignored.
  if (isResults(table)) return row < filteredListContent_.size() ? filteredListContent_[row] : nullptr;
  if (path.section < 0 || static_cast<std::size_t>(path.section) >= listContent_.size()) return nullptr;
  const auto& section = listContent_[static_cast<std::size_t>(path.section)];
  return row < section.size() ? section[row] : nullptr;
}

int ZOVStaff_VJContactsMultiPickerController::numberOfSectionsInTableView(TableView& table) {
  // Results always form a single section.
  return isResults(table) ? 1 : static_cast<int>(listContent_.size());
}

int ZOVStaff_VJContactsMultiPickerController::tableViewNumberOfRowsInSection(TableView& table, int section) {
  if (isResults(table)) return static_cast<int>(filteredListContent_.size());
  return static_cast<int>(listContent_[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<TableViewCell> ZOVStaff_VJContactsMultiPickerController::tableViewCellForRowAtIndexPath(
    TableView& table, IndexPath path) {
  // A dequeued cell already has its box and target, so the else branch runs only once per new
  // cell.
  auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
  std::shared_ptr<Button> box;
  if (cell) {
    box = std::dynamic_pointer_cast<Button>(cell->accessoryView());
  } else {
    cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellIdentifier);
    // Ticking shows on the box, not as a highlighted row.
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    box = std::make_shared<Button>(kCheckBox);
    box->setImage(Image::named(kUncheckedImage), ControlState::Normal);
    box->setImage(Image::named(kCheckedImage), ControlState::Selected);
    box->addTarget(weak_from_this(), [this](Control& sender) { checkButtonTapped(sender); },
                   ControlEvent::TouchUpInside);
    cell->setAccessoryView(box);
  }
  const auto row = rowAt(table, path);
  // A path past the list's end gives an empty name and an unticked box, not a crash.
  const std::string name = row ? row->name.value_or("") : std::string();
  auto label = cell->textLabel();
  // The label keeps its current point size and only switches between italic and bold.
  const double size = label->font().pointSize();
  if (text::trim(name).empty()) {
    label->setText(kNoName);
    label->setFont(Font::italicSystemFont(size));
  } else {
    label->setText(name);
    label->setFont(Font::boldSystemFont(size));
  }
  // This is set on every pass so a reused cell does not show the tick of the row it showed before.
  if (box) box->setSelected(row && row->rowSelected);
  return cell;
}

std::optional<std::string> ZOVStaff_VJContactsMultiPickerController::tableViewTitleForHeaderInSection(TableView& table,
                                                                                                     int section) {
  // An empty section has neither a title nor a header's height.
  if (isResults(table) || listContent_[static_cast<std::size_t>(section)].empty()) return std::nullopt;
  // This is valid because arrangeRows made exactly one section per collation title.
  return IndexedCollation::current().sectionTitles()[static_cast<std::size_t>(section)];
}

std::vector<std::string> ZOVStaff_VJContactsMultiPickerController::sectionIndexTitlesForTableView(TableView& table) {
  if (isResults(table)) return {};
  // The search symbol comes first, which shifts every collation index title by one.
  std::vector<std::string> titles{TableView::kIndexSearch};
  for (const auto& title : IndexedCollation::current().sectionIndexTitles()) titles.push_back(title);
  return titles;
}

std::optional<int> ZOVStaff_VJContactsMultiPickerController::tableViewSectionForSectionIndexTitle(
    TableView&, const std::string& title, int index) {
  // The search symbol brings the top (and the search bar) into view, no section.
  if (title == TableView::kIndexSearch) return std::nullopt;
  // For example, the tap on index entry 1 is collation index title 0.
  return IndexedCollation::current().sectionForSectionIndexTitleAtIndex(index - 1);
}

// ---- ticking ----

void ZOVStaff_VJContactsMultiPickerController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) {
  // A tap anywhere on the row toggles the tick just like a tap on its box.
  tableViewAccessoryButtonTappedForRowWithIndexPath(table, path);
  table.deselectRowAtIndexPath(path, true);
  updateConfirm();
}

void ZOVStaff_VJContactsMultiPickerController::checkButtonTapped(Control& sender) {
  TableView& table = isSearchState_ ? *searchDisplay_->searchResultsTableView() : *tableView_;
  // The box's centre, in the shown table's coordinates, finds its row; a centre outside every row
  // does nothing.
  const Rect box = sender.convertRect(sender.bounds(), &table);
  if (const auto path = table.indexPathForRowAtPoint({box.midX(), box.midY()}))
    tableViewAccessoryButtonTappedForRowWithIndexPath(table, *path);
}

void ZOVStaff_VJContactsMultiPickerController::tableViewAccessoryButtonTappedForRowWithIndexPath(TableView& table,
                                                                                               IndexPath path) {
  // Both lists hold the same rows: one ticked among the results is ticked in the full list.
  auto& shown = isSearchState_ ? *searchDisplay_->searchResultsTableView() : *tableView_;
  const auto row = rowAt(shown, path);
  if (!row) return;
  // The row object is shared with listContent_, so saveAction sees this tick.
  row->rowSelected = !row->rowSelected;
  // The count rises and falls with each toggle, and updateConfirm enables confirm only while it is
  // non-zero.
  if (row->rowSelected) ++selectedCount_;
  else --selectedCount_;
  updateConfirm();
  if (auto box = checkBox(table, path)) box->setSelected(row->rowSelected);
  // Reloading the results keeps every visible box in step with the shared rows.
  if (isSearchState_) searchDisplay_->searchResultsTableView()->reloadData();
}

std::shared_ptr<Button> ZOVStaff_VJContactsMultiPickerController::checkBox(TableView& table, IndexPath path) const {
  auto cell = table.cellForRowAtIndexPath(path);
  // This is null when the row's cell is not on screen, so only visible boxes are updated directly.
  return cell ? std::dynamic_pointer_cast<Button>(cell->accessoryView()) : nullptr;
}

// ---- search ----

void ZOVStaff_VJContactsMultiPickerController::searchBarTextDidBeginEditing(SearchBar& bar) {
  bar.setShowsCancelButton(false);
  // From here on, taps and ticks are resolved against the results table until endSearch.
  isSearchState_ = true;
}

void ZOVStaff_VJContactsMultiPickerController::filterContentForSearchText(const std::string& searchText,
                                                                          const std::string&) {
  // The filter is rebuilt from scratch for each search text, in section order then row order.
  filteredListContent_.clear();
  for (const auto& section : listContent_)
    for (const auto& row : section)
      if (row->name && IndexedCollation::hasPrefix(*row->name, searchText)) filteredListContent_.push_back(row);
}

bool ZOVStaff_VJContactsMultiPickerController::searchDisplayControllerShouldReloadTableForSearchString(
    SearchDisplayController&, const std::string& text) {
  filterContentForSearchText(text, "");
  return true;
}

bool ZOVStaff_VJContactsMultiPickerController::searchDisplayControllerShouldReloadTableForSearchScope(
    SearchDisplayController&, int) {
  // The scope is ignored; the bar's current text is filtered again.
  filterContentForSearchText(searchBar_->text(), "");
  return true;
}

void ZOVStaff_VJContactsMultiPickerController::searchBarCancelButtonClicked(SearchBar&) { endSearch(); }
void ZOVStaff_VJContactsMultiPickerController::searchBarSearchButtonClicked(SearchBar&) { endSearch(); }

void ZOVStaff_VJContactsMultiPickerController::endSearch() {
  searchDisplay_->setActive(false, true);
  // The main table is reloaded so ticks made among the results show in the full list.
  tableView_->reloadData();
  isSearchState_ = false;
}

// ---- cancel and confirm ----

void ZOVStaff_VJContactsMultiPickerController::dismissAction(Object*) {
  // With a delegate, closing is left to it; without one, the picker dismisses itself.
  if (auto d = delegate()) d->contactsMultiPickerControllerDidCancel(*this);
  else dismissViewControllerAnimated(true);
}

void ZOVStaff_VJContactsMultiPickerController::saveAction(Object*) {
  ContactRows picked;
  // Walking the sections in order gives the delegate the rows in display order.
  for (const auto& section : listContent_)
    for (const auto& row : section)
      if (row->rowSelected) picked.push_back(row);
  // With no delegate, confirming does nothing and the picker stays on screen.
  if (auto d = delegate()) d->contactsMultiPickerControllerDidFinishPickingDataWithInfo(*this, picked);
}
