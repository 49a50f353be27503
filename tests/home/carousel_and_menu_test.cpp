#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/ESettingManager.h"
#include "Home/EScrollView.h"
#include "Home/EcouseListView.h"
#include "Home/PWNumberBadgeView.h"
#include "Toolkit/CustomActionSheetButton.h"
#include "platform/foundation/clock.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Stands in for the home: records every operation with the virtual time it came at, and
// "sends" a check-in only while the carousel's button is selected, as the home does.
class HomeStandIn : public Object, public EScrollViewDelegate, public EcouseListViewDelegate {
 public:
  std::weak_ptr<EScrollView> carousel;
  std::vector<std::string> log;
  std::vector<double> sends;  // seconds after `start`
  double start = Clock::monotonic();

  void showLoadingViewWithText(const std::string& text) override { log.push_back("loading " + text); }
  void hideLoadingView() override { log.push_back("hide loading"); }
  // A click counts as a send only while the carousel's button is still selected; one after it was
  // deselected is ignored.
  void clcick(Object*) override {
    auto c = carousel.lock();
    if (c && c->clickBtu()->isSelected()) sends.push_back(Clock::monotonic() - start);
  }
  void recordStart() override { log.push_back("recordStart"); }
  void recordEnd() override { log.push_back("recordEnd"); }
  void CancelAudio() override { log.push_back("CancelAudio"); }
  void showAudioAlert() override { log.push_back("showAudioAlert"); }
  void showChoosePictureCamera() override { log.push_back("showChoosePictureCamera"); }
  void showChooseAv() override { log.push_back("showChooseAv"); }
  void showTextView() override { log.push_back("showTextView"); }
  void goList() override { log.push_back("goList"); }
  void goWorkList() override { log.push_back("goWorkList"); }
  void gosettingViewController() override { log.push_back("gosettingViewController"); }
};

using Words = std::vector<std::string>;

struct Carousel {
  std::shared_ptr<EScrollView> view;
  std::shared_ptr<HomeStandIn> home = std::make_shared<HomeStandIn>();
  explicit Carousel(fstest::Harness& h) {
    view = EScrollView::initWithFrame({0, 0, 320, 220});
    view->setDelegate(home);
    home->carousel = view;
    h.window()->addSubview(view);
    h.advance(1);  // the scroll to the saved page
    home->start = Clock::monotonic();
  }
  // Page from the horizontal offset in whole 320-point pages, truncated: an offset of 640 gives 2,
  // a half-way 480 gives 1.
  int page() const { return static_cast<int>(view->scrollView()->contentOffset().x / 320); }
};

}  // namespace

TEST(CheckInCarousel, OnePressSendsOneCheckIn) {
  const struct {
    const char* name;
    double hold;
    bool moves;
    std::vector<double> sends;
    bool overlay;
  } cases[] = {
      {"released early", 0.4, false, {}, false},
      {"moved before the press", 0.4, true, {}, false},
      {"held 1 s: sent at the release", 1.0, false, {1.0}, true},
      {"held 3 s: sent 2.5 s after touch-down", 3.0, false, {2.5}, true},
  };
  // A 0.4 s hold is too short to send, and a 1-point move before the press stops it too. A 1 s
  // hold sends at release, while a 3 s hold sends on its own at 2.5 s, before the finger lifts.
  // The loading overlay appears only for presses that send.
  for (const auto& c : cases) {
    fstest::Harness h;
    Carousel car(h);
    ASSERT_EQ(car.page(), 0);
    const auto button = car.view->clickBtu();
    // The button's bounds in window coordinates give a touch point at its centre.
    const Rect r = button->convertRect(button->bounds(), nullptr);
    const Point p{r.midX(), r.midY()};
    h.touchDown(p);
    if (c.moves) h.touchMove({p.x + 1, p.y});
    h.advance(c.hold);
    h.touchUp(p);
    // Three more seconds let any late send arrive before the check.
    h.advance(3);
    // Times compare exactly because the harness advances virtual time.
    EXPECT_EQ(car.home->sends, c.sends) << c.name;
    const Words overlay = c.overlay ? Words{"loading 开始打卡"} : Words{};
    EXPECT_EQ(car.home->log, overlay) << c.name;
    // The button ends deselected in every case, sent or not.
    EXPECT_FALSE(button->isSelected()) << c.name;
  }
}

