/*
 * One page of the address book. It requests the list when shown and keeps the received ZOVAddress
 * entries along with each one's position in the reply. It groups the entries into sections by
 * department or by the first pinyin letter of the name; the type fixed at construction chooses
 * which, for both the sections and the side index. Pinyin readings go through reader_, whose
 * callback installs the sections and index titles and reloads the table. Rows find their entry by
 * section and row, and a tap goes to the delegate's goAddressController.
 */
#include "Customers/ZOVAddressView.h"

#include <utility>

#include "Customers/ZOVAddressCell.h"
#include "platform/foundation/pinyin.h"
#include "platform/graphics/font.h"

using platform::Color;
using platform::Font;
using platform::Rect;
using namespace platform::ui;
using namespace AddressViewLook;

namespace {

std::vector<std::string> addressNamesOf(const std::vector<std::shared_ptr<ZOVAddress>>& entries) {
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const auto& e : entries) names.push_back(e->name);
  return names;
}

}  // namespace

std::shared_ptr<ZOVAddressView> ZOVAddressView::initWithFrame(const Rect& frame, int type) {
  // Subviews and weak references to the view can be made only once it is owned.
  auto page = std::make_shared<ZOVAddressView>(platform::ConstructionKey<ZOVAddressView>{}, frame, type);
  auto& table = page->tableView_;
  table = std::make_shared<TableView>(page->bounds());
  table->setBackgroundColor(Color::clear());
  table->setSeparatorStyle(TableViewSeparatorStyle::None);
  table->setRowHeight(AddressCellLook::kRowHeight);
  table->setDataSource(page->weakAs<TableViewDataSource>());
  table->setDelegate(page->weakAs<TableViewDelegate>());
  page->addSubview(table);

  auto& empty = page->emptyLabel_;
  empty = std::make_shared<Label>(kEmptyLabel);
  empty->setText(kEmpty);
  empty->setFont(Font::systemFont(kEmptyFontSize));
  empty->setTextColor(kEmptyColor);
  empty->setTextAlignment(platform::TextAlignment::Center);
  empty->setBackgroundColor(Color::clear());
  empty->setHidden(true);
  // The label lives inside the table and stays hidden until a reply arrives with no entries.
  table->addSubview(empty);
  return page;
}

ZOVAddressView::ZOVAddressView(platform::ConstructionKey<ZOVAddressView>, const Rect& frame, int type) : View(frame), type_(type) {
  // Set up while the list is on its way.
  platform::pinyin::prepare();
}

ZOVAddressView::~ZOVAddressView() {
  if (manager_) manager_->setDelegate({});
}

std::shared_ptr<ZOVAddressManager> ZOVAddressView::addressClient() {
  if (!manager_) {
    manager_ = std::make_shared<ZOVAddressManager>();
    manager_->setDelegate(weakAs<ManagerDelegate>());
  }
  return manager_;
}

void ZOVAddressView::show() {
  if (auto d = delegate_.lock()) d->showLoadingViewWithText(kLoading);
  addressClient()->getAddressList(kOrder);
}

// ---- the reply ----

void ZOVAddressView::finishGetList(const RecordList& list) {
  if (auto d = delegate_.lock()) d->hideLoadingView();
  std::vector<std::shared_ptr<ZOVAddress>> received;
  for (const auto& r : list)
    if (auto a = std::dynamic_pointer_cast<ZOVAddress>(r)) received.push_back(std::move(a));
  if (received.empty()) {
    // An empty reply shows the label but keeps the earlier messArray_ and sections, so rows
    // already listed stay.
    emptyLabel_->setHidden(false);
    return;
  }
  emptyLabel_->setHidden(true);
  messArray_ = std::move(received);
  positions_.clear();
  // Positions are keyed by each record's pointer, so a cell can report its entry's index in the
  // reply.
  for (std::size_t i = 0; i < messArray_.size(); ++i) positions_.emplace(messArray_[i].get(), static_cast<int>(i));
  regroup();
}

void ZOVAddressView::requestFailed(const std::string& text) {
  if (auto d = delegate_.lock()) {
    d->hideLoadingView();
    d->requestFailed(text);
  }
}

void ZOVAddressView::requestFailed(const std::string& text, std::int32_t errorCode) {
  if (auto d = delegate_.lock()) {
    d->hideLoadingView();
    d->requestFailed(text, errorCode);
  }
}

// ---- grouping ----

