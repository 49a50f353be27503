/*
 * Runs the customer form: a fixed four-section grouped table inside a scroll view, whose cells
 * take in inputs that viewDidLoad creates once. Contacts live in messArray_, and removed server
 * contacts collect in deleteArray_. The contact editor and the map write into the form through
 * their delegate links while it is covered, so viewWillAppear re-reads the place and re-sizes the
 * table. save copies the inputs into draft_ and hands it to a lazily made manager. Each answer
 * clears saving_, and only a success copies draft_ into the opener's record and closes the form
 * after kBackDelay.
 */
#include "Customers/ZOVCustomer_addController.h"

#include <algorithm>

#include "Core/ESettingManager.h"
#include "Core/Utility.h"
#include "Customers/ZOVCustomer_add_chargeController.h"
#include "Toolkit/ScreenParts.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_input.h"

using namespace platform;
using namespace platform::ui;
using namespace CustomerFormLook;
using nlohmann::json;

namespace {

// Section numbers as the table asks for them; kSections is the count numberOfSectionsInTableView
// returns.
enum Section { kNameSection = 0, kContactSection = 1, kAddressSection = 2, kRemarkSection = 3, kSections = 4 };
// Tags of a contact row's buttons: the row number added.
constexpr int kContactButtonTag = 1000;
// Contact row 3 gets tags 1003 and 2003, which contactButton and deleteButton look up again in
// that row's cell.
constexpr int kDeleteButtonTag = 2000;

// A contact the server knows: it has an id to name in a delete entry. One added in this
// form (id "") or received without an id only goes from the list.
bool hasServerId(const json& contact) {
  // A numeric id always counts. A string id counts only when it is non-empty, so the "" the editor
  // gives new contacts never yields a delete entry.
  if (!contact.is_object() || !contact.contains("id")) return false;
  const auto& id = contact["id"];
  return id.is_number() || (id.is_string() && !id.get<std::string>().empty());
}

// Name and telephone joined by two spaces; a missing key gives an empty part, and a non-object
// entry shows an empty row.
std::string contactText(const json& contact) {
  if (!contact.is_object()) return "";
  return ZOVCustomer_add_chargeController::contactField(contact, "name") + "  " +
         ZOVCustomer_add_chargeController::contactField(contact, "telephone");
}

// The name field and the remark: one look, return closes (or saves).
template <class Input>
std::shared_ptr<Input> makeInput(const Rect& frame, const char* placeholder) {
  auto input = std::make_shared<Input>(frame);
  input->setBackgroundColor(Color::clear());
  input->setFont(Font::named("Verdana", kFieldFontSize));
  input->setTextColor(kFieldColor);
  input->setPlaceholder(placeholder);
  // What Return actually does is decided in textFieldShouldReturn and the text view's change check
  // below.
  input->setReturnKeyType(ReturnKeyType::Done);
  return input;
}

}  // namespace

ZOVCustomer_addController::ZOVCustomer_addController() { setTitle(kNewTitle); }

ZOVCustomer_addController::~ZOVCustomer_addController() {
  // Detaching the manager keeps a late answer from reaching a destroyed form; observers are
  // removed as well, since observeKeyboard may have left some registered.
  if (manager_) manager_->setDelegate({});
  NotificationCenter::defaultCenter().removeObserver(static_cast<const Object*>(this));
}

// ---- opening ----

