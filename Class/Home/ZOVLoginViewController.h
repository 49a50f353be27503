#pragma once
// The sign-in sheet: mobile number and password, checked, stored in the account and sent
// to the server through a plain Manager. A successful sign-in closes the sheet; a refusal
// shows the server's text. From here the user can open the registration screen, and, where
// a demonstration account is configured, sign in with it.
//
// The demonstration account comes from the environment: FIELDSTAFF_DEMO_USER and
// FIELDSTAFF_DEMO_PASSWORD. There is no built-in value; with either unset the demo button
// is hidden and the demo sign-in does nothing.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Home/SignInSheetBase.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

class ZOVLoginViewController : public SignInSheetBase {
 public:
  ZOVLoginViewController();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The sign-in button (and return in the password field).
  void loginAction(platform::Object* sender);
  // Signs in with the configured demonstration account, when both values are set.
  void testLoginAction(platform::Object* sender);
  // Opens the registration screen on the sheet's navigation stack.
  void reg();

  // Replies of the sign-in client.
  void finishRegisterAction(const std::optional<std::string>& text) override;

  // Keyboard.
  bool textFieldShouldReturn(platform::ui::TextField& field) override;
  void textFieldDidBeginEditing(platform::ui::TextField& field) override;

  // The configured demonstration account, when both of its values are set.
  static std::optional<std::pair<std::string, std::string>> demoAccount();

  std::shared_ptr<platform::ui::Button> loginButton() const { return loginButton_; }
  std::shared_ptr<platform::ui::Button> regButton() const { return regButton_; }
  std::shared_ptr<platform::ui::Button> autoLoginButton() const { return autoLoginButton_; }

 private:
  void buildForm();
  // Steps 3 on of the sign-in: store the account and sign in with it.
  void signInWith(const std::string& username, const std::string& password);

  std::shared_ptr<platform::ui::Button> loginButton_;
  std::shared_ptr<platform::ui::Button> regButton_;
  std::shared_ptr<platform::ui::Button> autoLoginButton_;
};
