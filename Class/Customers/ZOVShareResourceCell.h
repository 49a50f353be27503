#pragma once
// One shared file in the resource list: its kind's icon, title, time, size line (with
// whether it is in the cache) and uploader, and a progress bar while it downloads. The
// whole row slides to uncover the "详情" and "删除" buttons of those allowed them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Customers/ZOVShareResource.h"
#include "Toolkit/HBSwipeableCell.h"
#include "Toolkit/Palette.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_view.h"

// The sizes, colours and texts of the resource list and its rows, in points.
namespace ShareResourceListLook {
constexpr double kRowHeight = 50;
constexpr platform::Color kSeparator = Palette::kListSeparator;
// The "暂无记录" strip inside the table, under the first two rows' place.
constexpr platform::Rect kEmptyNotice{0, 123, 320, 20};
// The footer below the last row: tall enough that a long pull never shows past it.
constexpr double kFooterHeight = 650;
// The pull-down drop.
constexpr platform::Color kDropBody = platform::Color::black();
constexpr platform::Color kDropSkin = platform::Color::white();
constexpr double kDropLineWidth = 1;
constexpr double kDropShadowBlur = 4;
constexpr platform::Color kDropShadow = platform::Color::black();
// A row: the icon at the left, title and time on the first line, size and uploader on
// the second; the bar runs just under the size line's text (through it, it would read as
// crossed out).
constexpr const char* kRowBackground = "background.png";
constexpr platform::Rect kIcon{10, 5, 41, 39};
constexpr platform::Rect kTitle{60, 5, 160, 15};
constexpr platform::Rect kTime{225, 5, 180, 15};
constexpr platform::Rect kSize{60, 31, 180, 15};
constexpr platform::Rect kUploader{235, 31, 180, 15};
constexpr platform::Rect kProgress{60, 46, 119, 2};
// A bar shows at least a tenth, so a download that has only begun is seen to run.
constexpr double kMinimumProgress = 0.1;
// The size line of a file in the cache is black; else it keeps the grey size style.
constexpr platform::Color kDownloadedText = platform::Color::black();
// The buttons behind a row: details on a light grey, delete on red.
constexpr platform::Color kDetailButton = {0.78, 0.78, 0.80, 1};
constexpr platform::Color kDeleteButton = {1.0, 0.231, 0.188, 1};
constexpr const char* kDetailTitle = "详情";
constexpr const char* kDeleteTitle = "删除";
constexpr const char* kUploaderFormat = "上传:";
constexpr const char* kDone = "完成";
constexpr const char* kNotDownloaded = "未下载";
}  // namespace ShareResourceListLook

class ZOVShareResourceCell : public HBSwipeableCell {
 public:
  static constexpr const char* kReuseIdentifier = "ZOVShareResourceCell";
  // The download action the list sets: called with the cell.
  using Action = std::function<void(ZOVShareResourceCell& cell)>;

  ZOVShareResourceCell(platform::ui::TableViewCellStyle style, std::string reuseIdentifier);

  // Shows the resource (the index is the list's and changes nothing).
  void setAddress(const std::shared_ptr<ZOVShareResource>& resource, int cellIndex);
  // The size line: "<size>/完成" in black when the file is in the cache, else "<size>/未下载".
  void updateSizeLine();
  // Shows a download's share (at least a tenth), or hides the bar once it is all there.
  void showProgress(std::int64_t received, std::int64_t total);
  void hideProgress();
  // Runs the download action on this cell.
  void operateClick();

  const std::shared_ptr<ZOVShareResource>& shareResource() const { return shareResource_; }
  const Action& DowningCellOperateClick() const { return downingCellOperateClick_; }
  void setDowningCellOperateClick(Action action) { downingCellOperateClick_ = std::move(action); }

  const std::shared_ptr<platform::ui::ImageView>& iconView() const { return icon_; }
  const std::string& iconName() const { return iconName_; }
  const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<platform::ui::Label>& sizelab() const { return sizelab_; }
  const std::shared_ptr<platform::ui::Label>& uploaderLabel() const { return uploaderLabel_; }
  const std::shared_ptr<platform::ui::ProgressView>& progressView() const { return progressView_; }

 private:
  void build();

  std::shared_ptr<ZOVShareResource> shareResource_;
  Action downingCellOperateClick_;
  std::string iconName_;
  std::shared_ptr<platform::ui::ImageView> background_, icon_;
  std::shared_ptr<platform::ui::Label> titleLabel_, timeLabel_, sizelab_, uploaderLabel_;
  std::shared_ptr<platform::ui::ProgressView> progressView_;
};
