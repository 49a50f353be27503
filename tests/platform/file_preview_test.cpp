// The in-app file preview: which viewer a file gets, and the preview screen over a screen.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <future>
#include <string>
#include <vector>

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
// height, each the part of the page where it stands; only the tiles near the view have a
// view, and scrolling on lets go of those left behind.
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
  EXPECT_GT(preview->tileCount(), 50u);
  const int maxRows = static_cast<int>(Device::current().screenSize().height * 2);
  auto checkKept = [&] {
    EXPECT_LE(preview->pageTiles().size(), 6u);
    EXPECT_LE(preview->tilesKept(), 6);
    for (const auto& t : preview->pageTiles()) {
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
  auto band = [&]() -> const FilePreviewController::PageTile* {
    for (const auto& t : preview->pageTiles()) {
      const Rect f = t.view->frame().offsetBy(page.x(), page.y());
      if (f.minY() <= bandY && bandY < f.maxY()) return &t;
    }
    return nullptr;
  };
  ASSERT_TRUE(band());
  ASSERT_TRUE(h.runUntil([&] { return !band()->view->image().isNull(); }, 30));
  const Image drawn = band()->view->image();
  const int row = static_cast<int>((bandY - page.minY() - band()->view->frame().minY()) * 2);
  EXPECT_EQ(drawn.pixelAt(drawn.pixelWidth() / 2, row), Color::black());
  // 75 points off the middle of the 60-point band: the page's white.
  EXPECT_EQ(drawn.pixelAt(drawn.pixelWidth() / 2, row >= 150 ? row - 150 : row + 150), Color::white());
  for (const auto& t : preview->pageTiles()) EXPECT_GT(t.index, 0) << "the top of the page is far behind";
  checkKept();
  EXPECT_LE(preview->tileViewsMade(), 16) << "the views of the tiles left behind serve the new ones";
  preview->done();
  h.advance(1);
}

namespace {

// Holds the previews' queue until released (at the latest when it goes, before the
// harness waits for the queues): what is asked for meanwhile waits there, as it does
// behind a drawing that takes its time.
class PreviewQueueHold {
 public:
  PreviewQueueHold() {
    SerialQueue::named("filePreview").async([gate = gate_.get_future().share()] { gate.wait(); });
  }
  ~PreviewQueueHold() { release(); }
  void release() {
    if (released_) return;
    released_ = true;
    gate_.set_value();
  }

 private:
  std::promise<void> gate_;
  bool released_ = false;
};

bool previewQueueIdle() { return SerialQueue::named("filePreview").pending() == 0; }

}  // namespace

// A fast scroll brings hundreds of tiles near the view and takes them away before their
// turn to be drawn comes: only those still near the view where it stops are drawn, the
// tile in view first; and once the preview is closed, nothing it asked for is drawn.
TEST(FilePreview, AFastScrollDrawsOnlyTheTilesNearWhereItStopsAndAClosedPreviewNone) {
  fstest::Harness h;
  auto root = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  h.showRoot(root);
  const std::string path = h.sandbox() + "/rolls.pdf";
  fstest::writePdf(path, {100, 14400}, 4, [](QPainter& p, int) {
    for (int y = 0; y < 14400; y += 400) p.fillRect(QRectF(10, y, 80, 200), Qt::black);
  });
  auto preview = FilePreviewController::presentFrom(root, path, "rolls.pdf");
  ASSERT_TRUE(preview);
  h.advance(1);
  ASSERT_TRUE(h.runUntil([&] { return preview->tilesDrawn() >= 1 && previewQueueIdle(); }, 30));
  h.pump();
  ASSERT_EQ(preview->pageViews().size(), 4u);
  const int ranBefore = preview->tileJobsRun();

  // A screen a frame, from the top to the third page, while the queue is busy.
  auto scroll = preview->scrollView();
  const double screen = scroll->bounds().height();
  const double stop = preview->pageViews()[2]->frame().minY() + 20 * screen;
  int frames = 0;
  {
    PreviewQueueHold busy;
    for (double y = 0; y <= stop; y += screen, ++frames) scroll->setContentOffset({0, y});
    h.pump();
  }
  ASSERT_GT(frames, 150);
  ASSERT_TRUE(h.runUntil(previewQueueIdle, 30));
  h.pump();
  // A screen above the view to two below, in tiles of at most a screen: five or six.
  const auto& near = preview->pageTiles();
  ASSERT_FALSE(near.empty());
  EXPECT_LE(near.size(), 6u);
  EXPECT_LE(preview->tileJobsRun() - ranBefore, 6) << "drawn: only the tiles near where the scroll stopped";
  EXPECT_GE(preview->tileJobsDropped(), 100) << "the tiles passed by were dropped unrun";
  for (const auto& t : near) {
    EXPECT_EQ(t.page, 2u);
    EXPECT_FALSE(t.view->image().isNull()) << "tile " << t.index;
  }
  EXPECT_LE(preview->tileViewsMade(), 16);

  // Closed while its tiles wait: none of them is drawn, and it keeps no pixels.
  const int ranBeforeClose = preview->tileJobsRun();
  {
    PreviewQueueHold busy;
    for (int i = 0; i < 10; ++i) scroll->setContentOffset({0, stop + (i + 1) * screen});
    preview->done();
    h.advance(1);
  }
  ASSERT_TRUE(h.runUntil(previewQueueIdle, 30));
  h.pump();
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(preview->tileJobsRun(), ranBeforeClose);
  EXPECT_EQ(preview->tilesKept(), 0);
  EXPECT_TRUE(preview->pageTiles().empty());
}

// Pages of any box a file may name, down to a sliver of 0.01 by 14,400 points (a file of a
// few kilobytes): each stands at most a hundred screens high, tiles have views only near
// the view, and scrolling through every page keeps the views and pixels to a few screens'.
TEST(FilePreview, PagesOfAnyShapeKeepTheirTilesAndViewsBounded) {
  fstest::Harness h;
  auto root = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  h.showRoot(root);
  std::vector<std::string> boxes = {"0 0 595 842", "0 0 14400 0.01", "0 0 0.01 0.01"};
  for (int i = 0; i < 50; ++i) boxes.push_back("0 0 0.01 14400");
  boxes.push_back("0 0 595 842");
  const std::string path = h.sandbox() + "/slivers.pdf";
  fstest::writePdfWithMediaBoxes(path, boxes);
  auto preview = FilePreviewController::presentFrom(root, path, "slivers.pdf");
  ASSERT_TRUE(preview);
  h.advance(1);
  ASSERT_TRUE(h.runUntil([&] { return preview->tilesDrawn() >= 1 && previewQueueIdle(); }, 30));
  h.pump();
  ASSERT_EQ(preview->pageViews().size(), boxes.size());
  const double screen = Device::current().screenSize().height;
  for (const auto& page : preview->pageViews()) EXPECT_LE(page->frame().height(), 100 * screen);
  EXPECT_LE(preview->tileCount(), boxes.size() * 101);
  // The first page, filled black, drawn where it stands.
  const auto& first = preview->pageTiles().front();
  ASSERT_EQ(first.page, 0u);
  const Image a4 = first.view->image();
  ASSERT_FALSE(a4.isNull());
  EXPECT_EQ(a4.pixelAt(a4.pixelWidth() / 2, a4.pixelHeight() / 2), Color::black());

  // Through every page, four screens a frame, the queue running meanwhile.
  auto scroll = preview->scrollView();
  const double step = 4 * scroll->bounds().height();
  const double end = scroll->contentSize().height - scroll->bounds().height();
  std::size_t mostTiles = 0;
  for (double y = 0; y <= end; y += step) {
    scroll->setContentOffset({0, y});
    h.pump();
    mostTiles = std::max(mostTiles, preview->pageTiles().size());
    EXPECT_LE(preview->tilesKept(), 8);
  }
  EXPECT_LE(mostTiles, 8u);
  EXPECT_LE(preview->tileViewsMade(), 16);
  // At the end, the last page is drawn.
  scroll->setContentOffset({0, end});
  ASSERT_TRUE(h.runUntil(previewQueueIdle, 60));
  h.pump();
  const auto& last = preview->pageTiles().back();
  EXPECT_EQ(last.page, boxes.size() - 1);
  EXPECT_FALSE(last.view->image().isNull());
  h.window()->layoutIfNeeded();
  EXPECT_FALSE(h.screenshot("file-preview-pdf-slivers").empty());
  preview->done();
  h.advance(1);
}
