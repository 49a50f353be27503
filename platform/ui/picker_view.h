#pragma once
// The picker wheel: one or more columns (components) of rows turning behind a centre band;
// the row in the band is the column's selected row. The user turns a column with a
// vertical drag and lets it settle, or taps a row to bring it to the band; either way the
// delegate hears did-select once the column comes to rest. Selecting a row from code tells
// nobody. Like the platform's, the wheel keeps one of its standard heights (162, 180 or
// 216 points): a frame of any other height takes the nearest.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/view.h"

namespace platform::ui {

class PickerView;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual int numberOfComponentsInPickerView(PickerView& picker) { return 0; }
  virtual int pickerViewNumberOfRowsInComponent(PickerView& picker, int component) { return 0; }
};

// Every method is optional.
class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  // Nothing: the row shows "?".
  virtual std::optional<std::string> pickerViewTitleForRow(PickerView& picker, int row, int component) {
    return std::nullopt;
  }
  virtual void pickerViewDidSelectRow(PickerView& picker, int row, int component) {}
};

class PickerView : public View {
 public:
  PickerView();
  explicit PickerView(const Rect& frame);

  std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<PickerViewDataSource> d);
  std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PickerViewDelegate> d);

  bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
  void setShowsSelectionIndicator(bool s);

  // What the data source said at the last reload.
  int numberOfComponents() const { return static_cast<int>(wheels_.size()); }
  int numberOfRowsInComponent(int component) const;
  // Asks the data source again; selections stay where they are, within the new rows.
  void reloadAllComponents();
  void reloadComponent(int component);
  // -1 when the component has no rows.
  int selectedRowInComponent(int component) const;
  // Moves the column to the row (the animation's end state at once); no delegate call.
  void selectRow(int row, int component, bool animated);
  // The title the delegate gives for a row ("?" without one).
  std::string titleForRow(int row, int component) const;

  // What a finger does, for tests: turns the column to `row` and lets it settle, then
  // tells the delegate.
  void userSelectRow(int row, int component);

  // The component under a point of the picker (-1 for none).
  int componentAtPoint(Point p) const;
  Rect componentRect(int component) const;

  void setFrame(const Rect& frame) override;
  void touchesEnded(const TouchList& touches) override;
  void draw(Painter& painter, const Rect& rect) override;

  static constexpr double kRowHeight = 32;
  // Points per second above which a release carries the wheel on.
  static constexpr double kFlickVelocity = 500;
  // The standard height for a requested one.
  static double standardHeight(double requested);

 protected:
  void didMoveToSuperview() override;

 private:
  struct Wheel {
    int rows = 0;
    int selected = 0;
  };
  void panChanged(PanGestureRecognizer& pan);
  void settle(int component, int row);

  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  bool showsSelectionIndicator_ = false;
  std::vector<Wheel> wheels_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  int panComponent_ = -1;
  double panStartOffset_ = 0;
  double dragOffset_ = 0;  // the turning column's offset in points while a finger turns it
};

}  // namespace platform::ui
