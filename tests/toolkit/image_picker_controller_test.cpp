// The multi-photo picker over a real pictures folder in the sandbox: albums, the grid, marks
// and their limit, the count prompt, the toolbar, ending, library changes. The pictures are
// written by the tests (docs/screens/picker-albums.png and picker-grid.png are copies of
// the pictures two of them take).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Toolkit/KZIPCAlbumsController.h"
#include "Toolkit/KZIPCAssetsController.h"
#include "Toolkit/KZIPCGridCell.h"
#include "Toolkit/KZIPCGridItem.h"
#include "Toolkit/KZImagePickerController.h"
#include "platform/media/picture_file.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;
using namespace platform::media;
namespace fs = std::filesystem;

namespace {

// A delegate that answers what it is told to and records the endings.
class PickerDelegate : public Object, public KZImagePickerControllerDelegate {
 public:
  // Left empty, each answer leaves the picker to its own choice: the geometry test gets the
  // phone's 4 per row until perRow is set to 3, and the limit cases treat an empty singleBehaviour
  // like 0.
  std::optional<unsigned> perRow, singleBehaviour;
  std::optional<bool> showInformation, showToolbar;
  // Every list passed to the finish or fail call is kept, so a test can count the calls and
  // compare them with what the picker's own blocks received.
  std::vector<KZAssetList> finished;
  std::vector<KZLibraryError> failed;

