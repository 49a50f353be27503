// The customers traced on a day: rows that follow each list, a tapped row's entry handed
// over, the stage badges of reused rows (docs/screens/report-customers.png is a copy of
// the view's picture).
#include <gtest/gtest.h>

#include "Core/Utility.h"
#include "Reports/ZOVWorkReport_CustomerTracesView.h"
#include "Reports/ZQWorkReport_CustomerTracesCell.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using nlohmann::json;
using namespace platform;
using namespace platform::ui;

namespace {

// Hears which customer a tapped row hands over.
class TracedCustomerOpener : public Object, public ZQWorkReport_CustomerTracesCellDelegate {
 public:
  // Each entry a tapped row hands over, in tap order. The tests compare these with the exact
  // elements given to initData.
  std::vector<json> opened;
  void goCustomer_ContentViewController(const json& entry) override { opened.push_back(entry); }
};

// Builds one list entry. status and traceNum are json so cases can pass numbers, numeric strings
// or out-of-range values. id defaults to 1, so several entries may share it.
json tracedCustomer(const std::string& name, json status, json traceNum, int id = 1) {
  return {{"customerId", id}, {"customerName", name}, {"status", std::move(status)}, {"traceNum", std::move(traceNum)}};
}

// The customers view on a white screen, `rows` rows high, at y 100.
struct TracedCustomersOnScreen {
  std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
  std::shared_ptr<ZOVWorkReport_CustomerTracesView> view;
  std::shared_ptr<TracedCustomerOpener> opener = std::make_shared<TracedCustomerOpener>();

  // The height is rows × 54, one 54-point row each. For example, 3 rows give 162, which is the
  // table frame the first test expects.
  TracedCustomersOnScreen(fstest::Harness& h, int rows) {
    h.showRoot(screen);
    screen->view()->setBackgroundColor(Color::white());
    view = ZOVWorkReport_CustomerTracesView::initWithFrame({0, 100, 320, rows * 54.0});
    view->setDelegate(opener->weakAs<ZQWorkReport_CustomerTracesCellDelegate>());
    screen->view()->addSubview(view);
  }
  // Null when the index path yields no cell or a cell of another type. Callers assert or tap on
  // the result.
  std::shared_ptr<ZQWorkReport_CustomerTracesCell> row(int r) {
    return std::dynamic_pointer_cast<ZQWorkReport_CustomerTracesCell>(view->tableView()->cellForRowAtIndexPath({0, r}));
  }
};

// One height per row of section 0, in row order, read from the table's row rectangles. An empty
// table gives an empty vector.
std::vector<double> tracedRowHeights(TableView& t) {
  std::vector<double> out;
  for (int r = 0; r < t.numberOfRowsInSection(0); ++r) out.push_back(t.rectForRowAtIndexPath({0, r}).height());
  return out;
}

}  // namespace

