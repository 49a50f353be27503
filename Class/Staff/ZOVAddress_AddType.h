#pragma once
// The same chooser for the address book ("添加通讯录"): it goes back 1 s after an import's
// contacts have been handed over, whatever their answers; refusals that arrive while it is
// still shown are prompted, successes show nothing. No screen opens it yet.
#include <string>
#include <vector>

#include "Staff/ZOVStaff_AddType.h"

class ZOVAddress_AddType : public ZOVStaff_AddType {
 public:
  static constexpr const char* kTitle = "添加通讯录";

  ZOVAddress_AddType();

  void finishAddStaff(const std::string& text) override {}

 protected:
  void handOver(std::vector<ZOVStaff> records) override;
  void answered(bool added) override {}
};
