/*
 * Builds a bottom sheet whose height comes from a title of blank lines, with a toolbar and an
 * empty content view laid over it. heightTitle sizes the title, and build adds the toolbar
 * (cancel, centred title, done) and the content view below it. The three initWithHeight overloads
 * differ only in the button texts and in how the toolbar width and content height come from the
 * screen. Cancel and done reach docancel and done through weak pointers; each tells the sheet
 * delegate, then dismisses the sheet.
 */
#include "Toolkit/BaseActionSheet.h"

#include "platform/ui/device.h"

using namespace platform;
using namespace platform::ui;

namespace ActionSheetLook {
// The platform's grouped-table background.
constexpr Color kGroupedBackground = Color::hex(0xefeff4);
}  // namespace ActionSheetLook

using namespace ActionSheetLook;

std::string BaseActionSheet::heightTitle(float height) {
  // Truncates to whole 20-point lines: 216 gives 10 line breaks, and anything under 20 gives an
  // empty title.
  const int n = static_cast<int>(height / 20);
  std::string title;
  for (int i = 0; i < n; ++i) title += "\n";
  return title;
}

void BaseActionSheet::build(float height, const std::string& title, const std::string& cancelText,
                            const std::string& doneText, Size barSize, double contentHeight) {
  setTitle(heightTitle(height));
  // The toolbar items hold the sheet only weakly, so their actions do nothing once it is gone.
  std::weak_ptr<BaseActionSheet> weak = std::static_pointer_cast<BaseActionSheet>(shared_from_this());
  auto cancel = std::make_shared<BarButtonItem>(cancelText, BarButtonItemStyle::Bordered, weak,
                                                [weak](BarButtonItem&) {
                                                  if (auto s = weak.lock()) s->docancel();
                                                });
  // No target and no action: the middle item only shows the title text.
  auto titleItem = std::make_shared<BarButtonItem>(title, BarButtonItemStyle::Plain, std::weak_ptr<const void>{},
                                                   BarButtonItem::Action{});
  auto doneItem = std::make_shared<BarButtonItem>(doneText, BarButtonItemStyle::Done, weak, [weak](BarButtonItem&) {
    if (auto s = weak.lock()) s->done();
  });
  toolBar_ = std::make_shared<Toolbar>(Rect{0, 0, barSize.width, barSize.height});
  toolBar_->setBarStyle(BarStyle::Black);
  // A flexible space on each side keeps the title centred between cancel and done.
  toolBar_->setItems({cancel, std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace), titleItem,
                      std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace), doneItem});
  addSubview(toolBar_);
  // The content view starts right under the bar, at y = bar height.
  view_ = std::make_shared<View>(Rect{0, barSize.height, barSize.width, contentHeight});
  view_->setBackgroundColor(kGroupedBackground);
  addSubview(view_);
}

std::shared_ptr<BaseActionSheet> BaseActionSheet::initWithHeight(float height, const std::string& title,
                                                                 const std::string& cancelText,
                                                                 const std::string& doneText) {
  auto sheet = std::make_shared<BaseActionSheet>();
  const double width = Device::current().screenSize().width;
  // Bar 44 high across the screen width; content fills the rest of `height`: 260 gives 216.
  sheet->build(height, title, cancelText, doneText, {width, 44}, height - 44);
  return sheet;
}

std::shared_ptr<BaseActionSheet> BaseActionSheet::initWithHeight(float height, const std::string& title) {
  return initWithHeight(height, title, "取消", "确定");
}

std::shared_ptr<BaseActionSheet> BaseActionSheet::initWithHeight(float height, const std::string& title,
                                                                 const std::string& cancelText,
                                                                 const std::string& doneText, bool landscape) {
  auto sheet = std::make_shared<BaseActionSheet>();
  const Size screen = Device::current().screenSize();
  // In landscape the screen's sides swap: a 320x568 screen gives width 568 and content 320 - 44 =
  // 276; `height` here sizes only the title.
  const double width = landscape ? screen.height : screen.width;
  const double contentHeight = (landscape ? screen.width : screen.height) - 44;
  sheet->build(height, title, cancelText, doneText, {width, 44}, contentHeight);
  return sheet;
}

void BaseActionSheet::done() {
  // Keeps the sheet alive through the delegate call and the dismissal, since the buttons hold it
  // only weakly.
  auto keep = shared_from_this();
  if (auto d = sheetDelegate()) d->onSheetDone();
  // Done and cancel both close with index 0; only the delegate call tells them apart.
  dismissWithClickedButtonIndex(0, true);
}

void BaseActionSheet::docancel() {
  auto keep = shared_from_this();
  if (auto d = sheetDelegate()) d->onSheetCancle();
  dismissWithClickedButtonIndex(0, true);
}
