/*
 * Fills in the staff-record screen's hooks: a missing department list is reported through
 * requestFailed, the avatar id is derived from the user id, and the sex shows as text in a label.
 */
#include "Staff/ZOVUser_SettingViewController.h"

#include "platform/foundation/text.h"

using namespace platform;
using namespace platform::ui;

void ZOVUser_SettingViewController::noDepartments() { requestFailed(kNoDepartment); }

std::string ZOVUser_SettingViewController::avatarPictureId() const {
  // For example, user id 42 gives "Staff42".
  return "Staff" + text::formatInt(record().userId());
}

// The word shows the stored sex; the buttons still change it but are not shown chosen.
void ZOVUser_SettingViewController::showSex() {
  // This does nothing until makeSexLabel has created the label.
  if (!sexTF_) return;
  const int sex = record().sex();
  // Codes 2 and 1 have words; any other code shows blank.
  sexTF_->setText(sex == 2 ? "女" : sex == 1 ? "男" : "");
}

std::shared_ptr<Label> ZOVUser_SettingViewController::makeSexLabel() {
  sexTF_ = std::make_shared<Label>(Rect{});
  sexTF_->setBackgroundColor(Color::clear());
  sexTF_->setFont(Font::named("Verdana", StaffFormLook::kFieldFontSize));
  sexTF_->setTextColor(StaffFormLook::kFieldColor);
  return sexTF_;
}
