// The in-app file preview: which viewer a file gets, and the preview screen over a screen.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPdfWriter>

#include <string>

#include "platform/graphics/painter.h"
#include "platform/services/file_preview.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "support/files.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;
using platform::services::FilePreviewController;
using platform::services::PreviewKind;

namespace {

// A two-page A4 PDF: a black block (72, 72, 144, 72 points) and a heading on page 1.
std::string writePreviewPdf(const std::string& folder) {
  const std::string path = folder + "/report.pdf";
  QPdfWriter writer(QString::fromStdString(path));
  writer.setResolution(72);
  QPainter p(&writer);
  p.fillRect(QRectF(72, 72, 144, 72), Qt::black);
  QFont font("Noto Sans CJK SC");
  font.setPixelSize(24);
  p.setFont(font);
  p.drawText(QPointF(72, 200), QString::fromUtf8("第一季度销售报告"));
  p.setFont(QFont("DejaVu Sans", 12));
  for (int i = 0; i < 20; ++i)
    p.drawText(QPointF(72, 240 + 20 * i), QString::fromUtf8("Line %1 of the shared file, for the preview.").arg(i + 1));
  writer.newPage();
  p.drawText(QPointF(72, 100), QString::fromUtf8("Page 2"));
  p.end();
  return path;
}

std::string writePreviewPicture(const std::string& folder) {
  const std::string path = folder + "/photo.png";
  Image::drawn({40, 30}, 1, true, [](Painter& p) { p.fillRect({0, 0, 40, 30}, Color::rgb255(200, 30, 30)); })
      .writePng(path);
  return path;
}

std::string writePreviewFile(const std::string& folder, const std::string& name, const std::string& bytes) {
  fstest::writeFile(folder + "/" + name, bytes);
  return folder + "/" + name;
}

}  // namespace

TEST(FilePreview, EachFileGetsTheViewerItsContentsAllowAndNothingElse) {
  fstest::Harness h;
  const std::string dir = h.sandbox();
  struct Case {
    std::string path;
    PreviewKind kind;
    std::string text;  // for text
  };
  const Case cases[] = {
      {writePreviewPdf(dir), PreviewKind::Pdf, ""},
      {writePreviewPicture(dir), PreviewKind::Picture, ""},
      {writePreviewFile(dir, "latin.txt", "caf\xE9 cr\xE8me"), PreviewKind::Text, "café crème"},
      {writePreviewFile(dir, "utf8.TXT", "\xEF\xBB\xBF客户名单\n第二行"), PreviewKind::Text, "客户名单\n第二行"},
      {writePreviewFile(dir, "contract.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12)),
       PreviewKind::Unsupported, ""},
      {writePreviewFile(dir, "disguised.txt", std::string("MZ\x90\0\x03\0", 6)), PreviewKind::Unsupported, ""},
      {writePreviewFile(dir, "fake.pdf", "not a pdf at all"), PreviewKind::Unsupported, ""},
      {writePreviewFile(dir, "broken.jpg", "\xFF\xD8 not really"), PreviewKind::Unsupported, ""},
      {writePreviewFile(dir, "install.sh", "#!/bin/sh\necho hi\n"), PreviewKind::Unsupported, ""},
      {dir + "/missing.txt", PreviewKind::Unsupported, ""},
  };
  for (const auto& c : cases) {
    const auto content = services::readPreviewContent(c.path);
    EXPECT_EQ(content.kind, c.kind) << c.path;
    if (c.kind == PreviewKind::Text) EXPECT_EQ(content.text, c.text) << c.path;
    if (c.kind == PreviewKind::Picture) EXPECT_EQ(content.picture.size(), (Size{40, 30}));
    if (c.kind == PreviewKind::Pdf) {
      ASSERT_EQ(content.pages.size(), 2u);
      EXPECT_NEAR(content.pages[0].width, 595, 1);
      EXPECT_NEAR(content.pages[0].height, 842, 1);
    }
  }
}

TEST(FilePreview, APdfShowsItsPagesDrawnOffTheMainThreadAndDoneClosesThePreview) {
  fstest::Harness h;
  auto root = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  h.showRoot(root);
  const std::string pdf = writePreviewPdf(h.sandbox());
  auto preview = FilePreviewController::presentFrom(root, pdf, "第一季度销售报告.pdf");
  ASSERT_TRUE(preview);
  h.advance(1);
  ASSERT_TRUE(h.runUntil([&] { return preview->kind() == PreviewKind::Pdf && preview->pagesDrawn() >= 1; }));
  ASSERT_EQ(preview->pageViews().size(), 2u);
  const auto& page = preview->pageViews()[0];
  const Image drawn = page->image();
  ASSERT_FALSE(drawn.isNull());
  // Drawn at the screen's pixels for the page's width on screen.
  EXPECT_EQ(drawn.pixelWidth(), static_cast<int>(page->frame().width() * 2));
  // The black block stands where the page has it (points scaled to the shown width).
  const double k = drawn.pixelWidth() / 595.0;
  EXPECT_EQ(drawn.pixelAt(static_cast<int>(144 * k), static_cast<int>(108 * k)), Color::black());
  EXPECT_EQ(drawn.pixelAt(static_cast<int>(400 * k), static_cast<int>(100 * k)), Color::white());
  h.window()->layoutIfNeeded();
  EXPECT_FALSE(h.screenshot("file-preview-pdf").empty());

  // The second page is drawn when scrolled to.
  preview->scrollView()->setContentOffset({0, preview->pageViews()[1]->frame().minY()});
  ASSERT_TRUE(h.runUntil([&] { return preview->pagesDrawn() == 2; }));

  auto done = preview->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->title(), "完成");
  done->trigger();
  h.advance(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST(FilePreview, TextAndFilesItCannotShow) {
  fstest::Harness h;
  auto root = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  h.showRoot(root);
  struct Case {
    std::string path, name;
    PreviewKind kind;
  };
  const Case cases[] = {
      {writePreviewFile(h.sandbox(), "a.txt", "caf\xE9"), "菜单.txt", PreviewKind::Text},
      {writePreviewFile(h.sandbox(), "b.doc", std::string("\xD0\xCF\x11\xE0\0\0", 6)), "合同.doc", PreviewKind::Unsupported},
  };
  for (const auto& c : cases) {
    auto preview = FilePreviewController::presentFrom(root, c.path, c.name);
    ASSERT_TRUE(preview);
    h.advance(1);
    ASSERT_TRUE(h.runUntil([&] { return preview->kind() != PreviewKind::Loading; }));
    EXPECT_EQ(preview->kind(), c.kind);
    if (c.kind == PreviewKind::Text) {
      EXPECT_EQ(preview->textLabel()->text(), "café");
    } else {
      EXPECT_TRUE(h.labelWithText(c.name));
      EXPECT_TRUE(h.labelWithText("无法预览此文件"));
    }
    preview->done();
    h.advance(1);
  }
}
