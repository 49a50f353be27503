// The shared files end to end on virtual time, opened from the home's menu against the
// stand-in server's demonstration files: downloading with progress into the row that shows
// the file, previews by kind, the swipe's "详情" and "删除", the detail's readers, staff
// without buttons, a picture uploaded from the folder, refresh on return, and each request
// failing every way the server and the network can fail it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Core/LocalFileManager.h"
#include "Customers/ShareResourceDownloads.h"
#include "Customers/ZOVShareResourceCell.h"
#include "Customers/ZOVShareResourceManager.h"
#include "Customers/ZOVShareResourceViewController.h"
#include "Customers/ZOVShareResource_detailViewController.h"
#include "Home/EcouseListView.h"
#include "Toolkit/CustomActionSheetButton.h"
#include "platform/media/image_picker.h"
#include "platform/media/picture_file.h"
#include "platform/qt/qt_graphics.h"
#include "platform/services/file_preview.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "server/pictures.h"
#include "server/server.h"
#include "server/share_resources.h"
#include "server/users.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/home_client.h"
#include "support/server_fixture.h"

namespace fs = std::filesystem;
using namespace platform;
using namespace platform::ui;
using standin::Fault;
using FilesScreen = ZOVShareResourceViewController;
using FilesDetail = ZOVShareResource_detailViewController;

namespace {

constexpr const char* kFilesList = ZOVShareResourceManager::kListPath;
constexpr const char* kFilesDetail = ZOVShareResourceManager::kDetailPath;
constexpr const char* kFilesDelete = ZOVShareResourceManager::kDeletePath;
constexpr const char* kFilesUpload = "API/spot/resource/upload.do";
constexpr const char* kFilesStaff = "13800000003";

class SharedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    pictures = fs::path(h.sandbox()) / "Pictures";
    fs::create_directories(pictures);
    setenv("FIELDSTAFF_PICTURES_DIR", pictures.c_str(), 1);
  }
  void TearDown() override { unsetenv("FIELDSTAFF_PICTURES_DIR"); }

  void signInAs(const std::string& mobile = standin::users::kDemoMobile) {
    client = std::make_unique<fstest::HomeClient>(h, server);
    client->signIn(mobile);
  }
  // The screen opened from the home's "共享资料" entry, its first page answered.
  std::shared_ptr<FilesScreen> open() {
    std::shared_ptr<View> entry;
    for (const auto& b : client->home()->classView()->buttons())
      if (b->tag() == 5) entry = b;
    EXPECT_TRUE(entry) << "the menu offers the shared files";
    if (!entry || !h.tap(entry)) return nullptr;
    h.advance(0.5);
    auto screen = std::dynamic_pointer_cast<FilesScreen>(h.topScreen());
    EXPECT_TRUE(screen);
    if (screen) settle();
    return screen;
  }
  void settle() {
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 60));
    h.advance(0.5);
  }
  // The row showing the file titled `title`.
  std::shared_ptr<ZOVShareResourceCell> row(FilesScreen& s, const std::string& title) {
    auto table = s.resourceView()->tableView();
    table->layoutIfNeeded();
    const auto& rows = s.resourceView()->messArray();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i]->title == title)
        return std::dynamic_pointer_cast<ZOVShareResourceCell>(
            table->cellForRowAtIndexPath(IndexPath::forRow(static_cast<int>(i), 0)));
    ADD_FAILURE() << "no row " << title;
    return nullptr;
  }
  // Tap on an undownloaded row: the alert, then "下载", then the file in the cache.
  void download(FilesScreen& s, const std::string& title) {
    auto cell = row(s, title);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(h.tap(cell));
    auto alert = h.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "请先下载该文件");
    EXPECT_EQ(h.alertButtonTitles(), (std::vector<std::string>{"取消", "下载"}));
    ASSERT_TRUE(h.tapAlertButton("下载"));
    h.advance(0.5);
    auto resource = cell->shareResource();
    EXPECT_TRUE(h.runUntil([&] { return resource->isDownloaded(); }, 60));
    h.pump();
  }
  // Swipes the row open to the left.
  void swipeOpen(ZOVShareResourceCell& cell) {
    auto layer = cell.cellScrollView();
    ASSERT_TRUE(h.pan(std::static_pointer_cast<View>(layer), {280, 25}, {60, 25}));
    h.advance(0.5);
  }
  bool overlayLeft() {
    for (const auto& o : h.visibleOverlays())
      if (o->labelText() == "加载信息" || o->labelText() == FilesScreen::kUploading) return true;
    return false;
  }
  // Picks the folder's first picture through the add button's sheet.
  void pickPicture(FilesScreen& s) {
    s.addAction();
    auto sheet = s.pictureOperator()->sheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    for (int i = 0; i < sheet->numberOfButtons(); ++i)
      if (sheet->buttonTitleAtIndex(i) == "选图") {
        ASSERT_TRUE(h.tap(sheet->buttonAtIndex(i)));
      }
    h.advance(1);
    auto picker = std::dynamic_pointer_cast<media::ImagePickerController>(s.presentedViewController());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(h.runUntil([&] { return picker->isLoaded(); }, 30));
    ASSERT_FALSE(picker->entries().empty());
    ASSERT_TRUE(h.tap(picker->entries()[0].cell));
    h.advance(1);
    ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kFilesUpload) >= 1; }, 30));
  }
  std::size_t listed(FilesScreen& s) { return s.resourceView()->messArray().size(); }

  fstest::Harness h;
  fstest::ServerFixture server{true};
  std::unique_ptr<fstest::HomeClient> client;
  fs::path pictures;
};

}  // namespace

