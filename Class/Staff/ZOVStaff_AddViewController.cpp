/*
 * Builds a scrolling form for adding a staff member (isReg_) or editing staff_. It has an avatar
 * holder, caption-and-field rows, a role row when hasRoleField allows it, and two sex buttons.
 * fillFromRecord loads draft_ and the fields. The department and role fields never take a
 * keyboard; each opens a picker sheet, and the departments are fetched once through the staff
 * manager and kept. The avatar goes through PictureOperator, then the upload client, whose
 * returned id becomes avatar_. saveAction checks the name and phone, copies every field into
 * draft_ and sends addStaff. Success copies draft_ into staff_ and goes back; the flags saving_,
 * uploading_ and loadingDepartments_ are cleared on any failure and in dropManagers.
 */
#include "Staff/ZOVStaff_AddViewController.h"

#include "Core/Utility.h"
#include "Toolkit/ScreenParts.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/text.h"
#include "platform/graphics/image.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_input.h"

using namespace platform;
using namespace platform::ui;
using namespace StaffFormLook;
using nlohmann::json;

namespace {

std::shared_ptr<Label> makeCaption(const Rect& frame, const std::string& text, double fontSize) {
  auto label = std::make_shared<Label>(frame);
  label->setBackgroundColor(Color::clear());
  label->setFont(Font::named("Verdana", fontSize));
  label->setTextColor(kCaptionColor);
  label->setText(text);
  return label;
}

std::shared_ptr<Button> makeSexButton(const Rect& frame, const std::string& title) {
  auto button = std::make_shared<Button>(frame);
  // The sex is shown only by the selected state: unchecked image when normal, checked when
  // selected.
  button->setImage(Image::named("rediouncheckBox"), ControlState::Normal);
  button->setImage(Image::named("rediocheckBox"), ControlState::Selected);
  button->setTitle(title, ControlState::Normal);
  button->setTitleColor(kFieldColor, ControlState::Normal);
  button->setImageEdgeInsets(kSexImageInsets);
  button->setTitleEdgeInsets(kSexTitleInsets);
  button->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
  return button;
}

// A department entry's "id" as the integer the form keeps (0 when absent or null).
std::int64_t departmentIdOf(const json& entry) { return Utility::legalInt(Utility::valueForKey(entry, "id")); }

}  // namespace

ZOVStaff_AddViewController::ZOVStaff_AddViewController() { setTitle(kAddTitle); }

ZOVStaff_AddViewController::~ZOVStaff_AddViewController() {
  // The screen detaches from every manager, the picker, the picture operator and the sheet before
  // it goes away.
  if (staffManager_) staffManager_->setDelegate({});
  if (photoManager_) photoManager_->setDelegate({});
  if (picOp_) picOp_->setDelegate({});
  if (picker_) picker_->setDataCallBack({});
  if (sheet_) sheet_->setSheetDelegate({});
}

// ---- opening ----

void ZOVStaff_AddViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const auto self = weak_from_this();
  setleftBtn("ico_44_back", "ico_44_back_over", [this](Object& sender) { back(&sender); }, self);
  setrightBtn("icon_btn_queren_n", "icon_btn_queren_p", [this](Object& sender) { saveAction(&sender); }, self);
  // isReg_ is read here rather than in the constructor, because callers set it after constructing
  // the form and before pushing it.
  setTitle(isReg_ ? kAddTitle : kEditTitle);
  setNavigationTitle(title());

  scroll_ = ScreenParts::addScrollingContent(*view(), kBackground, kContentHeight);
  background_ = std::make_shared<Control>(Rect{0, 0, view()->bounds().width(), kContentHeight});
  // A full-size control behind the rows takes taps outside the fields and closes the keyboard.
  background_->addTarget(self, [this](Control& sender) { clickHideKeyboard(&sender); }, ControlEvent::TouchUpInside);
  scroll_->addSubview(background_);
  buildRows();
  fillFromRecord();
}

std::shared_ptr<TextField> ZOVStaff_AddViewController::makeField(const std::string& placeholder) {
  auto field = std::make_shared<TextField>(Rect{0, 0, kRowField.width(), kRowField.height()});
  field->setBackgroundColor(Color::clear());
  field->setFont(Font::named("Verdana", kFieldFontSize));
  field->setTextColor(kFieldColor);
  field->setPlaceholder(placeholder);
  field->setReturnKeyType(ReturnKeyType::Next);
  // Every field returns to this form, which moves the focus in textFieldShouldReturn.
  field->setDelegate(weakAs<TextFieldDelegate>());
  return field;
}

