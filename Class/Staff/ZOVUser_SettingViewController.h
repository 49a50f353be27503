#pragma once
// The personal settings of everybody else: always saved as staff ("3"); the sex shown as a
// word beside the buttons; the department sheet always starts on the first department, and
// a company without departments is told so.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Staff/StaffRecordScreen.h"

class ZOVUser_SettingViewController : public StaffRecordScreen {
 public:
  static constexpr const char* kNoDepartment = "暂无部门,请到部门设置部门";

  const std::shared_ptr<platform::ui::Label>& sexTF() const { return sexTF_; }

 protected:
  int separatorCount() const override { return 7; }
  std::vector<std::string> rolesToSend() const override { return {"3"}; }
  // No department has id 0: the picker keeps its first entry.
  std::int64_t departmentSheetStart() const override { return 0; }
  void noDepartments() override;
  std::string avatarPictureId() const override;
  void showSex() override;
  std::shared_ptr<platform::ui::Label> makeSexLabel() override;

 private:
  std::shared_ptr<platform::ui::Label> sexTF_;
};