  std::optional<unsigned> kzImagePickerControllerNumberOfItemsPerRowForDeviceAndInterfaceOrientation(
      KZImagePickerController&, unsigned, int) override {
    return perRow;
  }
  std::optional<unsigned> selectionBehaviorInSingleSelectionModeForKZImagePickerController(
      KZImagePickerController&) override {
    return singleBehaviour;
  }
  std::optional<bool> kzImagePickerControllerShouldDisplaySelectionInformationInSelectionMode(KZImagePickerController&,
                                                                                            unsigned) override {
    return showInformation;
  }
  std::optional<bool> kzImagePickerControllerShouldShowToolbarForManagingTheSelectionInSelectionMode(
      KZImagePickerController&, unsigned) override {
    return showToolbar;
  }
  void kzImagePickerControllerDidFinishPickingMediaWithInfo(KZImagePickerController&, const KZAssetList& a) override {
    finished.push_back(a);
  }
  void kzImagePickerControllerDidFail(KZImagePickerController&, const KZLibraryError& e) override {
    failed.push_back(e);
  }
};

// Each test gets a fresh harness with its own sandbox; SetUp makes an empty Pictures folder there
// and shows a plain controller as root, so pickers have something to be presented from.
class ImagePickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(h.sandbox()) / "Pictures";
    fs::create_directories(dir);
    // The 1 overwrites any earlier value, so the library reads this test's sandbox folder; one
    // test repoints it at a folder that is never created, and TearDown removes it so no test
    // inherits another's folder.
    setenv("FIELDSTAFF_PICTURES_DIR", dir.c_str(), 1);
    presenter = std::make_shared<ViewController>();
    h.showRoot(presenter);
  }
  void TearDown() override { unsetenv("FIELDSTAFF_PICTURES_DIR"); }

  // Pictures "IMG_0001.jpg" ... in a folder, each a little different.
  void pictures(const fs::path& folder, int count, int first = 1, int side = 40) {
    // ASSERT_TRUE here only leaves this helper on a failed write, and the failure is still
    // recorded, so later checks in the test report the missing pictures.
    fs::create_directories(folder);
    for (int i = first; i < first + count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
      // Sizes vary with the number so no two neighbours match: with side 40, picture 1 is 50 by
      // 50, picture 2 is 60 by 60, and picture 5 is 40 + 5*40/4 = 90 wide and 40 + 0 = 40 high.
      ASSERT_TRUE(writeSamplePicture((folder / name).string(), side + i % 7 * side / 4, side + i % 5 * side / 4));
    }
  }

  // The presenters' form, recording both callbacks.
  std::shared_ptr<KZImagePickerController> makePicker() {
    // The failure block comes first and the success block second; both push into lists owned by
    // the fixture, which lives through the whole test.
    return KZImagePickerController::initWithFailureBlock([this](const KZLibraryError& e) { failures.push_back(e); },
                                                         [this](const KZAssetList& a) { successes.push_back(a); });
  }
  std::shared_ptr<KZIPCAlbumsController> albumsOf(const std::shared_ptr<KZImagePickerController>& picker) {
    // The albums list is the root of the picker's navigation stack, so it stays reachable here
    // after the grid has been popped by Done or a library change.
    return std::dynamic_pointer_cast<KZIPCAlbumsController>(picker->viewControllers().front());
  }
  // Presents the picker and waits for `albums` albums.
  std::shared_ptr<KZIPCAlbumsController> present(const std::shared_ptr<KZImagePickerController>& picker,
                                                 std::size_t albums) {
    presenter->presentViewController(picker, true);
    auto list = albumsOf(picker);
    // Albums arrive asynchronously, so the test waits, up to the limit of 30, for exactly the
    // expected count instead of reading the list at once.
    EXPECT_TRUE(h.runUntil([&] { return list->assetsGroups().size() == albums; }, 30));
    // Without a layout pass the table has no cells yet, and cellForRowAtIndexPath would find none.
    h.window()->layoutIfNeeded();
    return list;
  }
  // Opens an album the way a finger does and waits for its photos.
  std::shared_ptr<KZIPCAssetsController> openAlbum(const std::shared_ptr<KZImagePickerController>& picker, int row) {
    auto list = albumsOf(picker);
    h.window()->layoutIfNeeded();
    auto cell = list->tableView()->cellForRowAtIndexPath(IndexPath::forRow(row, 0));
    EXPECT_TRUE(cell);
    // ASSERT_* cannot be used in a function that returns a value, so failures go through EXPECT_*
    // and this helper returns null, which every caller then asserts on.
    if (!cell || !h.tap(cell)) return nullptr;
    auto grid = std::dynamic_pointer_cast<KZIPCAssetsController>(picker->topViewController());
    EXPECT_TRUE(grid);
    if (!grid) return nullptr;
    // Opening an album loads its photos asynchronously; the grid is only read once it reports them
    // loaded.
    EXPECT_TRUE(h.runUntil([&] { return grid->isLoaded(); }, 30));
    h.window()->layoutIfNeeded();
    return grid;
  }
  // A finger on the grid's item, then the main loop's turn that tells the grid.
  void tapItem(const std::shared_ptr<KZIPCAssetsController>& grid, std::size_t i) {
    ASSERT_LT(i, grid->assets().size());
    EXPECT_TRUE(h.tap(grid->assets()[i]));
    // The tap reaches the grid only on the main loop's next turn, so without this pump the marks
    // and prompt would still show the state before the tap.
    h.pump();
  }
  std::vector<std::size_t> marked(const std::shared_ptr<KZIPCAssetsController>& grid) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < grid->assets().size(); ++i)
      if (grid->assets()[i]->selected()) out.push_back(i);
    return out;
  }
  std::string prompt(const std::shared_ptr<KZIPCAssetsController>& grid) { return grid->navigationItem()->prompt(); }
  std::vector<std::string> names(const std::vector<std::shared_ptr<AssetsGroup>>& groups) {
    std::vector<std::string> out;
    for (const auto& g : groups) out.push_back(g->name());
    return out;
  }
  static std::string fileName(const KZAsset& a) { return fs::path(a->path()).filename().string(); }

  fstest::Harness h;
  fs::path dir;
  std::shared_ptr<ViewController> presenter;
  std::vector<KZLibraryError> failures;
  std::vector<KZAssetList> successes;
};