// A file must be downloaded before it is previewed; "下载" shows the bar until the file
// is there and the row reads "完成"; each kind opens in its own viewer, a .doc cannot; a
// second download of a cached file is refused with "该文件已存在".
TEST_F(SharedFiles, DownloadShowsProgressThenPreviewsByKind) {
  signInAs();
  auto s = open();
  ASSERT_TRUE(s);
  EXPECT_EQ(listed(*s), 5u) << "the company's files, not the customer's attachment";
  auto big = row(*s, "展厅全景图.png");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->sizelab()->text(), big->shareResource()->getResourceSizeStr() + "/未下载");
  EXPECT_EQ(big->iconName(), "file_type_photo");

  // Lookup through the screen directly: not downloaded yet.
  s->lookContent(big->shareResource());
  EXPECT_EQ(h.promptText(), "请先下载该文件");
  h.advance(2.5);

  // The 3 MB file: the bar shows a share of at least a tenth while it arrives.
  ASSERT_TRUE(h.tap(big));
  ASSERT_TRUE(h.tapAlertButton("下载"));
  ASSERT_TRUE(h.runUntil([&] { return !big->progressView()->isHidden(); }, 30));
  EXPECT_GE(big->progressView()->progress(), ShareResourceListLook::kMinimumProgress);
  // A second start while it is on its way starts nothing.
  big->operateClick();
  EXPECT_EQ(ShareResourceDownloads::shared()->runningCount(), 1u);
  ASSERT_TRUE(h.runUntil([&] { return big->shareResource()->isDownloaded(); }, 60));
  h.pump();
  EXPECT_TRUE(big->progressView()->isHidden());
  EXPECT_EQ(big->sizelab()->text(), big->shareResource()->getResourceSizeStr() + "/完成");
  EXPECT_EQ(server->requestCount("files/demo-share-panorama.png"), 1u);

  big->operateClick();
  EXPECT_EQ(h.promptText(), "该文件已存在");
  h.advance(2.5);

  const struct {
    const char* title;
    services::PreviewKind kind;
  } kinds[] = {
      {"产品手册2026.pdf", services::PreviewKind::Pdf},
      {"展厅照片.png", services::PreviewKind::Picture},
      {"使用说明.txt", services::PreviewKind::Text},
      {"季度销售计划.doc", services::PreviewKind::Unsupported},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.title);
    download(*s, k.title);
    auto cell = row(*s, k.title);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(h.tap(cell));
    h.advance(1);
    auto preview = std::dynamic_pointer_cast<services::FilePreviewController>(h.topScreen());
    ASSERT_TRUE(preview);
    EXPECT_EQ(s->curShareResource(), cell->shareResource());
    ASSERT_TRUE(h.runUntil([&] { return preview->kind() != services::PreviewKind::Loading; }, 30));
    EXPECT_EQ(preview->kind(), k.kind);
    preview->done();
    h.advance(1);
    EXPECT_EQ(h.topScreen(), s);
  }
}