TEST(CheckInCarousel, ACancelledPressSendsNothingAndTakesTheOverlayAway) {
  fstest::Harness h;
  Carousel car(h);
  ASSERT_TRUE(h.window());
  h.touchDown({160, 110});
  h.advance(0.7);
  // After 0.7 s the press is active, so the overlay is up when the cancel comes.
  ASSERT_TRUE(car.view->clickBtu()->isSelected());
  h.touchCancel();  // an incoming call takes the touches
  h.advance(3);
  EXPECT_TRUE(car.home->sends.empty());
  // The cancel hides the overlay the press showed, and no send follows.
  EXPECT_EQ(car.home->log, (Words{"loading 开始打卡", "hide loading"}));
}

TEST(CheckInCarousel, OpensOnTheSavedPage) {
  const struct {
    std::optional<std::string> saved;
    int page;
  } cases[] = {{"2", 2}, {"4", 4}, {"0", 0}, {"", 0}, {std::nullopt, 0}, {"abc", 0}, {"9", 4}};
  // Saved pages 0 to 4 open as saved; an empty, absent or non-numeric value opens page 0, and "9",
  // past the last page, opens page 4.
  for (const auto& c : cases) {
    fstest::Harness h;
    if (c.saved) ESettingManager::manager()->setUserCurInstructionType(*c.saved);
    Carousel car(h);
    EXPECT_EQ(car.page(), c.page) << c.saved.value_or("(none)");
    EXPECT_EQ(car.view->pageControl()->currentPage(), c.page);
    // The manager is written back with the page shown, so "abc" becomes "0" and "9" becomes "4".
    EXPECT_EQ(ESettingManager::manager()->UserCurInstructionType(), std::to_string(c.page));
  }
}

TEST(CheckInCarousel, ThePressBelongsToPageZeroAndThePageIsSavedAsItScrolls) {
  fstest::Harness h;
  Carousel car(h);
  const auto button = car.view->clickBtu();
  EXPECT_TRUE(button->isUserInteractionEnabled());
  // On page 0 the button carries exactly one recognizer, the press.
  ASSERT_EQ(button->gestureRecognizers().size(), 1u);

  // A 200-point drag to the left settles on the next page.
  car.view->scrollView()->dragAndRelease(-200, 0);
  h.advance(1);
  EXPECT_EQ(car.page(), 1);
  EXPECT_EQ(ESettingManager::manager()->UserCurInstructionType(), "1");
  // Leaving page 0 turns the button off and strips its recognizer; coming back below restores
  // exactly one.
  EXPECT_FALSE(button->isUserInteractionEnabled());
  EXPECT_TRUE(button->gestureRecognizers().empty());
  // Pages are laid out as scrolling comes near them.
  EXPECT_EQ(car.view->buttons()[1]->frame(), (Rect{320 + 115, 47, 90, 126}));
  // Page 3 is not yet near the scroll position, so its button is not in the view tree.
  EXPECT_FALSE(car.view->buttons()[3]->superview());

  car.view->scrollView()->dragAndRelease(200, 0);
  h.advance(1);
  EXPECT_EQ(car.page(), 0);
  EXPECT_TRUE(button->isUserInteractionEnabled());
  EXPECT_EQ(button->gestureRecognizers().size(), 1u);

  // The indicator turns the page too.
  auto dots = car.view->pageControl();
  const Rect d = dots->convertRect(dots->bounds(), nullptr);
  // A touch near the indicator's right end moves one page on.
  h.touchDown({d.maxX() - 2, d.midY()});
  h.touchUp({d.maxX() - 2, d.midY()});
  h.advance(1);
  EXPECT_EQ(car.page(), 1);
  EXPECT_EQ(ESettingManager::manager()->UserCurInstructionType(), "1");
  // The flag for scrolling driven by the indicator is cleared once the page settles.
  EXPECT_FALSE(car.view->pageControlUsed());
}