void ZOVStaff_AddViewController::addRow(double y, double height, const std::string& caption,
                                        const std::shared_ptr<View>& content) {
  auto row = std::make_shared<View>(Rect{0, y, view()->bounds().width(), height});
  row->setBackgroundColor(kRowColor);
  row->addSubview(makeCaption(kRowCaption, caption, kCaptionFontSize));
  if (content) {
    // Content always gets the kRowField frame; a null content leaves a row with only its caption.
    content->setFrame(kRowField);
    row->addSubview(content);
  }
  scroll_->addSubview(row);
}

void ZOVStaff_AddViewController::buildRows() {
  const auto self = weak_from_this();
  const double width = view()->bounds().width();

  // The avatar row: the holder takes the tap, the picture and caption only show.
  contactView_ = std::make_shared<Button>(kAvatarHolder);
  contactView_->setBackgroundColor(kRowColor);
  contactView_->addTarget(self, [this](Control& sender) { showChoosePictureMenu(&sender); },
                          ControlEvent::TouchUpInside);
  auto caption = makeCaption(kAvatarCaption, "头像", kCaptionFontSize);
  caption->setUserInteractionEnabled(false);
  contactView_->addSubview(caption);
  avatarView_ = PhotoView::userAvatarView();
  avatarView_->setFrame(kAvatar);
  avatarView_->setImgPlaceHolder("48x48");
  avatarView_->setNeedSpinner(false);
  avatarView_->setUserInteractionEnabled(false);
  // Behind the holder's other views.
  contactView_->insertSubview(avatarView_, 0);
  scroll_->addSubview(contactView_);

  nameTF_ = makeField("请输入姓名");
  telTF_ = makeField("请输入手机号");
  telTF_->setKeyboardType(KeyboardType::PhonePad);
  departmentTF_ = makeField("请选择部门");
  positionTF_ = makeField("请输入职位");
  emailTF_ = makeField("请输入邮箱");
  emailTF_->setKeyboardType(KeyboardType::EmailAddress);
  emailTF_->setReturnKeyType(ReturnKeyType::Done);
  // The role row exists only when hasRoleField is true. Every later use of rolesTF_ checks it for
  // null.
  if (hasRoleField()) rolesTF_ = makeField("请选择权限");

  sexBtu1_ = makeSexButton(kMaleButton, "男");
  sexBtu2_ = makeSexButton(kFemaleButton, "女");
  for (const auto& b : {sexBtu1_, sexBtu2_})
    b->addTarget(self, [this](Control& sender) { sexSelect(sender); }, ControlEvent::TouchUpInside);
  auto sexRow = std::make_shared<View>(Rect{0, 0, kRowField.width(), kRowField.height()});

  struct Row {
    const char* caption;
    std::shared_ptr<View> content;
  };
  // The rows go down in this order: name, phone, department, [role], position, email, then sex.
  // With the role row that is six rows, so the sex row starts at kFirstRowHeight + 6*kRowHeight.
  std::vector<Row> rows = {{"姓名", nameTF_}, {"电话", telTF_}, {"部门", departmentTF_}};
  if (rolesTF_) rows.push_back({"权限", rolesTF_});
  rows.push_back({"职位", positionTF_});
  rows.push_back({"邮箱", emailTF_});
  double y = kFirstRowHeight;
  for (const auto& r : rows) {
    addRow(y, kRowHeight, r.caption, r.content);
    y += kRowHeight;
  }
  addRow(y, kRowHeight, "性别", nullptr);
  // The sex buttons sit in the row at their own places, not in the field's frame.
  auto row = scroll_->subviews().back();
  row->addSubview(sexBtu1_);
  row->addSubview(sexBtu2_);
  if (auto label = makeSexLabel()) {
    label->setFrame(kSexLabel);
    row->addSubview(label);
  }

  for (int i = 0; i < separatorCount(); ++i) {
    // Separator i lies at the top of row i, so every separator lines up with a row edge.
    auto line = std::make_shared<ImageView>(Rect{0, kFirstRowHeight + kRowHeight * i, width, kSeparatorHeight});
    line->setImage(Image::named("tableSpare"));
    line->setContentMode(ContentMode::ScaleToFill);
    scroll_->addSubview(line);
    separators_.push_back(line);
  }
}

