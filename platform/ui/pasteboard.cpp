/*
 * Reads and writes text through the back end's functions when they are set, and through an
 * in-memory optional otherwise; reset drops both.
 */
#include "platform/ui/pasteboard.h"

#include "platform/foundation/resettable.h"

namespace platform::ui {

Pasteboard& Pasteboard::general() {
  // Made on the first call and never deleted.
  static Pasteboard* board = new Pasteboard();
  return *board;
}

Pasteboard::Pasteboard() {
  // The constructor is private and only general() calls it, so this registration happens once.
  Resettable::add([] { general().reset(); });
}

std::optional<std::string> Pasteboard::string() const {
  if (backend_.read) return backend_.read();
  return memory_;
}

void Pasteboard::setString(const std::string& text) {
  if (backend_.write) backend_.write(text);
  else memory_ = text;
}

void Pasteboard::reset() {
  backend_ = {};
  memory_.reset();
}

}  // namespace platform::ui
