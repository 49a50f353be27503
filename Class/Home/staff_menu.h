#pragma once
// A sheet that drops from the top of a view offering the courses recommended for the
// user's position, over a full-screen close button. It slides in with showInView and back
// up with dissmiss.
#include <any>
#include <memory>
#include <vector>

#include "platform/foundation/construction_key.h"
#include "platform/ui/button.h"
#include "platform/ui/view.h"

// Whoever shows the sheet; nothing is asked of it yet.
class AWRecordSheetDelegate {
 public:
  virtual ~AWRecordSheetDelegate() = default;
};

class staff_menu : public platform::ui::View {
 public:
  static constexpr double kRowHeight = 30;
  static constexpr double kSlideSeconds = 0.3;
  static constexpr const char* kCaption = "岗位课程推荐";

  // The black background and the close button; call once it is owned by a shared_ptr.
  static std::shared_ptr<staff_menu> init();
  explicit staff_menu(platform::ConstructionKey<staff_menu>);

  // Lays the sheet out above the top edge, one row per element of `buttons`.
  void show();
  // Puts the close button and the sheet in `view` and slides the sheet down to its top.
  void showInView(const std::shared_ptr<platform::ui::View>& view);
  // Slides the sheet up by its height; then the sheet and the close button go.
  void dissmiss();
  void sheetDidDismissed();
  void buttonAction(platform::ui::Control& sender) {}

  const std::vector<std::any>& buttons() const { return buttons_; }
  void setButtons(std::vector<std::any> b) { buttons_ = std::move(b); }
  const std::shared_ptr<platform::ui::View>& backgroundImageView() const { return backgroundImageView_; }
  void setBackgroundImageView(std::shared_ptr<platform::ui::View> v) { backgroundImageView_ = std::move(v); }
  std::shared_ptr<AWRecordSheetDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AWRecordSheetDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<platform::ui::Button>& closeButton() const { return closeButton_; }
  // The course buttons of the last show.
  const std::vector<std::shared_ptr<platform::ui::Button>>& courseButtons() const { return courseButtons_; }

 private:
  void build();

  std::shared_ptr<platform::ui::View> backgroundImageView_;
  std::vector<std::any> buttons_;
  std::weak_ptr<AWRecordSheetDelegate> delegate_;
  std::shared_ptr<platform::ui::Button> closeButton_;
  std::vector<std::shared_ptr<platform::ui::Button>> courseButtons_;
  std::vector<std::shared_ptr<platform::ui::View>> rowViews_;
  // Declared for the sheet's cancel, cover, orders and share parts; never made.
  std::shared_ptr<platform::ui::Button> cancelButton_, showOrdersButton_;
  std::shared_ptr<platform::ui::View> coverView_;
  std::any shareContent_;
};