TEST_F(ImagePickerTest, PresentersFormHasTheDefaultsAndTurnsTheStatusBarAtOnce) {
  // Starting from Default makes the LightContent check below show that creating the picker, before
  // any presentation, changed the style.
  Application::sharedApplication().setStatusBarStyle(StatusBarStyle::Default);
  auto picker = makePicker();
  EXPECT_EQ(picker->maximumNumberOfPhotosToBeSelected(), 0u);
  EXPECT_EQ(picker->selectionMode(), 1u);
  EXPECT_TRUE(picker->shouldShowSavedPhotosOnTop());
  EXPECT_TRUE(picker->shouldChangeStatusBarStyle());
  EXPECT_FALSE(picker->shouldShowPhotosWithLocationOnly());
  EXPECT_TRUE(picker->toolbarItemsForManagingTheSelection().empty());
  EXPECT_TRUE(picker->selection().empty());
  EXPECT_FALSE(picker->delegate());
  EXPECT_EQ(Application::sharedApplication().statusBarStyle(), StatusBarStyle::LightContent);
  ASSERT_EQ(picker->viewControllers().size(), 1u);
  EXPECT_TRUE(albumsOf(picker));
  // Turned off, the style in force at creation comes back.
  picker->setShouldChangeStatusBarStyle(false);
  // Turning the option off restores the style the picker found when it was made, here Default.
  EXPECT_EQ(Application::sharedApplication().statusBarStyle(), StatusBarStyle::Default);

  // A picker that leaves the status bar alone, and the tablet's black bar.
  Application::sharedApplication().setStatusBarStyle(StatusBarStyle::Default);
  // With the fifth argument false, creation leaves the style at Default.
  KZImagePickerController::initWithDelegate({}, {}, {}, 3, false, {}, false);
  EXPECT_EQ(Application::sharedApplication().statusBarStyle(), StatusBarStyle::Default);
  // Device::current() is shared state: the tablet idiom stays until reset, which is why the
  // toolbar part below starts with Device::current().reset().
  Device::current().setUserInterfaceIdiom(UserInterfaceIdiom::Pad);
  auto tablet = KZImagePickerController::init();
  EXPECT_EQ(Application::sharedApplication().statusBarStyle(), StatusBarStyle::BlackOpaque);
  // On the tablet idiom the selection mode comes out as 0, against the phone default of 1 checked
  // above.
  EXPECT_EQ(KZImagePickerController::initWithDelegate({}, {}, {}, 1, false, {}, true)->selectionMode(), 0u);

  // The grid's default toolbar.
  Device::current().reset();
  pictures(dir, 2);
  auto shown = makePicker();
  present(shown, 1);
  auto grid = openAlbum(shown, 0);
  ASSERT_TRUE(grid);
  // The toolbar is shown once the grid is on top; the Done test finds it hidden again back at the
  // albums.
  EXPECT_FALSE(shown->isToolbarHidden());
  const auto& items = shown->toolbar()->items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->title(), "全选");
  EXPECT_EQ(items[0]->style(), BarButtonItemStyle::Bordered);
  // Item 1 is only a spacer, so the tests tap items 0 and 2 for select-all and deselect-all.
  EXPECT_TRUE(items[1]->isFlexibleSpace());
  EXPECT_EQ(items[2]->title(), "全不选");
  EXPECT_EQ(grid->title(), "选择图片");
  EXPECT_EQ(albumsOf(shown)->title(), "选择图片");
}

TEST_F(ImagePickerTest, AlbumsArePlacedAsTheyArrive) {
  struct Case {
    bool onTop;
    std::vector<std::pair<std::string, unsigned>> arrivals;
    std::vector<std::string> listed;
  } cases[] = {
      {true,
       {{"saved", AssetsGroupSavedPhotos}, {"A", AssetsGroupAlbum}, {"stream", AssetsGroupPhotoStream}, {"B", AssetsGroupAlbum}},
       {"saved", "stream", "A", "B"}},
      {true, {{"A", AssetsGroupAlbum}, {"saved", AssetsGroupSavedPhotos}}, {"saved", "A"}},
      {false, {{"A", AssetsGroupAlbum}, {"saved", AssetsGroupSavedPhotos}}, {"A", "saved"}},
      // A photo stream into an empty list has no second place: it is appended.
      {true, {{"stream", AssetsGroupPhotoStream}, {"saved", AssetsGroupSavedPhotos}}, {"saved", "stream"}},
      {true, {{"stream", AssetsGroupPhotoStream}, {"A", AssetsGroupAlbum}}, {"stream", "A"}},
      {true, {{"lib", AssetsGroupLibrary}, {"faces", AssetsGroupFaces}, {"saved", AssetsGroupSavedPhotos}},
       {"saved", "lib", "faces"}},
  };
  // Placement traced for the first case: saved goes first; A is appended; the photo stream goes
  // into the second place, giving saved, stream, A; B is appended. With onTop false, saved is
  // appended like any album.
  for (const auto& c : cases) {
    auto picker = KZImagePickerController::initWithDelegate({}, {}, {}, 0, false, {}, c.onTop);
    auto list = albumsOf(picker);
    for (const auto& [name, type] : c.arrivals)
      list->addAssetsGroup(std::make_shared<AssetsGroup>(name, type, "", std::vector<std::string>{}, Image()));
    // The first arrival's name tells the failing case apart in the output.
    EXPECT_EQ(names(list->assetsGroups()), c.listed) << "first " << c.arrivals.front().first;
  }
}

