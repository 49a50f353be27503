#pragma once
// Registration of a new company: company name, mobile number and the password twice. The
// server registers the company and signs its first user in at once; the screen then says
// "注册成功" and closes the whole sign-in sheet a second later.
#include <memory>
#include <optional>
#include <string>

#include "Home/SignInSheetBase.h"
#include "platform/foundation/main_loop.h"

class ZOVRegistViewController : public SignInSheetBase {
 public:
  ZOVRegistViewController();

  void viewDidLoad() override;

  // The right bar button (and return in the repeated password).
  void registerAction(platform::Object* sender);

  // Replies of the sign-in client: a registration that succeeded.
  void finishRegisterAction(const std::optional<std::string>& text) override;

  // Keyboard.
  bool textFieldShouldReturn(platform::ui::TextField& field) override;
  void textFieldDidBeginEditing(platform::ui::TextField& field) override;

  std::shared_ptr<platform::ui::TextField> companyNameField() const { return companyNameTF; }
  std::shared_ptr<platform::ui::TextField> repeatPasswordField() const { return repwdTF; }

 private:
  void buildForm();

  std::shared_ptr<platform::ui::TextField> companyNameTF;
  std::shared_ptr<platform::ui::TextField> repwdTF;
};