void ZOVCustomer_addController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const auto self = weak_from_this();
  // The handlers capture this; passing self as owner ties them to the form's weak pointer.
  setleftBtn("ico_44_back", "ico_44_back_over", [this](Object& sender) { back(&sender); }, self);
  setrightBtn("icon_btn_queren_n", "icon_btn_queren_p", [this](Object& sender) { save(&sender); }, self);
  // customer_ and isShow_ are read here, so they must be set before the view loads: no record
  // gives the new title, otherwise isShow_ picks show or edit.
  setTitle(!customer_ ? kNewTitle : isShow_ ? kShowTitle : kEditTitle);
  setNavigationTitle(title());

  scroll_ = ScreenParts::addScrollingContent(*view(), kBackground, kContentHeight);

  table_ = std::make_shared<TableView>(kTable, TableViewStyle::Grouped);
  table_->setBackgroundColor(Color::clear());
  // Scrolling is left to the scroll view; layoutTable grows the table's frame to fit every row
  // instead.
  table_->setScrollEnabled(false);
  table_->setSectionHeaderHeight(kSectionHeaderHeight);
  table_->setSectionFooterHeight(kSectionFooterHeight);
  table_->setRowHeight(kRowHeight);
  table_->setDataSource(weakAs<TableViewDataSource>());
  table_->setDelegate(weakAs<TableViewDelegate>());
  scroll_->addSubview(table_);

  // The inputs live as long as the form; each fill of a row puts them back into its cell.
  inputBox_ = std::make_shared<ImageView>(kInputBox);
  inputBox_->setImage(Image::named("register-InputBox"));
  inputBox_->setContentMode(ContentMode::ScaleToFill);
  nameField_ = makeInput<TextField>(kNameField, kNamePlaceholder);
  nameField_->setDelegate(weakAs<TextFieldDelegate>());
  // In show mode the name, add button and remark are read-only, while the address button stays
  // active and opens the map with isShow_ passed on.
  nameField_->setEnabled(!isShow_);

  addButton_ = std::make_shared<Button>(kAddButton);
  addButton_->setBackgroundImage(Image::named("customer_add"), ControlState::Normal);
  addButton_->addTarget(self, [this](Control& sender) { addContact(&sender); }, ControlEvent::TouchUpInside);
  addButton_->setHidden(isShow_);

  addressLabel_ = std::make_shared<Label>(kAddressLabel);
  addressLabel_->setBackgroundColor(Color::clear());
  addressLabel_->setFont(Font::named("Verdana", kAddressFontSize));
  addressLabel_->setTextColor(kAddressColor);
  addressButton_ = std::make_shared<Button>(kAddressButton);
  addressButton_->setImage(Image::named("customer_address"), ControlState::Normal);
  addressButton_->setImageEdgeInsets(kAddressInsets);
  addressButton_->addTarget(self, [this](Control& sender) { openMap(&sender); }, ControlEvent::TouchUpInside);

  remarkView_ = makeInput<TextView>(kRemark, kRemarkPlaceholder);
  remarkView_->setDelegate(weakAs<TextViewDelegate>());
  remarkView_->setEditable(!isShow_);

  // initUI writes the record's values into the inputs made above, so it has to run after them.
  initUI();
}

void ZOVCustomer_addController::initUI() {
  // The form edits draft_, a copy; customer_ is left untouched until finishCreateCustomer.
  draft_ = customer_ ? *customer_ : ZOVCustomer();
  messArray_ = json::array();
  deleteArray_ = json::array();
  companyResult_.reset();
  if (customer_) {
    nameField_->setText(draft_.name);
    // The record's own place counts as picked, so a save without a map visit sends it back
    // unchanged.
    companyResult_ = CompanyPlace{{draft_.latitude, draft_.longitude}, draft_.address};
    if (draft_.customerContactEntityList.is_array()) messArray_ = draft_.customerContactEntityList;
    // An empty remark in show mode displays kNoRemark; save skips it because the view is not
    // editable then.
    remarkView_->setText(isShow_ && draft_.introduction.empty() ? kNoRemark : draft_.introduction);
  } else if (isShow_) {
    remarkView_->setText(kNoRemark);
  }
  showAddress();
}

void ZOVCustomer_addController::showAddress() {
  if (companyResult_) {
    addressLabel_->setText(companyResult_->address);
    return;
  }
  // With no place picked, the label shows the last known location's address, or nothing if the
  // settings hold none; save sends an address only from companyResult_.
  const auto last = ESettingManager::manager()->lastestLocation();
  addressLabel_->setText(last.is_object() && last.contains("addressValue") ? Utility::legalString(last["addressValue"])
                                                                           : std::string());
}

void ZOVCustomer_addController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The contact editor and the map change the lists and the place while the form waits.
  showAddress();
  layoutTable();
  observeKeyboard(true);
}

void ZOVCustomer_addController::viewWillDisappear(bool animated) {
  observeKeyboard(false);
  view()->endEditing(true);
  // Pushing the editor or map also runs this, so any save still awaited loses its answer here and
  // dropManager clears saving_.
  dropManager();
  BaseViewController::viewWillDisappear(animated);
}

void ZOVCustomer_addController::layoutTable() {
  table_->reloadData();
  // kTableBaseHeight is 4 × 6 + 3 × 38 + 127 = 265; with 3 contacts the table is 379 high and the
  // content stays 700, with 12 it is 721 and the content becomes 741.
  const double height = kTableBaseHeight + kRowHeight * static_cast<double>(messArray_.size());
  table_->setFrame({kTable.x(), kTable.y(), kTable.width(), height});
  scroll_->setContentSize({view()->bounds().width(), std::max(kContentHeight, height + kContentBottomMargin)});
}