TEST_F(ImagePickerTest, GridGeometryFollowsDeviceAndOrientation) {
  struct Case {
    UserInterfaceIdiom idiom;
    Size screen;
    int orientation;
    unsigned perRow;
    double gap;
  } cases[] = {
      {UserInterfaceIdiom::Phone, {320, 568}, InterfaceOrientation::Portrait, 4, 4},
      {UserInterfaceIdiom::Phone, {320, 568}, InterfaceOrientation::PortraitUpsideDown, 4, 4},
      {UserInterfaceIdiom::Phone, {320, 568}, InterfaceOrientation::LandscapeLeft, 6, (568 - 450) / 7.0},
      {UserInterfaceIdiom::Pad, {768, 1024}, InterfaceOrientation::Portrait, 8, (768 - 600) / 9.0},
      {UserInterfaceIdiom::Pad, {768, 1024}, InterfaceOrientation::LandscapeRight, 12, (1024 - 900) / 13.0},
  };
  // Worked gaps with 75-wide items: 4 per row on a 320 screen leaves (320 - 300) / 5 = 4;
  // landscape 568 fits 6, so (568 - 450) / 7; the tablet gets 8 or 12 across.
  for (const auto& c : cases) {
    Device::current().setUserInterfaceIdiom(c.idiom);
    Device::current().setScreenSize(c.screen);
    Device::current().setInterfaceOrientation(c.orientation);
    auto picker = KZImagePickerController::init();
    EXPECT_EQ(picker->numberOfItemsPerRow(), c.perRow) << static_cast<int>(c.orientation);
    EXPECT_EQ(picker->deviceType(), c.idiom == UserInterfaceIdiom::Pad ? 0u : 1u);
    EXPECT_DOUBLE_EQ(picker->itemGap(), c.gap);
    // Each item's frame starts one gap in from the left and top, so the gap also sets the cell's
    // inner margin.
    EXPECT_EQ(picker->itemRect(), (Rect{c.gap, c.gap, 75, 75}));
  }
  Device::current().reset();
  auto picker = KZImagePickerController::init();
  // On the default item {4, 4, 75, 75} the check mark spans 43 to 71, 8 points short of the item's
  // far edge at 79.
  EXPECT_EQ(picker->checkmarkFrameUsingItemFrame(picker->itemRect()), (Rect{43, 43, 28, 28}));
  // The delegate's own number of items wins.
  auto delegate = std::make_shared<PickerDelegate>();
  delegate->perRow = 3;
  picker->setDelegate(delegate);
  EXPECT_EQ(picker->numberOfItemsPerRow(), 3u);
  // Once the delegate answers 3, the gap is recomputed from it: (320 - 3 * 75) / 4 = 23.75.
  EXPECT_DOUBLE_EQ(picker->itemGap(), (320 - 225) / 4.0);
}

TEST_F(ImagePickerTest, TenPhotosMakeThreeRowsNewestFirst) {
  pictures(dir, 10);
  auto picker = makePicker();
  auto list = present(picker, 1);
  auto cell = list->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->textLabel()->text(), "相机胶卷");
  EXPECT_EQ(cell->detailTextLabel()->text(), "10");
  EXPECT_EQ(cell->accessoryType(), TableViewCellAccessory::DisclosureIndicator);
  EXPECT_EQ(list->tableView()->rectForRowAtIndexPath(IndexPath::forRow(0, 0)).height(), 57);

  auto grid = openAlbum(picker, 0);
  ASSERT_TRUE(grid);
  auto table = grid->tableView();
  ASSERT_EQ(table->numberOfRowsInSection(0), 3);
  // A row is one item plus one gap high: 75 + 4 = 79.
  EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(0, 0)).height(), 79);
  // Ten photos at 4 per row give rows of 4, 4 and 2; asking for a fourth row yields no items.
  EXPECT_EQ(grid->itemsForRowAtIndexPath(IndexPath::forRow(2, 0)).size(), 2u);
  EXPECT_TRUE(grid->itemsForRowAtIndexPath(IndexPath::forRow(3, 0)).empty());
  ASSERT_EQ(grid->assets().size(), 10u);
  // The pictures were written 1 to 10, so the grid lists the last written, IMG_0010, first.
  EXPECT_EQ(fileName(grid->assets().front()->asset()), "IMG_0010.jpg");
  EXPECT_EQ(fileName(grid->assets().back()->asset()), "IMG_0001.jpg");
  auto row = std::dynamic_pointer_cast<KZIPCGridCell>(table->cellForRowAtIndexPath(IndexPath::forRow(1, 0)));
  ASSERT_TRUE(row);
  ASSERT_EQ(row->items().size(), 4u);
  EXPECT_EQ(row->items()[0]->frame(), (Rect{4, 4, 75, 75}));
  // The second item starts after the first and one gap: 4 + 75 + 4 = 83.
  EXPECT_EQ(row->items()[1]->frame().x(), 83);
  EXPECT_FALSE(row->items()[0]->thumbnailImageView()->image().isNull());
  // Unmarked: neither veil nor check mark.
  EXPECT_TRUE(row->items()[0]->selectionView()->isHidden());
  EXPECT_TRUE(row->items()[0]->checkmarkImageView()->isHidden());
}