AddressSections ZOVAddressView::group(int type, const std::vector<std::shared_ptr<ZOVAddress>>& entries,
                                      const std::vector<std::string>& pinyins) {
  std::vector<std::optional<std::string>> keys;
  keys.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (type == kDepartments) {
      const auto& department = entries[i]->department;
      // Entries with no department share one section under kNoDepartmentKey.
      keys.emplace_back(department.empty() ? std::string(kNoDepartmentKey) : department);
    } else if (i < pinyins.size() && !pinyins[i].empty()) {
      // pinyins matches entries index by index; entries past its end, or with an empty reading,
      // get no key.
      keys.emplace_back(PinyinSections::firstCharacter(pinyins[i]));
    } else {
      keys.emplace_back(std::nullopt);  // a name that reads as nothing has no letter
    }
  }
  return PinyinSections::group(entries, keys);
}

std::vector<std::string> ZOVAddressView::departmentIndex(const std::vector<std::string>& keyPinyins) {
  std::vector<std::string> index;
  index.reserve(keyPinyins.size());
  // The department index gives, for each section in keyArray order, the first character of that
  // department's pinyin.
  for (const auto& p : keyPinyins) index.push_back(PinyinSections::firstCharacter(p));
  return index;
}

std::pair<AddressSections, std::vector<std::string>> ZOVAddressView::arrange(
    int type, const std::vector<std::shared_ptr<ZOVAddress>>& entries) {
  if (type == kDepartments) {
    auto sections = group(type, entries, {});
    // This computes at once what regroup computes through reader_ for the departments page.
    auto index = departmentIndex(PinyinSections::textsToPinyin(sections.keyArray));
    return {std::move(sections), std::move(index)};
  }
  auto sections = group(type, entries, PinyinSections::namesToPinyin(addressNamesOf(entries)));
  auto index = sections.keyArray;
  return {std::move(sections), std::move(index)};
}

void ZOVAddressView::regroup() {
  // Readings come back while messArray still holds what they were read from: a later
  // reply supersedes a reading under way.
  if (type_ == kDepartments) {
    auto sections = group(type_, messArray_, {});
    // The keys are copied because the sections themselves move into the callback.
    auto keys = sections.keyArray;
    reader_.read(std::move(keys), PinyinSections::textsToPinyin, weak_from_this(),
                 [this, sections = std::move(sections)](std::vector<std::string> pinyins) {
                   showSections(sections, departmentIndex(pinyins));
                 });
    return;
  }
  reader_.read(addressNamesOf(messArray_), PinyinSections::namesToPinyin, weak_from_this(),
               [this](std::vector<std::string> pinyins) {
                 // The grouping reads messArray_ when the callback runs, not when the reading was
                 // requested.
                 auto sections = group(type_, messArray_, pinyins);
                 auto index = sections.keyArray;
                 showSections(std::move(sections), std::move(index));
               });
}

void ZOVAddressView::showSections(AddressSections sections, std::vector<std::string> index) {
  sections_ = std::move(sections);
  indexTitles_ = std::move(index);
  tableView_->reloadData();
}

// ---- table ----

std::shared_ptr<ZOVAddress> ZOVAddressView::entryAt(IndexPath path) const {
  return sections_.at(path.section, path.row);
}

int ZOVAddressView::numberOfSectionsInTableView(TableView&) { return static_cast<int>(sections_.keyArray.size()); }

int ZOVAddressView::tableViewNumberOfRowsInSection(TableView&, int section) {
  return sections_.rowCount(section);
}

std::optional<std::string> ZOVAddressView::tableViewTitleForHeaderInSection(TableView&, int section) {
  return sections_.keyAt(section);
}

std::vector<std::string> ZOVAddressView::sectionIndexTitlesForTableView(TableView&) { return indexTitles_; }

std::optional<double> ZOVAddressView::tableViewHeightForRowAtIndexPath(TableView&, IndexPath) {
  return AddressCellLook::kRowHeight;
}

std::shared_ptr<TableViewCell> ZOVAddressView::tableViewCellForRowAtIndexPath(TableView& table, IndexPath path) {
  auto cell = std::dynamic_pointer_cast<ZOVAddressCell>(table.dequeueReusableCellWithIdentifier(ZOVAddressCell::kIdentifier));
  if (!cell) cell = std::make_shared<ZOVAddressCell>();
  // Each cell gets this page as its weak delegate, whether it is new or reused.
  cell->setDelegate(weak_from_this());
  const auto entry = entryAt(path);
  // A null entry, or one not found in positions_, gives the cell the index -1.
  const auto position = entry ? positions_.find(entry.get()) : positions_.end();
  cell->setAddress(entry, position == positions_.end() ? -1 : position->second);
  return cell;
}

void ZOVAddressView::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) {
  // The row is deselected right away, so no highlight remains when the user comes back from the
  // detail.
  table.deselectRowAtIndexPath(path, false);
  const auto entry = entryAt(path);
  // A tap on a row that has no entry opens nothing.
  if (!entry) return;
  if (auto d = delegate_.lock()) d->goAddressController(entry);
}
