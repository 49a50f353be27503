#pragma once
// The personal settings of everybody else.
#include "Staff/StaffRecordScreen.h"

class ZOVUser_SettingViewController : public StaffRecordScreen {};