TEST_F(ImagePickerTest, MarksCountInThePromptAndEnableDone) {
  pictures(dir, 120);
  auto picker = makePicker();
  present(picker, 1);
  auto grid = openAlbum(picker, 0);
  ASSERT_TRUE(grid);
  auto done = grid->doneButton();
  ASSERT_TRUE(done);
  EXPECT_EQ(prompt(grid), "");
  for (std::size_t i : {0, 5, 2}) tapItem(grid, i);
  // The count is held on the item class itself, so it spans grids; later tests check that Done and
  // a library change bring it back to 0.
  EXPECT_EQ(KZIPCGridItem::numberOfSelections(), 3u);
  // The prompt reads marked/total; with no limit set the total is the album's 120 photos.
  EXPECT_EQ(prompt(grid), "(3/120)");
  EXPECT_EQ(picker->navigationBar()->promptLabel()->text(), "(3/120)");
  EXPECT_TRUE(done->isEnabled());
  const auto& marked0 = grid->assets()[0];
  EXPECT_FALSE(marked0->selectionView()->isHidden());
  EXPECT_FALSE(marked0->checkmarkImageView()->isHidden());
  EXPECT_DOUBLE_EQ(marked0->selectionView()->alpha(), 0.5);

  // Tapping the same items again unmarks them, and at zero the prompt becomes empty and Done is
  // disabled again.
  for (std::size_t i : {0, 5, 2}) tapItem(grid, i);
  EXPECT_EQ(prompt(grid), "");
  // With an empty prompt the navigation bar has no prompt label at all.
  EXPECT_FALSE(picker->navigationBar()->promptLabel());
  EXPECT_FALSE(done->isEnabled());

  // The toolbar's two buttons, through a finger.
  auto toolbar = picker->toolbar();
  // Items 0 and 2 are select-all and deselect-all; each acts on the grid only after the pump.
  ASSERT_TRUE(h.tap(toolbar->viewForItem(*toolbar->items()[0])));
  h.pump();
  EXPECT_EQ(marked(grid).size(), 120u);
  EXPECT_EQ(prompt(grid), "(120/120)");
  ASSERT_TRUE(h.tap(toolbar->viewForItem(*toolbar->items()[2])));
  h.pump();
  EXPECT_TRUE(marked(grid).empty());
  EXPECT_EQ(prompt(grid), "");
}

TEST_F(ImagePickerTest, TheLimitRefusesMarksSilently) {
  pictures(dir, 6);
  struct Case {
    unsigned limit;
    std::optional<unsigned> singleBehaviour;
    std::vector<std::size_t> taps;
    std::vector<std::size_t> marked;
    std::string prompt;
  } cases[] = {
      {2, std::nullopt, {4, 1, 3}, {1, 4}, "(2/2)"},
      {1, std::nullopt, {2, 3}, {2}, "(1/1)"},
      // A new mark replaces the old one.
      {1, 1u, {2, 3}, {3}, "(1/1)"},
      {1, 0u, {2, 3}, {2}, "(1/1)"},
      {0, std::nullopt, {2, 3}, {2, 3}, "(2/6)"},
  };
  // Traced: with limit 2 the taps 4, 1, 3 keep 1 and 4 and refuse 3 without any message; with
  // limit 0 the total 6 becomes the prompt's denominator.
  for (const auto& c : cases) {
    auto delegate = std::make_shared<PickerDelegate>();
    delegate->singleBehaviour = c.singleBehaviour;
    // The fifth argument is true here, and the fourth is the limit under test.
    auto picker = KZImagePickerController::initWithDelegate(delegate, {}, {}, c.limit, true, {}, true);
    present(picker, 1);
    auto grid = openAlbum(picker, 0);
    ASSERT_TRUE(grid);
    for (std::size_t i : c.taps) tapItem(grid, i);
    EXPECT_EQ(marked(grid), c.marked) << "limit " << c.limit;
    EXPECT_EQ(prompt(grid), c.prompt) << "limit " << c.limit;
    // Everything at once: the first items up to the limit.
    grid->deselectAllAction();
    grid->selectAllAction();
    h.pump();
    const std::size_t expected = c.limit == 0 ? 6 : c.limit;
    std::vector<std::size_t> first;
    for (std::size_t i = 0; i < expected; ++i) first.push_back(i);
    // With limit 1 and behaviour 1 the select-all result is not checked.
    if (!(c.limit == 1 && c.singleBehaviour == 1u)) EXPECT_EQ(marked(grid), first) << "limit " << c.limit;
    // Cancel and dismiss close this picker so the next case can present a fresh one from the same
    // presenter.
    picker->didCancelPickingAssets();
    presenter->dismissViewControllerAnimated(false);
  }
}

