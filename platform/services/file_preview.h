#pragma once
// The file preview: a modal screen of our own that shows a file the client downloaded,
// in viewers built in here: pictures, text (UTF-8, or Latin-1 when it is not valid UTF-8)
// and PDF (pages drawn off the main thread as they come into view). Any other file shows
// its name and that it cannot be previewed. A previewed file is only ever read: nothing
// here runs it or hands it to another program, whatever its name or contents claim.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

namespace platform::services {

enum class PreviewKind { Loading, Picture, Text, Pdf, Unsupported };

// What the viewers show of a file: its kind by its contents and name, and the picture,
// the text or the PDF's page sizes (points). Reads the file; run it off the main thread.
struct PreviewContent {
  PreviewKind kind = PreviewKind::Unsupported;
  Image picture;
  std::string text;
  std::vector<Size> pages;
};
PreviewContent readPreviewContent(const std::string& path);
// Bytes as text: UTF-8 when they are valid UTF-8 (a leading byte-order mark dropped),
// else each byte as its Latin-1 character.
std::string previewText(const std::string& bytes);

class FilePreviewController : public ui::ViewController, public ui::ScrollViewDelegate {
 public:
  FilePreviewController(std::string path, std::string displayName);
  ~FilePreviewController() override;

  // The preview in a bar of its own (the name as title, a button that closes it),
  // presented over `from`. The preview screen, or null when `from` could not present.
  static std::shared_ptr<FilePreviewController> presentFrom(const std::shared_ptr<ui::ViewController>& from,
                                                            const std::string& path, const std::string& displayName);

  const std::string& path() const { return path_; }
  const std::string& displayName() const { return displayName_; }
  PreviewKind kind() const { return kind_; }

  // What shows, for the kind found (null or empty otherwise).
  const std::shared_ptr<ui::ImageView>& pictureView() const { return pictureView_; }
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<ui::Label>& noticeLabel() const { return noticeLabel_; }
  const std::vector<std::shared_ptr<ui::ImageView>>& pageViews() const { return pageViews_; }
  int pagesDrawn() const { return pagesDrawn_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }

  // Closes the preview.
  void done();

  void viewDidLoad() override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  void show(PreviewContent content);
  void showPicture(const Image& picture);
  void showText(const std::string& text);
  void showPages(const std::vector<Size>& pages);
  void showUnsupported();
  // Asks for the pages in view and the screen below it that are not drawn or asked for.
  void drawPagesInView();

  std::string path_, displayName_;
  PreviewKind kind_ = PreviewKind::Loading;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ImageView> pictureView_;
  std::shared_ptr<ui::Label> textLabel_, noticeLabel_, nameLabel_;
  std::vector<std::shared_ptr<ui::ImageView>> pageViews_;
  std::vector<bool> pageAsked_;
  std::vector<Size> pageSizes_;
  int pagesDrawn_ = 0;
};

}  // namespace platform::services
