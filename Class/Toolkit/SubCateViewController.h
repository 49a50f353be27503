#pragma once
// A grid of people (avatar and name, four to a row) that detail screens put inside their
// own view: set the people, then add the controller's view.
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/ui/view_controller.h"

class PhotoView;

class SubCateViewController : public platform::ui::ViewController {
 public:
  // Person dictionaries with "userId", "avatar" and "realname".
  const nlohmann::json& subCates() const { return subCates_; }
  void setSubCates(const nlohmann::json& people) { subCates_ = people; }
  // The screen showing the grid; kept for it, not used by the grid.
  std::shared_ptr<platform::ui::ViewController> cateVC() const { return cateVC_.lock(); }
  void setCateVC(std::weak_ptr<platform::ui::ViewController> screen) { cateVC_ = std::move(screen); }

  void loadView() override;
  void viewDidLoad() override;

  // The avatar views, in the people's order.
  const std::vector<std::shared_ptr<PhotoView>>& avatars() const { return avatars_; }

 private:
  nlohmann::json subCates_ = nlohmann::json::array();
  std::weak_ptr<platform::ui::ViewController> cateVC_;
  std::vector<std::shared_ptr<PhotoView>> avatars_;
};
