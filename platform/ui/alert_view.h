#pragma once
// Alerts: a title, a message and buttons in a box over a dimmed window. The cancel button
// has index 0 when there is one; the others follow in order. A tap on a button closes the
// alert and tells the delegate the button's index.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace platform::ui {

class AlertView;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void alertViewClickedButtonAtIndex(AlertView& alert, int buttonIndex) {}
  virtual void alertViewWillDismissWithButtonIndex(AlertView& alert, int buttonIndex) {}
  virtual void alertViewDidDismissWithButtonIndex(AlertView& alert, int buttonIndex) {}
};

class AlertView : public View {
 public:
  AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
            const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles = {});
  // Without a cancel button.
  AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate = {});

  const std::string& title() const { return title_; }
  void setTitle(const std::string& t);
  const std::string& message() const { return message_; }
  void setMessage(const std::string& m);
  std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }

  int addButtonWithTitle(const std::string& title);
  int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
  std::string buttonTitleAtIndex(int index) const;
  int cancelButtonIndex() const { return cancelIndex_; }
  // The button view for an index (laid out once shown), to be tapped.
  std::shared_ptr<Button> buttonAtIndex(int index);

  // Shows the alert over the key window (above screens and other alerts).
  void show();
  bool isVisible() const { return visible_; }
  void dismissWithClickedButtonIndex(int index, bool animated);

  // The alerts on screen, oldest first.
  static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;

  static constexpr double kBoxWidth = 270;

 private:
  void rebuild();
  void buttonTapped(int index);

  std::string title_, message_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  std::vector<std::string> buttonTitles_;
  int cancelIndex_ = -1;
  bool visible_ = false;
  std::shared_ptr<View> box_;
  std::shared_ptr<Label> titleLabel_, messageLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
  bool built_ = false;
};

}  // namespace platform::ui