// The keyboard covers the bottom of the screen: the content gets room below for it and the
// input being typed into is brought above it.
void ZOVCustomer_addController::observeKeyboard(bool on) {
  auto& center = NotificationCenter::defaultCenter();
  // Removing first means repeated calls leave a single pair of observers, and it clears any inset
  // left by a keyboard.
  center.removeObserver(static_cast<const Object*>(this));
  scroll_->setContentInset({});
  if (!on) return;
  const std::weak_ptr<const void> owner = weak_from_this();
  center.addObserver(owner, kKeyboardWillShowNotification, [this](const Notification& n) {
    const auto info = KeyboardInfo::from(n);
    if (!info) return;
    const Rect inWindow = scroll_->convertRect(scroll_->bounds(), nullptr);
    // Example: scroll view bottom at 568 in the window and keyboard top at 352 give 216 covered
    // points; a keyboard below the view gives 0.
    const double covered = std::max(0.0, inWindow.maxY() - info->frameEnd.y());
    scroll_->setContentInset({0, 0, covered, 0});
    // The part of the content left in sight must hold the input being typed into.
    const double inSight = scroll_->bounds().height() - covered;
    for (const View* input : {static_cast<const View*>(nameField_.get()), static_cast<const View*>(remarkView_.get())}) {
      if (!input->isFirstResponder()) continue;
      const Rect r = input->convertRect(input->bounds(), scroll_.get());
      const Point offset = scroll_->contentOffset();
      // Scrolls down so the input's bottom meets the bottom of the visible part, or up so its top
      // meets the offset; an input already in sight is left alone.
      if (r.maxY() > offset.y + inSight) scroll_->setContentOffset({offset.x, r.maxY() - inSight}, true);
      else if (r.y() < offset.y) scroll_->setContentOffset({offset.x, r.y()}, true);
    }
  });
  center.addObserver(owner, kKeyboardWillHideNotification, [this](const Notification&) { scroll_->setContentInset({}); });
}

// ---- the table ----

int ZOVCustomer_addController::numberOfSectionsInTableView(TableView&) { return kSections; }

int ZOVCustomer_addController::tableViewNumberOfRowsInSection(TableView&, int section) {
  // One title row plus one per contact: two contacts give rows 0, 1 and 2, and row r shows
  // messArray_[r - 1].
  return section == kContactSection ? 1 + static_cast<int>(messArray_.size()) : 1;
}

std::optional<double> ZOVCustomer_addController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath path) {
  return path.section == kRemarkSection ? kRemarkRowHeight : kRowHeight;
}

std::optional<double> ZOVCustomer_addController::tableViewHeightForHeaderInSection(TableView&, int) {
  return kSectionHeaderHeight;
}

std::optional<double> ZOVCustomer_addController::tableViewHeightForFooterInSection(TableView&, int) {
  return kSectionFooterHeight;
}

std::shared_ptr<TableViewCell> ZOVCustomer_addController::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                         IndexPath path) {
  // Section 1 row 0 uses "row1", and every contact row uses "row1c", so title and contact cells
  // are never swapped on reuse.
  const std::string identifier = "row" + std::to_string(path.section) + (path.row > 0 ? "c" : "");
  auto cell = std::dynamic_pointer_cast<ZOVsettingCell>(table.dequeueReusableCellWithIdentifier(identifier));
  if (!cell) {
    cell = ZOVsettingCell::create(identifier);
    cell->setBackgroundColor(kRowColor);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->imageView()->setHidden(true);
  }
  auto content = cell->contentView();
  switch (path.section) {
    case kNameSection:
      cell->textLabel()->setText("公司名");
      // The inputs are single shared views, so adding one here moves it into the cell being
      // filled.
      content->addSubview(inputBox_);
      content->addSubview(nameField_);
      break;
    case kContactSection:
      if (path.row == 0) {
        cell->textLabel()->setText("联系人");
        content->addSubview(addButton_);
      } else {
        fillContactRow(*cell, path.row);
      }
      break;
    case kAddressSection:
      cell->textLabel()->setText("地址:");
      content->addSubview(addressLabel_);
      content->addSubview(addressButton_);
      break;
    default:
      cell->textLabel()->setText("");
      content->addSubview(remarkView_);
      break;
  }
  return cell;
}

