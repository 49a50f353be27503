// The course row, the course sheet that drops from the top, and the course player's
// closing notice.
#include <gtest/gtest.h>

#include "Home/ECouseCell.h"
#include "Home/QXMoviePlayerViewController.h"
#include "Home/staff_menu.h"
#include "Toolkit/PhotoView.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Builds a course whose classHour and update values are the two numbers on the row's lesson line.
std::shared_ptr<ECouse> course(const std::string& title, int lessons, int published) {
  auto c = std::make_shared<ECouse>();
  c->title = title;
  c->classHour = lessons;
  c->update = published;
  return c;
}

}  // namespace

TEST(ECouseCell, ShowsTheTitleAndTheLessonsOut) {
  fstest::Harness h;
  auto cell = std::make_shared<ECouseCell>(TableViewCellStyle::Default, "course");
  cell->setprmProduct(course("门店陈列标准", 12, 5));
  EXPECT_EQ(cell->titleLabel()->text(), "门店陈列标准");
  // With 12 lessons and 5 published, the line reads "课时:12   已更新:5", with three spaces between the
  // two parts.
  EXPECT_EQ(cell->lessonLabel()->text(), "课时:12   已更新:5");
  EXPECT_EQ(cell->frameImageView()->frame(), (Rect{10, 10, 80, 60}));
  EXPECT_FALSE(cell->frameImageView()->image().isNull());
  // The avatar sits 2 points inside the 10,10,80,60 frame image: its origin is 10+2 = 12, its
  // width 80−4 = 76 and its height 60−4 = 56.
  EXPECT_EQ(cell->avatar()->frame(), (Rect{12, 12, 76, 56}));
  EXPECT_FALSE(cell->avatar()->needSpinner());
  EXPECT_EQ(cell->titleLabel()->frame(), (Rect{105, 14, 190, 20}));
  EXPECT_EQ(cell->lessonLabel()->frame(), (Rect{105, 35, 190, 20}));
  // A second course reuses the row's views.
  auto title = cell->titleLabel();
  cell->setprmProduct(course("新品培训", 0, 0));
  // Comparing the pointers shows that the same label object was kept and its text replaced.
  EXPECT_EQ(cell->titleLabel(), title);
  EXPECT_EQ(cell->lessonLabel()->text(), "课时:0   已更新:0");
}

TEST(StaffMenu, DropsInAndGoesBackUpWithTheCloseButton) {
  fstest::Harness h;
  auto vc = std::make_shared<ViewController>();
  h.showRoot(vc);
  auto sheet = staff_menu::init();

  // No elements: no height and no button.
  sheet->show();
  // With no buttons the sheet has zero height, but it still sits at y −80 until showInView places
  // it.
  EXPECT_EQ(sheet->frame(), (Rect{0, -80, 320, 0}));
  EXPECT_TRUE(sheet->courseButtons().empty());

  sheet->setButtons({1, 2, 3});
  sheet->show();
  // Three buttons give a sheet 90 points tall. Each button is 107 wide, about a third of the
  // 320-point width.
  EXPECT_EQ(sheet->frame(), (Rect{0, -80, 320, 90}));
  EXPECT_EQ(sheet->backgroundImageView()->frame(), (Rect{0, 0, 320, 90}));
  EXPECT_EQ(sheet->backgroundImageView()->backgroundColor(), Color::black());
  ASSERT_EQ(sheet->courseButtons().size(), 3u);
  for (const auto& b : sheet->courseButtons()) {
    EXPECT_EQ(b->frame(), (Rect{0, 0, 107, 80}));
    EXPECT_EQ(b->tag(), 1);
    EXPECT_EQ(b->imageEdgeInsets(), (EdgeInsets{20, 3, 40, 43}));
  }
  // Showing again lays out afresh rather than piling rows up.
  sheet->show();
  // The count is one background view plus two views per button: 1 + 2×3 = 7. A third show still
  // gives 7, so every layout replaces the views of the one before.
  EXPECT_EQ(sheet->subviews().size(), 1u + 2 * 3);

  // showInView moves the sheet to the top and puts a full-screen close button, 320 by 568, into
  // the host view.
  sheet->showInView(vc->view());
  EXPECT_EQ(sheet->frame().origin, (Point{0, 0}));
  EXPECT_EQ(sheet->closeButton()->superview(), vc->view());
  EXPECT_EQ(sheet->closeButton()->frame(), (Rect{0, 0, 320, 568}));

  // A touch below the sheet hits the close button.
  h.touchDown({160, 400});
  h.touchUp({160, 400});
  // The sheet slides up by its own height of 90 points. It stays in its superview until
  // kSlideSeconds have passed, and only then does it leave together with the close button.
  EXPECT_EQ(sheet->frame().origin, (Point{0, -90}));
  EXPECT_TRUE(sheet->superview());
  h.advance(staff_menu::kSlideSeconds);
  EXPECT_FALSE(sheet->superview());
  EXPECT_FALSE(sheet->closeButton()->superview());
}

