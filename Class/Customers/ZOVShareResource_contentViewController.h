#pragma once
// A shared file's downloaded content shown inside a screen of its own (the client's own
// viewers: pictures, text, PDF; anything else says it cannot be previewed). No screen
// opens it yet; it is kept ready for one that shows a file without a modal sheet.
#include <memory>
#include <optional>
#include <string>

#include "Customers/ZOVShareResource.h"
#include "Toolkit/BaseViewController.h"
#include "platform/services/file_preview.h"

namespace ShareResourceContentLook {
constexpr const char* kBackImage = "ico_44_back";
constexpr const char* kBackImageOver = "ico_44_back_over";
}  // namespace ShareResourceContentLook

class ZOVShareResource_contentViewController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "附件内容";
  static constexpr const char* kNoResource = "数据出错了";

  ZOVShareResource_contentViewController();

  const std::shared_ptr<ZOVShareResource>& curShareResource() const { return curShareResource_; }
  void setCurShareResource(std::shared_ptr<ZOVShareResource> r) { curShareResource_ = std::move(r); }
  const std::shared_ptr<platform::services::FilePreviewController>& previewController() const {
    return previewController_;
  }

  void viewDidLoad() override;

  // The file's bytes, each as its Latin-1 character; nothing when it cannot be read.
  static std::optional<std::string> readFile(const std::string& path);

 private:
  std::shared_ptr<ZOVShareResource> curShareResource_;
  std::shared_ptr<platform::services::FilePreviewController> previewController_;
};
