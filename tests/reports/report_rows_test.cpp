// The report area's rows: a work-log entry, a staff member's report, and the title rows
// with their arrow.
#include <gtest/gtest.h>

#include "Reports/WorkReportViews.h"
#include "Reports/ZOVDailyCell.h"
#include "Reports/ZOVStaffWorkReportCell.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "support/harness.h"
#include "support/pixels.h"

using namespace platform;
using namespace platform::ui;

// The name's measured width w sets the title label. The content label starts at 10 + w and is 270
// - w wide, so together they always span 270 from x 10. An empty name gives w 0, and the content
// label takes all 270.
TEST(ZOVDailyCell, TheNameTakesItsMeasuredWidthAndTheTitleFollowsIt) {
  fstest::Harness h;
  const Font measureFont = Font::named("Verdana", 12);
  for (const std::string name : {"", "王小明", "Li Lei"}) {
    SCOPED_TRACE(name);
    auto cell = std::make_shared<ZOVDailyCell>();
    auto entry = std::make_shared<ZOVDaily>();
    entry->username = name;
    entry->title = "周报";
    entry->day = "2026-03-10";
    cell->setObj(entry);
    // Measured in Verdana 12 in a box 21 high with clipping. These conditions have to match the
    // cell's own measuring for the frames to agree.
    const double w = measureFont.measure(name, Size{0, 21}, LineBreakMode::Clip).width;
    if (name.empty()) EXPECT_EQ(w, 0);
    EXPECT_EQ(cell->daily(), entry);
    EXPECT_EQ(cell->titleLabel()->frame(), (Rect{10, 10, w, 19}));
    EXPECT_EQ(cell->titleLabel()->text(), name);
    EXPECT_EQ(cell->contentLabel()->frame(), (Rect{10 + w, 10, 270 - w, 19}));
    // The entry's title is wrapped in brackets inside a fixed sentence.
    EXPECT_EQ(cell->contentLabel()->text(), "提交了[周报]工作日志");
    EXPECT_EQ(cell->dayLabel()->frame(), (Rect{10, 29, 90, 30}));
    EXPECT_EQ(cell->dayLabel()->text(), "2026-03-10");
    EXPECT_EQ(cell->dayLabel()->textAlignment(), TextAlignment::Left);
    for (const auto& l : {cell->titleLabel(), cell->contentLabel(), cell->dayLabel()}) {
      EXPECT_EQ(l->font(), Font::named("Verdana-Bold", 12));
      EXPECT_EQ(l->textColor(), Color::hex(0x474747));
    }
    // Setting the same entry again must reuse the labels rather than add new ones.
    auto first = cell->contentLabel();
    cell->setObj(entry);
    EXPECT_EQ(cell->contentLabel(), first);
  }
}

TEST(ZOVStaffWorkReportCell, ShowsTheAuthorTheTextAndTheCounts) {
  fstest::Harness h;
  auto cell = std::make_shared<ZOVStaffWorkReportCell>();
  auto report = std::make_shared<ZOVWorkReport>();
  report->realname = "王小明";
  report->content = "拜访三家客户";
  report->msgNum = 4;
  report->instructionNum = 12;
  // The index passed with the report is kept as addIndex.
  cell->setAddress(report, 3);
  EXPECT_EQ(cell->address(), report);
  EXPECT_EQ(cell->addIndex(), 3);
  struct Case {
    std::shared_ptr<Label> label;
    Rect frame;
    std::string text;
  };
  // Fixed frames. Both counts share the name label's y and height.
  const Case cases[] = {
      {cell->nameLabel(), {13, 12, 180, 15}, "王小明"},
      {cell->iphone_lab(), {5, 40, 130, 19}, "拜访三家客户"},
      {cell->msgLabel(), {215, 12, 180, 15}, "4"},
      {cell->instructionLabel(), {250, 12, 180, 15}, "12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.label->frame(), c.frame);
    EXPECT_EQ(c.label->text(), c.text);
    EXPECT_TRUE(c.label->backgroundColor().isClear());
    EXPECT_EQ(c.label->font(), Font::named("Verdana-Bold", 12));
  }
  EXPECT_EQ(cell->iphone_btn()->frame(), (Rect{76, 33, 19, 19}));
  // Compared pixel for pixel with the bundled image.
  EXPECT_EQ(fstest::differingPixels(cell->iphone_btn()->imageForState(ControlState::Normal), Image::named("iphone.png")),
            0);
  // Makes sure the image loaded, so the zero difference above compares real pictures.
  EXPECT_FALSE(Image::named("iphone.png").isNull());

  // A second setAddress keeps the same labels and takes the new count and index.
  auto name = cell->nameLabel();
  report->msgNum = 5;
  cell->setAddress(report, 4);
  EXPECT_EQ(cell->nameLabel(), name);
  EXPECT_EQ(cell->msgLabel()->text(), "5");
  EXPECT_EQ(cell->addIndex(), 4);
}

TEST(WorkReportView1, TheArrowPointsUpWhileOpenAndDownWhileFolded) {
  fstest::Harness h;
  const Image up = Image::named("UpAccessory.png");
  const Image down = Image::named("DownAccessory.png");
  ASSERT_FALSE(up.isNull());
  ASSERT_FALSE(down.isNull());
  // The two arrows must differ, or the checks below could not tell the states apart.
  ASSERT_GT(fstest::differingPixels(up, down), 0);
  auto row = WorkReportView1::initWithStyle(TableViewCellStyle::Default, "WorkReportView1");
  ASSERT_NE(row->titleLabel(), nullptr);
  EXPECT_EQ(row->titleLabel()->superview(), row->contentView());
  EXPECT_EQ(row->arrowImageView()->superview(), row->contentView());
  // A new row starts with the down arrow.
  EXPECT_EQ(fstest::differingPixels(row->arrowImageView()->image(), down), 0);
  row->changeArrowWithUp(true);
  EXPECT_EQ(fstest::differingPixels(row->arrowImageView()->image(), up), 0);
  row->changeArrowWithUp(false);
  EXPECT_EQ(fstest::differingPixels(row->arrowImageView()->image(), down), 0);

  // This second row style has a title label in its content view. No arrow is checked for it.
  auto plain = WorkReportView2::initWithStyle(TableViewCellStyle::Default, "WorkReportView2");
  ASSERT_NE(plain->titleLabel(), nullptr);
  EXPECT_EQ(plain->titleLabel()->superview(), plain->contentView());
}
