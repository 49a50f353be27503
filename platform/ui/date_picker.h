#pragma once
// The date picker, date only: three wheels (year, month, day) of a picker wheel, in the
// device's time zone. It holds one moment; turning a wheel moves that moment to the chosen
// day at the same time of day and sends value-changed. With a latest date, no later day is
// offered: the year wheel ends at its year, and in its month and year the month and day
// wheels end at its month and day; a moment set after it is taken back to it. The picker
// keeps its moment while it is off screen, so a panel shown again starts where it was left.
#include <memory>
#include <optional>

#include "platform/ui/control.h"
#include "platform/ui/picker_view.h"

namespace platform::ui {

class DatePicker : public Control {
 public:
  explicit DatePicker(const Rect& frame);

  // Seconds since 1970.
  double date() const { return date_; }
  // Selects the moment's day (taken back to the latest date when after it); nobody is told.
  void setDate(double seconds, bool animated = false);
  const std::optional<double>& maximumDate() const { return maximumDate_; }
  // Takes the picker's moment back when it is later.
  void setMaximumDate(std::optional<double> seconds);

  // The wheels (tests turn them as a finger would).
  const std::shared_ptr<PickerView>& wheels() const { return wheels_; }

  // The calendar's year range when no latest date ends it.
  static constexpr int kFirstYear = 1970;
  static constexpr int kLastYear = 2100;
  enum Component { kYear = 0, kMonth = 1, kDay = 2 };

  void setFrame(const Rect& frame) override;

 protected:
  void didMoveToSuperview() override;

 private:
  struct Day {
    int year = kFirstYear, month = 1, day = 1;
  };
  class Wheels;
  friend class Wheels;

  Day dayOf(double seconds) const;
  std::optional<Day> latestDay() const;
  int rowsIn(int component) const;
  // Shows `shown_` on the wheels, their rows bounded by the latest date.
  void showDay();
  // A wheel came to rest: the moment moves to the chosen day.
  void wheelSettled();

  double date_;
  std::optional<double> maximumDate_;
  Day shown_;
  std::shared_ptr<PickerView> wheels_;
  // Dies with the picker, so wheels kept by someone else never call back into it.
  std::shared_ptr<Wheels> source_;
};

}  // namespace platform::ui