// The role goes out as a one-element list; for example, roles_ 2 gives {"2"}.
std::vector<std::string> ZOVStaff_AddViewController::rolesToSend() const { return {text::formatInt(roles_)}; }

std::string ZOVStaff_AddViewController::avatarPictureId() const {
  // staffID 15 gives "Staff15", the same form as the "Staff" + mid id used for a freshly uploaded
  // picture.
  return "Staff" + text::formatInt(draft_.staffID());
}

void ZOVStaff_AddViewController::showSex() {
  sexBtu2_->setSelected(sex_ == 2);
  sexBtu1_->setSelected(sex_ == 1);
}

void ZOVStaff_AddViewController::fillFromRecord() {
  if (isReg_ || !staff_) {
    // A new person: staff, male (neither button shown chosen), everything else empty.
    draft_ = ZOVStaff();
    roles_ = 3;
    sex_ = 1;
    if (rolesTF_) rolesTF_->setText(Utility::getRoleName(roles_));
    return;
  }
  // draft_ is a copy, so editing never touches the opener's record until the server accepts the
  // save.
  draft_ = *staff_;
  avatar_ = draft_.avatar();
  departmentId_ = draft_.depId();
  positionTF_->setText(draft_.position());
  departmentTF_->setText(draft_.departmentName());
  nameTF_->setText(draft_.realname());
  telTF_->setText(draft_.mobile());
  emailTF_->setText(draft_.email());
  sex_ = draft_.sex();
  showSex();
  // With no role id, roles_ is 0 and the role field shows the name for 0.
  roles_ = draft_.roleIds().empty() ? 0 : static_cast<int>(text::intValue(draft_.roleIds().front()));
  if (rolesTF_) rolesTF_->setText(Utility::getRoleName(roles_));
  auto picture = std::make_shared<PhotoObj>();
  picture->setPoid(avatarPictureId());
  picture->setImgURL(draft_.avatar());
  showAvatar(picture);
}

void ZOVStaff_AddViewController::showAvatar(const std::shared_ptr<PhotoObj>& picture) { avatarView_->setPhoto11(picture); }

void ZOVStaff_AddViewController::viewWillDisappear(bool animated) {
  view()->endEditing(true);
  // A picture picker presented over the form is not the form's leaving: its picture still
  // has to arrive here.
  if (!presentedViewController()) dropManagers();
  BaseViewController::viewWillDisappear(animated);
}

std::shared_ptr<View> ZOVStaff_AddViewController::saveButton() { return ScreenParts::rightBarButtonView(*this); }

// ---- department and role ----

bool ZOVStaff_AddViewController::textFieldShouldBeginEditing(TextField& field) {
  if (&field == departmentTF_.get()) {
    // The department field never edits as text; it closes the keyboard and opens the department
    // sheet instead, so it returns false.
    view()->endEditing(true);
    openDepartments();
    return false;
  }
  if (rolesTF_ && &field == rolesTF_.get()) {
    view()->endEditing(true);
    // While the form is busy the role sheet stays shut, but the field still refuses the keyboard.
    if (!busy()) openSheet(kRoleSheetTitle, kRolePicker);
    return false;
  }
  return true;
}

void ZOVStaff_AddViewController::openDepartments() {
  if (busy() || loadingDepartments_) return;
  // Once loaded, the department list is reused; it is only fetched while it is empty.
  if (!departmentList_.empty()) {
    openSheet(kDepartmentSheetTitle, CustomPicker::kCaller);
    return;
  }
  // loadingDepartments_ blocks a second request until an answer or a failure clears it.
  loadingDepartments_ = true;
  showLoadingViewWithText(kLoadingDepartments);
  staffClient()->getDepartmentList();
}

void ZOVStaff_AddViewController::finishGetList(const RecordList& list) {
  loadingDepartments_ = false;
  hideLoadingView();
  json departments = json::array();
  for (const auto& item : list)
    if (auto entry = std::dynamic_pointer_cast<ReplyEntry>(item)) {
      // The picker starts on the entry whose "value" equals its default: the departments
      // carry their id as that value, so the sheet opens on the form's department.
      json row = entry->value;
      if (row.is_object()) row["value"] = text::formatInt(departmentIdOf(row));
      departments.push_back(std::move(row));
    }
  // If no usable department comes back, nothing is cached, so the next tap asks the server again.
  if (departments.empty()) {
    noDepartments();
    return;
  }
  departmentList_ = std::move(departments);
  openSheet(kDepartmentSheetTitle, CustomPicker::kCaller);
}