void ZOVCustomer_addController::fillContactRow(ZOVsettingCell& cell, int row) {
  auto content = cell.contentView();
  // A reused row holds the buttons of the contact it showed before.
  for (const auto& sub : std::vector<std::shared_ptr<View>>(content->subviews()))
    if (std::dynamic_pointer_cast<Button>(sub)) sub->removeFromSuperview();
  // at throws past the end; the row count keeps row within 1 and the list size.
  const auto& contact = messArray_.at(static_cast<std::size_t>(row - 1));
  cell.textLabel()->setText(contactText(contact));
  const auto self = weak_from_this();
  auto open = std::make_shared<Button>(kContactButton);
  open->setTag(kContactButtonTag + row);
  // row is captured by value; after a delete, layoutTable reloads the table so every row gets
  // buttons carrying its new number.
  open->addTarget(self, [this, row](Control&) { editContact(row); }, ControlEvent::TouchUpInside);
  content->addSubview(open);
  auto remove = std::make_shared<Button>(kDeleteButton);
  remove->setTag(kDeleteButtonTag + row);
  remove->setImage(Image::named("delete_Customer"), ControlState::Normal);
  remove->setImage(Image::named("delete_Customer_over"), ControlState::Highlighted);
  remove->setImageEdgeInsets(kDeleteInsets);
  remove->addTarget(self, [this, row](Control&) { deleteContact(row); }, ControlEvent::TouchUpInside);
  content->addSubview(remove);
}

std::shared_ptr<Button> ZOVCustomer_addController::contactButton(int row) const {
  auto cell = table_->cellForRowAtIndexPath(IndexPath::forRow(row, kContactSection));
  // Only a cell the table currently holds can be found; otherwise the result is nullptr.
  return cell ? std::dynamic_pointer_cast<Button>(cell->contentView()->viewWithTag(kContactButtonTag + row)) : nullptr;
}

std::shared_ptr<Button> ZOVCustomer_addController::deleteButton(int row) const {
  auto cell = table_->cellForRowAtIndexPath(IndexPath::forRow(row, kContactSection));
  return cell ? std::dynamic_pointer_cast<Button>(cell->contentView()->viewWithTag(kDeleteButtonTag + row)) : nullptr;
}

std::shared_ptr<View> ZOVCustomer_addController::saveButton() { return ScreenParts::rightBarButtonView(*this); }

// ---- contacts and address ----

void ZOVCustomer_addController::addContact(Object*) {
  // Leaving the form drops its manager: while a save is awaited the form stays.
  auto nav = navigationController();
  if (!nav || saving_) return;
  auto editor = std::make_shared<ZOVCustomer_add_chargeController>();
  // The editor keeps the form as its delegate and writes the new contact into messArray_ itself.
  editor->setDelegate(std::static_pointer_cast<ZOVCustomer_addController>(shared_from_this()));
  nav->pushViewController(editor, true);
}

void ZOVCustomer_addController::editContact(int row) {
  auto nav = navigationController();
  // Rows outside 1 and the list size are ignored.
  if (!nav || saving_ || row < 1 || static_cast<std::size_t>(row) > messArray_.size()) return;
  auto editor = std::make_shared<ZOVCustomer_add_chargeController>();
  editor->setDelegate(std::static_pointer_cast<ZOVCustomer_addController>(shared_from_this()));
  // The editor finds this entry again by comparing whole values, so the entry must not change
  // while the editor is open.
  editor->setInfoDic(messArray_[static_cast<std::size_t>(row - 1)]);
  nav->pushViewController(editor, true);
}

void ZOVCustomer_addController::deleteContact(int row) {
  if (row < 1 || static_cast<std::size_t>(row) > messArray_.size()) return;
  const auto index = static_cast<std::size_t>(row - 1);
  const json& contact = messArray_[index];
  // The server refuses a delete without an id, and with it the whole save.
  if (hasServerId(contact)) deleteArray_.push_back({{"id", contact["id"]}, {"operate", "d"}});
  messArray_.erase(messArray_.begin() + static_cast<std::ptrdiff_t>(index));
  // Reloading renumbers the rows after the removed one.
  layoutTable();
}

