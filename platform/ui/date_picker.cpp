#include "platform/ui/date_picker.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/foundation/clock.h"
#include "platform/foundation/dates.h"
#include "platform/foundation/text.h"

namespace platform::ui {

namespace {

constexpr const char* kMomentPattern = "yyyy-MM-dd HH:mm:ss";
constexpr const char* kDayPattern = "yyyy-MM-dd";

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && isLeap(year)) return 29;
  return kDays[std::clamp(month, 1, 12) - 1];
}

// The digits of a formatted moment from `at`, `len` long.
int digits(const std::string& s, std::size_t at, std::size_t len) {
  int v = 0;
  if (at + len <= s.size()) std::from_chars(s.data() + at, s.data() + at + len, v);
  return v;
}

std::string twoDigits(int v) { return (v < 10 ? "0" : "") + text::formatInt(v); }

}  // namespace

// The wheels' data source and delegate: the picker cannot hand out weak references to
// itself while it is being made, so a small object of its own answers for it.
class DatePicker::Wheels : public PickerViewDataSource, public PickerViewDelegate {
 public:
  explicit Wheels(DatePicker& owner) : owner_(owner) {}
  int numberOfComponentsInPickerView(PickerView&) override { return 3; }
  int pickerViewNumberOfRowsInComponent(PickerView&, int component) override { return owner_.rowsIn(component); }
  std::optional<std::string> pickerViewTitleForRow(PickerView&, int row, int component) override {
    switch (component) {
      case kYear: return text::formatInt(kFirstYear + row) + "年";
      case kMonth: return text::formatInt(row + 1) + "月";
      case kDay: return text::formatInt(row + 1) + "日";
      default: return std::nullopt;
    }
  }
  void pickerViewDidSelectRow(PickerView&, int, int) override { owner_.wheelSettled(); }

 private:
  DatePicker& owner_;
};

DatePicker::DatePicker(const Rect& frame) : Control(frame), date_(Clock::now()) {
  setBackgroundColor(Color::white());
  wheels_ = std::make_shared<PickerView>(Rect{0, 0, frame.width(), frame.height()});
  wheels_->setShowsSelectionIndicator(true);
  source_ = std::make_shared<Wheels>(*this);
  shown_ = dayOf(date_);
  wheels_->setDelegate(source_);
  wheels_->setDataSource(source_);
  showDay();
}

void DatePicker::didMoveToSuperview() {
  // Put in here rather than in the constructor, where the picker is not yet owned.
  if (!wheels_->superview()) addSubview(wheels_);
}

void DatePicker::setFrame(const Rect& frame) {
  Control::setFrame(frame);
  if (wheels_) wheels_->setFrame({0, 0, frame.width(), frame.height()});
}

DatePicker::Day DatePicker::dayOf(double seconds) const {
  const std::string s = dates::format(kDayPattern, seconds);
  Day d{digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2)};
  d.year = std::clamp(d.year, kFirstYear, kLastYear);
  d.month = std::clamp(d.month, 1, 12);
  d.day = std::clamp(d.day, 1, daysInMonth(d.year, d.month));
  return d;
}

std::optional<DatePicker::Day> DatePicker::latestDay() const {
  if (!maximumDate_) return std::nullopt;
  return dayOf(*maximumDate_);
}

int DatePicker::rowsIn(int component) const {
  const auto latest = latestDay();
  switch (component) {
    case kYear: return (latest ? latest->year : kLastYear) - kFirstYear + 1;
    case kMonth: return latest && shown_.year == latest->year ? latest->month : 12;
    case kDay:
      return latest && shown_.year == latest->year && shown_.month == latest->month
                 ? latest->day
                 : daysInMonth(shown_.year, shown_.month);
    default: return 0;
  }
}

void DatePicker::showDay() {
  // The year first: it bounds the months, and the month bounds the days.
  wheels_->reloadComponent(kYear);
  wheels_->selectRow(shown_.year - kFirstYear, kYear, false);
  wheels_->reloadComponent(kMonth);
  wheels_->selectRow(shown_.month - 1, kMonth, false);
  wheels_->reloadComponent(kDay);
  wheels_->selectRow(shown_.day - 1, kDay, false);
}

void DatePicker::setDate(double seconds, bool) {
  if (maximumDate_) seconds = std::min(seconds, *maximumDate_);
  date_ = seconds;
  shown_ = dayOf(date_);
  showDay();
}

void DatePicker::setMaximumDate(std::optional<double> seconds) {
  maximumDate_ = seconds;
  setDate(date_);
}

void DatePicker::wheelSettled() {
  // Each wheel is read within the rows the wheels before it allow.
  Day d;
  d.year = kFirstYear + std::max(0, wheels_->selectedRowInComponent(kYear));
  shown_.year = d.year;
  d.month = std::clamp(wheels_->selectedRowInComponent(kMonth) + 1, 1, rowsIn(kMonth));
  shown_.month = d.month;
  d.day = std::clamp(wheels_->selectedRowInComponent(kDay) + 1, 1, rowsIn(kDay));
  shown_ = d;
  showDay();

  // The chosen day at the moment's time of day; a time the day does not have (a clock
  // moved forward) falls back to the day's start.
  const std::string time = dates::format("HH:mm:ss", date_);
  const std::string day = text::formatInt(d.year) + "-" + twoDigits(d.month) + "-" + twoDigits(d.day);
  auto moment = dates::parse(kMomentPattern, day + " " + time);
  if (!moment) moment = dates::parse(kDayPattern, day);
  if (!moment) return;
  double next = *moment + (date_ - std::floor(date_));
  if (maximumDate_) next = std::min(next, *maximumDate_);
  const bool changed = next != date_;
  date_ = next;
  if (changed) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

}  // namespace platform::ui
