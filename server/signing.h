#pragma once
// What the company server does to check who is calling: the request signature, session
// codes and stored passwords. Written independently of the client on purpose, so that a
// client that escapes or hashes differently is refused here as it would be in production.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

// RFC 3986 escaping of the posted "data" text as the signature covers it: bytes outside
// A-Z a-z 0-9 - . _ ~ as "%XX" (upper-case hex).
std::string escapeForSignature(std::string_view text);
// Lower-case hex MD5 (OpenSSL).
std::string md5Hex(std::string_view bytes);
// The "token" a signed request must carry: MD5 of the escaped "data" followed by the
// session code.
std::string signatureFor(std::string_view data, std::string_view sessionCode);

// The signatures of one "data" text under any number of session codes. The request does
// not say which session signed it, so every live code is tried: the text is escaped and
// hashed once, here, and each code then costs one more MD5 block, not another pass over
// the text.
class SignatureCheck {
 public:
  explicit SignatureCheck(std::string_view data);
  ~SignatureCheck();
  SignatureCheck(const SignatureCheck&) = delete;
  SignatureCheck& operator=(const SignatureCheck&) = delete;
  std::string tokenFor(std::string_view sessionCode) const;

 private:
  struct Digest;
  std::unique_ptr<Digest> text_;  // the MD5 state after the escaped text
};
// The bytes of texts escaped and hashed by SignatureCheck since the program started: a
// request's "data" adds its size once, however many sessions are tried.
std::uint64_t signedTextBytes();
// Compares in time independent of where the texts differ.
bool sameSecret(std::string_view a, std::string_view b);

// Random bytes from OpenSSL as lower-case hex.
std::string randomHex(int bytes);

// Stored password form: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>". Each stored
// hash keeps its own iteration count.
std::string hashPassword(const std::string& password);
// Iterations of new hashes (120,000 unless changed; tests use fewer to stay quick).
void setPasswordIterations(int iterations);
bool verifyPassword(const std::string& password, const std::string& stored);
// The same work as verifyPassword against a hash of today's strength, for a person who is
// not there; always false. An unknown mobile then takes as long to refuse as a wrong
// password, so timing does not tell which mobiles have an account.
bool verifyPasswordOfNobody(const std::string& password);
// Password hashes computed for checks since the program started.
std::uint64_t passwordChecks();

// application/x-www-form-urlencoded body to fields, in order ("+" is a space).
std::vector<std::pair<std::string, std::string>> parseFormBody(std::string_view body);

// gzip of the bytes (for answers sent compressed).
std::string gzipCompress(std::string_view bytes);

}  // namespace standin
