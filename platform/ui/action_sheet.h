#pragma once
// Action sheets: a panel that slides up from the bottom of the window over a dimmed
// backdrop, with a title and buttons (destructive first, then the others, the cancel
// button last). A tap on a button closes the sheet and tells the delegate its index. The
// backdrop takes every touch outside the panel, so the screen under it cannot be used
// while the sheet is up. Screens may also put views of their own on the panel.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace platform::ui {

class ActionSheet;

// Every method is optional.
class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int buttonIndex) {}
  virtual void actionSheetWillDismissWithButtonIndex(ActionSheet& sheet, int buttonIndex) {}
  virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& sheet, int buttonIndex) {}
};

class ActionSheet : public View {
 public:
  explicit ActionSheet(std::string title = {}, std::weak_ptr<ActionSheetDelegate> delegate = {},
                       const std::string& cancelButtonTitle = {}, const std::string& destructiveButtonTitle = {},
                       const std::vector<std::string>& otherButtonTitles = {});
  ~ActionSheet() override;

  const std::string& title() const { return title_; }
  void setTitle(const std::string& t);
  std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ActionSheetDelegate> d) { delegate_ = std::move(d); }

  // A button added later takes the next index; the cancel button still shows at the bottom.
  int addButtonWithTitle(const std::string& title);
  int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
  std::string buttonTitleAtIndex(int index) const;
  int cancelButtonIndex() const { return cancelIndex_; }
  int destructiveButtonIndex() const { return destructiveIndex_; }
  std::shared_ptr<Button> buttonAtIndex(int index);

  // Slides the panel up at the bottom of the view's window (the key window when the view
  // has none), above everything else.
  void showInView(const std::shared_ptr<View>& view);
  bool isVisible() const { return visible_; }
  void dismissWithClickedButtonIndex(int index, bool animated);
  // The dimmed view behind the panel while it is shown.
  const std::shared_ptr<View>& backdrop() const { return backdrop_; }

  // The panel's height for its title and buttons: each title line takes kTitleLineHeight,
  // then a margin; each button kButtonHeight and a margin.
  double sheetHeight() const;
  // Lines of the title (a trailing line break starts no new line).
  int titleLineCount() const;

  // The sheets on screen, oldest first.
  static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();

  void layoutSubviews() override;

  static constexpr double kTitleLineHeight = 20;
  static constexpr double kButtonHeight = 44;
  static constexpr double kMargin = 10;
  static constexpr double kDimAlpha = 0.4;

 private:
  void rebuild();
  void buttonTapped(int index);

  std::string title_;
  std::weak_ptr<ActionSheetDelegate> delegate_;
  std::vector<std::string> buttonTitles_;
  int cancelIndex_ = -1;
  int destructiveIndex_ = -1;
  bool visible_ = false;
  bool dirty_ = true;  // title or buttons changed since the views were made
  std::shared_ptr<View> backdrop_;
  std::shared_ptr<Label> titleLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace platform::ui