// Progress goes to whichever row shows the file now, and "下载" takes the file the alert
// was opened for even when the rows moved meanwhile.
TEST_F(SharedFiles, DownloadsFollowTheirFileAcrossReloads) {
  signInAs();
  auto s = open();
  ASSERT_TRUE(s);
  auto pdfRow = row(*s, "产品手册2026.pdf");
  ASSERT_TRUE(pdfRow);
  auto pdf = pdfRow->shareResource();
  ASSERT_TRUE(h.tap(pdfRow));
  ASSERT_TRUE(h.visibleAlert());
  // The rows move before the answer: the first row is deleted.
  auto first = std::dynamic_pointer_cast<ZOVShareResourceCell>(
      s->resourceView()->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
  ASSERT_TRUE(first);
  const auto firstTitle = first->shareResource()->title;
  ASSERT_NE(firstTitle, pdf->title);
  s->resourceView()->tableViewCommitEditingStyle(*s->resourceView()->tableView(), TableViewCellEditingStyle::Delete,
                                                 IndexPath::forRow(0, 0));
  h.advance(1);
  ASSERT_TRUE(h.tapAlertButton("下载"));
  const auto name = *pdf->cacheFileName();
  EXPECT_TRUE(ShareResourceDownloads::shared()->isRunning(name));
  EXPECT_EQ(ShareResourceDownloads::shared()->runningCount(), 1u);
  // A reload hands out the rows again: the bar follows the file.
  s->resourceView()->show();
  settle();
  ASSERT_TRUE(h.runUntil([&] { return pdf->isDownloaded(); }, 60));
  h.pump();
  auto again = row(*s, "产品手册2026.pdf");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->sizelab()->text(), pdf->getResourceSizeStr() + "/完成");
  for (const auto& c : s->resourceView()->tableView()->visibleCells())
    if (auto cell = std::dynamic_pointer_cast<ZOVShareResourceCell>(c); cell && cell != again) {
      EXPECT_TRUE(cell->sizelab()->text().ends_with("/未下载")) << cell->shareResource()->title;
    }
}

// A download dropped half-way, then an error page on the next try: the row still reads
// "未下载", and the try after asks only for the rest of the bytes already there.
TEST_F(SharedFiles, AnErrorPageAfterADropKeepsThePartialFileForTheNextTry) {
  signInAs();
  auto s = open();
  ASSERT_TRUE(s);
  standin::Reply missing;
  missing.status = 404;
  missing.contentType = "text/html";
  missing.body = "<html>not found</html>";
  const struct {
    const char* title;
    const char* path;
    Fault errorPage;
  } cases[] = {
      {"展厅全景图.png", "files/demo-share-panorama.png", Fault::answer(missing, "files/demo-share-panorama.png")},
      {"产品手册2026.pdf", "files/demo-share-catalogue.pdf", Fault::serverErrorPage("files/demo-share-catalogue.pdf")},
  };
  auto downloads = ShareResourceDownloads::shared();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    auto cell = row(*s, c.title);
    ASSERT_TRUE(cell);
    auto resource = cell->shareResource();
    const auto partial = LocalFileManager::manager()->tempPathForFile(*resource->cacheFileName());
    auto tryOnce = [&] {
      cell->operateClick();
      EXPECT_TRUE(h.runUntil([&] { return downloads->runningCount() == 0 && fstest::idle(); }, 60));
      h.pump();
      s->resourceView()->tableView()->reloadData();
      cell = row(*s, c.title);
    };
    standin::pictures::dropNext(server.server(), c.path);
    tryOnce();
    ASSERT_TRUE(fs::exists(partial));
    const auto kept = fs::file_size(partial);
    ASSERT_GT(kept, 0u);
    server->addFault(c.errorPage);
    tryOnce();
    EXPECT_FALSE(resource->isDownloaded());
    EXPECT_TRUE(cell->sizelab()->text().ends_with("/未下载"));
    ASSERT_TRUE(fs::exists(partial)) << "the error page is not the file: what came before stays";
    EXPECT_EQ(fs::file_size(partial), kept);

    server->clearRecord();
    tryOnce();
    EXPECT_TRUE(resource->isDownloaded());
    EXPECT_TRUE(cell->sizelab()->text().ends_with("/完成"));
    const auto asked = server->requests(c.path);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].range, "bytes=" + std::to_string(kept) + "-");
    EXPECT_FALSE(asked[0].ifRange.empty());
    EXPECT_EQ(fs::file_size(LocalFileManager::manager()->pathForShareresource(*resource->cacheFileName())),
              standin::pictures::bytesAt(server.server(), c.path).size());
  }
}

