#include "platform/services/telephone.h"

#include <QDesktopServices>
#include <QUrl>
#include <string_view>

#include "platform/foundation/log.h"
#include "platform/foundation/resettable.h"

namespace platform::services {

namespace {
// Characters people put between the digits of a number: ASCII and full-width blanks and
// brackets, the no-break space, hyphens.
constexpr std::string_view kDropped[] = {" ", "\t", "\r", "\n", "-", "(", ")", "\xC2\xA0" /* U+00A0 */,
                                         "\xE3\x80\x80" /* U+3000 */, "\xEF\xBC\x88" /* （ */,
                                         "\xEF\xBC\x89" /* ） */};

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
}  // namespace

Telephone& Telephone::shared() {
  static Telephone* service = [] {
    auto* t = new Telephone();
    Resettable::add([t] { t->reset(); });
    return t;
  }();
  return *service;
}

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
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

}  // namespace platform::services
