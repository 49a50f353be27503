/*
 * Titles a staff trace by its day and asks the message client for pages of that staff member's
 * trace on that day, with the signed-in account standing in for cached data.
 */
#include "Reports/ZOVWorkReport_LocusViewController.h"

#include "Core/CLAccount.h"
#include "Core/Utility.h"
#include "platform/foundation/text.h"

std::string ZOVWorkReport_LocusViewController::titleForDate(std::int64_t date) {
  // A date below 1 means no day, so the title is the plain kTitle.
  if (date < 1) return kTitle;
  return Utility::literalStringTI(static_cast<double>(date)) + kTitle;
}

void ZOVWorkReport_LocusViewController::viewDidLoad() {
  setTitle(titleForDate(date_));
  LocusScreen::viewDidLoad();
}

void ZOVWorkReport_LocusViewController::askForPage(ZOVChatMessageManager& manager, int page) {
  manager.getChatHistoryForUser(staffId_, page, LocusScreenLook::kPageSize, static_cast<std::int32_t>(date_));
}

std::int32_t ZOVWorkReport_LocusViewController::cachedUserId() const {
  // A staff id of 0 or less falls back to the signed-in account's id, or to 0 when there is no
  // account.
  if (staffId_ > 0) return staffId_;
  auto account = CLAccount::curAccount();
  return account ? platform::text::intValue(account->uid()) : 0;
}
