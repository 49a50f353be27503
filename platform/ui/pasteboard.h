#pragma once
// The general pasteboard of copy and paste. It keeps its text in memory until the back end
// connects it to the desktop's clipboard (the application does; tests keep the memory).
#include <functional>
#include <optional>
#include <string>

namespace platform::ui {

class Pasteboard {
 public:
  static Pasteboard& general();

  // The text on the pasteboard; nothing when it holds no text.
  std::optional<std::string> string() const;
  void setString(const std::string& text);

  // Where the text really lives (the desktop clipboard); empty functions: in memory.
  struct Backend {
    std::function<std::optional<std::string>()> read;
    std::function<void(const std::string&)> write;
  };
  void setBackend(Backend backend) { backend_ = std::move(backend); }

  // Empty, in memory (tests).
  void reset();

 private:
  Pasteboard();
  Backend backend_;
  std::optional<std::string> memory_;
};

}  // namespace platform::ui
