#pragma once
// What the login and registration screens of the sign-in sheet share: the sign-in client,
// the delegate told after a successful sign-in, the failure alerts, closing the sheet, and
// moving the form clear of the keyboard.
#include <memory>
#include <optional>
#include <string>

#include "Core/Manager.h"
#include "Toolkit/BaseViewController.h"
#include "platform/ui/text_field.h"

// The screen that presented the sign-in sheet.
class LoginViewControllerDelegate {
 public:
  virtual ~LoginViewControllerDelegate() = default;
  // After a successful sign-in or registration, just before the sheet closes.
  virtual void finishLogin() {}
};

class SignInSheetBase : public BaseViewController, public platform::ui::TextFieldDelegate {
 public:
  std::shared_ptr<LoginViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<LoginViewControllerDelegate> d) { delegate_ = std::move(d); }

  // Clears the sign-in client's delegate and drops the client, then the base.
  void viewWillDisappear(bool animated) override;

  // Signs in with the stored account when it is usable; otherwise loginFailed(nothing).
  void loginWithCurrentAccount();
  // An alert titled with the text (when there is one); then the user name takes the focus.
  void loginFailed(const std::optional<std::string>& text);
  using BaseViewController::loginFailed;
  // An alert titled with the text, while the screen is on show.
  void RegisterFailed(const std::optional<std::string>& text);
  // Closes the whole sign-in sheet.
  void hideGuide();
  // Ends editing and puts the form back where it rests.
  void hideKeyboard();
  void clickHideKeyboard(platform::Object* sender);

  // The screen's place on and off the screen, and taking it out of its superview.
  platform::Rect onscreenFrame() const;
  platform::Rect offscreenFrame() const;
  void guideHidden();

  std::shared_ptr<platform::ui::TextField> usernameField() const { return usernameTF; }
  std::shared_ptr<platform::ui::TextField> passwordField() const { return pwdTF; }

 protected:
  // The sign-in client, made on first need with this screen as its delegate.
  Manager& signInClient();
  // An alert titled with the text: no message, no delegate, one button "确定".
  static void showTitleAlert(const std::string& title);
  // The look both screens give their fields: "Verdana" 16 in "959595".
  static void styleField(platform::ui::TextField& field);
  // Moves the form for the field being edited: the view's top goes to `y`, plus 44 on
  // system 7.0 and later, in a 0.3 s animation.
  void moveFormForEditing(double y);
  // A tap beside the fields ends editing.
  void addTapToHideKeyboard();
  // The screens' background "f1f1f1", carried on below the view so that the form, moved
  // up for the keyboard, leaves no empty band at the bottom of the screen.
  void setUpBackground();
  // The white card that holds the form's rows, kFormRowHeight high each.
  static std::shared_ptr<platform::ui::View> makeFormCard(const platform::Rect& frame);
  // Row `row` of a form card: an icon and a field (with this screen as its delegate).
  std::shared_ptr<platform::ui::TextField> addFormRow(platform::ui::View& card, int row, const std::string& icon,
                                                      const std::string& placeholder);
  static constexpr double kFormRowHeight = 46;

  std::shared_ptr<platform::ui::TextField> usernameTF;
  std::shared_ptr<platform::ui::TextField> pwdTF;
  std::shared_ptr<Manager> loginMan;

 private:
  std::weak_ptr<LoginViewControllerDelegate> delegate_;
  std::shared_ptr<platform::ui::TapGestureRecognizer> hideKeyboardTap_;
};
