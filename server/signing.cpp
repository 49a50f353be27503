/*
 * Collects the server's hashing and encoding helpers built on OpenSSL and zlib. Request signatures
 * are MD5 over the RFC 3986-escaped data followed by the session code. Passwords are stored as
 * salted PBKDF2-SHA256 hashes that carry their own iteration count. SignatureCheck digests the
 * escaped data once so tokenFor can finish it for any session code. Process-wide atomics hold the
 * iteration count and count password checks and signed bytes, and failed crypto or zlib calls
 * throw std::runtime_error.
 */
#include "server/signing.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace standin {

namespace {

// Iteration count for new hashes only; existing hashes keep the count written into them.
std::atomic<int> g_iterations{120000};
std::atomic<std::uint64_t> g_checks{0};
std::atomic<std::uint64_t> g_signedTextBytes{0};
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// Lower-case, two characters per byte: the bytes 0x0f and 0xa0 give "0fa0".
std::string toHex(const unsigned char* p, std::size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 15];
  }
  return out;
}

// RFC 3986: A-Z a-z 0-9 - . _ ~ stay, every other byte becomes "%XX" (upper-case hex).
void appendEscaped(std::string& out, std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Each byte is escaped on its own with no state, which lets SignatureCheck escape the data piece
  // by piece; "a b~" gives "a%20b~".
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    if (keep) {
      out += ch;
    } else {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
  }
}

// An odd length fails; out gets one byte for every two hex digits.
bool fromHex(std::string_view hex, std::string& out) {
  if (hex.size() % 2) return false;
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned v = 0;
    if (std::sscanf(std::string(hex.substr(i, 2)).c_str(), "%2x", &v) != 1) return false;
    out += static_cast<char>(v);
  }
  return true;
}

std::string pbkdf2(const std::string& password, const std::string& salt, int iterations) {
  unsigned char out[kHashBytes];
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), kHashBytes, out) != 1)
    throw std::runtime_error("PBKDF2 failed");
  // Always 64 hex characters, from 32 bytes of output.
  return toHex(out, kHashBytes);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A '+' becomes a space and "%XX" with two hex digits becomes one byte; a '%' without two valid
// digits is kept as it is, so "a%2Bb+c%zz" gives "a+b c%zz".
std::string formDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 &&
               hexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::string escapeForSignature(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscaped(out, text);
  return out;
}

std::string md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr) != 1)
    throw std::runtime_error("MD5 failed");
  return toHex(digest, len);
}

std::string signatureFor(std::string_view data, std::string_view sessionCode) {
  // The one-shot form of SignatureCheck for a single session code.
  return SignatureCheck(data).tokenFor(sessionCode);
}

struct SignatureCheck::Digest {
  // Owns one OpenSSL digest context and frees it on destruction.
  Digest() : ctx(EVP_MD_CTX_new()) {
    if (!ctx) throw std::runtime_error("MD5 failed");
  }
  ~Digest() { EVP_MD_CTX_free(ctx); }
  void update(std::string_view bytes) const {
    if (EVP_DigestUpdate(ctx, bytes.data(), bytes.size()) != 1) throw std::runtime_error("MD5 failed");
  }
  EVP_MD_CTX* ctx;
};

