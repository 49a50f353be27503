#pragma once
// What the picker's two screens share: a plain table as the view, the picker held weakly
// (the picker's stack holds the screen), and the library's change notification observed
// from the loading of the view until the screen goes.
#include <memory>

#include "Toolkit/KZImagePickerController.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

class KZIPCTableScreen : public platform::ui::ViewController,
                         public platform::ui::TableViewDataSource,
                         public platform::ui::TableViewDelegate {
 public:
  ~KZIPCTableScreen() override;

  std::shared_ptr<KZImagePickerController> imagePickerController() const { return imagePickerController_.lock(); }
  std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_; }

  void registerForNotifications();
  void unregisterFromNotifications();
  // What a change of the library does to the screen.
  virtual void didChangeLibrary() = 0;

  void loadView() override;

 protected:
  std::weak_ptr<KZImagePickerController> imagePickerController_;
  std::shared_ptr<platform::ui::TableView> tableView_;
};
