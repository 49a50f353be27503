/*
 * Tests CustomPicker, BaseActionSheet and CustomActionSheetButton. The picker reports entries to
 * its data callback when its type or list is set and when the wheel settles, and selects the row
 * whose value matches the default. The sheet lays out a toolbar above a content view and calls its
 * sheet delegate on done or cancel. Chooser acts as both listener and delegate, the way a choosing
 * screen joins the two; setDataCallBack and setDefaultValue must come before setpickerType or
 * setpickerValue, since reporting happens there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Toolkit/BaseActionSheet.h"
#include "Toolkit/CustomActionSheetButton.h"
#include "Toolkit/CustomPicker.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// A screen that chooses with a picker sheet: it keeps the last entry it heard and applies
// it on done.
class Chooser : public Object, public HsPickerListener, public HSSheetResponseDelegate {
 public:
  std::vector<std::string> heard;
  nlohmann::json last;
  std::string applied;
  int cancels = 0;
  // The int argument is ignored; only the entry's "name" is kept, "" when it has none.
  void onSelectResponse(const nlohmann::json& entry, int) override {
    heard.push_back(entry.value("name", ""));
    last = entry;
  }
  // A null last means nothing was reported, which shows as "(nothing)".
  void onSheetDone() override { applied = last.is_object() ? last.value("name", "") : "(nothing)"; }
  void onSheetCancle() override { ++cancels; }
};

using Names = std::vector<std::string>;

}  // namespace

// The first entry is always reported for a non-empty list, then each entry whose value equals the
// default; in type 3, default 23 lands on row 13, so values are not row numbers, and type 9
// reports nothing and selects -1.
TEST(CustomPicker, ReportsTheFirstEntryThenTheDefaultsMatch) {
  const struct {
    int type;
    int defaultValue;
    Names heard;
    int selectedRow;
  } cases[] = {
      {5, 3, {"初步跟进", "签约成功"}, 3},
      {5, -1, {"初步跟进"}, 0},
      {4, 1, {"管理层"}, 0},  // the boss is not offered
      {4, 3, {"管理层", "员工"}, 1},
      {3, 23, {"电脑数码", "其他"}, 13},
      {9, 0, {}, -1},  // no such table: an empty list reports nothing
  };
  for (const auto& c : cases) {
    fstest::Harness h;
    auto chooser = std::make_shared<Chooser>();
    auto picker = CustomPicker::initWithFrame({0, 50, 320, 20});
    picker->setDataCallBack(chooser);
    picker->setDefaultValue(c.defaultValue);
    // Setting the type fills the list and reports, so the callback and the default must already be
    // set.
    picker->setpickerType(c.type);
    EXPECT_EQ(chooser->heard, c.heard) << "type " << c.type << " default " << c.defaultValue;
    EXPECT_EQ(picker->selectedRowInComponent(0), c.selectedRow) << "type " << c.type;
    EXPECT_EQ(picker->pickerType(), c.type);
  }
}

TEST(CustomPicker, ACallersListWithoutValuesReadsThemAsZero) {
  fstest::Harness h;
  const nlohmann::json departments = {{{"id", 4}, {"name", "销售部"}}, {{"id", 7}, {"name", "市场部"}},
                                      {{"id", 9}, {"name", "财务部"}}};
  auto chooser = std::make_shared<Chooser>();
  auto picker = CustomPicker::initWithFrame({0, 50, 320, 20});
  picker->setDataCallBack(chooser);
  picker->setDefaultValue(0);
  picker->setpickerValue(departments);
  EXPECT_EQ(picker->pickerType(), 0);
  // The entries have no "value" and read as 0, so default 0 matches all three: the first is
  // reported, then every match, and the selection ends on the last match, row 2.
  EXPECT_EQ(chooser->heard, (Names{"销售部", "销售部", "市场部", "财务部"}));
  EXPECT_EQ(picker->selectedRowInComponent(0), 2);

  chooser->heard.clear();
  // Default 4 equals an id but matches no value, so only the first entry is reported and row 0
  // stays selected.
  picker->setDefaultValue(4);  // the ids are not values
  picker->setpickerValue(departments);
  EXPECT_EQ(chooser->heard, (Names{"销售部"}));
  EXPECT_EQ(picker->selectedRowInComponent(0), 0);
  EXPECT_EQ(picker->getMyContent(1), "市场部");
  // Row 5 is past the three entries, giving "".
  EXPECT_EQ(picker->getMyContent(5), "");
}

TEST(CustomPicker, TheWheelReportsWhereItSettles) {
  fstest::Harness h;
  auto chooser = std::make_shared<Chooser>();
  auto picker = CustomPicker::initWithFrame({0, 50, 320, 20});
  picker->setDataCallBack(chooser);
  picker->setpickerType(5);
  chooser->heard.clear();
  // The wheel settling on row 5 reports that entry and moves index to 5; stageName past the last
  // stage gives "".
  picker->userSelectRow(5, 0);
  EXPECT_EQ(chooser->heard, (Names{"流失客户"}));
  EXPECT_EQ(picker->index(), 5);
  EXPECT_EQ(CustomPicker::stageName(5), "流失客户");
  EXPECT_EQ(CustomPicker::stageColor(5), Color::rgb255(0xeb, 0x68, 0x76));
  EXPECT_EQ(CustomPicker::stageName(6), "");
}

TEST(BaseActionSheet, TheChoicePatternAppliesTheLastEntryOnDone) {
  fstest::Harness h;
  auto window = h.window();
  auto chooser = std::make_shared<Chooser>();
  auto picker = CustomPicker::initWithFrame({0, 50, 320, 20});
  picker->setDataCallBack(chooser);
  picker->setDefaultValue(2);
  picker->setpickerType(5);
  auto sheet = BaseActionSheet::initWithHeight(250, "请选择当前状态", "取消", "完成");
  // Shown first, then given its delegate and picker; the checks below hold for this order.
  sheet->showInView(window);
  sheet->setSheetDelegate(chooser);
  sheet->addSubview(picker);

  // The sheet's own title is twelve newlines, while the given title appears as toolbar item 2.
  EXPECT_EQ(sheet->title(), std::string(12, '\n'));
  // Bottom-aligned on the 568-tall window: 568-250 = 318.
  EXPECT_EQ(sheet->frame(), (Rect{0, 568 - 250, 320, 250}));
  EXPECT_EQ(sheet->toolBar()->frame(), (Rect{0, 0, 320, 44}));
  EXPECT_EQ(sheet->toolBar()->barStyle(), BarStyle::Black);
  // The content view takes what remains below the 44-point bar, 250-44 = 206.
  EXPECT_EQ(sheet->view()->frame(), (Rect{0, 44, 320, 206}));
  const auto& items = sheet->toolBar()->items();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0]->title(), "取消");
  EXPECT_TRUE(items[1]->isFlexibleSpace());
  EXPECT_EQ(items[2]->title(), "请选择当前状态");
  EXPECT_EQ(items[4]->title(), "完成");
  EXPECT_EQ(items[4]->style(), BarButtonItemStyle::Done);
  // The picker on the sheet, below the bar, fits in the sheet.
  EXPECT_LE(picker->frame().maxY(), sheet->frame().height());

  picker->userSelectRow(4, 0);
  ASSERT_TRUE(h.tap(sheet->toolBar()->viewForItem(*items[4])));
  // Row 4 was the last entry heard, so done applies its name.
  EXPECT_EQ(chooser->applied, "售后服务");
  EXPECT_FALSE(sheet->isVisible());
}

TEST(BaseActionSheet, DoneAndCancelCloseTheSheetWithOrWithoutADelegate) {
  for (bool withDelegate : {true, false}) {
    for (bool done : {true, false}) {
      fstest::Harness h;
      auto chooser = std::make_shared<Chooser>();
      auto sheet = BaseActionSheet::initWithHeight(250, "请选择员工权限");
      // With no button titles given, done reads "确定".
      EXPECT_EQ(sheet->toolBar()->items()[4]->title(), "确定");
      if (withDelegate) sheet->setSheetDelegate(chooser);
      sheet->showInView(h.window());
      ASSERT_TRUE(sheet->isVisible());
      const auto& items = sheet->toolBar()->items();
      ASSERT_TRUE(h.tap(sheet->toolBar()->viewForItem(done ? *items[4] : *items[0])));
      EXPECT_FALSE(sheet->isVisible());
      EXPECT_TRUE(ActionSheet::visibleSheets().empty());
      // Cancel reaches the delegate only when one is set and cancel was tapped; either button
      // closes the sheet and leaves no visible sheet.
      EXPECT_EQ(chooser->cancels, withDelegate && !done ? 1 : 0);
    }
  }
  fstest::Harness h;
  EXPECT_EQ(BaseActionSheet::heightTitle(19), "");
  auto wide = BaseActionSheet::initWithHeight(250, "x", "取消", "完成", true);
  // The trailing true swaps the sizes: the bar is 568 wide and the content 320-44 = 276 tall.
  EXPECT_EQ(wide->toolBar()->frame().width(), 568);
  EXPECT_EQ(wide->view()->frame().height(), 320 - 44);
}

TEST(CustomActionSheetButton, TheWholeControlTakesTheTouchAndThePictureFollows) {
  fstest::Harness h;
  const Image normal = Image::named("main_1_2.png");
  auto b = CustomActionSheetButton::scrollerButtonWithImage(normal, Image::named("main_1_3.png"), "录音");
  EXPECT_EQ(b->frame().size, (Size{90, 126}));
  EXPECT_EQ(b->imgButton()->frame(), b->bounds());
  // The picture covers the whole control but takes no touches, so the touch goes to the control
  // itself.
  EXPECT_FALSE(b->imgButton()->isUserInteractionEnabled());
  EXPECT_EQ(b->titleLabel()->text(), "录音");
  EXPECT_LE(b->titleLabel()->frame().maxY(), 126);
  EXPECT_GE(b->titleLabel()->frame().y(), 90);  // under the picture

  int taps = 0;
  b->addTarget({}, [&](Control&) { ++taps; }, ControlEvent::TouchUpInside);
  b->setFrame({100, 200, 90, 126});
  h.window()->addSubview(b);
  // (145, 263) lies inside the 100..190 by 200..326 frame; touching down shows the second image,
  // lifting restores the normal one and fires one tap.
  h.touchDown({145, 263});
  EXPECT_TRUE(b->imgButton()->isHighlighted());
  EXPECT_EQ(b->imgButton()->currentBackgroundImage(), Image::named("main_1_3.png"));
  h.touchUp({145, 263});
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(b->imgButton()->currentBackgroundImage(), normal);

  auto menu = CustomActionSheetButton::buttonWithImage(Image::named("1_1.png"), Image::named("1_1_over.png"),
                                                       "个人轨迹", 1);
  EXPECT_EQ(menu->tag(), 1);
  EXPECT_EQ(menu->backgroundColor(), Color::white());
  EXPECT_FALSE(menu->backgroundImageForState(ControlState::Highlighted).isNull());
  auto share = CustomActionSheetButton::shareButtonWithImage(normal, normal, "短信");
  // The share button hides its title and has no highlighted image, even though one was passed.
  EXPECT_TRUE(share->titleLabel()->isHidden());
  EXPECT_TRUE(share->backgroundImageForState(ControlState::Highlighted).isNull());
}