void ZOVStaff_AddViewController::openSheet(const char* title, int pickerType) {
  // While a sheet is showing, a second one is not opened.
  if (sheet_ && sheet_->isVisible()) return;
  curPickerType_ = pickerType;
  // curDic_ is cleared on opening, so Done changes nothing unless the picker has reported an entry
  // since.
  curDic_ = json();
  sheet_ = BaseActionSheet::initWithHeight(kSheetHeight, title, "取消", "完成");
  sheet_->setSheetDelegate(weakAs<HSSheetResponseDelegate>());
  picker_ = CustomPicker::initWithFrame(kSheetPicker);
  picker_->setDataCallBack(weakAs<HsPickerListener>());
  if (pickerType == kRolePicker) {
    picker_->setDefaultValue(roles_);
    picker_->setpickerType(kRolePicker);
  } else {
    picker_->setDefaultValue(static_cast<int>(departmentSheetStart()));
    picker_->setpickerValue(departmentList_);
  }
  sheet_->addSubview(picker_);
  sheet_->showInView(view());
}

void ZOVStaff_AddViewController::onSelectResponse(const json& entry, int) { curDic_ = entry; }

void ZOVStaff_AddViewController::onSheetDone() {
  if (!curDic_.is_object()) return;
  if (curPickerType_ == kRolePicker) {
    // Role entries give the number from "value" and the shown name from "name"; department entries
    // give "id" and "name".
    roles_ = static_cast<int>(Utility::legalInt(Utility::valueForKey(curDic_, "value")));
    if (rolesTF_) rolesTF_->setText(Utility::legalString(Utility::valueForKey(curDic_, "name")));
  } else {
    departmentId_ = departmentIdOf(curDic_);
    departmentTF_->setText(Utility::legalString(Utility::valueForKey(curDic_, "name")));
  }
}

void ZOVStaff_AddViewController::onSheetCancle() {}

// ---- text, sex, background ----

bool ZOVStaff_AddViewController::textFieldShouldReturn(TextField& field) {
  if (&field == nameTF_.get()) {
    telTF_->becomeFirstResponder();
  } else if (&field == telTF_.get()) {
    // The department field takes no keyboard: its sheet opens (or the departments load).
    textFieldShouldBeginEditing(*departmentTF_);
  } else if (&field == positionTF_.get()) {
    emailTF_->becomeFirstResponder();
  } else if (&field == emailTF_.get()) {
    // Return on the email field saves, as the Save button does, with the same checks.
    saveAction();
  } else {
    field.resignFirstResponder();
  }
  // It always returns false, so no newline or default return handling takes place.
  return false;
}

void ZOVStaff_AddViewController::sexSelect(Control& sender) {
  // Any sender other than the female button counts as male. sex_ uses 1 for male and 2 for female.
  const bool female = &sender == sexBtu2_.get();
  sexBtu2_->setSelected(female);
  sexBtu1_->setSelected(!female);
  sex_ = female ? 2 : 1;
}

void ZOVStaff_AddViewController::clickHideKeyboard(Object*) { view()->endEditing(true); }

// ---- avatar ----

void ZOVStaff_AddViewController::showChoosePictureMenu(Object*) {
  view()->endEditing(true);
  // No new picture is taken while saving, after a save, or while an upload is under way.
  if (saving_ || saved_ || uploading_) return;
  if (!picOp_) {
    picOp_ = PictureOperator::init();
    picOp_->setDelegate(weakAs<PictureOperatorDelegate>());
    // The operator is made once and kept until a picture is ready, with quality 1 and editing on.
    picOp_->setQulity(1);
    picOp_->setNeedEdit(true);
  }
  // A picture whose upload failed keeps its item: the next one is stored under the same id.
  if (!photo_) photo_ = uploadClient()->newPictureMessage();
  picOp_->setPid(photo_->mid);
  picOp_->beginToWork();
}

void ZOVStaff_AddViewController::imageReady() {
  if (!photo_) return;
  showLoadingViewWithText(kUploading);
  if (picOp_) {
    // The operator is dropped before uploading, so the next choice makes a new one.
    picOp_->setDelegate({});
    picOp_.reset();
  }
  // uploading_ holds saves back until the upload answers, since that answer supplies avatar_.
  uploading_ = true;
  uploadClient()->submitPhotoMessage(photo_);
}

