#pragma once
// A bottom sheet of a requested height: a black toolbar (cancel, title, done) over an empty
// content area. Screens put a picker on it (at y 50 of the sheet itself) and hear through
// HSSheetResponseDelegate whether the user pressed done or cancel; both close the sheet.
#include <memory>
#include <string>

#include "platform/ui/action_sheet.h"
#include "platform/ui/toolbar.h"

class HSSheetResponseDelegate {
 public:
  virtual ~HSSheetResponseDelegate() = default;
  virtual void onSheetDone() {}
  virtual void onSheetCancle() {}
};

class BaseActionSheet : public platform::ui::ActionSheet {
 public:
  BaseActionSheet() = default;

  static std::shared_ptr<BaseActionSheet> initWithHeight(float height, const std::string& title,
                                                         const std::string& cancelText, const std::string& doneText);
  // Cancel "取消", done "确定".
  static std::shared_ptr<BaseActionSheet> initWithHeight(float height, const std::string& title);
  // Toolbar and content laid out from the whole screen (landscape: its height as the width).
  static std::shared_ptr<BaseActionSheet> initWithHeight(float height, const std::string& title,
                                                         const std::string& cancelText, const std::string& doneText,
                                                         bool landscape);

  // The delegate's onSheetDone (onSheetCancle), then the sheet closes with button index 0.
  void done();
  void docancel();

  const std::shared_ptr<platform::ui::Toolbar>& toolBar() const { return toolBar_; }
  void setToolBar(const std::shared_ptr<platform::ui::Toolbar>& t) { toolBar_ = t; }
  const std::shared_ptr<platform::ui::View>& view() const { return view_; }
  void setView(const std::shared_ptr<platform::ui::View>& v) { view_ = v; }
  std::shared_ptr<HSSheetResponseDelegate> sheetDelegate() const { return sheetDelegate_.lock(); }
  void setSheetDelegate(std::weak_ptr<HSSheetResponseDelegate> d) { sheetDelegate_ = std::move(d); }

  // The title that reserves the sheet's height: one line break per 20 points.
  static std::string heightTitle(float height);

 private:
  void build(float height, const std::string& title, const std::string& cancelText, const std::string& doneText,
             platform::Size barSize, double contentHeight);

  std::shared_ptr<platform::ui::Toolbar> toolBar_;
  std::shared_ptr<platform::ui::View> view_;
  std::weak_ptr<HSSheetResponseDelegate> sheetDelegate_;
};
