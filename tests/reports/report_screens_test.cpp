// The screens the daily report editor opens: each shows its title (the trace's names its
// day, here a moment of today) and keeps what its opener gave it.
#include <gtest/gtest.h>

#include "Customers/ZOVCustomer_ContentViewController.h"
#include "Reports/ZOVWorkReport_LocusViewController.h"
#include "platform/ui/navigation_controller.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

TEST(ReportPlaceholderScreens, EachShowsItsTitleAndKeepsWhatItWasGiven) {
  fstest::Harness h;
  auto customer = std::make_shared<ZOVCustomer_ContentViewController>();
  customer->setCustomerId(11);
  auto trace = std::make_shared<ZOVWorkReport_LocusViewController>();
  trace->setStaffId(42);
  trace->setDate(1773106200);
  const std::pair<std::shared_ptr<ViewController>, std::string> screens[] = {
      {customer, "客户详情"}, {trace, "09:30个人轨迹"}};
  for (const auto& [screen, title] : screens) {
    SCOPED_TRACE(title);
    h.showRoot(std::make_shared<NavigationController>(screen));
    h.advance(1);
    EXPECT_EQ(screen->title(), title);
    EXPECT_NE(h.labelWithText(title), nullptr) << "the title shows in the bar";
  }
  EXPECT_EQ(customer->customerId(), 11);
  EXPECT_EQ(trace->staffId(), 42);
  EXPECT_EQ(trace->date(), 1773106200);
}