TEST(QXMoviePlayerViewController, PostsPlayVideoFinishedOnceWhenItCloses) {
  fstest::Harness h;
  auto vc = std::make_shared<ViewController>();
  h.showRoot(vc);
  // The owner pointer serves as the observer's identity. Removing it at the end stops the lambda
  // from touching the local counter after the test has ended.
  auto owner = std::make_shared<int>(0);
  int finished = 0;
  NotificationCenter::defaultCenter().addObserver(owner, QXMoviePlayerViewController::kPlayVideoFinished,
                                                  [&](const Notification&) { ++finished; });
  // The movie file does not exist, so nothing plays. The count stays at 0 until Done is tapped,
  // which shows that the notification comes from closing the player.
  auto player = std::make_shared<QXMoviePlayerViewController>(h.sandbox() + "/no-such-movie.mp4");
  vc->presentViewController(player, false);
  h.advance(1);
  EXPECT_EQ(finished, 0);
  ASSERT_TRUE(h.tap(player->doneButton()));
  h.advance(1);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(vc->presentedViewController());
  NotificationCenter::defaultCenter().removeObserver(owner.get());
}

// docs/screens/widgets/course-sheet.png is a copy of this picture: course rows under the
// sheet, which drops into a screen below the status bar.
TEST(StaffMenu, Screenshot) {
  fstest::Harness h;
  auto vc = std::make_shared<ViewController>();
  h.showRoot(vc);
  // A view frame starting at y 20 leaves the status-bar strip above the screen.
  vc->view()->setFrame({0, 20, 320, 548});
  vc->view()->setBackgroundColor(Color::white());
  const std::shared_ptr<ECouse> courses[] = {course("门店陈列标准", 12, 5), course("客户拜访礼仪", 8, 8)};
  // The rows are 80 points tall and stacked from y 100, so they land at y 100 and y 180.
  double y = 100;
  for (const auto& c : courses) {
    auto cell = std::make_shared<ECouseCell>(TableViewCellStyle::Default, "course");
    cell->setFrame({0, y, 320, 80});
    cell->setprmProduct(c);
    vc->view()->addSubview(cell);
    y += 80;
  }
  auto sheet = staff_menu::init();
  sheet->setButtons({1, 2, 3});
  sheet->show();
  sheet->showInView(vc->view());
  h.advance(1);
  // A screen below the status bar shows the bar's light text on the black strip.
  Application::sharedApplication().setStatusBarStyle(StatusBarStyle::LightContent);
  const Image shot = Image::fromFile(h.screenshot("course-sheet"));
  // The status bar style is put back right after the shot, so later tests start with the default
  // style.
  Application::sharedApplication().setStatusBarStyle(StatusBarStyle::Default);
  // 640 pixels across 320 points means the screenshot is taken at scale 2.
  EXPECT_EQ(shot.pixelWidth(), 640);
}