TEST(ZOVWorkReport_CustomerTracesView, RowsFollowEachListAndATapHandsTheRowsEntryOver) {
  fstest::Harness h;
  TracedCustomersOnScreen s(h, 3);
  // An empty first list builds no table at all. An empty list after data only hides the table (see
  // below).
  s.view->initData(json::array());
  EXPECT_EQ(s.view->tableView(), nullptr) << "no table for an empty list";

  const json three = {tracedCustomer("明远贸易", 0, 3, 11), tracedCustomer("青禾科技", 1, 1, 12),
                      tracedCustomer("恒信机械", 2, 2, 13)};
  s.view->initData(three);
  ASSERT_NE(s.view->tableView(), nullptr);
  auto& table = *s.view->tableView();
  // Layout must run before frames and row heights are read.
  h.window()->layoutIfNeeded();
  // The table sits at the view's origin and fills it: 320 × (3 × 54 = 162).
  EXPECT_EQ(table.frame(), (Rect{0, 0, 320, 162}));
  EXPECT_EQ(tracedRowHeights(table), (std::vector<double>{54, 54, 54}));
  EXPECT_FALSE(table.isScrollEnabled());
  EXPECT_TRUE(table.backgroundColor().isClear());
  EXPECT_EQ(table.separatorStyle(), TableViewSeparatorStyle::SingleLine);
  EXPECT_EQ(table.separatorColor(), Color::rgb255(235, 235, 235));
  auto second = s.row(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->reuseIdentifier(), "ZQWorkReport_CustomerTracesCell");
  EXPECT_TRUE(second->backgroundColor().isClear());
  EXPECT_TRUE(second->contentView()->backgroundColor().isClear());
  EXPECT_EQ(second->selectionStyle(), TableViewCellSelectionStyle::None);

  // Tapping row 1 hands over three[1] itself, unchanged, to the delegate.
  ASSERT_TRUE(h.tap(second));
  EXPECT_EQ(s.opener->opened, std::vector<json>{three[1]});

  // An empty list hides the rows and keeps the rest; four more, in a view sized for them,
  // fill it again.
  s.view->initData(json::array());
  EXPECT_TRUE(table.isHidden());
  // The hidden table still keeps the last list, so commentArray is not cleared by an empty one.
  EXPECT_EQ(s.view->commentArray(), three);
  // Resized first to 4 × 54 = 216, so the table that fills the view holds all four new rows.
  s.view->setFrame({0, 100, 320, 4 * 54});
  const json four = {tracedCustomer("甲", 0, 1), tracedCustomer("乙", 1, 1), tracedCustomer("丙", 2, 1),
                     tracedCustomer("丁", 3, 1)};
  s.view->initData(four);
  h.window()->layoutIfNeeded();
  EXPECT_FALSE(table.isHidden());
  EXPECT_EQ(table.frame(), (Rect{0, 0, 320, 216}));
  EXPECT_EQ(tracedRowHeights(table), (std::vector<double>{54, 54, 54, 54}));
  ASSERT_TRUE(h.tap(s.row(3)));
  EXPECT_EQ(s.opener->opened.back(), four[3]);

  // A delegate that takes no rows: a tap does nothing.
  struct Bystander : Object, ZQWorkReport_CustomerTracesCellDelegate {};
  // Bystander overrides nothing, so its inherited handler ignores taps. quiet must stay alive
  // while it is the delegate.
  auto quiet = std::make_shared<Bystander>();
  s.view->setDelegate(quiet->weakAs<ZQWorkReport_CustomerTracesCellDelegate>());
  ASSERT_TRUE(h.tap(s.row(0)));
  // Two taps reached the opener: row 1 of the first list and row 3 of the second. The third tap
  // went to quiet.
  EXPECT_EQ(s.opener->opened.size(), 2u);
}

