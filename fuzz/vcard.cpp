// The contacts' card reader on arbitrary bytes, as a ".vcf" file of the contacts folder
// reaches it: split into cards, each handed to the vCard library.
//
// Input: the file's text.
#include <cstdint>
#include <set>
#include <string>

#include "platform/foundation/text.h"
#include "platform/services/contacts.h"
#include "support.h"

using fuzzsupport::require;
namespace text = platform::text;

namespace {

// The lines that end a card: no more people than these.
std::size_t cardEnds(const std::string& input) {
  std::size_t n = 0;
  for (std::size_t at = 0; at <= input.size();) {
    std::size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    if (text::toUpperAscii(text::trim(std::string_view(input).substr(at, end - at))) == "END:VCARD") ++n;
    at = end + 1;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::setUpOnce();
  const std::string input(fuzzsupport::asText(data, size));
  const auto people = platform::services::AddressBook::readCards(input, "fuzz.vcf");
  require(people.size() <= cardEnds(input), "more people than cards");
  std::set<std::int32_t> ids;
  for (const auto& p : people) {
    require(p.recordID > 0, "an id that is not positive");
    require(ids.insert(p.recordID).second, "two people with one id");
  }
  fuzzsupport::settle();
  return 0;
}