TEST_F(ImagePickerTest, DoneHandsOverTheMarkedPhotosInGridOrder) {
  pictures(dir, 8);
  auto delegate = std::make_shared<PickerDelegate>();
  auto picker = makePicker();
  picker->setDelegate(delegate);
  present(picker, 1);
  auto grid = openAlbum(picker, 0);
  ASSERT_TRUE(grid);
  // Taps in the order 5, 0, 3 still hand over in grid order 0, 3, 5, which, newest first among 8
  // pictures, are IMG_0008, IMG_0005 and IMG_0003.
  for (std::size_t i : {5, 0, 3}) tapItem(grid, i);
  ASSERT_TRUE(h.tap(grid->doneButton()));
  ASSERT_EQ(successes.size(), 1u);
  EXPECT_TRUE(failures.empty());
  std::vector<std::string> got;
  for (const auto& a : successes[0]) got.push_back(fileName(a));
  EXPECT_EQ(got, (std::vector<std::string>{"IMG_0008.jpg", "IMG_0005.jpg", "IMG_0003.jpg"}));
  ASSERT_EQ(delegate->finished.size(), 1u);
  // The block and the delegate each receive the same list from one Done.
  EXPECT_EQ(delegate->finished[0], successes[0]);
  // Back at the albums, the count reset, and the picker still up: the presenter dismisses it.
  EXPECT_EQ(picker->viewControllers().size(), 1u);
  EXPECT_EQ(KZIPCGridItem::numberOfSelections(), 0u);
  EXPECT_EQ(presenter->presentedViewController(), picker);
  EXPECT_TRUE(picker->isToolbarHidden());

  // Done with nothing marked hands over an empty list.
  grid = openAlbum(picker, 0);
  ASSERT_TRUE(grid);
  // Calling the action directly skips the button, which is disabled with no marks, and shows that
  // an empty list still goes to the success block.
  grid->doneAction();
  ASSERT_EQ(successes.size(), 2u);
  EXPECT_TRUE(successes[1].empty());
}

TEST_F(ImagePickerTest, CancelCallsTheFailureCallbackWithNothing) {
  pictures(dir, 1);
  auto delegate = std::make_shared<PickerDelegate>();
  auto picker = makePicker();
  picker->setDelegate(delegate);
  present(picker, 1);
  // The cancel control is the left item's custom view on the albums screen, so it is tapped as a
  // view rather than through the item.
  auto back = picker->navigationBar()->topItem()->leftBarButtonItem();
  ASSERT_TRUE(back && back->customView());
  ASSERT_TRUE(h.tap(back->customView()));
  ASSERT_EQ(failures.size(), 1u);
  // Cancelling reports through the failure path with an empty error, which is how a caller tells
  // it from a real library failure.
  EXPECT_FALSE(failures[0]);
  EXPECT_TRUE(successes.empty());
  ASSERT_EQ(delegate->failed.size(), 1u);
  EXPECT_FALSE(delegate->failed[0]);
}

TEST_F(ImagePickerTest, LibraryFailureEndsThePickerWithTheError) {
  // The folder is never created, so loading fails after presentation.
  setenv("FIELDSTAFF_PICTURES_DIR", (dir / "nowhere").c_str(), 1);
  auto picker = makePicker();
  presenter->presentViewController(picker, true);
  ASSERT_TRUE(h.runUntil([&] { return !failures.empty(); }, 30));
  ASSERT_TRUE(failures[0]);
  // The error's description carries the missing path, and the failure is also written to the log.
  EXPECT_NE(failures[0]->description.find("nowhere"), std::string::npos);
  EXPECT_TRUE(h.logContains("A problem occured. Error: "));
  EXPECT_TRUE(successes.empty());
}

