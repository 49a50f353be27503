/*
 * Supplies the option lists of the picker and reports choices to a listener. Each list is a JSON
 * array of objects with "name" and "value" (customer stages add "color"). setpickerType takes a
 * fixed table and setpickerValue takes the caller's array; both go through fill. fill reloads the
 * wheel, then reports the first entry and the entry matching defaultValue_. Later wheel moves
 * report the row the picker shows as selected.
 */
#include "Toolkit/CustomPicker.h"

#include "Core/Utility.h"

namespace {
nlohmann::json table(std::initializer_list<std::pair<const char*, const char*>> rows) {
  nlohmann::json out = nlohmann::json::array();
  // Values are stored as strings, so valueOf converts them before any comparison.
  for (const auto& [name, value] : rows) out.push_back({{"name", name}, {"value", value}});
  return out;
}

std::int64_t valueOf(const nlohmann::json& entry) { return Utility::legalInt(Utility::valueForKey(entry, "value")); }
}  // namespace

CustomPicker::CustomPicker(platform::ConstructionKey<CustomPicker>, const platform::Rect& frame) : PickerView(frame) {}

std::shared_ptr<CustomPicker> CustomPicker::initWithFrame(const platform::Rect& frame) {
  auto picker = std::make_shared<CustomPicker>(platform::ConstructionKey<CustomPicker>{}, frame);
  picker->setDataSource(picker->weakAs<platform::ui::PickerViewDataSource>());
  picker->setDelegate(picker->weakAs<platform::ui::PickerViewDelegate>());
  picker->setShowsSelectionIndicator(true);
  return picker;
}

const nlohmann::json& CustomPicker::customerStages() {
  // The stage table is built once on first use and shared by optionTable, stageName and
  // stageColor.
  static const nlohmann::json stages = [] {
    nlohmann::json out = nlohmann::json::array();
    const char* rows[][3] = {{"初步跟进", "0", "7ecdf4"}, {"确定意向", "1", "87acd9"}, {"正式报价", "2", "8c98cc"},
                             {"签约成功", "3", "aa8abc"}, {"售后服务", "4", "c490c0"}, {"流失客户", "5", "eb6876"}};
    for (const auto& r : rows) out.push_back({{"name", r[0]}, {"value", r[1]}, {"color", r[2]}});
    return out;
  }();
  return stages;
}

nlohmann::json CustomPicker::optionTable(int type) {
  switch (type) {
    case kCoupon: return table({{"优惠券", "1"}, {"现金券(红包)", "2"}});
    case kDiscount: return table({{"打折", "1"}, {"减价", "2"}});
    case kProduct:
      return table({{"电脑数码", "10"}, {"家电办公", "11"}, {"运动户外", "12"}, {"服饰鞋包", "13"}, {"个护化妆", "14"},
                    {"母婴用品", "15"}, {"日用百货", "16"}, {"食品保健", "17"}, {"珠宝配饰", "18"}, {"花鸟文娱", "19"},
                    {"玩模乐器", "20"}, {"家居家装", "21"}, {"汽车用品", "22"}, {"其他", "23"}});
    // The boss role is never offered.
    case kRole: return table({{"管理层", "2"}, {"员工", "3"}});
    case kCustomerStage: return customerStages();
    // An unknown type yields an empty list, which fill leaves unreported.
    default: return nlohmann::json::array();
  }
}

std::string CustomPicker::stageName(int value) {
  for (const auto& s : customerStages())
    if (valueOf(s) == value) return s["name"].get<std::string>();
  // A value matching no stage yields an empty name; stageColor yields a clear colour in the same
  // case.
  return {};
}

platform::Color CustomPicker::stageColor(int value) {
  for (const auto& s : customerStages())
    if (valueOf(s) == value) return Utility::colorWithHexString(s["color"].get<std::string>());
  return platform::Color::clear();
}

void CustomPicker::setpickerType(int type) {
  pickerType_ = type;
  fill(optionTable(type));
}

void CustomPicker::setpickerValue(const nlohmann::json& entries) {
  pickerType_ = kCaller;
  // Anything but an array is treated as an empty list.
  fill(entries.is_array() ? entries : nlohmann::json::array());
}

void CustomPicker::fill(nlohmann::json list) {
  pickerViews_ = std::move(list);
  reloadAllComponents();
  selectRow(0, 0, false);
  // An empty list has no first entry: nothing is reported.
  if (pickerViews_.empty()) return;
  // The first entry is always reported first. Each entry whose value equals defaultValue_ is then
  // reported and selected in list order, so with duplicates the last one stays selected. Example:
  // for the product table with defaultValue_ 12, value 10 is reported, then value 12, and row 2 is
  // selected.
  report(pickerViews_[0]);
  for (std::size_t i = 0; i < pickerViews_.size(); ++i) {
    if (valueOf(pickerViews_[i]) != defaultValue_) continue;
    report(pickerViews_[i]);
    selectRow(static_cast<int>(i), 0, false);
  }
}

void CustomPicker::report(const nlohmann::json& entry) {
  if (auto listener = dataCallBack()) listener->onSelectResponse(entry, pickerType_);
}

std::string CustomPicker::getMyContent(int row) const {
  if (row < 0 || row >= static_cast<int>(pickerViews_.size())) return "";
  return Utility::legalString(Utility::valueForKey(pickerViews_[static_cast<std::size_t>(row)], "name"));
}

int CustomPicker::pickerViewNumberOfRowsInComponent(platform::ui::PickerView&, int) {
  return static_cast<int>(pickerViews_.size());
}

std::optional<std::string> CustomPicker::pickerViewTitleForRow(platform::ui::PickerView&, int row, int) {
  return getMyContent(row);
}

void CustomPicker::pickerViewDidSelectRow(platform::ui::PickerView& picker, int row, int) {
  // mindex_ takes the row passed in, while the report uses the picker's own selected row, which is
  // checked against the list's size.
  mindex_ = row;
  if (pickerViews_.empty()) return;
  const int selected = picker.selectedRowInComponent(0);
  if (selected < 0 || selected >= static_cast<int>(pickerViews_.size())) return;
  report(pickerViews_[static_cast<std::size_t>(selected)]);
}
