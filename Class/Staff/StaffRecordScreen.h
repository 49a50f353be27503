#pragma once
// One's own staff record ("编辑信息"), opened from the home's "个人设置": the staff form in
// edit mode without the role row, and no opener to refresh. A successful save is also
// stored as the signed-in user's record, so the next opening shows what was saved; a
// refused one leaves the stored record as it was. The two personal screens differ in what
// they send as the role and in how their department sheet and sex row behave.
#include <memory>

#include "Staff/ZOVStaff_AddViewController.h"

class StaffRecordScreen : public ZOVStaff_AddViewController {
 public:
  StaffRecordScreen() { setTitle(kEditTitle); }

 protected:
  bool hasRoleField() const override { return false; }
  void didSave() override;
};
