#pragma once
// A screen that pages through one of the staff client's lists (the staff list, a person's
// sales records): the client and the page it awaits are the paging's PageClient, and the
// client goes when the screen's view disappears (a page still on its way then counts as
// failed, so the list can ask again). Failures are presented by the base screen.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Staff/ZOVStaffManager.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/ListPaging.h"
#include "platform/ui/table_view.h"

template <class Record>
class StaffPagedScreen : public BaseViewController, public StaffManagerDelegate {
 public:
  using Reply = typename PageClient<ZOVStaffManager, Record>::Reply;

  void viewWillDisappear(bool animated) override {
    pages_.drop();
    BaseViewController::viewWillDisappear(animated);
  }

  void finishGetList(const RecordList& list) override { pages_.answerRecords(list); }
  using BaseViewController::requestFailed;
  void requestFailed(const std::string& text) override {
    pages_.fail();
    BaseViewController::requestFailed(text);
  }
  void requestFailed(const std::string& text, std::int32_t errorCode) override {
    pages_.fail();
    BaseViewController::requestFailed(text, errorCode);
  }
  void loginFailed() override {
    hideLoadingView();
    pages_.fail();
    BaseViewController::loginFailed();
  }

  const std::shared_ptr<ZOVStaffManager>& staffManager() const { return pages_.current(); }

 protected:
  // The client to ask for the page that `reply` waits for.
  ZOVStaffManager& waitForPage(Reply reply) {
    return pages_.waitForPage(std::move(reply), weakAs<StaffManagerDelegate>());
  }
  // The paging's hooks: the loading overlay with `loadingText` while a page is asked for;
  // `beforeReload` (if any), then the table reloaded, after each answer.
  ListPaging::Screen pagingHooks(const std::shared_ptr<platform::ui::TableView>& table, const char* loadingText,
                                 std::function<void()> beforeReload = {}) {
    auto self = weak_from_this();
    std::weak_ptr<platform::ui::TableView> list = table;
    ListPaging::Screen hooks;
    hooks.showLoading = [this, self, loadingText] {
      if (!self.expired()) showLoadingViewWithText(loadingText);
    };
    hooks.hideLoading = [this, self] {
      if (!self.expired()) hideLoadingView();
    };
    hooks.reloadTable = [self, list, beforeReload = std::move(beforeReload)] {
      auto t = list.lock();
      if (self.expired() || !t) return;
      if (beforeReload) beforeReload();
      t->reloadData();
    };
    hooks.flashScrollIndicators = [self, list] {
      if (auto t = list.lock(); t && !self.expired()) t->flashScrollIndicators();
    };
    return hooks;
  }

 private:
  PageClient<ZOVStaffManager, Record> pages_;
};
