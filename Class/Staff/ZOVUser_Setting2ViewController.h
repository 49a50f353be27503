#pragma once
// The personal settings of a boss or a manager: the role stays the one the record holds.
#include <string>
#include <vector>

#include "Staff/StaffRecordScreen.h"

class ZOVUser_Setting2ViewController : public StaffRecordScreen {
 protected:
  std::vector<std::string> rolesToSend() const override;
};