TEST_F(ImagePickerTest, LibraryChangeWhileTheGridShowsReturnsToTheAlbums) {
  pictures(dir, 3);
  auto picker = makePicker();
  auto list = present(picker, 1);
  auto grid = openAlbum(picker, 0);
  ASSERT_TRUE(grid);
  tapItem(grid, 1);
  // A new subfolder arrives while the grid is open; the picker is expected to pop back to the
  // albums and list the subfolder as a second album named after it.
  pictures(dir / "Trip", 2);
  ASSERT_TRUE(h.runUntil([&] { return picker->topViewController() == list && list->assetsGroups().size() == 2; }, 30));
  EXPECT_EQ(names(list->assetsGroups()), (std::vector<std::string>{"相机胶卷", "Trip"}));
  EXPECT_TRUE(picker->isToolbarHidden());
  // A new grid starts with nothing marked.
  auto again = openAlbum(picker, 0);
  ASSERT_TRUE(again);
  EXPECT_TRUE(marked(again).empty());
  // The earlier mark on item 1 is gone both from the new grid and from the shared count.
  EXPECT_EQ(KZIPCGridItem::numberOfSelections(), 0u);
}

// A library change empties the list before the albums come back one by one: the table must
// not keep rows for albums it no longer holds (scrolled into view, they were asked for
// albums past the end of the list).
TEST_F(ImagePickerTest, ALibraryChangeLeavesNoRowsOfAlbumsGone) {
  pictures(dir, 1);
  // Twelve empty subfolders still count as albums, giving 13 rows, enough that the table can
  // scroll.
  for (int i = 0; i < 12; ++i) fs::create_directories(dir / ("Album " + std::to_string(10 + i)));
  auto picker = makePicker();
  auto list = present(picker, 13);
  auto table = list->tableView();
  ASSERT_EQ(table->numberOfRowsInSection(0), 13);
  ASSERT_GT(table->contentSize().height, table->bounds().height());

  // The change empties the list at once, before the albums are reloaded.
  list->didChangeLibrary();
  EXPECT_EQ(table->numberOfRowsInSection(0), 0);
  // Scrolling to the old bottom and laying out would ask for rows past the empty list if the table
  // still held 13 rows.
  table->setContentOffset({0, table->contentSize().height - table->bounds().height()});
  h.window()->layoutIfNeeded();
  ASSERT_TRUE(h.runUntil([&] { return list->assetsGroups().size() == 13; }, 30));
  EXPECT_EQ(table->numberOfRowsInSection(0), 13);
}

TEST_F(ImagePickerTest, PhotosWithoutPositionCanBeLeftOut) {
  pictures(dir, 3);
  // Only IMG_0002 gets a location, so with the location-only option the grid shows one photo in
  // one row.
  ASSERT_TRUE(writePictureLocation((dir / "IMG_0002.jpg").string(), {31.2304, 121.4737}));
  auto picker = makePicker();
  picker->setShouldShowPhotosWithLocationOnly(true);
  present(picker, 1);
  auto grid = openAlbum(picker, 0);
  ASSERT_TRUE(grid);
  ASSERT_EQ(grid->assets().size(), 1u);
  EXPECT_EQ(fileName(grid->assets()[0]->asset()), "IMG_0002.jpg");
  EXPECT_EQ(grid->tableView()->numberOfRowsInSection(0), 1);
}

