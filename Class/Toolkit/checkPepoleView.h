#pragma once
// A grid of image buttons with names (four to a row); a button's tap goes to the screen
// set as `cateVC`, with the button (its tag is the entry's index).
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/foundation/construction_key.h"
#include "platform/ui/view.h"

namespace platform::ui {
class Button;
}

// The screen that hears the grid's buttons.
class checkPepoleViewTarget {
 public:
  virtual ~checkPepoleViewTarget() = default;
  virtual void subCateBtnAction(platform::ui::Button& sender) {}
};

class checkPepoleView : public platform::ui::View {
 public:
  checkPepoleView(platform::ConstructionKey<checkPepoleView>, const platform::Rect& frame);
  static std::shared_ptr<checkPepoleView> initWithFrame(const platform::Rect& frame);

  // Entries with "imageName" (a package image, ".png" added) and "name".
  const nlohmann::json& subCates() const { return subCates_; }
  void setSubCates(const nlohmann::json& entries) { subCates_ = entries; }
  std::shared_ptr<checkPepoleViewTarget> cateVC() const { return cateVC_.lock(); }
  void setCateVC(std::weak_ptr<checkPepoleViewTarget> screen) { cateVC_ = std::move(screen); }

  // The buttons, in the entries' order (empty until the grid is built).
  const std::vector<std::shared_ptr<platform::ui::Button>>& buttons() const { return buttons_; }

 protected:
  void didMoveToSuperview() override;

 private:
  void build();

  nlohmann::json subCates_ = nlohmann::json::array();
  std::weak_ptr<checkPepoleViewTarget> cateVC_;
  std::vector<std::shared_ptr<platform::ui::Button>> buttons_;
  bool built_ = false;
};