SignatureCheck::SignatureCheck(std::string_view data) : text_(std::make_unique<Digest>()) {
  // The MD5 state of the escaped data stays unfinished in text_, so each tokenFor can append a
  // code to it.
  if (EVP_DigestInit_ex(text_->ctx, EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 failed");
  // Escaped a piece at a time: a large text is never held three times over.
  constexpr std::size_t kPiece = 16384;
  std::string escaped;
  // Each byte escapes to at most three, so this buffer never needs to grow.
  escaped.reserve(3 * kPiece);
  for (std::size_t at = 0; at < data.size(); at += kPiece) {
    escaped.clear();
    const auto piece = data.substr(at, kPiece);
    appendEscaped(escaped, piece);
    text_->update(escaped);
    // Counts raw data bytes, not escaped ones.
    g_signedTextBytes += piece.size();
  }
}

std::uint64_t signedTextBytes() { return g_signedTextBytes.load(); }

SignatureCheck::~SignatureCheck() = default;

std::string SignatureCheck::tokenFor(std::string_view sessionCode) const {
  Digest code;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // Works on a copy, so text_ stays unfinished and reusable; the session code is appended without
  // escaping.
  if (EVP_MD_CTX_copy_ex(code.ctx, text_->ctx) != 1) throw std::runtime_error("MD5 failed");
  code.update(sessionCode);
  if (EVP_DigestFinal_ex(code.ctx, digest, &len) != 1) throw std::runtime_error("MD5 failed");
  return toHex(digest, len);
}

bool sameSecret(std::string_view a, std::string_view b) {
  // Lengths are compared first; for equal lengths, CRYPTO_memcmp's time does not depend on where
  // the bytes differ.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Returns twice as many characters as bytes: randomHex(16) gives 32.
std::string randomHex(int bytes) {
  std::string buf(static_cast<std::size_t>(bytes), '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(buf.data()), bytes) != 1)
    throw std::runtime_error("no random bytes");
  return toHex(reinterpret_cast<const unsigned char*>(buf.data()), buf.size());
}

std::string hashPassword(const std::string& password) {
  std::string salt(kSaltBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
    throw std::runtime_error("no random bytes");
  const int iterations = g_iterations.load();
  // The result is "pbkdf2-sha256$120000$", then 32 hex digits of salt, '$', and 64 hex digits of
  // hash.
  return "pbkdf2-sha256$" + std::to_string(iterations) + "$" +
         toHex(reinterpret_cast<const unsigned char*>(salt.data()), salt.size()) + "$" +
         pbkdf2(password, salt, iterations);
}

// Values of 0 or less become 1.
void setPasswordIterations(int iterations) { g_iterations = iterations > 0 ? iterations : 1; }

// Costs one PBKDF2 run at the current iteration count and is counted like a real check, so a
// sign-in for an unknown number takes about as long; it always returns false.
bool verifyPasswordOfNobody(const std::string& password) {
  // A fixed salt is enough: nothing is stored under it, only the work must match.
  static const std::string kSalt(kSaltBytes, '\x5a');
  ++g_checks;
  pbkdf2(password, kSalt, g_iterations.load());
  return false;
}

std::uint64_t passwordChecks() { return g_checks.load(); }

bool verifyPassword(const std::string& password, const std::string& stored) {
  // pbkdf2-sha256$iterations$salt$hash
  const auto a = stored.find('$');
  // Each find runs only after the previous one succeeded, so c is npos whenever any of the three
  // '$' is missing.
  const auto b = a == std::string::npos ? a : stored.find('$', a + 1);
  const auto c = b == std::string::npos ? b : stored.find('$', b + 1);
  if (c == std::string::npos || stored.substr(0, a) != "pbkdf2-sha256") return false;
  // atoi gives 0 for non-digits, which the check below rejects.
  const int iterations = std::atoi(stored.substr(a + 1, b - a - 1).c_str());
  std::string salt;
  if (iterations <= 0 || !fromHex(stored.substr(b + 1, c - b - 1), salt)) return false;
  // Counted only once the stored string has parsed.
  ++g_checks;
  return sameSecret(pbkdf2(password, salt, iterations), stored.substr(c + 1));
}

// Splits on '&', skips empty pairs and keeps duplicates in order; a pair without '=' gets an empty
// value. "a=1&&b" gives (a, 1) and (b, ""), and an empty body gives nothing.
std::vector<std::pair<std::string, std::string>> parseFormBody(std::string_view body) {
  std::vector<std::pair<std::string, std::string>> fields;
  std::size_t start = 0;
  while (start <= body.size()) {
    auto end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    const auto pair = body.substr(start, end - start);
    if (!pair.empty()) {
      const auto eq = pair.find('=');
      if (eq == std::string_view::npos) fields.emplace_back(formDecode(pair), "");
      else fields.emplace_back(formDecode(pair.substr(0, eq)), formDecode(pair.substr(eq + 1)));
    }
    // start can reach body.size() + 1, which ends the loop; a trailing '&' adds only one empty
    // pair, which is skipped.
    start = end + 1;
  }
  return fields;
}

std::string gzipCompress(std::string_view bytes) {
  z_stream zs{};
  // windowBits of 15 + 16 makes zlib write a gzip wrapper instead of its own.
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  // deflateBound plus room for the gzip header and trailer, so the single Z_FINISH call can end
  // the stream.
  std::string out(deflateBound(&zs, bytes.size()) + 32, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  zs.avail_in = static_cast<uInt>(bytes.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  // deflateEnd runs before the check, so the stream's memory is released whether or not deflate
  // finished.
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

}  // namespace standin
