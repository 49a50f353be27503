#pragma once
// A one-column option picker over a list of option entries ({"name", "value"} and, for
// customer stages, "color"). It fills itself from one of five built-in tables or takes the
// caller's list, preselects the entry whose value equals the default, and reports to its
// listener: after every fill the first entry, then each entry matching the default (and
// selects it); after every settle of the wheel the entry in the band. The last entry the
// listener received is therefore the current choice.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/construction_key.h"
#include "platform/graphics/color.h"
#include "platform/ui/picker_view.h"

class HsPickerListener {
 public:
  virtual ~HsPickerListener() = default;
  virtual void onSelectResponse(const nlohmann::json& entry, int pickerType) {}
};

class CustomPicker : public platform::ui::PickerView,
                     public platform::ui::PickerViewDataSource,
                     public platform::ui::PickerViewDelegate {
 public:
  // Table types.
  enum : int { kCaller = 0, kCoupon = 1, kDiscount = 2, kProduct = 3, kRole = 4, kCustomerStage = 5 };

  CustomPicker(platform::ConstructionKey<CustomPicker>, const platform::Rect& frame);
  // The picker as its own data source and delegate, showing the selection band, empty.
  static std::shared_ptr<CustomPicker> initWithFrame(const platform::Rect& frame);

  // Replaces the list by the built-in table of the type (empty for another type), then
  // reports.
  void setpickerType(int type);
  // Replaces the list by a copy of the caller's entries (type 0), then reports.
  void setpickerValue(const nlohmann::json& entries);
  int pickerType() const { return pickerType_; }
  const nlohmann::json& pickerViews() const { return pickerViews_; }

  std::shared_ptr<HsPickerListener> dataCallBack() const { return dataCallBack_.lock(); }
  void setDataCallBack(std::weak_ptr<HsPickerListener> listener) { dataCallBack_ = std::move(listener); }
  int defaultValue() const { return defaultValue_; }
  void setDefaultValue(int v) { defaultValue_ = v; }
  int index() const { return mindex_; }
  void setIndex(int i) { mindex_ = i; }
  bool isType() const { return isType_; }
  void setIsType(bool v) { isType_ = v; }

  // The entry's "name" at a row; "" outside the list.
  std::string getMyContent(int row) const;

  int numberOfComponentsInPickerView(platform::ui::PickerView& picker) override { return 1; }
  int pickerViewNumberOfRowsInComponent(platform::ui::PickerView& picker, int component) override;
  std::optional<std::string> pickerViewTitleForRow(platform::ui::PickerView& picker, int row, int component) override;
  void pickerViewDidSelectRow(platform::ui::PickerView& picker, int row, int component) override;

  // The built-in table of a type (an empty array for another type).
  static nlohmann::json optionTable(int type);
  // The customer stage table: the one definition of the six stages.
  static const nlohmann::json& customerStages();
  // A stage's name and colour by its value ("" and clear for an unknown stage).
  static std::string stageName(int value);
  static platform::Color stageColor(int value);

 private:
  void fill(nlohmann::json list);
  void report(const nlohmann::json& entry);

  std::weak_ptr<HsPickerListener> dataCallBack_;
  int pickerType_ = 0;
  nlohmann::json pickerViews_ = nlohmann::json::array();
  int mindex_ = 0;
  bool isType_ = false;
  int defaultValue_ = 0;
};
