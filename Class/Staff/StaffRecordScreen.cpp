/*
 * After a save, stores the screen's staff as the signed-in user's record, when there is one.
 */
#include "Staff/StaffRecordScreen.h"

#include "Core/ESettingManager.h"

void StaffRecordScreen::didSave() {
  if (staff()) ESettingManager::manager()->setUserInforStaff(staff());
}
