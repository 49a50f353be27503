/*
 * Shows a shared resource's cached file full-screen: viewDidLoad finds the file by the resource's
 * cache name and hands its path and title to a FilePreviewController, whose view then covers the
 * screen. setCurShareResource must come before the view loads; without a resource or a cache name,
 * requestFailed reports kNoResource and nothing is shown. readFile stands apart, turning a file's
 * bytes into UTF-8 text.
 */
#include "Customers/ZOVShareResource_contentViewController.h"

#include <fstream>
#include <iterator>

#include "Core/LocalFileManager.h"

using namespace platform;
using namespace platform::ui;
namespace Look = ShareResourceContentLook;

ZOVShareResource_contentViewController::ZOVShareResource_contentViewController() { setTitle(kTitle); }

void ZOVShareResource_contentViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto self = weak_from_this();
  setleftBtn(Look::kBackImage, Look::kBackImageOver, [this](Object& sender) { back(&sender); }, self);
  setNavigationTitle(kTitle);
  // A missing resource and a resource without a cache name both end as nullopt.
  const auto name = curShareResource_ ? curShareResource_->cacheFileName() : std::nullopt;
  if (!name) {
    requestFailed(kNoResource);
    return;
  }
  previewController_ = std::make_shared<services::FilePreviewController>(
      LocalFileManager::manager()->pathForShareresource(*name), curShareResource_->title);
  auto content = previewController_->view();
  content->setFrame({0, 0, view()->bounds().width(), view()->bounds().height()});
  content->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  view()->addSubview(content);
}

std::optional<std::string> ZOVShareResource_contentViewController::readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  text.reserve(bytes.size());
  for (const unsigned char c : bytes) {
    // Bytes from 0x80 up become two bytes: 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9; bytes
    // below 0x80 are kept as they are.
    if (c < 0x80) {
      text.push_back(static_cast<char>(c));
    } else {
      text.push_back(static_cast<char>(0xC0 | (c >> 6)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return text;
}