// A swipe uncovers "详情" and "删除"; the detail reads the readers and the server's text;
// a delete drops the row at once, and a refused one is back at the next load.
TEST_F(SharedFiles, SwipeOpensDetailAndDeletes) {
  signInAs();
  auto s = open();
  ASSERT_TRUE(s);
  auto cell = row(*s, "产品手册2026.pdf");
  ASSERT_TRUE(cell);
  swipeOpen(*cell);
  EXPECT_EQ(cell->state(), HBCellState::Right);
  ASSERT_EQ(cell->rightUtilityButtons().size(), 2u);
  EXPECT_EQ(cell->rightUtilityButtons()[0]->currentTitle(), "详情");
  EXPECT_EQ(cell->rightUtilityButtons()[1]->currentTitle(), "删除");

  // One row open, one downloading: the list's picture.
  auto other = row(*s, "展厅全景图.png");
  ASSERT_TRUE(other);
  other->operateClick();
  ASSERT_TRUE(h.runUntil([&] { return !other->progressView()->isHidden(); }, 30));
  h.screenshot("files");
  ASSERT_TRUE(h.runUntil([&] { return ShareResourceDownloads::shared()->runningCount() == 0; }, 60));

  ASSERT_TRUE(h.tap(cell->rightUtilityButtons()[0]));
  h.advance(1);
  auto detail = std::dynamic_pointer_cast<FilesDetail>(h.topScreen());
  ASSERT_TRUE(detail);
  settle();
  const auto readers = detail->shareResource()->checkPeopleList.size();
  EXPECT_EQ(detail->readersLabel()->text(), "已查阅:" + std::to_string(readers) + "人");
  const auto asked = server->requests(kFilesDetail);
  ASSERT_EQ(asked.size(), 1u);
  // The server's own sentence, as a second look at the detail reads it.
  std::string sentence;
  struct Reader : fstest::Recording<ShareResourceManagerDelegate> {
    std::string* out;
    void finishGetResourceDetail(const std::shared_ptr<ZOVShareResource>& r) override { *out = r->uncheckPeopleMsg; }
  };
  auto reader = std::make_shared<Reader>();
  reader->out = &sentence;
  auto manager = std::make_shared<ZOVShareResourceManager>();
  manager->setDelegate(reader);
  manager->getResourceDetail(detail->shareResource()->resourceID);
  ASSERT_TRUE(h.runUntil([&] { return !sentence.empty(); }, 30));
  EXPECT_EQ(detail->uncheckLabel()->text(), sentence);
  EXPECT_EQ(detail->uncheckLabel()->frame().y(),
            ShareResourceDetailLook::kGridY + FilesDetail::gridRows(static_cast<int>(readers)) * 70);
  h.screenshot("files-detail");
  client->app->navigationController()->popViewControllerAnimated(false);
  h.advance(1);
  ASSERT_EQ(h.topScreen(), s);

  // A refused delete: gone at once, back on the next load.
  const auto before = listed(*s);
  server->addFault(Fault::refuse(3, "没有权限", kFilesDelete));
  cell = row(*s, "展厅照片.png");
  ASSERT_TRUE(cell);
  swipeOpen(*cell);
  ASSERT_TRUE(h.tap(cell->rightUtilityButtons()[1]));
  EXPECT_EQ(listed(*s), before - 1);
  settle();
  EXPECT_EQ(server->requestCount(kFilesDelete), 1u);
  EXPECT_FALSE(h.promptText()) << "the delete's answer is not shown";
  s->resourceView()->show();
  settle();
  EXPECT_EQ(listed(*s), before);
  // An accepted one stays gone.
  cell = row(*s, "展厅照片.png");
  swipeOpen(*cell);
  ASSERT_TRUE(h.tap(cell->rightUtilityButtons()[1]));
  settle();
  s->resourceView()->show();
  settle();
  EXPECT_EQ(listed(*s), before - 1);
}

