#pragma once
// The telephone: numbers from the server become "tel:" addresses only when they are
// plainly a number, and such an address goes to the desktop's URL handler (the phone's
// dialler stands in there). The number is cleaned first (blanks, hyphens and round
// brackets are how people write numbers, not part of them), then must consist of digits,
// "+", "*" and "#" alone; anything else makes no address and no call, so a number cannot
// smuggle another scheme, a path or parameters into what the desktop opens.
//
// Tests install an opener that records the addresses instead of the desktop.
#include <functional>
#include <optional>
#include <string>

namespace platform::services {

class Telephone {
 public:
  static Telephone& shared();

  // The address that calls `number` ("tel:" and the cleaned number, "#" and "*"
  // percent-encoded), or nothing when the number is not one.
  static std::optional<std::string> telURL(const std::string& number);
  // The cleaned number (blanks, hyphens, brackets dropped), or nothing when what is left
  // holds anything but digits, "+", "*" and "#", or no digit at all.
  static std::optional<std::string> cleanNumber(const std::string& number);

  // Opens the call address of `number`. False when the number is not one (nothing is
  // opened) or the handler refused the address.
  bool call(const std::string& number);

  // Who opens the addresses: null (the default) the desktop's URL handler.
  using Opener = std::function<bool(const std::string& url)>;
  void setOpener(Opener opener) { opener_ = std::move(opener); }

  void reset() { opener_ = nullptr; }

 private:
  Telephone() = default;
  bool open(const std::string& url);
  Opener opener_;
};

}  // namespace platform::services