TEST(ZQWorkReport_CustomerTracesCell, ShowsTheNameTheStageBadgeAndTheCountOfRecords) {
  fstest::Harness h;
  auto cell = std::make_shared<ZQWorkReport_CustomerTracesCell>();
  // The labels are created by the first setObj, not by the constructor.
  EXPECT_EQ(cell->nameLabel(), nullptr) << "made at the first entry";
  struct Case {
    json entry;
    std::string name, stage;
    Color colour;
    std::string count;
  };
  // Stage "2" as a string still maps to its badge. Missing or null fields fall back to an empty
  // name, stage 0's badge and count 0. A string count of "12" is shown as given.
  const Case cases[] = {
      {tracedCustomer("青禾科技", "2", 5), "青禾科技", "正式报价", Color::hex(0x8c98cc), "记录 5"},
      {json{{"customerName", "明远贸易"}}, "明远贸易", "初步跟进", Color::hex(0x7ecdf4), "记录 0"},
      {json{{"customerName", nullptr}, {"status", nullptr}, {"traceNum", nullptr}}, "", "初步跟进",
       Color::hex(0x7ecdf4), "记录 0"},
      {tracedCustomer("恒信", 4, "12"), "恒信", "售后服务", Color::hex(0xc490c0), "记录 12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry.dump());
    cell->setObj(c.entry);
    // address() returns the entry last set on the cell.
    EXPECT_EQ(cell->address(), c.entry);
    EXPECT_EQ(cell->nameLabel()->text(), c.name);
    EXPECT_EQ(cell->stateLabel()->text(), c.stage);
    EXPECT_EQ(cell->stateLabel()->backgroundColor(), c.colour);
    EXPECT_EQ(cell->traceNumLabel()->text(), c.count);
  }
  auto name = cell->nameLabel();
  cell->setObj(cases[0].entry);
  // A later setObj updates the existing labels rather than replacing them.
  EXPECT_EQ(cell->nameLabel(), name) << "labels are reused";
  EXPECT_EQ(name->frame(), (Rect{10, 0, 240, 38}));
  EXPECT_EQ(name->font(), Font::named("Verdana", 16));
  EXPECT_EQ(name->textColor(), Color::hex(0xa1a1a1));
  EXPECT_EQ(cell->stateLabel()->frame(), (Rect{10, 33, 53, 21}));
  EXPECT_EQ(cell->stateLabel()->font(), Font::named("Verdana", 13));
  EXPECT_EQ(cell->stateLabel()->textColor(), Color::white());
  EXPECT_EQ(cell->traceNumLabel()->frame(), (Rect{253, 0, 180, 38}));
  EXPECT_EQ(cell->traceNumLabel()->textColor(), Color::hex(0xa1a1a1));
}

// Each stage's badge, shown by one reused row after every other stage: a stage the client
// does not know leaves the badge empty and uncoloured rather than the last customer's.
TEST(ZQWorkReport_CustomerTracesCell, EveryStageHasItsBadgeAndAnUnknownStageAnEmptyUncolouredOne) {
  fstest::Harness h;
  struct Case {
    json status;
    std::string name;
    Color colour;
  };
  // Stages 0–5 are known. 7, -1 and 4294967298 are not. 4294967298 is 2^32 + 2, so an empty badge
  // here shows the value is not cut to 32 bits, where it would read as stage 2.
  const std::vector<Case> cases = {
      {0, "初步跟进", Color::hex(0x7ecdf4)}, {1, "确定意向", Color::hex(0x87acd9)},
      {2, "正式报价", Color::hex(0x8c98cc)}, {3, "签约成功", Color::hex(0xaa8abc)},
      {4, "售后服务", Color::hex(0xc490c0)}, {5, "流失客户", Color::hex(0xeb6876)},
      {7, "", Color::clear()},              {-1, "", Color::clear()},
      {4294967298LL, "", Color::clear()},
  };
  auto cell = std::make_shared<ZQWorkReport_CustomerTracesCell>();
  // All 81 ordered pairs, so each stage follows every stage, itself included. A badge left over
  // from the previous entry would show up here.
  for (const auto& previous : cases)
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << "status " << c.status << " after " << previous.status);
      // The previous stage is set first so that the checked entry must overwrite or clear its
      // badge.
      cell->setObj(tracedCustomer("客户", previous.status, 1));
      cell->setObj(tracedCustomer("客户", c.status, 1));
      EXPECT_EQ(cell->stateLabel()->text(), c.name);
      EXPECT_EQ(cell->stateLabel()->backgroundColor(), c.colour);
    }
}

// The customers of a day as the editor shows them under its statistics.
TEST(ZOVWorkReport_CustomerTracesView, Screenshot) {
  fstest::Harness h;
  // Five rows: 5 × 54 = 270 points high, at y 100 under the heading.
  TracedCustomersOnScreen s(h, 5);
  auto heading = std::make_shared<Label>(Rect{10, 70, 300, 24});
  Utility::set47_15ForUiLabel(*heading);
  heading->setText("今日跟进客户");
  s.screen->view()->addSubview(heading);
  // "1" is a string stage and 7 is unknown. Row 4 therefore shows an empty, uncoloured badge, as
  // checked below.
  s.view->initData({tracedCustomer("上海明远贸易有限公司", 0, 3), tracedCustomer("杭州青禾科技", "1", 1),
                    tracedCustomer("苏州恒信机械制造", 3, 2), tracedCustomer("南京云帆物流", 5, 1),
                    tracedCustomer("宁波海川电子", 7, 4)});
  h.window()->layoutIfNeeded();
  EXPECT_EQ(s.row(4)->stateLabel()->text(), "");
  const std::string path = h.screenshot("report-customers");
  // The picture is twice the 320-point width the views here are laid out in.
  EXPECT_EQ(Image::fromFile(path).pixelWidth(), 640);
}