TEST_F(ImagePickerTest, AssetEqualityAndPreselection) {
  pictures(dir, 3);
  const auto a = std::make_shared<Asset>((dir / "IMG_0001.jpg").string(), Size{1, 1}, std::nullopt, Image());
  const auto sameFile = std::make_shared<Asset>((dir / "IMG_0001.jpg").string(), Size{2, 2}, std::nullopt, Image());
  const auto other = std::make_shared<Asset>((dir / "IMG_0002.jpg").string(), Size{1, 1}, std::nullopt, Image());
  struct Case {
    KZAsset asset;
    std::shared_ptr<Object> with;
    bool equal;
  } cases[] = {{a, a, true},        {a, sameFile, true}, {a, other, false},
               {a, nullptr, false}, {a, std::make_shared<Object>(), false}, {nullptr, a, false}};
  // Equality goes by the file path: the same file with another size is equal, while a different
  // file, null, a plain Object or a null asset on the left is not.
  for (const auto& c : cases) EXPECT_EQ(isEqual(c.asset, c.with), c.equal);

  // A selection given beforehand marks the same photo, once: a user's unmark holds.
  auto picker = makePicker();
  // sameFile differs in size from the real picture, but matching by path still finds IMG_0001,
  // index 2 among three newest first.
  picker->setSelection({sameFile});
  present(picker, 1);
  auto grid = openAlbum(picker, 0);
  ASSERT_TRUE(grid);
  EXPECT_EQ(marked(grid), (std::vector<std::size_t>{2}));
  tapItem(grid, 2);
  // Forcing a fresh layout of the table and its cells shows that the preselection is applied once
  // and does not mark the photo again after the user's unmark.
  grid->tableView()->setNeedsLayout();
  for (const auto& cell : grid->tableView()->visibleCells()) cell->setNeedsLayout();
  h.window()->layoutIfNeeded();
  EXPECT_TRUE(marked(grid).empty());
}

TEST_F(ImagePickerTest, CustomToolbarButtonsMarkWhatTheirCallbackSays) {
  pictures(dir, 5);
  // The bar items' own actions do nothing; marking comes from the callback given with
  // initWithBarButtonItem.
  auto even = std::make_shared<BarButtonItem>("双数", BarButtonItemStyle::Bordered, std::weak_ptr<const void>(),
                                              [](BarButtonItem&) {});
  auto caption = std::make_shared<BarButtonItem>("说明", BarButtonItemStyle::Plain, std::weak_ptr<const void>(),
                                                 [](BarButtonItem&) {});
  auto delegate = std::make_shared<PickerDelegate>();
  auto picker = KZImagePickerController::initWithDelegate(
      delegate, {}, {}, 0, true,
      {KZIPCToolbarItem::initWithBarButtonItem(even, [](unsigned i, const KZAsset&) { return i % 2 == 0; }),
       KZIPCToolbarItem::initWithBarButtonItem(caption)},
      true);
  present(picker, 1);
  auto grid = openAlbum(picker, 0);
  ASSERT_TRUE(grid);
  // The custom items replace the default three-item toolbar.
  ASSERT_EQ(picker->toolbar()->items().size(), 2u);
  ASSERT_TRUE(h.tap(picker->toolbar()->viewForItem(*even)));
  h.pump();
  EXPECT_EQ(marked(grid), (std::vector<std::size_t>{0, 2, 4}));
  // A button without a callback changes nothing.
  ASSERT_TRUE(h.tap(picker->toolbar()->viewForItem(*caption)));
  EXPECT_EQ(marked(grid), (std::vector<std::size_t>{0, 2, 4}));

  // A delegate can keep the toolbar and the prompt away.
  delegate->showToolbar = false;
  delegate->showInformation = false;
  // The delegate's new answers take effect only on reload, which hides the toolbar at once.
  grid->reloadData();
  EXPECT_TRUE(picker->isToolbarHidden());
  tapItem(grid, 1);
  // The fourth mark is made, but the prompt keeps its previous (3/5), since updates are turned
  // off.
  EXPECT_EQ(prompt(grid), "(3/5)");  // left as it was
}

TEST_F(ImagePickerTest, PicturesOfTheAlbumsAndTheGrid) {
  // A larger side gives thumbnails with visible detail in the pictures; the first numbers of the
  // other folders only vary the sizes and names.
  pictures(dir, 14, 1, 240);
  pictures(dir / "客户拜访", 3, 20, 240);
  pictures(dir / "门店陈列", 5, 30, 240);
  auto picker = makePicker();
  present(picker, 3);
  const Image albums = Image::fromFile(h.screenshot("picker-albums"));
  // 640 pixels is twice the 320-point width the default geometry uses.
  EXPECT_EQ(albums.pixelWidth(), 640);

  auto grid = openAlbum(picker, 0);
  ASSERT_TRUE(grid);
  for (std::size_t i : {1, 4, 6}) tapItem(grid, i);
  const Image shot = Image::fromFile(h.screenshot("picker-grid"));
  EXPECT_EQ(shot.pixelHeight(), 1136);
  // The bar's picture reaches under the status bar also while the prompt makes it taller.
  const Color strip = shot.pixelAt(400, 4), prompt = shot.pixelAt(400, 60);
  EXPECT_NEAR(strip.b, prompt.b, 0.15);
  EXPECT_GT(strip.b, 0.5);
}

}  // namespace
