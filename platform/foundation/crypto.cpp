#include "platform/foundation/crypto.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace platform::crypto {

std::string md5Hex(std::string_view bytes) {
  QByteArray digest = QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                               QCryptographicHash::Md5);
  return digest.toHex().toStdString();
}

std::string base64Encode(std::string_view bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

std::string base64Decode(std::string_view text) {
  QByteArray raw = QByteArray::fromBase64(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  return std::string(raw.constData(), static_cast<std::size_t>(raw.size()));
}

}  // namespace platform::crypto
