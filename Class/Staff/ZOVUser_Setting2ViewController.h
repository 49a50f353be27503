#pragma once
// The personal settings of a boss or a manager.
#include "Staff/StaffRecordScreen.h"

class ZOVUser_Setting2ViewController : public StaffRecordScreen {};
