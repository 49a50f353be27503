#pragma once
#include <string>
#include <string_view>

namespace platform::crypto {

// MD5 (RFC 1321) of the bytes as 32 lower-case hexadecimal digits.
std::string md5Hex(std::string_view bytes);

std::string base64Encode(std::string_view bytes);
std::string base64Decode(std::string_view text);

}  // namespace platform::crypto
