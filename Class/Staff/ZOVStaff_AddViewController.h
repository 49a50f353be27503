#pragma once
// The staff form: adds a staff member (add mode) or edits one (name, mobile, department,
// role, position, e-mail, sex, avatar). The staff list opens it to edit a person, the add
// chooser to add one by hand; the own-profile screens are variants of it (StaffRecordScreen).
//
// It edits a copy of the record: the opener's record (a row of the staff list) takes the
// typed values only once the server has stored them, so a refused edit leaves the list as it
// was and the form with what was typed, for another try. One save at a time: the save button
// does nothing from a send until its answer, nor after a success until the form is gone.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Home/QalPhoto.h"
#include "Home/ZOVphotoManager.h"
#include "Model/ZOVStaff.h"
#include "Staff/ZOVStaffManager.h"
#include "Toolkit/BaseActionSheet.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/CustomPicker.h"
#include "Toolkit/Palette.h"
#include "Toolkit/PhotoView.h"
#include "Toolkit/PictureOperator.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"

// The form's sizes and colours, in the content's points (a 320-point wide phone).
namespace StaffFormLook {
constexpr double kContentHeight = 700;
constexpr platform::Color kBackground = Palette::kFormBackground;
// Every row is 40 points high below the first; a separator line ends each row.
constexpr double kFirstRowHeight = 42;
constexpr double kRowHeight = 40;
constexpr double kSeparatorHeight = 1;
constexpr platform::Color kRowColor = platform::Color::white();
// The avatar row: the whole row is the holder a tap opens the picture sheet from; the
// picture at (9, 4), 35 square, and its caption beside it.
constexpr platform::Rect kAvatarHolder{0, 0, 320, 42};
constexpr platform::Rect kAvatar{9, 4, 35, 35};
constexpr platform::Rect kAvatarCaption{56, 0, 240, 42};
// Each further row: the caption at the left, the field after it up to the right margin.
constexpr platform::Rect kRowCaption{12, 0, 70, 40};
constexpr platform::Rect kRowField{90, 5, 218, 30};
constexpr double kCaptionFontSize = 15;
constexpr platform::Color kCaptionColor = Palette::kCaptionText;
constexpr double kFieldFontSize = 15;
constexpr platform::Color kFieldColor = Palette::kText;
// The sex row: two buttons with a round mark and the word, 60 points apart; the label of
// the personal form shows the stored sex after the buttons.
constexpr platform::Rect kMaleButton{90, 5, 56, 30};
constexpr platform::Rect kFemaleButton{156, 5, 56, 30};
constexpr platform::Rect kSexLabel{228, 0, 80, 40};
// The mark (20 square) left of the word.
constexpr platform::EdgeInsets kSexImageInsets{5, 0, 5, 36};
constexpr platform::EdgeInsets kSexTitleInsets{0, 8, 0, 0};
// The bottom sheets of the department and role fields, and their wheel.
constexpr float kSheetHeight = 250;
constexpr platform::Rect kSheetPicker{0, 50, 320, 162};
}  // namespace StaffFormLook