TEST(CheckInCarousel, QuickInstructionButtons) {
  fstest::Harness h;
  // Saving page 1 before building puts the record button on screen.
  ESettingManager::manager()->setUserCurInstructionType("1");
  Carousel car(h);
  auto record = car.view->buttons()[1];
  // A long press records; a press the system cancels drops the recording.
  ASSERT_TRUE(h.press(record, 1.0));
  EXPECT_EQ(car.home->log, (Words{"recordStart", "recordEnd"}));
  car.home->log.clear();
  const Rect r = record->convertRect(record->bounds(), nullptr);
  h.touchDown({r.midX(), r.midY()});
  h.advance(0.5);
  h.touchCancel();
  EXPECT_EQ(car.home->log, (Words{"recordStart", "CancelAudio"}));
  car.home->log.clear();
  // A short tap records nothing; it asks the home for the audio alert.
  ASSERT_TRUE(h.tap(record));
  EXPECT_EQ(car.home->log, (Words{"showAudioAlert"}));

  const Words taps[] = {{"showChoosePictureCamera"}, {"showChooseAv"}, {"showTextView"}};
  for (int page = 2; page <= 4; ++page) {
    // Pages 2 to 4 are reached by setting the offset directly; each page's button maps to one home
    // call in taps, in page order.
    car.view->scrollView()->setContentOffset({page * 320.0, 0});
    car.home->log.clear();
    ASSERT_TRUE(h.tap(car.view->buttons()[static_cast<std::size_t>(page)]));
    EXPECT_EQ(car.home->log, taps[page - 2]);
  }
}

namespace {

// Builds a stored menu list: each pair becomes an object with its alias and, unless the value is
// kMissing, an isUse holding the value as given, so a JSON null or the string "1" is stored as
// such.
nlohmann::json entries(std::initializer_list<std::pair<const char*, nlohmann::json>> list) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& [alias, isUse] : list) {
    nlohmann::json e = {{"alias", alias}};
    if (!isUse.is_discarded()) e["isUse"] = isUse;
    out.push_back(e);
  }
  return out;
}

// A discarded value marks an entry with no isUse at all, since null is itself a value under test.
const nlohmann::json kMissing = nlohmann::json(nlohmann::json::value_t::discarded);

std::vector<int> tags(const EcouseListView& menu) {
  std::vector<int> out;
  for (const auto& b : menu.buttons()) out.push_back(b->tag());
  return out;
}

struct Menu {
  std::shared_ptr<EcouseListView> view;
  std::shared_ptr<HomeStandIn> home = std::make_shared<HomeStandIn>();
  Menu(fstest::Harness& h, const nlohmann::json& menu) {
    // A null menu is not written, so the manager keeps what it had; the "nothing stored" case
    // relies on this.
    if (!menu.is_null()) ESettingManager::manager()->setUserInforMenu(menu);
    const Size screen = Device::current().screenSize();
    // The menu starts at y 220, under the carousel, and is the screen height less 280: 200 on a
    // 320 × 480 screen.
    view = std::make_shared<EcouseListView>(Rect{0, 220, screen.width, screen.height - 280});
    view->setDelegate(home);
    h.window()->addSubview(view);
    // show() builds the grid from the stored list.
    view->show();
  }
};

}  // namespace

