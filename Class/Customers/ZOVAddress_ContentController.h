#pragma once
// A colleague from the address book: telephone, e-mail and department, the name as the
// title, and a call control that asks first and then hands the number to the telephone
// service (which makes no call of anything that is not plainly a number).
#include <memory>
#include <string>

#include "Customers/ZOVAddress.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/Palette.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

// In the screen view's points (it begins under the navigation bar).
namespace AddressContentLook {
constexpr platform::Color kBackground = platform::Color::white();
// Rows 50 high, each closed by a separator line 1 high at its bottom.
constexpr double kRowHeight = 50;
constexpr double kSeparatorHeight = 1;
constexpr const char* kSeparatorImage = "tableSpare";
// A caption at the left, the value beside it; the telephone row keeps room for the call
// control at its right.
constexpr platform::Rect kCaption{15, 0, 60, 50};
constexpr platform::Rect kValue{80, 0, 180, 50};
constexpr double kCaptionFontSize = 15;
constexpr platform::Color kCaptionColor = Palette::kTertiaryText;
// A round green button a thumb finds easily, the handset centred in it.
constexpr platform::Rect kCallControl{266, 7, 36, 36};
constexpr double kCallCornerRadius = 18;
constexpr platform::Color kCallColor = platform::Color::hex(0x4cb050);
constexpr const char* kCallIcon = "telicon";
}  // namespace AddressContentLook

class ZOVAddress_ContentController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "员工详情";
  static constexpr const char* kNoEntry = "参数出错，请重试";
  static constexpr const char* kTelephoneCaption = "电话";
  static constexpr const char* kEmailCaption = "邮箱";
  static constexpr const char* kDepartmentCaption = "部门";
  static constexpr const char* kCallTitle = "确定要拔打%@？";
  static constexpr int kCallAlertTag = 101;

  ZOVAddress_ContentController() { setTitle(kTitle); }

  void setAddress(std::shared_ptr<ZOVAddress> address) { address_ = std::move(address); }
  const std::shared_ptr<ZOVAddress>& address() const { return address_; }

  void viewDidLoad() override;
  // The call control: asks "确定要拔打…？" when there is a number; nothing otherwise.
  void tel(platform::Object* sender = nullptr);
  void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, int buttonIndex) override;

  // ---- What tests read (null until loaded with an entry)
  const std::shared_ptr<platform::ui::Label>& telephoneLabel() const { return telephoneLabel_; }
  const std::shared_ptr<platform::ui::Label>& emailLabel() const { return emailLabel_; }
  const std::shared_ptr<platform::ui::Label>& departmentLabel() const { return departmentLabel_; }
  const std::shared_ptr<platform::ui::Button>& callControl() const { return callControl_; }

 private:
  std::shared_ptr<platform::ui::Label> addRow(int row, const std::string& caption, const std::string& value);

  std::shared_ptr<ZOVAddress> address_;
  std::shared_ptr<platform::ui::Label> telephoneLabel_, emailLabel_, departmentLabel_;
  std::shared_ptr<platform::ui::Button> callControl_;
};
