#pragma once
// The contact editor of the customer form: one contact person (name, telephone,
// position, e-mail, remark), new or one of the form's list, written into the form's
// contact list on save. Nothing reaches the server until the form saves the customer.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Toolkit/BaseViewController.h"
#include "Toolkit/Palette.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"

class ZOVCustomer_addController;

// The editor's sizes and colours, in the content's points (a 320-point wide phone).
namespace ContactEditorLook {
constexpr double kContentHeight = 700;
constexpr platform::Color kBackground = Palette::kFormBackground;
// The white panel with four 40-point field rows and the remark under them.
constexpr platform::Rect kPanel{0, 10, 320, 310};
constexpr platform::Color kPanelColor = platform::Color::white();
constexpr double kFieldRowHeight = 40;
// Separators at the bottom of each field row (y 39, 79, 119, 159 in the panel).
constexpr double kSeparatorHeight = 1;
constexpr double kFirstSeparatorY = 39;
// A row: its title at the left, the field after it.
constexpr platform::Rect kRowTitle{12, 0, 56, 39};
constexpr platform::Rect kRowField{72, 9, 236, 22};
constexpr double kFontSize = 15;
constexpr platform::Color kTitleColor = Palette::kCaptionText;
constexpr platform::Color kTextColor = Palette::kText;
// The remark under the fields.
constexpr platform::Rect kRemark{8, 166, 304, 136};
}  // namespace ContactEditorLook

class ZOVCustomer_add_chargeController : public BaseViewController,
                                         public platform::ui::TextFieldDelegate,
                                         public platform::ui::TextViewDelegate {
 public:
  static constexpr const char* kTitle = "添加联系人";
  static constexpr const char* kEmptyName = "姓名不能为空";
  static constexpr const char* kEmptyTelephone = "电话不能为空";
  static constexpr const char* kRemarkPlaceholder = "请输入备注内容";
  static constexpr double kBackDelay = 0.2;

  ZOVCustomer_add_chargeController();

  // The form whose contact list this edits; not kept alive by the editor.
  void setDelegate(std::weak_ptr<ZOVCustomer_addController> delegate) { delegate_ = std::move(delegate); }
  // The contact to edit (an element of the form's list); null for a new contact.
  void setInfoDic(const nlohmann::json& infoDic) { infoDic_ = infoDic; }
  const nlohmann::json& infoDic() const { return infoDic_; }

  void viewDidLoad() override;
  void save(platform::Object* sender = nullptr);

  bool textFieldShouldReturn(platform::ui::TextField& field) override;
  bool textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView& textView, platform::ui::TextRange range,
                                                      const std::string& text) override;

  // Parts (tests and screenshots).
  const std::shared_ptr<platform::ui::TextField>& nameField() const { return fields_[0]; }
  const std::shared_ptr<platform::ui::TextField>& telephoneField() const { return fields_[1]; }
  const std::shared_ptr<platform::ui::TextField>& positionField() const { return fields_[2]; }
  const std::shared_ptr<platform::ui::TextField>& emailField() const { return fields_[3]; }
  const std::shared_ptr<platform::ui::TextView>& noteView() const { return noteView_; }
  std::shared_ptr<platform::ui::View> saveButton();

  // A contact's text under `key` ("" when absent or null; a number as its digits).
  static std::string contactField(const nlohmann::json& contact, const char* key);

 private:
  void buildPanel();

  std::weak_ptr<ZOVCustomer_addController> delegate_;
  nlohmann::json infoDic_;
  std::shared_ptr<platform::ui::ScrollView> scroll_;
  std::vector<std::shared_ptr<platform::ui::TextField>> fields_;
  std::shared_ptr<platform::ui::TextView> noteView_;
};
