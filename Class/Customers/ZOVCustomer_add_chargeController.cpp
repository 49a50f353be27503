/*
 * Edits one contact of the customer form, either new or given through setInfoDic, on a panel of
 * four text-field rows built from kRows plus a note view. fields_ is filled in kRows order, so
 * index i of one matches index i of the other, which viewDidLoad relies on to fill the fields from
 * infoDic_. save checks name and telephone, writes the contact straight into the form's messArray
 * with an id and an "i" or "u" mark, and closes after kBackDelay. The form re-lays its table when
 * it appears again.
 */
#include "Customers/ZOVCustomer_add_chargeController.h"

#include <iterator>

#include "Core/Utility.h"
#include "Customers/ZOVCustomer_addController.h"
#include "Toolkit/ScreenParts.h"
#include "platform/foundation/main_loop.h"
#include "platform/ui/navigation_controller.h"

using namespace platform;
using namespace platform::ui;
using namespace ContactEditorLook;
using nlohmann::json;

namespace {

// The field rows: their titles and the contact keys they edit, in order.
struct ContactRow {
  const char* title;
  const char* key;
  const char* placeholder;
  KeyboardType keyboard;
};
// The order sets the panel's rows from top to bottom and the order Return moves through them.
constexpr ContactRow kRows[] = {
    {"姓名", "name", "请输入姓名", KeyboardType::Default},
    {"电话", "telephone", "请输入电话", KeyboardType::PhonePad},
    {"职位", "position", "请输入职位", KeyboardType::Default},
    {"邮箱", "email", "请输入邮箱", KeyboardType::EmailAddress},
};

}  // namespace

ZOVCustomer_add_chargeController::ZOVCustomer_add_chargeController() { setTitle(kTitle); }

void ZOVCustomer_add_chargeController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const auto self = weak_from_this();
  setleftBtn("ico_44_back", "ico_44_back_over", [this](Object& sender) { back(&sender); }, self);
  setrightBtn("icon_btn_queren_n", "icon_btn_queren_p", [this](Object& sender) { save(&sender); }, self);
  setNavigationTitle(kTitle);
  buildPanel();
  // infoDic_ must be set before the view loads; a null infoDic_ means a new contact with empty
  // fields.
  if (!infoDic_.is_null()) {
    for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i]->setText(contactField(infoDic_, kRows[i].key));
    noteView_->setText(contactField(infoDic_, "note"));
  }
}

void ZOVCustomer_add_chargeController::buildPanel() {
  scroll_ = ScreenParts::addScrollingContent(*view(), kBackground, kContentHeight);

  auto panel = std::make_shared<View>(kPanel);
  panel->setBackgroundColor(kPanelColor);
  scroll_->addSubview(panel);
  const auto font = Font::named("Verdana", kFontSize);
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    // Row i sits i row heights down, and its title, field and separator all shift by top.
    const double top = static_cast<double>(i) * kFieldRowHeight;
    auto title = std::make_shared<Label>(kRowTitle.offsetBy(0, top));
    title->setFont(font);
    title->setTextColor(kTitleColor);
    title->setText(kRows[i].title);
    panel->addSubview(title);
    auto field = std::make_shared<TextField>(kRowField.offsetBy(0, top));
    field->setFont(font);
    field->setTextColor(kTextColor);
    field->setPlaceholder(kRows[i].placeholder);
    field->setKeyboardType(kRows[i].keyboard);
    field->setReturnKeyType(ReturnKeyType::Next);
    field->setDelegate(weakAs<TextFieldDelegate>());
    panel->addSubview(field);
    fields_.push_back(field);
    auto line = std::make_shared<ImageView>(Rect{0, kFirstSeparatorY + top, kPanel.width(), kSeparatorHeight});
    line->setImage(Image::named("tableSpare"));
    line->setContentMode(ContentMode::ScaleToFill);
    panel->addSubview(line);
  }
  noteView_ = std::make_shared<TextView>(kRemark);
  noteView_->setFont(font);
  noteView_->setTextColor(kTextColor);
  noteView_->setPlaceholder(kRemarkPlaceholder);
  noteView_->setReturnKeyType(ReturnKeyType::Done);
  noteView_->setDelegate(weakAs<TextViewDelegate>());
  panel->addSubview(noteView_);
}

std::shared_ptr<View> ZOVCustomer_add_chargeController::saveButton() { return ScreenParts::rightBarButtonView(*this); }

std::string ZOVCustomer_add_chargeController::contactField(const json& contact, const char* key) {
  // A missing key or a non-object gives an empty string, so callers need no checks.
  return contact.is_object() && contact.contains(key) ? Utility::legalString(contact[key]) : std::string();
}

bool ZOVCustomer_add_chargeController::textFieldShouldReturn(TextField& field) {
  // Return moves on through the rows, from the last field into the remark.
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].get() != &field) continue;
    // Each row field passes focus to the next, and the last hands it to the note view; a field not
    // in fields_ just gets false.
    if (i + 1 < fields_.size()) fields_[i + 1]->becomeFirstResponder();
    else noteView_->becomeFirstResponder();
    break;
  }
  return false;
}

bool ZOVCustomer_add_chargeController::textViewShouldChangeTextInRangeReplacementText(TextView& textView, TextRange,
                                                                                      const std::string& text) {
  if (text == "\n") {
    textView.resignFirstResponder();
    // Return closes the note's keyboard without adding a newline; unlike the form's remark, it
    // does not save.
    return false;
  }
  return true;
}

void ZOVCustomer_add_chargeController::save(Object*) {
  view()->endEditing(true);
  const std::string name = nameField()->text(), telephone = telephoneField()->text();
  if (name.empty()) {
    requestFailed(kEmptyName);
    return;
  }
  if (telephone.empty()) {
    requestFailed(kEmptyTelephone);
    return;
  }
  auto form = delegate_.lock();
  // With the form gone, nothing is written and the editor stays open.
  if (!form) return;
  json contact = {{"name", name},
                  {"telephone", telephone},
                  {"position", positionField()->text()},
                  {"email", emailField()->text()},
                  {"note", noteView_->text()}};
  auto& list = form->messArray();
  if (!infoDic_.is_null()) {
    // A contact not yet on the server is still a new one however often it is edited.
    const json id = infoDic_.is_object() && infoDic_.contains("id") && !infoDic_["id"].is_null() ? infoDic_["id"] : json("");
    contact["id"] = id;
    contact["operate"] = id == json("") ? "i" : "u";
    // Matches by whole-value equality with infoDic_: the first equal entry is replaced, and if
    // none is equal the list is unchanged.
    for (auto& element : list) {
      if (element != infoDic_) continue;
      element = contact;
      break;
    }
  } else {
    contact["id"] = "";
    contact["operate"] = "i";
    list.push_back(contact);
  }
  // A second tap before the editor closes changes this contact instead of adding another.
  infoDic_ = contact;
  form->setIsNeedDisplay(true);
  // The editor closes after the delay, bound to its own weak pointer.
  MainLoop::main().after(kBackDelay, weak_from_this(), [this] { back(); });
}