class ZOVStaff_AddViewController : public BaseViewController,
                                   public StaffManagerDelegate,
                                   public PhotoManagerDelegate,
                                   public HsPickerListener,
                                   public HSSheetResponseDelegate,
                                   public platform::ui::TextFieldDelegate {
 public:
  static constexpr const char* kAddTitle = "添加员工";
  static constexpr const char* kEditTitle = "编辑信息";
  static constexpr const char* kEmptyName = "员工姓名不能为空";
  static constexpr const char* kEmptyPhone = "员工电话不能为空";
  static constexpr const char* kCreating = "创建中...";
  static constexpr const char* kEditing = "编辑中...";
  static constexpr const char* kLoadingDepartments = "获取部门中";
  static constexpr const char* kUploading = "上传中..";
  static constexpr const char* kDepartmentSheetTitle = "请选择所在部门";
  static constexpr const char* kRoleSheetTitle = "请选择员工权限";
  static constexpr const char* kNonEmpty = "(.)+";
  // After the success prompt, the opener is told to reload and the form closes this much later.
  static constexpr double kBackDelay = 1.0;
  // The picker kind of the role sheet; any other is the department sheet.
  static constexpr int kRolePicker = CustomPicker::kRole;

  ZOVStaff_AddViewController();
  ~ZOVStaff_AddViewController() override;

  // On: a new person; off: the record given by setStaff.
  bool isReg() const { return isReg_; }
  void setIsReg(bool v) { isReg_ = v; }
  // The record to edit. It takes the form's values once a save has succeeded; in add mode
  // the record made by the first successful save.
  const std::shared_ptr<ZOVStaff>& staff() const { return staff_; }
  void setStaff(const std::shared_ptr<ZOVStaff>& staff) { staff_ = staff; }
  // The opener, told to reload after a save; not kept alive by the form.
  std::shared_ptr<BaseViewController> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BaseViewController> delegate) { delegate_ = std::move(delegate); }

  // ---- State (tests)
  // The copy the form fills and sends.
  const ZOVStaff& draft() const { return draft_; }
  int roles() const { return roles_; }
  std::int64_t departmentId() const { return departmentId_; }
  int sex() const { return sex_; }
  const std::string& avatar() const { return avatar_; }
  const nlohmann::json& departmentList() const { return departmentList_; }
  const nlohmann::json& curDic() const { return curDic_; }
  int curPickerType() const { return curPickerType_; }
  const std::shared_ptr<QalPhoto>& photo() const { return photo_; }
  bool isSaving() const { return saving_; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  // ---- Actions
  void saveAction(platform::Object* sender = nullptr);
  void sexSelect(platform::ui::Control& sender);
  void showChoosePictureMenu(platform::Object* sender = nullptr);
  void clickHideKeyboard(platform::Object* sender = nullptr);

  // ---- Answers
  void finishGetList(const RecordList& list) override;
  void finishAddStaff(const std::string& text) override;
  void finishAddPhotoMessage(const std::optional<std::string>& id) override;
  void imageReady() override;
  // Every failure (refusals and unreadable replies arrive here through the base screen).
  void requestFailed(const std::string& text, std::int32_t errorCode) override;
  using BaseViewController::requestFailed;
  void onSelectResponse(const nlohmann::json& entry, int pickerType) override;
  void onSheetDone() override;
  void onSheetCancle() override;
  bool textFieldShouldBeginEditing(platform::ui::TextField& field) override;
  bool textFieldShouldReturn(platform::ui::TextField& field) override;

  // ---- Parts (tests and screenshots)
  const std::shared_ptr<platform::ui::ScrollView>& contentView() const { return scroll_; }
  const std::shared_ptr<platform::ui::TextField>& nameTF() const { return nameTF_; }
  const std::shared_ptr<platform::ui::TextField>& telTF() const { return telTF_; }
  const std::shared_ptr<platform::ui::TextField>& departmentTF() const { return departmentTF_; }
  // None on the personal forms.
  const std::shared_ptr<platform::ui::TextField>& rolesTF() const { return rolesTF_; }
  const std::shared_ptr<platform::ui::TextField>& positionTF() const { return positionTF_; }
  const std::shared_ptr<platform::ui::TextField>& emailTF() const { return emailTF_; }
  const std::shared_ptr<platform::ui::Button>& sexBtu1() const { return sexBtu1_; }
  const std::shared_ptr<platform::ui::Button>& sexBtu2() const { return sexBtu2_; }
  const std::shared_ptr<platform::ui::Button>& contactView() const { return contactView_; }
  const std::shared_ptr<PhotoView>& avatarView() const { return avatarView_; }
  const std::vector<std::shared_ptr<platform::ui::View>>& separators() const { return separators_; }
  const std::shared_ptr<BaseActionSheet>& sheet() const { return sheet_; }
  const std::shared_ptr<CustomPicker>& picker() const { return picker_; }
  std::shared_ptr<platform::ui::View> saveButton();
  const std::shared_ptr<ZOVStaffManager>& staffManager() const { return staffManager_; }
  const std::shared_ptr<ZOVphotoManager>& photoManager() const { return photoManager_; }
  const std::shared_ptr<PictureOperator>& pictureOperator() const { return picOp_; }

 protected:
  // ---- What the personal forms do their own way.
  // The role row and its sheet.
  virtual bool hasRoleField() const { return true; }
  // The separator lines, 40 points apart from the first row's end.
  virtual int separatorCount() const { return 8; }
  // The roles a save sends.
  virtual std::vector<std::string> rolesToSend() const;
  // The department the department sheet starts on (none matching: the first).
  virtual std::int64_t departmentSheetStart() const { return departmentId_; }
  // The company has no department.
  virtual void noDepartments() {}
  // The picture id under which the record's avatar is cached.
  virtual std::string avatarPictureId() const;
  // Shows the record's sex at opening.
  virtual void showSex();
  // A save succeeded and the record holds the saved values.
  virtual void didSave() {}
  // The sex label of the personal form (none here).
  virtual std::shared_ptr<platform::ui::Label> makeSexLabel() { return nullptr; }

  const ZOVStaff& record() const { return draft_; }

 private:
  void buildRows();
  void addRow(double y, double height, const std::string& caption,
              const std::shared_ptr<platform::ui::View>& content);
  std::shared_ptr<platform::ui::TextField> makeField(const std::string& placeholder);
  void fillFromRecord();
  void showAvatar(const std::shared_ptr<PhotoObj>& picture);
  void openDepartments();
  void openSheet(const char* title, int pickerType);
  bool busy() const { return saving_ || saved_ || uploading_; }
  std::shared_ptr<ZOVStaffManager> staffClient();
  std::shared_ptr<ZOVphotoManager> uploadClient();
  void dropManagers();

  bool isReg_ = false;
  std::shared_ptr<ZOVStaff> staff_;
  std::weak_ptr<BaseViewController> delegate_;
  ZOVStaff draft_;
  int roles_ = 3;
  std::int64_t departmentId_ = 0;
  int sex_ = 1;
  std::string avatar_;
  nlohmann::json departmentList_ = nlohmann::json::array();
  nlohmann::json curDic_;
  int curPickerType_ = 0;
  std::shared_ptr<QalPhoto> photo_;
  bool saving_ = false;
  bool saved_ = false;
  bool uploading_ = false;
  bool loadingDepartments_ = false;

  std::shared_ptr<ZOVStaffManager> staffManager_;
  std::shared_ptr<ZOVphotoManager> photoManager_;
  std::shared_ptr<PictureOperator> picOp_;
  std::shared_ptr<BaseActionSheet> sheet_;
  std::shared_ptr<CustomPicker> picker_;

  std::shared_ptr<platform::ui::ScrollView> scroll_;
  std::shared_ptr<platform::ui::Control> background_;
  std::shared_ptr<platform::ui::TextField> nameTF_, telTF_, departmentTF_, rolesTF_, positionTF_, emailTF_;
  std::shared_ptr<platform::ui::Button> sexBtu1_, sexBtu2_, contactView_;
  std::shared_ptr<PhotoView> avatarView_;
  std::vector<std::shared_ptr<platform::ui::View>> separators_;
};
