#pragma once
// A shared file's detail: its header as the list showed it, how many people have opened
// it and their avatars, and the server's sentence about who has not. Asking for the
// detail makes the asker one of its readers on the server.
#include <memory>
#include <string>

#include "Customers/ZOVShareResource.h"
#include "Customers/ZOVShareResourceCell.h"
#include "Customers/ZOVShareResourceManager.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/SubCateViewController.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

// The sizes and pictures of the detail, in points.
namespace ShareResourceDetailLook {
constexpr const char* kBackImage = "ico_44_back";
constexpr const char* kBackImageOver = "ico_44_back_over";
// The header: one picture for every kind of file, then the list row's labels where the
// row has them.
constexpr const char* kIconImage = "doc.png";
constexpr platform::Rect kIcon = ShareResourceListLook::kIcon;
constexpr platform::Rect kTitle = ShareResourceListLook::kTitle;
constexpr platform::Rect kTime = ShareResourceListLook::kTime;
constexpr platform::Rect kSize = ShareResourceListLook::kSize;
constexpr platform::Rect kUploader = ShareResourceListLook::kUploader;
constexpr const char* kSeparatorImage = "tableSpare";
constexpr double kSeparatorY = 50;
// The readers: the count, then their avatars four to a row, 70 a row.
constexpr platform::Rect kReaders{10, 59, 180, 15};
constexpr double kGridX = 10;
constexpr double kGridY = 78;
constexpr double kGridWidth = 310;
constexpr double kGridRowHeight = 70;
constexpr int kGridColumns = 4;
// The sentence about those who have not read it, under the grid, as many lines as it takes.
constexpr double kUncheckedWidth = 300;
constexpr double kUncheckedHeight = 30;
}  // namespace ShareResourceDetailLook

class ZOVShareResource_detailViewController : public BaseViewController, public ShareResourceManagerDelegate {
 public:
  static constexpr const char* kTitle = "资料详情";

  ZOVShareResource_detailViewController();

  const std::shared_ptr<ZOVShareResource>& shareResource() const { return shareResource_; }
  void setShareResource(std::shared_ptr<ZOVShareResource> r) { shareResource_ = std::move(r); }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void finishGetResourceDetail(const std::shared_ptr<ZOVShareResource>& resource) override;

  // "已查阅:%d人" of this many readers.
  static std::string readersText(int count);
  // Rows of the avatar grid for this many people.
  static int gridRows(int count);

  const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::ui::Label>& readersLabel() const { return readersLabel_; }
  const std::shared_ptr<platform::ui::Label>& uncheckLabel() const { return uncheckLabel_; }
  const std::shared_ptr<SubCateViewController>& readersGrid() const { return readersGrid_; }
  const std::shared_ptr<ZOVShareResourceManager>& shareResourceManager() const { return shareResourceManager_; }

 private:
  std::shared_ptr<ZOVShareResource> shareResource_;
  std::shared_ptr<ZOVShareResourceManager> shareResourceManager_;
  std::shared_ptr<platform::ui::Label> titleLabel_, readersLabel_, uncheckLabel_;
  std::shared_ptr<SubCateViewController> readersGrid_;
};
