// The in-app file preview: which viewer a file gets, and the preview screen over a screen.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

#include <string>

#include "platform/foundation/serial_queue.h"
#include "platform/graphics/painter.h"
#include "platform/qt/qt_graphics.h"
#include "platform/ui/device.h"
#include "platform/services/file_preview.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "support/files.h"
#include "support/harness.h"
#include "support/pdf_files.h"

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
  ASSERT_TRUE(h.runUntil([&] { return preview->kind() == PreviewKind::Pdf && preview->tilesDrawn() >= 1; }));
  ASSERT_EQ(preview->pageViews().size(), 2u);
  ASSERT_EQ(preview->pageTiles().size(), 2u) << "a page no taller than the screen is one tile";
  const auto& page = preview->pageViews()[0];
  const Image drawn = preview->pageTiles()[0].view->image();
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
  ASSERT_TRUE(h.runUntil([&] { return preview->tilesDrawn() == 2; }));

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
      ASSERT_TRUE(h.runUntil([&] { return !preview->textLabels().empty(); }));
      ASSERT_EQ(preview->textLabels().size(), 1u);
      EXPECT_EQ(preview->textLabels()[0]->text(), "café");
    } else {
      EXPECT_TRUE(h.labelWithText(c.name));
      EXPECT_TRUE(h.labelWithText("无法预览此文件"));
    }
    preview->done();
    h.advance(1);
  }
}

// A text of megabytes: its beginning shows as soon as the first piece is measured off the
// main thread, and the main thread lays out only the pieces near the view, wherever it is.
TEST(FilePreview, AHugeTextShowsItsBeginningAndLaysOutOnlyWhatIsNearTheView) {
  fstest::Harness h;
  auto root = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  h.showRoot(root);
  std::string text;
  for (int i = 0; text.size() < (4u << 20); ++i)
    text += "第" + std::to_string(i) + "行 visit notes for the customer, 今天上午拜访了客户" +
            (i % 7 == 0 ? "\n\n" : i % 3 == 0 ? "\n" : " ");
  const std::string path = writePreviewFile(h.sandbox(), "notes.txt", text);
  const std::size_t before = qt::layoutWorkOnThisThread();
  auto preview = FilePreviewController::presentFrom(root, path, "notes.txt");
  ASSERT_TRUE(preview);
  ASSERT_TRUE(h.runUntil([&] { return !preview->textLabels().empty(); }, 30));
  h.window()->layoutIfNeeded();
  EXPECT_FALSE(h.screenshot("file-preview-long-text").empty());
  EXPECT_EQ(preview->textBytes(), text.size());
  EXPECT_EQ(text.rfind(preview->textLabels()[0]->text(), 0), 0u) << "the beginning shows";
  EXPECT_LT(qt::layoutWorkOnThisThread() - before, 60000u) << "what is near the view, not 4 MB";

  // Further down, once measured that far: the pieces there, in the order of the text, and
  // none far above.
  ASSERT_TRUE(h.runUntil([&] { return preview->textBytesPlaced() >= (256u << 10); }, 60));
  const double bottom = preview->scrollView()->contentSize().height;
  preview->scrollView()->setContentOffset({0, bottom / 2});
  h.window()->layoutIfNeeded();
  EXPECT_FALSE(h.screenshot("file-preview-long-text-further").empty());
  const auto labels = preview->textLabels();
  ASSERT_FALSE(labels.empty());
  EXPECT_LE(labels.size(), 8u);
  std::size_t at = 0;
  for (const auto& label : labels) {
    EXPECT_GT(label->frame().maxY(), bottom / 2 - 600);
    EXPECT_LT(label->frame().minY(), bottom / 2 + 1800);
    const std::size_t found = text.find(label->text(), at);
    ASSERT_NE(found, std::string::npos);
    at = found + label->text().size();
  }
  EXPECT_LT(qt::layoutWorkOnThisThread() - before, 120000u);
  preview->done();
  h.advance(1);
}

// A page far taller than the screen is drawn in tiles of the screen's width and at most its
// height, each the part of the page where it stands; scrolling on lets go of the tiles left
// behind.
TEST(FilePreview, ATallPdfPageIsDrawnInTilesAndOnlyThoseNearTheViewAreKept) {
  fstest::Harness h;
  auto root = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  h.showRoot(root);
  const std::string path = h.sandbox() + "/strip.pdf";
  // A black band across the page, 7,200 points down.
  fstest::writeOnePagePdf(path, {100, 14400}, [](QPainter& p) { p.fillRect(QRectF(0, 7200, 100, 20), Qt::black); });
  auto preview = FilePreviewController::presentFrom(root, path, "strip.pdf");
  ASSERT_TRUE(preview);
  h.advance(1);
  ASSERT_TRUE(h.runUntil([&] { return preview->tilesDrawn() >= 1; }, 30));
  const auto& tiles = preview->pageTiles();
  ASSERT_GT(tiles.size(), 50u);
  const int maxRows = static_cast<int>(Device::current().screenSize().height * 2);
  auto checkKept = [&] {
    EXPECT_LE(preview->tilesKept(), 6);
    for (const auto& t : tiles) {
      const Image drawn = t.view->image();
      if (drawn.isNull()) continue;
      EXPECT_EQ(drawn.pixelWidth(), static_cast<int>(preview->pageViews()[0]->frame().width() * 2));
      EXPECT_LE(drawn.pixelHeight(), maxRows);
    }
  };
  ASSERT_TRUE(h.runUntil([&] { return SerialQueue::named("filePreview").pending() == 0; }, 30));
  h.pump();
  checkKept();

  // To the band in the middle of the page.
  const auto page = preview->pageViews()[0]->frame();
  const double bandY = page.minY() + 7210 * page.height() / 14400;
  preview->scrollView()->setContentOffset({0, bandY - 200});
  const auto band = std::find_if(tiles.begin(), tiles.end(), [&](const auto& t) {
    const Rect f = t.view->frame().offsetBy(page.x(), page.y());
    return f.minY() <= bandY && bandY < f.maxY();
  });
  ASSERT_NE(band, tiles.end());
  ASSERT_TRUE(h.runUntil([&] { return !band->view->image().isNull(); }, 30));
  const Image drawn = band->view->image();
  const int row = static_cast<int>((bandY - page.minY() - band->view->frame().minY()) * 2);
  EXPECT_EQ(drawn.pixelAt(drawn.pixelWidth() / 2, row), Color::black());
  // 75 points off the middle of the 60-point band: the page's white.
  EXPECT_EQ(drawn.pixelAt(drawn.pixelWidth() / 2, row >= 150 ? row - 150 : row + 150), Color::white());
  EXPECT_TRUE(tiles.front().view->image().isNull()) << "the top of the page is far behind";
  checkKept();
  preview->done();
  h.advance(1);
}