void ZOVCustomer_addController::openMap(Object*) {
  auto nav = navigationController();
  if (!nav || saving_) return;
  auto map = std::make_shared<ZOVCustomer_mapViewController>();
  map->setIsShow(isShow_);
  if (customer_) {
    // The map gets the record's coordinates; a new customer passes none.
    map->setLatitude(customer_->latitude);
    map->setLongitude(customer_->longitude);
  }
  map->setDelegate(std::static_pointer_cast<ZOVCustomer_addController>(shared_from_this()));
  nav->pushViewController(map, true);
}

// ---- saving ----

void ZOVCustomer_addController::save(Object*) {
  view()->endEditing(true);
  // One save at a time, and none after the customer is stored: a second tap would store
  // a second customer.
  if (saving_ || saved_) return;
  const std::string name = nameField_->text();
  // An empty name shows kEmptyName and sends nothing.
  if (name.empty()) {
    requestFailed(kEmptyName);
    return;
  }
  draft_.name = name;
  // Each delete is named once, however often the save is tried.
  json contacts = messArray_;
  for (const auto& entry : deleteArray_) contacts.push_back(entry);
  draft_.customerContactEntityList = contacts;
  // Without a picked place, draft_ keeps the record's location, or a new ZOVCustomer's defaults.
  if (companyResult_) {
    draft_.latitude = companyResult_->coordinate.latitude;
    draft_.longitude = companyResult_->coordinate.longitude;
    draft_.address = companyResult_->address;
  }
  // A remark that only shows the record (show mode) is not a new remark.
  if (remarkView_->isEditable() && !remarkView_->text().empty()) draft_.introduction = remarkView_->text();
  // Set before the call so that a tap during the request returns early; each answer below clears
  // it.
  saving_ = true;
  customerClient()->createCustomer(draft_);
}

void ZOVCustomer_addController::finishCreateCustomer(const std::string& text) {
  saving_ = false;
  // saved_ is never cleared, so the form cannot save again before it closes.
  saved_ = true;
  if (customer_) {
    // What the server stored, as the opener shows it; the change marks were only for
    // this save, and new contacts get their ids when the customer is fetched again.
    customer_->name = draft_.name;
    customer_->latitude = draft_.latitude;
    customer_->longitude = draft_.longitude;
    customer_->address = draft_.address;
    customer_->introduction = draft_.introduction;
    json contacts = json::array();
    // Works on copies, so messArray_ keeps its marks; delete entries are left out because only
    // draft_ held them.
    for (auto contact : messArray_) {
      if (contact.is_object()) contact.erase("operate");
      contacts.push_back(std::move(contact));
    }
    customer_->customerContactEntityList = contacts;
  }
  showConfirmPrompt(text);
  // Bound to the form's weak pointer; the opener is asked to reload just before the form leaves.
  MainLoop::main().after(kBackDelay, weak_from_this(), [this] {
    if (auto opener = delegate_.lock()) opener->setIsNeedDisplay(true);
    back();
  });
}

void ZOVCustomer_addController::requestFailed(const std::string& text, std::int32_t errorCode) {
  // Every failure answer clears saving_ so that save can be tapped again.
  saving_ = false;
  BaseViewController::requestFailed(text, errorCode);
}

void ZOVCustomer_addController::requestFailed(const std::string& text) {
  saving_ = false;
  BaseViewController::requestFailed(text);
}

void ZOVCustomer_addController::finishGetNSString(const std::string& text) {
  // This answer path also ends the save.
  saving_ = false;
  BaseViewController::finishGetNSString(text);
}

std::shared_ptr<ZOVCustomerManager> ZOVCustomer_addController::customerClient() {
  // Made on first use and again after each drop, with the form as its delegate.
  if (!manager_) {
    manager_ = std::make_shared<ZOVCustomerManager>();
    manager_->setDelegate(weakAs<ManagerDelegate>());
  }
  return manager_;
}

void ZOVCustomer_addController::dropManager() {
  if (!manager_) return;
  manager_->setDelegate({});
  manager_.reset();
  // Otherwise a dropped request would leave saving_ set and block every later save.
  saving_ = false;
}

// ---- text ----

bool ZOVCustomer_addController::textFieldShouldReturn(TextField& field) {
  field.resignFirstResponder();
  // Return only closes the keyboard; the field's text is read when saving.
  return false;
}

bool ZOVCustomer_addController::textViewShouldChangeTextInRangeReplacementText(TextView& textView, TextRange,
                                                                               const std::string& text) {
  // Return in the remark saves the form.
  if (text == "\n") {
    textView.resignFirstResponder();
    save();
    // Returning false keeps the newline out of the remark.
    return false;
  }
  return true;
}
