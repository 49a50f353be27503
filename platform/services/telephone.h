#pragma once
// The telephone: numbers from the server become "tel:" addresses only when they are
// plainly a number, and such an address goes to the desktop's URL handler (the phone's
// dialler stands in there). The number is cleaned first (blanks, hyphens and round
// brackets are how people write numbers, not part of them), then must consist of digits,
// "+", "*" and "#" alone; anything else makes no address and no call, so a number cannot
// smuggle another scheme, a path or parameters into what the desktop opens.
//
// Text messages take the same road: "sms:" addresses of the same cleaned numbers, the text
// in the address's "body" parameter (RFC 5724), for the desktop's handler of that scheme.
// Whether there is one is asked of GIO (the desktop's default application for "sms:").
//
// Tests install an opener that records the addresses instead of the desktop, and a probe
// that says which schemes have a handler.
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

  // The address that texts `number` ("sms:" and the cleaned number, as telURL), with
  // "?body=" and the percent-encoded body when there is one; nothing when the number is
  // not one.
  static std::optional<std::string> smsURL(const std::string& number, const std::string& body = {});

  // Whether the desktop has a handler for "sms:" addresses.
  bool canSendText();
  // Hands a text message for `number` to the handler. False when the number is not one,
  // there is no handler, or the handler refused the address (nothing is sent then).
  bool sendText(const std::string& number, const std::string& body);

  // Opens the call address of `number`. False when the number is not one (nothing is
  // opened) or the handler refused the address.
  bool call(const std::string& number);

  // Who opens the addresses: null (the default) the desktop's URL handler.
  using Opener = std::function<bool(const std::string& url)>;
  void setOpener(Opener opener) { opener_ = std::move(opener); }

  // Who says whether a scheme ("sms") has a handler: null (the default) asks GIO.
  using HandlerProbe = std::function<bool(const std::string& scheme)>;
  void setHandlerProbe(HandlerProbe probe) { probe_ = std::move(probe); }

  void reset() {
    opener_ = nullptr;
    probe_ = nullptr;
  }

 private:
  Telephone() = default;
  bool open(const std::string& url);
  Opener opener_;
  HandlerProbe probe_;
};

}  // namespace platform::services
