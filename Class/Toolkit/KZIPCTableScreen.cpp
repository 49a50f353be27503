/*
 * Builds each picker screen's table view, wires it to the screen as both data source and delegate,
 * and manages the screen's subscription to the photo library's change notice, which calls
 * didChangeLibrary on the screen while it lives.
 */
#include "Toolkit/KZIPCTableScreen.h"

#include "platform/foundation/notification_center.h"
#include "platform/media/photo_library.h"
#include "platform/ui/device.h"

using namespace platform;
using namespace platform::ui;

KZIPCTableScreen::~KZIPCTableScreen() { unregisterFromNotifications(); }

void KZIPCTableScreen::loadView() {
  tableView_ = std::make_shared<TableView>(Device::current().screenBounds());
  tableView_->setDataSource(weakAs<TableViewDataSource>());
  tableView_->setDelegate(weakAs<TableViewDelegate>());
  setView(tableView_);
}

void KZIPCTableScreen::registerForNotifications() {
  std::weak_ptr<KZIPCTableScreen> weak = std::static_pointer_cast<KZIPCTableScreen>(shared_from_this());
  // Any earlier registration is removed first, so calling this twice still leaves a single
  // observer.
  unregisterFromNotifications();
  NotificationCenter::defaultCenter().addObserver(weak, media::AssetsLibrary::kChangedNotification,
                                                  [weak](const Notification&) {
                                                    // The capture is weak, so a notice that arrives
                                                    // after the screen is gone does nothing.
                                                    if (auto self = weak.lock()) self->didChangeLibrary();
                                                  });
}

void KZIPCTableScreen::unregisterFromNotifications() {
  NotificationCenter::defaultCenter().removeObserver(this, media::AssetsLibrary::kChangedNotification);
}
