/*
 * Turns free-form telephone numbers into "tel:" and "sms:" addresses and hands them on.
 * cleanNumber drops the separator sequences of kDropped and accepts only digits, "+", "*" and "#";
 * urlFor builds an address from the result, and call and sendText pass it to open, which uses the
 * installed opener or else the desktop's URL handler. canSendText asks the installed probe or else
 * GIO. The shared instance holds the opener and the probe, and Resettable clears both.
 */
#include "platform/services/telephone.h"

#include <QDesktopServices>
#include <QUrl>
#include <string_view>

#include "platform/foundation/log.h"
#include "platform/foundation/module.h"
#include "platform/foundation/resettable.h"
#include "platform/net/form_request.h"

namespace platform::services {

namespace {
// Characters people put between the digits of a number: ASCII and full-width blanks and
// brackets, the no-break space, hyphens.
constexpr std::string_view kDropped[] = {" ", "\t", "\r", "\n", "-", "(", ")", "\xC2\xA0" /* U+00A0 */,
                                         "\xE3\x80\x80" /* U+3000 */, "\xEF\xBC\x88" /* （ */,
                                         "\xEF\xBC\x89" /* ） */};

// "#" would otherwise begin the URL's fragment, so both it and "*" are percent-encoded: "(555)
// 123-4567 #9" becomes "tel:5551234567%239".
std::optional<std::string> urlFor(std::string_view scheme, const std::string& number) {
  auto clean = Telephone::cleanNumber(number);
  if (!clean) return std::nullopt;
  std::string url(scheme);
  url += ':';
  for (char c : *clean) {
    if (c == '#') url += "%23";
    else if (c == '*') url += "%2A";
    else url += c;
  }
  return url;
}
// The desktop's default application for a URL scheme, asked of GIO, which is opened with
// the first question rather than with the program.
bool desktopHandles(const std::string& scheme) {
  struct Gio {
    SharedLibrary lib{"libgio-2.0.so.0"};
    void* (*defaultForScheme)(const char*) = nullptr;
    void (*unref)(void*) = nullptr;
    Gio() {
      lib.bind(defaultForScheme, "g_app_info_get_default_for_uri_scheme");
      lib.bind(unref, "g_object_unref");
    }
  };
  // Never deleted, so the library and the bound function pointers stay valid for the process; the
  // constructor runs once, on the first question.
  static Gio* gio = new Gio();  // kept for the process, like the library
  // When either function pointer is still null, every answer is false.
  if (!gio->defaultForScheme || !gio->unref) {
    Log::info("no GIO: no handler for " + scheme + " addresses");
    return false;
  }
  void* app = gio->defaultForScheme(scheme.c_str());
  if (!app) return false;
  // The application object is released at once; only whether one exists matters.
  gio->unref(app);
  return true;
}
}  // namespace

Telephone& Telephone::shared() {
  static Telephone* service = [] {
    auto* t = new Telephone();
    Resettable::add([t] { t->reset(); });
    return t;
  }();
  return *service;
}

// At each position every kDropped sequence is tried first, so a separator of several bytes is
// removed whole; otherwise the next single byte must be a digit, "+", "*" or "#". Any other byte,
// including the first byte of an unlisted multi-byte character, rejects the whole number. "+1
// (800) 555-0199" gives "+18005550199"; "", "+-" and "*#" give nothing, for want of a digit.
std::optional<std::string> Telephone::cleanNumber(const std::string& number) {
  std::string out;
  bool digit = false;
  std::string_view rest(number);
  while (!rest.empty()) {
    bool skipped = false;
    for (auto d : kDropped) {
      if (rest.substr(0, d.size()) == d) {
        rest.remove_prefix(d.size());
        skipped = true;
        break;
      }
    }
    if (skipped) continue;
    const char c = rest.front();
    rest.remove_prefix(1);
    if (c >= '0' && c <= '9') digit = true;
    else if (c != '+' && c != '*' && c != '#') return std::nullopt;
    out += c;
  }
  if (!digit) return std::nullopt;
  return out;
}

std::optional<std::string> Telephone::telURL(const std::string& number) { return urlFor("tel", number); }

std::optional<std::string> Telephone::smsURL(const std::string& number, const std::string& body) {
  auto url = urlFor("sms", number);
  // The body is added only to a valid address and only when it is not empty.
  if (url && !body.empty()) *url += "?body=" + net::percentEncode(body);
  return url;
}

bool Telephone::canSendText() { return probe_ ? probe_("sms") : desktopHandles("sms"); }

bool Telephone::sendText(const std::string& number, const std::string& body) {
  auto url = smsURL(number, body);
  if (!url) {
    Log::info("not a telephone number; no text message");
    return false;
  }
  // The number is checked before the handler, so an invalid number is logged and never reaches the
  // probe.
  if (!canSendText()) return false;
  return open(*url);
}

bool Telephone::call(const std::string& number) {
  auto url = telURL(number);
  if (!url) {
    Log::info("not a telephone number; no call");
    return false;
  }
  return open(*url);
}

bool Telephone::open(const std::string& url) {
  if (opener_) return opener_(url);
  // StrictMode makes QUrl refuse a malformed address instead of correcting it, and openUrl then
  // returns false.
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

}  // namespace platform::services
