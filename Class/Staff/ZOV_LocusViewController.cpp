/*
 * Points the shared trace screen at the signed-in user: pages come from the manager's history
 * call, and the user id comes from the current account, or 0 when there is none.
 */
#include "Staff/ZOV_LocusViewController.h"

#include "Core/CLAccount.h"
#include "platform/foundation/text.h"

void ZOV_LocusViewController::viewDidLoad() {
  isFristPage = true;
  LocusScreen::viewDidLoad();
}

void ZOV_LocusViewController::askForPage(ZOVChatMessageManager& manager, int page) {
  manager.getChatHistoryForUser(page);
}

std::int32_t ZOV_LocusViewController::cachedUserId() const {
  auto account = CLAccount::curAccount();
  return account ? platform::text::intValue(account->uid()) : 0;
}
