#include "platform/foundation/crypto.h"

#include <QByteArray>

#include <openssl/evp.h>

#include "platform/foundation/module.h"

namespace platform::crypto {

// OpenSSL's MD5, the one the server checks signatures with; every request is signed, so
// no copies on the way. The library (some twenty thousand relocations) is opened with the
// first signature, not with the program.
namespace {
struct Crypto {
  SharedLibrary library{"libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR)};
  decltype(&::EVP_MD_fetch) fetch = nullptr;
  decltype(&::EVP_md5) md5 = nullptr;
  decltype(&::EVP_Digest) digest = nullptr;
  // Fetched once: EVP_md5() makes OpenSSL look the digest up among its providers again on
  // every call, which costs more than hashing a request's few hundred bytes.
  const EVP_MD* md5Digest = nullptr;

  Crypto() {
    library.bind(fetch, "EVP_MD_fetch");
    library.bind(md5, "EVP_md5");
    library.bind(digest, "EVP_Digest");
    if (!library.loaded()) return;
    md5Digest = fetch(nullptr, "MD5", nullptr);
    if (!md5Digest) md5Digest = md5();
  }
};

const Crypto& crypto() {
  static const Crypto* c = new Crypto();  // lives for the process, like the library
  return *c;
}
}  // namespace

std::string md5Hex(std::string_view bytes) {
  const Crypto& c = crypto();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!c.md5Digest || !c.digest(bytes.data(), bytes.size(), digest, &length, c.md5Digest, nullptr)) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(2 * length, '0');
  for (unsigned int i = 0; i < length; ++i) {
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 0x0F];
  }
  return out;
}

std::string base64Encode(std::string_view bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

std::string base64Decode(std::string_view text) {
  QByteArray raw = QByteArray::fromBase64(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  return std::string(raw.constData(), static_cast<std::size_t>(raw.size()));
}

}  // namespace platform::crypto