TEST(FeatureMenu, ShowsTheEntriesInUseInTheServersOrder) {
  fstest::Harness h;
  // Of seven entries three become buttons, in the list's order; entries with isUse 0 or null and
  // the chat alias give none.
  Menu m(h, entries({{"setting", 1}, {"instruction", 1}, {"task", 0}, {"myStaff", nullptr}, {"workReport", kMissing},
                     {"chat", 1}, {"myCustomer", "1"}}));
  EXPECT_EQ(tags(*m.view), (std::vector<int>{9, 1, 3}));
  EXPECT_EQ(m.view->buttons()[0]->titleLabel()->text(), "个人设置");
  // The grid: three columns of 100 x 95 cells, 5 points apart, centred.
  EXPECT_EQ(m.view->buttons()[0]->frame(), (Rect{5, 0, 100, 95}));
  EXPECT_EQ(m.view->buttons()[1]->frame(), (Rect{110, 0, 100, 95}));
  // x is 5 + 105 × column, leaving 5 on the right of a 320 screen.
  EXPECT_EQ(m.view->buttons()[2]->frame(), (Rect{215, 0, 100, 95}));
  // A single page of buttons hides the dots.
  EXPECT_TRUE(m.view->pageControl()->isHidden());

  ASSERT_TRUE(h.tap(m.view->buttons()[0]));
  EXPECT_EQ(m.home->log, (Words{"gosettingViewController"}));
}

TEST(FeatureMenu, PagesDependOnTheScreen) {
  const auto seven = entries({{"instruction", 1}, {"workReport", 1}, {"myCustomer", 1}, {"addressList", 1},
                              {"shareResource", 1}, {"task", 1}, {"myStaff", 1}});
  {
    fstest::Harness h;
    Menu m(h, seven);
    // The default screen fits nine buttons a page, so seven fill one page.
    EXPECT_EQ(m.view->number(), 9);
    EXPECT_EQ(m.view->kNumberOfPages(), 1);
    EXPECT_TRUE(m.view->pageControl()->isHidden());
  }
  {
    fstest::Harness h;
    Device::current().setScreenSize({320, 480});
    // A 320 × 480 screen fits six, so seven entries need two pages, the seventh opening the second
    // at 320 + 5.
    Menu m(h, seven);
    EXPECT_EQ(m.view->number(), 6);
    EXPECT_EQ(m.view->kNumberOfPages(), 2);
    EXPECT_FALSE(m.view->pageControl()->isHidden());
    EXPECT_EQ(m.view->pageControl()->numberOfPages(), 2);
    EXPECT_EQ(m.view->buttons()[6]->frame().x(), 320 + 5);
    // The content is two screens wide and as tall as the menu, 480 − 280 = 200.
    EXPECT_EQ(m.view->scrollView()->contentSize(), (Size{640, 200}));
    // Scrolling the menu moves its indicator only; the carousel's page stays saved.
    ESettingManager::manager()->setUserCurInstructionType("3");
    m.view->scrollView()->dragAndRelease(-200, 0);
    h.advance(1);
    EXPECT_EQ(m.view->pageControl()->currentPage(), 1);
    EXPECT_EQ(ESettingManager::manager()->UserCurInstructionType(), "3");
  }
}

TEST(FeatureMenu, AMenuWithoutButtonsBuildsNoGrid) {
  const struct {
    const char* name;
    nlohmann::json stored;
    bool background;
  } cases[] = {
      {"nothing stored", nullptr, false},
      {"not a list", nlohmann::json{{"alias", "task"}}, false},
      {"an empty list", nlohmann::json::array(), true},
      {"every entry off", entries({{"instruction", 0}, {"task", 0}}), true},
      {"only unknown features", entries({{"chat", 1}}), true},
  };
  for (const auto& c : cases) {
    fstest::Harness h;
    Menu m(h, c.stored);
    EXPECT_TRUE(m.view->buttons().empty()) << c.name;
    EXPECT_EQ(m.view->kNumberOfPages(), 0) << c.name;
    // Only a stored list brings the background image, even one with no buttons; nothing stored or
    // a non-list gives none.
    EXPECT_EQ(static_cast<bool>(m.view->backgroundImageView()), c.background) << c.name;
    // The dots and scroll view may not exist on an empty menu, so they are checked only when
    // present.
    if (auto dots = m.view->pageControl()) EXPECT_TRUE(dots->isHidden()) << c.name;
    if (auto scroll = m.view->scrollView()) EXPECT_TRUE(scroll->subviews().empty()) << c.name;
    m.view->insertTaskNumber(2);  // the badges still work on an empty menu
    EXPECT_TRUE(m.view->viewWithTag(EcouseListView::kTaskBadgeTag)) << c.name;
  }
}