// Staff get rows without buttons and no delete action; a row that does not slide selects.
TEST_F(SharedFiles, StaffSeeNoButtons) {
  signInAs(kFilesStaff);
  auto s = open();
  ASSERT_TRUE(s);
  ASSERT_FALSE(s->resourceView()->messArray().empty());
  auto cell = row(*s, "使用说明.txt");
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->rightUtilityButtons().empty());
  EXPECT_FALSE(s->resourceView()->tableViewCanEditRowAtIndexPath(*s->resourceView()->tableView(),
                                                                  IndexPath::forRow(0, 0)));
  swipeOpen(*cell);
  EXPECT_EQ(cell->state(), HBCellState::Center);
  ASSERT_TRUE(h.tap(cell));
  EXPECT_TRUE(h.visibleAlert()) << "the tap selects the row";
  ASSERT_TRUE(h.tapAlertButton("取消"));
}

// A picture from the folder is uploaded as a company file and listed from page 1; leaving
// while it is on its way lists nothing and leaves no overlay; back from a screen that
// saved, the list starts at page 1 again.
TEST_F(SharedFiles, UploadListsThePictureAndLeavingCancels) {
  ASSERT_TRUE(media::writeSamplePicture((pictures / "IMG_0001.jpg").string(), 800, 600));
  signInAs();
  auto s = open();
  ASSERT_TRUE(s);
  const auto before = listed(*s);
  pickPicture(*s);
  settle();
  EXPECT_EQ(listed(*s), before + 1);
  EXPECT_FALSE(s->photo());
  EXPECT_FALSE(overlayLeft());
  EXPECT_EQ(server->requests(kFilesList).back().data()["page"], "1");

  // Leaving during "上传中..": the upload is held by the server, the screen goes back.
  server->addFault(Fault::stall(kFilesUpload));
  server->clearRecord();
  pickPicture(*s);
  EXPECT_TRUE(h.overlayShowing(FilesScreen::kUploading));
  client->app->navigationController()->popViewControllerAnimated(false);
  h.advance(1);
  server->releaseStalls();
  h.advance(1);
  EXPECT_FALSE(overlayLeft());
  EXPECT_EQ(server->requestCount(kFilesList), 0u) << "nothing listed";
  EXPECT_TRUE(s->photo()) << "the picked picture stays for the next try";

  // Refresh on return.
  auto again = open();
  ASSERT_TRUE(again);
  auto cell = row(*again, "使用说明.txt");
  swipeOpen(*cell);
  ASSERT_TRUE(h.tap(cell->rightUtilityButtons()[0]));
  h.advance(1);
  settle();
  again->setIsNeedDisplay(true);
  server->clearRecord();
  client->app->navigationController()->popViewControllerAnimated(false);
  h.advance(1);
  settle();
  ASSERT_EQ(server->requestCount(kFilesList), 1u);
  EXPECT_EQ(server->requests(kFilesList).back().data()["page"], "1");
  EXPECT_EQ(again->resourceView()->paging()->currentPage(), 1);
}

// A sentence of a megabyte about who has not read the file (one person's name that long):
// the detail shows its beginning as far as the screen goes, laying out only those lines,
// when the answer comes and at the first drawing alike.
TEST_F(SharedFiles, TheDetailLaysOutOnlyTheLinesOfAHugeSentenceThatShow) {
  std::string name;
  while (name.size() < (1u << 20)) name += "林晓明 sales ";
  {
    std::lock_guard lock(server->db().mutex());
    server->db().run("UPDATE users SET realname = ? WHERE mobile = ?", {name, std::string("13800000004")});
  }
  signInAs();
  auto s = open();
  ASSERT_TRUE(s);
  auto cell = row(*s, "产品手册2026.pdf");
  ASSERT_TRUE(cell);
  // As the row's "详情" opens it.
  const std::size_t before = qt::layoutWorkOnThisThread();
  s->goResourecContent(cell->shareResource());
  h.advance(1);
  auto detail = std::dynamic_pointer_cast<FilesDetail>(h.topScreen());
  ASSERT_TRUE(detail);
  settle();
  auto label = detail->uncheckLabel();
  ASSERT_GT(label->text().size(), name.size());
  EXPECT_EQ(label->text().rfind("还有", 0), 0u);
  h.screenshot("files-detail-long-sentence");
  EXPECT_LT(qt::layoutWorkOnThisThread() - before, 50000u) << "the lines that show, not a megabyte twice";
  EXPECT_GT(label->frame().height(), ShareResourceDetailLook::kUncheckedHeight) << "grown downwards";
  EXPECT_LE(label->frame().maxY(), detail->view()->bounds().height()) << "as far as the screen shows";
}