void ZOVStaff_AddViewController::finishAddPhotoMessage(const std::optional<std::string>& id) {
  uploading_ = false;
  hideLoadingView();
  if (!photo_) return;
  // A missing id leaves avatar_ empty, so the save sends no avatar.
  avatar_ = id.value_or("");
  auto picture = std::make_shared<PhotoObj>();
  picture->setPoid("Staff" + photo_->mid);
  picture->setImgFileName(photo_->mid);
  picture->setImgURL(avatar_);
  showAvatar(picture);
  // The item is released only here, on success; a failed upload keeps it for the next picture.
  photo_.reset();
}

// ---- saving ----

void ZOVStaff_AddViewController::saveAction(Object*) {
  view()->endEditing(true);
  // One save at a time, none after a success, none while a picture uploads (its answer
  // gives the avatar to send): a second tap would add the person twice.
  if (busy()) return;
  // The name is checked before the phone, and only the first missing one is reported.
  const char* missing = !Utility::verifyString(nameTF_->text(), kNonEmpty)  ? kEmptyName
                        : !Utility::verifyString(telTF_->text(), kNonEmpty) ? kEmptyPhone
                                                                            : nullptr;
  if (missing) {
    std::make_shared<AlertView>(missing, "", std::weak_ptr<AlertViewDelegate>{}, "确定")->show();
    return;
  }
  showLoadingViewWithText(isReg_ ? kCreating : kEditing);
  draft_.setRealname(nameTF_->text());
  draft_.setMobile(telTF_->text());
  draft_.setEmail(emailTF_->text());
  draft_.setPosition(positionTF_->text());
  // The department id, kept as 64-bit, is narrowed to the record's 32-bit field.
  draft_.setDepId(static_cast<std::int32_t>(departmentId_));
  draft_.setSex(sex_);
  draft_.setDepartmentName(departmentTF_->text());
  draft_.setRoleIds(rolesToSend());
  draft_.setAvatar(avatar_);
  saving_ = true;
  // draft_ keeps the edited person's staffID, so the manager changes the record. In add mode the
  // id stays 0, so it adds one.
  staffClient()->addStaff(draft_);
}

void ZOVStaff_AddViewController::finishAddStaff(const std::string& text) {
  saving_ = false;
  // saved_ stays true, which blocks any further save or picture for this form.
  saved_ = true;
  // The server has the values: now the opener's record shows them.
  if (staff_) *staff_ = draft_;
  else staff_ = std::make_shared<ZOVStaff>(draft_);
  // Shown as code 0 without passing through this form's failure path.
  BaseViewController::requestFailed(text, 0);
  didSave();
  // The return waits kBackDelay so the message stays visible. The weak handle guards the raw this
  // in the callback.
  MainLoop::main().after(kBackDelay, weak_from_this(), [this] {
    if (auto opener = delegate_.lock()) opener->setIsNeedDisplay(true);
    back();
  });
}

// Every failure of a save, an upload or the departments: refusals and unreadable replies
// arrive here through the base screen too.
void ZOVStaff_AddViewController::requestFailed(const std::string& text, std::int32_t errorCode) {
  // It cannot tell which request failed, so all three flags are cleared.
  saving_ = uploading_ = loadingDepartments_ = false;
  BaseViewController::requestFailed(text, errorCode);
}

std::shared_ptr<ZOVStaffManager> ZOVStaff_AddViewController::staffClient() {
  // Each client is created on first use and reports to this form.
  if (!staffManager_) {
    staffManager_ = std::make_shared<ZOVStaffManager>();
    staffManager_->setDelegate(weakAs<ManagerDelegate>());
  }
  return staffManager_;
}

std::shared_ptr<ZOVphotoManager> ZOVStaff_AddViewController::uploadClient() {
  if (!photoManager_) {
    photoManager_ = std::make_shared<ZOVphotoManager>();
    photoManager_->setDelegate(weakAs<ManagerDelegate>());
  }
  return photoManager_;
}

void ZOVStaff_AddViewController::dropManagers() {
  // Each manager is detached before release, so answers still under way reach no one, and the
  // flags clear with them.
  for (auto* m : {static_cast<Manager*>(staffManager_.get()), static_cast<Manager*>(photoManager_.get())})
    if (m) m->setDelegate({});
  staffManager_.reset();
  photoManager_.reset();
  saving_ = uploading_ = loadingDepartments_ = false;
}