TEST(FeatureMenu, OpeningAnEntryRemovesItsBadgeFirst) {
  fstest::Harness h;
  Menu m(h, entries({{"instruction", 1}, {"task", 1}}));
  m.view->insertNumber(3);
  m.view->insertNumber(4);  // the same badge again
  m.view->insertTaskNumber(5);
  auto trace = std::dynamic_pointer_cast<PWNumberBadgeView>(m.view->viewWithTag(EcouseListView::kTraceBadgeTag));
  ASSERT_TRUE(trace);
  // The second insert set the same badge to 4 instead of adding another.
  EXPECT_EQ(trace->value(), 4u);
  // The entry badge lives in the scroll view so it moves with its button; the task badge sits on
  // the menu itself.
  EXPECT_EQ(trace->superview(), m.view->scrollView());
  // It takes no touches, so a tap on it still reaches the button under it.
  EXPECT_FALSE(trace->isUserInteractionEnabled());
  EXPECT_EQ(m.view->viewWithTag(EcouseListView::kTaskBadgeTag)->superview(), m.view);

  // Opening the first entry removes only its own badge before the home call.
  ASSERT_TRUE(h.tap(m.view->buttons()[0]));
  EXPECT_FALSE(m.view->viewWithTag(EcouseListView::kTraceBadgeTag));
  EXPECT_TRUE(m.view->viewWithTag(EcouseListView::kTaskBadgeTag));
  ASSERT_TRUE(h.tap(m.view->buttons()[1]));
  EXPECT_FALSE(m.view->viewWithTag(EcouseListView::kTaskBadgeTag));
  EXPECT_EQ(m.home->log, (Words{"goList", "goWorkList"}));

  // A rebuild drops the badges.
  m.view->insertNumber(1);
  // Rebuilding with show() clears the badge just inserted.
  m.view->show();
  EXPECT_FALSE(m.view->viewWithTag(EcouseListView::kTraceBadgeTag));
}

TEST(NumberBadge, DrawsPlusTheNumberInACapsuleThatGrows) {
  fstest::Harness h;
  auto badge = std::make_shared<PWNumberBadgeView>(Rect{0, 0, 45, 45});
  // A new badge starts at 0 and shows even at zero.
  EXPECT_EQ(badge->value(), 0u);
  EXPECT_FALSE(badge->hideWhenZero());
  badge->setValue(0);
  EXPECT_FALSE(badge->isHidden());
  // The text is the value with a leading "+".
  EXPECT_EQ(badge->badgeText(), "+0");
  badge->setValue(7);
  EXPECT_EQ(badge->badgeText(), "+7");
  const double seven = badge->badgeRect().width();
  badge->setValue(12);
  // Two digits make the capsule wider than one digit does.
  EXPECT_GT(badge->badgeRect().width(), seven);
  EXPECT_LT(badge->badgeSize().width, badge->badgeRect().width());  // measured without the "+"
  badge->setHideWhenZero(true);
  badge->setValue(0);
  // With hideWhenZero set, a value of 0 hides the badge.
  EXPECT_TRUE(badge->isHidden());

  // Drawn: red inside, centred.
  badge->setValue(7);
  // Unhidden by hand before drawing, after the zero value hid it.
  badge->setHidden(false);
  auto holder = std::make_shared<View>(Rect{0, 100, 45, 45});
  // A white holder lets the red capsule stand out in the pixel check.
  holder->setBackgroundColor(Color::white());
  h.window()->addSubview(holder);
  holder->addSubview(badge);
  const std::string path = h.screenshot("number-badge");
  const Image shot = Image::fromFile(path);
  const Rect r = badge->badgeRect();
  // Screenshot pixels are twice the points, so the point 4 in from the capsule's left and 4 below
  // its middle, offset by the holder's top of 100, is doubled; its colour must be strongly red
  // with little green.
  const Color middle = shot.pixelAt(static_cast<int>((r.x() + 4) * 2), static_cast<int>((100 + r.midY() + 4) * 2));
  EXPECT_GT(middle.red255(), 180);
  EXPECT_LT(middle.green255(), 120);
}