// The list, the detail and the upload failing every way: the text shows, the overlay
// goes, the screen takes touches, and only an expired session sends a request twice.
TEST_F(SharedFiles, FailuresLeaveTheScreensUsable) {
  ASSERT_TRUE(media::writeSamplePicture((pictures / "IMG_0001.jpg").string(), 800, 600));
  signInAs();
  enum What { List, Detail, Upload };
  // A reply longer than any the client holds in memory (32 MiB).
  standin::Reply pastTheBound;
  pastTheBound.body = R"({"errorcode":0,"ret":[],"pad":")" + std::string((32u << 20) + 1, ' ') + R"("})";
  const struct {
    const char* name;
    What what;
    std::optional<Fault> fault;  // none: the sessions expire first
    std::optional<std::string> prompt;
  } cases[] = {
      {"list refused", List, Fault::refuse(3, "暂不可用", kFilesList), "暂不可用"},
      {"list refused, no msg", List, Fault::refuse(3, "", kFilesList), "操作失败，请稍后再试"},
      {"list not JSON", List, Fault::notJson(kFilesList), "操作失败，请稍后再试"},
      {"list dropped", List, Fault::drop(kFilesList), "网络好像有点问题"},
      {"list past the size bound", List, Fault::answer(pastTheBound, kFilesList), "操作失败，请稍后再试"},
      {"list after expiry", List, std::nullopt, std::nullopt},
      {"detail refused", Detail, Fault::refuse(3, "暂不可用", kFilesDetail), "暂不可用"},
      {"detail refused, no msg", Detail, Fault::refuse(3, "", kFilesDetail), "操作失败，请稍后再试"},
      {"detail not JSON", Detail, Fault::notJson(kFilesDetail), "操作失败，请稍后再试"},
      {"detail dropped", Detail, Fault::drop(kFilesDetail), "网络好像有点问题"},
      {"detail after expiry", Detail, std::nullopt, std::nullopt},
      {"upload refused", Upload, Fault::refuse(3, "文件太大", kFilesUpload), "文件太大"},
      {"upload refused, no msg", Upload, Fault::refuse(3, "", kFilesUpload), "操作失败，请稍后再试"},
      {"upload not JSON", Upload, Fault::notJson(kFilesUpload), "数据解析失败"},
      {"upload dropped", Upload, Fault::drop(kFilesUpload), "网络好像有点问题"},
      {"upload after expiry", Upload, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->clearRecord();
    server->clearFaults();
    const char* path = c.what == List ? kFilesList : c.what == Detail ? kFilesDetail : kFilesUpload;
    auto arm = [&] {
      if (c.fault) server->addFault(*c.fault);
      else server->expireSessions();
    };
    if (c.what == List) arm();
    auto s = open();
    ASSERT_TRUE(s);
    std::shared_ptr<ViewController> screen = s;
    if (c.what == Detail) {
      arm();
      s->goResourecContent(s->resourceView()->messArray().at(0));
      h.advance(1);
      screen = h.topScreen();
      ASSERT_TRUE(std::dynamic_pointer_cast<FilesDetail>(screen));
    } else if (c.what == Upload) {
      arm();
      pickPicture(*s);
    }
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 60));
    h.pump();
    EXPECT_EQ(h.promptText(), c.prompt);
    EXPECT_FALSE(overlayLeft());
    EXPECT_EQ(server->requestCount(path), c.fault ? 1u : 2u) << "sent again only after the sign-in";
    if (c.what == List) {
      EXPECT_EQ(listed(*s) > 0, !c.fault);
    }
    if (c.what == Upload) {
      EXPECT_EQ(static_cast<bool>(s->photo()), static_cast<bool>(c.fault));
    }
    h.advance(2.5);
    // Usable: a pull-down of the list asks page 1 again and lists the files.
    if (h.topScreen() != s) {
      client->app->navigationController()->popViewControllerAnimated(false);
      h.advance(1);
    }
    ASSERT_EQ(h.topScreen(), s);
    s->resourceView()->paging()->startPullDown();
    settle();
    EXPECT_FALSE(s->resourceView()->messArray().empty());
    client->app->navigationController()->popToRootViewControllerAnimated(false);
    h.advance(1);
  }
}
