// The date-only picker: its wheels bounded by the latest date, a turned wheel moving the
// moment to the chosen day, and the moment kept while the picker is off screen.
#include <gtest/gtest.h>

#include "platform/foundation/clock.h"
#include "platform/foundation/dates.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr double kDatePickerDay = 86400;

// A picker in the key window whose latest date is the harness's now (2026-03-10 09:30).
std::shared_ptr<DatePicker> datePickerUpToNow(fstest::Harness& h) {
  auto picker = std::make_shared<DatePicker>(Rect{0, 44, 320, 216});
  picker->setMaximumDate(Clock::now());
  h.window()->addSubview(picker);
  return picker;
}

std::string datePickerDay(const DatePicker& p) { return dates::format("yyyy-MM-dd HH:mm", p.date()); }

std::vector<int> datePickerRows(const DatePicker& p) {
  return {p.wheels()->numberOfRowsInComponent(DatePicker::kYear), p.wheels()->numberOfRowsInComponent(DatePicker::kMonth),
          p.wheels()->numberOfRowsInComponent(DatePicker::kDay)};
}

}  // namespace

TEST(DatePicker, NoDayAfterTheLatestDateIsOffered) {
  fstest::Harness h;
  auto picker = datePickerUpToNow(h);
  EXPECT_EQ(picker->date(), Clock::now()) << "a new picker holds now";
  EXPECT_EQ(picker->wheels()->frame(), (Rect{0, 0, 320, 216}));
  EXPECT_EQ(picker->wheels()->titleForRow(2026 - DatePicker::kFirstYear, DatePicker::kYear), "2026年");
  EXPECT_EQ(picker->wheels()->titleForRow(2, DatePicker::kMonth), "3月");
  EXPECT_EQ(picker->wheels()->titleForRow(9, DatePicker::kDay), "10日");

  // Rows of year, month and day on the day shown: the latest date's year ends at its month,
  // its month at its day; other months have their calendar's days.
  struct Case {
    const char* day;
    std::vector<int> rows;
  };
  const int years = 2026 - DatePicker::kFirstYear + 1;
  const Case cases[] = {
      {"2026-03-10", {years, 3, 10}},
      {"2026-02-14", {years, 3, 28}},
      {"2025-03-10", {years, 12, 31}},
      {"2024-02-01", {years, 12, 29}},
      {"2025-11-30", {years, 12, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    picker->setDate(*dates::parse("yyyy-MM-dd HH:mm", std::string(c.day) + " 09:30"));
    EXPECT_EQ(datePickerRows(*picker), c.rows);
    EXPECT_EQ(datePickerDay(*picker), std::string(c.day) + " 09:30");
  }

  // A moment after the latest one is taken back to it, on the wheels too.
  picker->setDate(Clock::now() + 3 * kDatePickerDay);
  EXPECT_EQ(picker->date(), Clock::now());
  EXPECT_EQ(picker->wheels()->selectedRowInComponent(DatePicker::kDay), 9);
  EXPECT_EQ(picker->wheels()->selectedRowInComponent(DatePicker::kMonth), 2);
}

TEST(DatePicker, ATurnedWheelMovesTheMomentToThatDayAtItsTimeOfDay) {
  fstest::Harness h;
  auto picker = datePickerUpToNow(h);
  int changes = 0;
  auto owner = std::make_shared<int>(0);
  picker->addTarget(owner, [&](Control&) { ++changes; }, ControlEvent::ValueChanged);

  picker->wheels()->userSelectRow(4, DatePicker::kDay);
  EXPECT_EQ(datePickerDay(*picker), "2026-03-05 09:30");
  EXPECT_EQ(picker->date(), Clock::now() - 5 * kDatePickerDay);
  EXPECT_EQ(changes, 1);
  picker->wheels()->userSelectRow(4, DatePicker::kDay);
  EXPECT_EQ(changes, 1) << "the same day again changes nothing";

  // January 31st, then March: the day wheel ends at the 10th, and the day with it.
  picker->wheels()->userSelectRow(0, DatePicker::kMonth);
  picker->wheels()->userSelectRow(30, DatePicker::kDay);
  EXPECT_EQ(datePickerDay(*picker), "2026-01-31 09:30");
  picker->wheels()->userSelectRow(2, DatePicker::kMonth);
  EXPECT_EQ(datePickerDay(*picker), "2026-03-10 09:30");
  EXPECT_EQ(picker->wheels()->selectedRowInComponent(DatePicker::kDay), 9);

  // A later time of day on the latest day is the latest moment itself.
  picker->setDate(*dates::parse("yyyy-MM-dd HH:mm", "2026-03-08 20:00"));
  picker->wheels()->userSelectRow(9, DatePicker::kDay);
  EXPECT_EQ(picker->date(), Clock::now());

  // A year back opens the whole year; February of a leap year has its 29th.
  picker->wheels()->userSelectRow(2024 - DatePicker::kFirstYear, DatePicker::kYear);
  picker->wheels()->userSelectRow(1, DatePicker::kMonth);
  picker->wheels()->userSelectRow(28, DatePicker::kDay);
  EXPECT_EQ(datePickerDay(*picker), "2024-02-29 09:30");
  EXPECT_EQ(changes, 8);
}

TEST(DatePicker, KeepsItsDayWhileOffScreen) {
  fstest::Harness h;
  auto picker = datePickerUpToNow(h);
  picker->wheels()->userSelectRow(0, DatePicker::kDay);
  const double picked = picker->date();
  picker->removeFromSuperview();
  h.advance(2 * kDatePickerDay);
  h.window()->addSubview(picker);
  EXPECT_EQ(picker->date(), picked);
  EXPECT_EQ(datePickerDay(*picker), "2026-03-01 09:30");
  EXPECT_EQ(picker->wheels()->selectedRowInComponent(DatePicker::kDay), 0);
  EXPECT_EQ(picker->wheels()->selectedRowInComponent(DatePicker::kMonth), 2);
}
