#pragma once
// The signed-in user's own trace, opened from the home's menu. It takes no swipe-back (the
// timeline's drags are the user's), and it lets its client go whenever another screen
// covers it: a page still on its way is abandoned, the next request makes a new client.
#include <cstdint>

#include "Staff/LocusScreen.h"

class ZOV_LocusViewController : public LocusScreen {
 public:
  ZOV_LocusViewController() = default;

  void viewDidLoad() override;

 protected:
  void askForPage(ZOVChatMessageManager& manager, int page) override;
  std::int32_t cachedUserId() const override;
  bool keepsClientWhileCovered() const override { return false; }
};
